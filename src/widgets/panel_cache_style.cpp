/*
 * Paints line-edit panels from cached pixmaps, asking the wrapped style to draw one only when no
 * entry has the same key. The key gathers what the drawing depends on in the option, plus the
 * device's pixel ratio, so a changed state, size or palette picks another pixmap. Other elements
 * and empty rectangles go straight to the wrapped style.
 */
#include "widgets/panel_cache_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include "widgets/painted_pixmap.h"

namespace {

// Focus, hover, resizes and theme changes each add a panel; past this many the old ones go.
constexpr qsizetype kMaxPanels = 16;

}  // namespace

size_t qHash(const TPanelCacheStyle::TPanelKey& key, size_t seed) {
    return qHashMulti(seed, key.state, key.width, key.height, key.lineWidth, key.midLineWidth,
                      key.features, key.direction, key.palette, key.pixelRatio);
}

// The base class takes ownership of the style it is given, so it gets a new instance and the
// application's own style stays where it is.
TPanelCacheStyle::TPanelCacheStyle(QObject* owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setParent(owner);
}

void TPanelCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_PanelLineEdit || frame == nullptr || frame->rect.isEmpty()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const TPanelKey key{static_cast<int>(frame->state),
                        frame->rect.width(),
                        frame->rect.height(),
                        frame->lineWidth,
                        frame->midLineWidth,
                        static_cast<int>(frame->features),
                        static_cast<int>(frame->direction),
                        frame->palette.cacheKey(),
                        ratio};
    auto panel = panels_.constFind(key);
    if (panel == panels_.constEnd()) {
        // Clearing comes before the insert, so the iterator the insert returns stays valid. A 17th
        // key empties the cache and becomes its one entry.
        if (panels_.size() >= kMaxPanels) {
            panels_.clear();
        }
        // The key holds no position, so equal fields in different places share one panel.
        QStyleOptionFrame atOrigin(*frame);
        atOrigin.rect.moveTopLeft({0, 0});
        panel = panels_.insert(key, PaintedPixmap(frame->rect.size(), ratio, [&](QPainter& p) {
                                   QProxyStyle::drawPrimitive(element, &atOrigin, &p, widget);
                               }));
    }
    painter->drawPixmap(frame->rect.topLeft(), *panel);
}
