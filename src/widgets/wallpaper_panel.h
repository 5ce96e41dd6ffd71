#pragma once
// A panel with no border, no bevel and no caption: it paints its colour or, when it has one, its
// own copy of a wallpaper bitmap tiled from the top-left corner.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

class TAdvancedPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAdvancedPanel(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // Keeps a copy; an image with no width or no height counts as empty. Repaints.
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
    QPixmap tile_;  // null while the wallpaper is empty
};
