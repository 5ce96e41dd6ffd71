/*
 * Supplies the program's pictures, drawn in code with QPainter rather than loaded from image
 * files. Button icons come from the desktop's icon theme when it has a suitable one, and otherwise
 * from the paint functions here, which a table links to their glyphs. Those functions draw in grid
 * units and know nothing of the final size: Painted, or PaintAppIcon for a caller's own painter,
 * sets the scale first. The functions that return pixmaps or icons need the GUI application to
 * exist, as QPixmap does.
 */
#include "artwork/artwork.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <functional>

namespace {

// Glyphs are drawn on a 32-unit grid and scaled to each size an icon offers.
constexpr int kGrid = 32;
constexpr int kGlyphSizes[] = {16, 24, 32};

const QColor kOutline(0x33, 0x3a, 0x45);
const QColor kInk(0x1f, 0x4e, 0x8c);

// `size` is in pixels, while `paint` draws in units of `scale` pixels: a 16-pixel icon has scale
// 16 / 32 = 0.5, so grid point (16, 16) lands on pixel (8, 8).
QPixmap Painted(QSize size, double scale, const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined, so it must be cleared before shapes that leave parts
    // of it uncovered are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    paint(p);
    return pixmap;
}

// The width is in the painter's units and shrinks with the picture: 1.0 becomes half a pixel in a
// 16-pixel icon.
QPen Outline(double width = 1.0) {
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void PaintColourWheel(QPainter& p, QPointF centre, double radius) {
    QConicalGradient hues(centre, 0);
    // Seven stops for six hues: the last, at 1.0, wraps from 360 to 0 and is red again, so the
    // circle closes without a seam.
    for (int i = 0; i <= 6; ++i) {
        hues.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
    }
    p.setPen(Outline(radius / 12));
    p.setBrush(hues);
    p.drawEllipse(centre, radius, radius);
    // A second disc, white in the middle and clear at the rim, fades the hues towards the centre.
    // It is drawn without a pen, which would stroke over the outline already there.
    QRadialGradient whiteCentre(centre, radius);
    whiteCentre.setColorAt(0, Qt::white);
    whiteCentre.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteCentre);
    p.drawEllipse(centre, radius, radius);
}

void PaintSaveAs(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0x2f, 0x5d, 0x9e));
    // Edges sit on half units so that a one-unit line fills whole pixels at 32 pixels: the edge at
    // 3.5 covers 3 to 4.
    p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 2, 2);
    p.setBrush(QColor(0xc9, 0xce, 0xd6));
    p.drawRect(QRectF(9.5, 3.5, 13, 9));
    p.setBrush(kOutline);
    p.drawRect(QRectF(17.5, 5.5, 2, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 16.5, 17, 12));
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1));
    p.drawLine(QPointF(10, 20.5), QPointF(22, 20.5));
    p.drawLine(QPointF(10, 24.5), QPointF(22, 24.5));
}

void PaintLoad(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0xd9, 0xa9, 0x3b));
    p.drawPolygon(
        QPolygonF({{3.5, 7.5}, {12, 7.5}, {14.5, 10.5}, {27.5, 10.5}, {27.5, 26.5}, {3.5, 26.5}}));
    // The front of the folder is painted after the back and overlaps it, leaving the back visible
    // as a tab and a strip above.
    p.setBrush(QColor(0xf4, 0xcd, 0x5a));
    p.drawPolygon(QPolygonF({{7.5, 14.5}, {30.5, 14.5}, {26.5, 26.5}, {3.5, 26.5}}));
}

void PaintColorPicker(QPainter& p) {
    PaintColourWheel(p, {16, 16}, 13);
}

void PaintBackgroundImage(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 5.5, 27, 21));
    // The gradient runs in the painter's coordinates, not relative to the shape, so its 8 to 24
    // has to match the top and bottom of the rectangle it fills.
    QLinearGradient sky(0, 8, 0, 24);
    sky.setColorAt(0, QColor(0x7c, 0xb8, 0xf0));
    sky.setColorAt(1, QColor(0xd8, 0xec, 0xff));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(QRectF(5, 8, 22, 16));
    p.setBrush(QColor(0xff, 0xc8, 0x2e));
    p.drawEllipse(QPointF(21.5, 12.5), 2.6, 2.6);
    p.setBrush(QColor(0x3f, 0x8f, 0x4a));
    p.drawPolygon(QPolygonF({{5, 24}, {12, 14}, {17, 20}, {20, 17}, {27, 24}}));
}

void PaintEnterHex(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3.5, 5.5, 25, 21), 3, 3);
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The two upright strokes lean, their lower ends 2 units to the left, which makes the four
    // lines a slanted number sign.
    p.drawLine(QPointF(14, 9.5), QPointF(12, 22.5));
    p.drawLine(QPointF(20, 9.5), QPointF(18, 22.5));
    p.drawLine(QPointF(9.5, 13.5), QPointF(23, 13.5));
    p.drawLine(QPointF(9, 18.5), QPointF(22.5, 18.5));
}

void PaintCopyTag(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0xee, 0xf0, 0xf3));
    p.drawRect(QRectF(4.5, 3.5, 15, 19));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(12.5, 9.5, 15, 19));
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{18.5, 15}, {15.5, 19}, {18.5, 23}}));
    p.drawPolyline(QPolygonF({{21.5, 15}, {24.5, 19}, {21.5, 23}}));
}

// The palette board with its thumb hole and five dabs of paint, on a 32-unit grid.
void PaintPalette(QPainter& p) {
    // The hole as a second, even-odd filled ellipse rather than a subtraction, which flattens
    // its curve into a polygon that shows at the larger icon sizes.
    QPainterPath board;
    board.addEllipse(QRectF(1.5, 5.5, 29, 22));
    // The hole relies on QPainterPath's default odd-even rule and on lying wholly inside the
    // board; with Qt::WindingFill it would be painted over.
    board.addEllipse(QRectF(6.5, 17, 6, 5.5));
    p.setPen(Outline());
    p.setBrush(QColor(0xe6, 0xc8, 0x92));
    p.drawPath(board);
    struct Dab {
        QPointF at;
        QColor colour;
    };
    const Dab dabs[] = {
        {{9, 11.5}, QColor(0xe0, 0x20, 0x20)},  {{15.5, 9.5}, QColor(0xf8, 0xd0, 0x10)},
        {{22, 11}, QColor(0x20, 0xa0, 0x40)},   {{25, 17.5}, QColor(0x20, 0x50, 0xd0)},
        {{19.5, 22}, QColor(0xa0, 0x30, 0xb0)},
    };
    p.setPen(QPen(kOutline, 0.6));
    for (const Dab& d : dabs) {
        p.setBrush(d.colour);
        p.drawEllipse(d.at, 2.6, 2.6);
    }
}

struct GlyphArt {
    Glyph glyph;
    // Freedesktop icon names in order of preference.
    std::array<const char*, 2> themeNames;
    void (*paint)(QPainter&);
};

// ArtFor searches by glyph, so the order of the rows is free except for the first, which also
// stands in for a glyph that has no row.
constexpr GlyphArt kGlyphArt[] = {
    {Glyph::SaveAs, {"document-save-as", "document-save"}, PaintSaveAs},
    {Glyph::Load, {"document-open", "folder-open"}, PaintLoad},
    {Glyph::ColorPicker, {"color-picker", "preferences-desktop-color"}, PaintColorPicker},
    {Glyph::BackgroundImage, {"insert-image", "image-x-generic"}, PaintBackgroundImage},
    {Glyph::EnterHex, {"insert-text", "format-text-bold"}, PaintEnterHex},
    {Glyph::CopyTag, {"edit-copy", "edit-paste"}, PaintCopyTag},
};

const GlyphArt& ArtFor(Glyph g) {
    for (const GlyphArt& art : kGlyphArt) {
        if (art.glyph == g) {
            return art;
        }
    }
    return kGlyphArt[0];
}

}  // namespace

QIcon FallbackGlyphIcon(Glyph g) {
    QIcon icon;
    for (int size : kGlyphSizes) {
        // Each size is painted afresh from the shapes rather than resampled from one pixmap, so
        // the lines stay sharp.
        icon.addPixmap(Painted({size, size}, double(size) / kGrid, ArtFor(g).paint));
    }
    return icon;
}

// The first name the current theme has wins; nullopt means it has neither, and GlyphIcon then
// paints its own.
std::optional<QIcon> ThemeGlyphIcon(Glyph g) {
    for (const char* name : ArtFor(g).themeNames) {
        if (QIcon::hasThemeIcon(name)) {
            return QIcon::fromTheme(name);
        }
    }
    return std::nullopt;
}

QIcon GlyphIcon(Glyph g) {
    if (std::optional<QIcon> themed = ThemeGlyphIcon(g)) {
        return *themed;
    }
    return FallbackGlyphIcon(g);
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(Painted({size, size}, double(size) / kGrid, PaintPalette));
    }
    return icon;
}

// Draws into the caller's painter and puts its state back afterwards. Width and height scale
// separately, so bounds that are not square stretch the palette.
void PaintAppIcon(QPainter& p, const QRectF& bounds) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scaling, so the corner stays in the caller's units. With bounds at
    // (10, 20) and 64 by 64, grid point (16, 16) lands at (42, 52); the other way round, the
    // corner would be doubled too.
    p.translate(bounds.topLeft());
    p.scale(bounds.width() / kGrid, bounds.height() / kGrid);
    PaintPalette(p);
    p.restore();
}

QPixmap HintMarker() {
    return Painted({17, 17}, 1.0, [](QPainter& p) {
        // The light centre sits up and to the left of the disc's middle at (8.5, 8.5), which makes
        // the marker look like a lit ball. The white dot and bar on it form an "i".
        QRadialGradient shade(QPointF(6, 5), 10);
        shade.setColorAt(0, QColor(0x6a, 0xa4, 0xf0));
        shade.setColorAt(1, QColor(0x1f, 0x5c, 0xb8));
        p.setPen(QPen(QColor(0x17, 0x45, 0x8a), 1));
        p.setBrush(shade);
        p.drawEllipse(QRectF(1.5, 1.5, 14, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8.5, 5.2), 1.3, 1.3);
        p.drawRoundedRect(QRectF(7.5, 7.3, 2, 5.7), 0.6, 0.6);
    });
}

// A colour wheel beside the five page colours a scheme holds, from background to active link.
QPixmap AboutLogo() {
    return Painted({378, 265}, 1.0, [](QPainter& p) {
        QLinearGradient ground(0, 0, 0, 265);
        ground.setColorAt(0, QColor(0xfd, 0xf8, 0xec));
        ground.setColorAt(1, QColor(0xd9, 0xe8, 0xf7));
        p.fillRect(QRect(0, 0, 378, 265), ground);
        PaintColourWheel(p, {135, 132}, 100);
        const QColor swatches[] = {Qt::white, Qt::black, QColor(0x00, 0x00, 0xee),
                                   QColor(0x55, 0x1a, 0x8b), QColor(0xee, 0x00, 0x00)};
        for (int i = 0; i < 5; ++i) {
            // Swatches are 30 high and 42 apart, which leaves gaps of 12; the fifth starts at 34.5
            // + 4 * 42 = 202.5 and ends at 232.5, inside the height of 265.
            const QRectF r(265.5, 34.5 + i * 42, 80, 30);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 40));
            // The translucent shadow goes down first, so the swatch covers all but its lower and
            // right edges.
            p.drawRoundedRect(r.translated(3, 3), 5, 5);
            p.setPen(Outline(2));
            p.setBrush(swatches[i]);
            p.drawRoundedRect(r, 5, 5);
        }
    });
}
