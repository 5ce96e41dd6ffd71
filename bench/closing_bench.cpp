// What closing the main window costs the settings file: the rewrites of Tintorel.ini per close,
// counted by the writer itself, against the one rewrite per placement component it may take.

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include "files/atomic_file.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int worst = 0;
    // A first run (no settings file) and a later one (the file there).
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    for (const char* run : {"first run", "later run"}) {
        TForm1 form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) {
            std::printf("the window was never exposed\n");
            return 1;
        }
        const std::size_t before = CompletedAtomicWritesForTesting();
        form.close();
        const int rewrites = static_cast<int>(CompletedAtomicWritesForTesting() - before);
        std::printf("Tintorel.ini rewrites per close, %s: %d\n", run, rewrites);
        worst = std::max(worst, rewrites);
    }
    std::printf("Tintorel.ini rewrites per close: %d (goal <= 2: %s)\n", worst,
                worst <= 2 ? "met" : "NOT met");
    return 0;
}
