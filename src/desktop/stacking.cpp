#include "desktop/stacking.h"

#include <QApplication>
#include <QWidget>

void KeepAboveStayOnTopWindows(QWidget* box) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window != box && window->isVisible() &&
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            // Among windows kept on top, the window manager puts the one shown last in front.
            box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
    }
}
