// What closing the main window costs the settings file: the rewrites of Tintorel.ini per close,
// counted by the writer itself: at most one per placement component on a first run, and none
// on a later run that closes the window where it opened.

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "files/atomic_file.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int rewrites[2] = {};
    // A first run (no settings file) and a later one (the file there, the window unmoved).
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    for (int run = 0; run < 2; ++run) {
        TForm1 form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) {
            std::printf("the window was never exposed\n");
            return 1;
        }
        const std::size_t before = CompletedAtomicWritesForTesting();
        form.close();
        rewrites[run] = static_cast<int>(CompletedAtomicWritesForTesting() - before);
    }
    std::printf("Tintorel.ini rewrites per close, first run: %d (goal <= 2: %s)\n", rewrites[0],
                rewrites[0] <= 2 ? "met" : "NOT met");
    std::printf("Tintorel.ini rewrites per close, later run, unchanged: %d (goal 0: %s)\n",
                rewrites[1], rewrites[1] == 0 ? "met" : "NOT met");
    return 0;
}
