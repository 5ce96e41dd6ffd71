#pragma once
// Artwork drawn once and copied on each paint.

#include <QPainter>
#include <QPixmap>
#include <QSize>

// A transparent pixmap of `size` at the screen's `ratio`, painted by `paint(QPainter&)` in
// device-independent pixels.
template <typename Paint>
QPixmap PaintedPixmap(QSize size, qreal ratio, Paint paint) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter);
    return pixmap;
}
