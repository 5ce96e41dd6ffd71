#pragma once
// The 1-pixel bevel the flat components draw their raised and sunken edges with.

#include <QPainter>
#include <QRect>

// `topLeft` on the top and left lines, `bottomRight` on the others.
inline void DrawBevel(QPainter& p, const QRect& r, const QColor& topLeft,
                      const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
