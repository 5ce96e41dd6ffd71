// The start-up references: an empty main window of the client size given on the command line;
// with a third argument, the same window showing that text in one label (what drawing any text
// costs: the font configuration, a font and its glyphs); with "--text-floor" as the third, a
// menu bar, a label and a plain-text edit (the least a window of text and an edit box costs).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    if (argc >= 3) {
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    }
    if (argc >= 4 && std::strcmp(argv[3], "--text-floor") == 0) {
        window.menuBar()->addMenu("&File")->addAction("E&xit", &window, &QWidget::close);
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(new QLabel("Preview Area"));
        layout->addWidget(new QPlainTextEdit("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\">"));
        window.setCentralWidget(central);
    } else if (argc >= 4) {
        window.setCentralWidget(new QLabel(QString::fromLocal8Bit(argv[3])));
    }
    window.show();
    return QApplication::exec();
}
