#include "widgets/wallpaper_panel.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

bool IsEmptyBitmap(const QImage& bitmap) {
    return bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0;
}

// The wallpaper shows its colour channels as they are: the opaque format keeps them and drops
// any alpha, so no transparent pixel lets the panel colour blend in.
QImage OpaqueCopy(const QImage& bitmap) {
    return bitmap.convertToFormat(QImage::Format_RGB32);
}

int RepeatedSide(int side) {
    const int copies = (TAdvancedPanel::kMinTileSide + side - 1) / side;
    return side * copies;
}

// Painting a tiny bitmap tile by tile costs one blit per copy (51,145 for a 1 x 1 bitmap on a
// 265 x 193 panel), so it is repeated once into a tile that still starts on a copy's corner.
QImage RepeatedTile(const QImage& opaque) {
    const int w = opaque.width();
    const int h = opaque.height();
    if (w >= TAdvancedPanel::kMinTileSide && h >= TAdvancedPanel::kMinTileSide) {
        return opaque;
    }
    // A 1-pixel-wide bitmap of a million rows would widen into a gigabyte; such a tile is
    // painted as it is, slower but within the memory its own pixels take.
    const qint64 tileBytes = qint64{RepeatedSide(w)} * RepeatedSide(h) * 4;
    if (tileBytes > TAdvancedPanel::kMaxTileBytes) {
        return opaque;
    }
    QImage tile(RepeatedSide(w), RepeatedSide(h), QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(opaque.constScanLine(y % h));
        auto* dst = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            dst[x] = src[x % w];
        }
    }
    return tile;
}

}  // namespace

TAdvancedPanel::TAdvancedPanel(QWidget* parent) : QWidget(parent) {
    // The panel paints every pixel itself; nothing is erased before.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAdvancedPanel::setColor(const QColor& color) {
    color_ = color;
    update();
}

void TAdvancedPanel::setWallpaper(const QImage& bitmap) {
    if (IsEmptyBitmap(bitmap)) {
        wallpaper_ = QImage();
        tile_ = QImage();
    } else {
        wallpaper_ = bitmap;
        // An opaque bitmap of at least the tile's side shares its pixels with the wallpaper.
        tile_ = RepeatedTile(OpaqueCopy(wallpaper_));
    }
    update();
}

void TAdvancedPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (tile_.isNull()) {
        painter.fillRect(rect(), color_);
    } else {
        // Whole tiles drawn one by one blit straight; a tiled fill goes through a slower
        // pattern path.
        const QRect area = event->rect();
        const int w = tile_.width();
        const int h = tile_.height();
        for (int y = area.top() / h * h; y <= area.bottom(); y += h) {
            for (int x = area.left() / w * w; x <= area.right(); x += w) {
                painter.drawImage(x, y, tile_);
            }
        }
    }
}
