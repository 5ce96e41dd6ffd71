// The start-up reference: an empty main window of the client size given on the command line.
#include <QApplication>
#include <QMainWindow>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc >= 3) {
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    }
    window.show();
    return QApplication::exec();
}
