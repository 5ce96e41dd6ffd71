#include "widgets/shape.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::setPenColor(const QColor& color) {
    pen_color_ = color;
    update();
}

void TShape::setPenWidth(int width) {
    pen_width_ = std::max(width, 1);
    update();
}

void TShape::setBrushColor(const QColor& color) {
    brush_color_ = color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    // The outline runs through pixel centres: its corners are half the pen width (rounded down)
    // in from the edges, and the far corners lie at that inset plus size minus pen width.
    const double inset = pen_width_ / 2 + 0.5;
    const double half_pen = pen_width_ / 2.0;
    const QRectF outline(inset, inset, width() - pen_width_, height() - pen_width_);

    // A stroke with round joins covers the outline widened by half the pen with corners rounded
    // at that radius, except the outline shrunk by half the pen, which the brush fills.
    QPainterPath stroke;
    stroke.addRoundedRect(outline.adjusted(-half_pen, -half_pen, half_pen, half_pen), half_pen,
                          half_pen);
    const QRectF inside = outline.adjusted(half_pen, half_pen, -half_pen, -half_pen);

    QPainter painter(this);
    painter.fillPath(stroke, pen_color_);
    if (inside.width() > 0 && inside.height() > 0) {
        painter.fillRect(inside, brush_color_);
    }
}
