#pragma once
// A style for a single widget that paints line-edit panels (the field's base and frame) from
// pixmaps, one per size, state and palette. A field whose text changes on every slider step
// then repaints its text and no longer redraws its frame's curves.

#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

class TPanelCacheStyle final : public QProxyStyle {
public:
    // Wraps a new instance of the application's style; `owner` deletes it.
    explicit TPanelCacheStyle(QObject* owner);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    struct TPanelKey {
        int state;
        int width;
        int height;
        int lineWidth;
        int midLineWidth;
        int features;
        int direction;
        qint64 palette;
        qreal pixelRatio;
        bool operator==(const TPanelKey&) const = default;
    };

private:
    mutable QHash<TPanelKey, QPixmap> panels_;
};

size_t qHash(const TPanelCacheStyle::TPanelKey& key, size_t seed = 0);
