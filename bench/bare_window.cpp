// The start-up reference: an empty main window of the client size given on the command line,
// or, with a third argument, the same window showing that text in one label (what drawing any
// text costs: the font configuration, a font and its glyphs).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc >= 3) {
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    }
    if (argc >= 4) {
        window.setCentralWidget(new QLabel(QString::fromLocal8Bit(argv[3])));
    }
    window.show();
    return QApplication::exec();
}
