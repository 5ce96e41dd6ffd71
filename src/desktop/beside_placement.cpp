#include "desktop/beside_placement.h"

#include <algorithm>
#include <array>

namespace {

// How far along one axis a span of `length` may start, for it to end inside [low, high].
int Clamped(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high + 1 - length));
}

long long Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

}  // namespace

QRect KeptInside(const QRect& outer, const QRect& work) {
    return QRect(QPoint(Clamped(outer.left(), outer.width(), work.left(), work.right()),
                        Clamped(outer.top(), outer.height(), work.top(), work.bottom())),
                 outer.size());
}

QRect BesidePlacement(const QRect& main, const QSize& size, const QRect& work, int gap) {
    const int w = size.width();
    const int h = size.height();
    // Right, left, below, above: the first two level with the main window's top, the others
    // with its left edge.
    const std::array<QPoint, 4> corners = {
        QPoint(main.right() + 1 + gap, main.top()),
        QPoint(main.left() - gap - w, main.top()),
        QPoint(main.left(), main.bottom() + 1 + gap),
        QPoint(main.left(), main.top() - gap - h),
    };
    QRect best;
    long long bestOverlap = -1;
    for (const QPoint& corner : corners) {
        const QRect candidate = KeptInside(QRect(corner, size), work);
        const long long overlap = Overlap(candidate, main);
        if (bestOverlap < 0 || overlap < bestOverlap) {
            best = candidate;
            bestOverlap = overlap;
        }
    }
    return best;
}
