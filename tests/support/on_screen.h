#pragma once
// A widget's pixels as its window holds them: what the last repaints left, not the widget
// painted afresh as QWidget::grab() would. Tests of partial repaints compare the two.

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace tintorel_test {

inline QImage OnScreen(const QWidget& widget) {
    QApplication::processEvents();
    const QWidget* window = widget.window();
    const QPoint at = widget.mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace tintorel_test
