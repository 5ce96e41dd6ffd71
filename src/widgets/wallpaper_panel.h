#pragma once
// A panel with no border, no bevel and no caption: it paints its colour or, when it has one, a
// wallpaper bitmap tiled from the top-left corner.

#include <QColor>
#include <QImage>
#include <QWidget>

class TAdvancedPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAdvancedPanel(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // Keeps the image as a shared copy: a 12-megapixel photo is not held twice, and a change the
    // caller makes to its own QImage afterwards detaches it from the panel's. An image over a
    // buffer the caller frees or reuses must be copied first. An image with no width or no
    // height counts as empty. Repaints.
    void setWallpaper(const QImage& bitmap);
    const QImage& wallpaper() const { return wallpaper_; }
    // The size of the tile painted over and over; empty without a wallpaper.
    QSize tileSize() const { return tile_.size(); }

    // Small wallpapers are repeated into a tile at least this many pixels on each side, as long
    // as the tile stays within kMaxTileBytes.
    static constexpr int kMinTileSide = 256;
    static constexpr qint64 kMaxTileBytes = 16 * 1024 * 1024;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_ = Qt::white;
    QImage wallpaper_;
    // Null while the wallpaper is empty. An image, not a pixmap: a large wallpaper is its own
    // tile, and a pixmap would hold its pixels a second time.
    QImage tile_;
};
