#include "widgets/wallpaper_panel.h"

#include <QImage>
#include <QPixmap>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kPanelWidth = 265;
constexpr int kPanelHeight = 193;

// Every pixel names its own place, so a copy in the wrong spot cannot pass for a right one.
QRgb CoordinatePixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8));
}

QImage CoordinateImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, CoordinatePixel(x, y));
        }
    }
    return image;
}

QImage Grab(TAdvancedPanel& panel) {
    return panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first pixel that differs from `expected(x, y)`, as text for the failure message.
template <typename Expected>
std::string FirstMismatch(const QImage& shot, Expected expected) {
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb want = expected(x, y) | 0xFF000000u;
            if (shot.pixel(x, y) != want) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       QColor(shot.pixel(x, y)).name().toStdString() + ", expected " +
                       QColor(want).name().toStdString();
            }
        }
    }
    return {};
}

struct PanelFixture : ::testing::Test {
    TAdvancedPanel panel;
    PanelFixture() { panel.resize(kPanelWidth, kPanelHeight); }
};

using WallpaperPanel = PanelFixture;

TEST_F(WallpaperPanel, WithoutWallpaperPaintsItsColourEverywhere) {
    EXPECT_EQ(panel.color(), QColor(Qt::white));
    EXPECT_EQ(FirstMismatch(Grab(panel), [](int, int) { return qRgb(255, 255, 255); }), "");

    panel.setColor(QColor(10, 20, 30));
    EXPECT_EQ(FirstMismatch(Grab(panel), [](int, int) { return qRgb(10, 20, 30); }), "");
}

TEST_F(WallpaperPanel, TilesCopiesFromTheTopLeftCornerCutAtTheEdges) {
    struct Case {
        int width;
        int height;
    };
    // 10 x 10 gives 27 x 20 copies, the last column 5 wide and the last row 3 high; the others
    // do not divide the repeated tile evenly, and 300 x 200 is larger than the panel.
    constexpr Case kCases[] = {{10, 10}, {1, 1}, {7, 3}, {300, 1}, {1, 300}, {300, 200}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        panel.setWallpaper(CoordinateImage(c.width, c.height));
        EXPECT_EQ(
            FirstMismatch(Grab(panel),
                          [&](int x, int y) { return CoordinatePixel(x % c.width, y % c.height); }),
            "");
    }
}

TEST_F(WallpaperPanel, BitmapsWithoutPixelsCountAsEmpty) {
    const QImage kEmpty[] = {QImage(), QImage(0, 5, QImage::Format_RGB32),
                             QImage(5, 0, QImage::Format_RGB32)};
    for (const QImage& empty : kEmpty) {
        panel.setWallpaper(CoordinateImage(10, 10));
        panel.setWallpaper(empty);
        EXPECT_TRUE(panel.wallpaper().isNull());
        EXPECT_EQ(FirstMismatch(Grab(panel), [](int, int) { return qRgb(255, 255, 255); }), "");
    }
}

TEST_F(WallpaperPanel, SharesTheBitmapUntilTheCallerChangesIt) {
    QImage shared = CoordinateImage(300, 300);
    panel.setWallpaper(shared);
    // A large opaque bitmap is held once: wallpaper, tile and caller share its pixels.
    EXPECT_EQ(panel.wallpaper().constBits(), shared.constBits());

    shared.fill(Qt::black);
    EXPECT_EQ(FirstMismatch(Grab(panel), [](int x, int y) { return CoordinatePixel(x, y); }), "");

    QImage small = CoordinateImage(4, 4);
    panel.setWallpaper(small);
    small.fill(Qt::black);
    EXPECT_EQ(
        FirstMismatch(Grab(panel), [](int x, int y) { return CoordinatePixel(x % 4, y % 4); }), "");
}

TEST_F(WallpaperPanel, ShowsColourChannelsUnblendedWhateverTheFormat) {
    // Even columns fully transparent, odd ones half; small and large, as small ones are repeated
    // into a tile first.
    const auto transparent = [](int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                image.setPixel(x, y, x % 2 == 0 ? qRgba(200, 100, 50, 0) : qRgba(10, 20, 30, 128));
            }
        }
        return image;
    };
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(200, 100, 50, 0), qRgb(10, 20, 30)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);

    panel.setColor(Qt::black);
    for (const QImage& image : {transparent(2, 1), transparent(300, 300), indexed}) {
        SCOPED_TRACE(image.format());
        panel.setWallpaper(image);
        EXPECT_EQ(FirstMismatch(Grab(panel),
                                [](int x, int) {
                                    return x % 2 == 0 ? qRgb(200, 100, 50) : qRgb(10, 20, 30);
                                }),
                  "");
    }
}

TEST_F(WallpaperPanel, SmallBitmapsWidenOnlyWhileTheTileStaysSmall) {
    struct Case {
        QSize bitmap;
        QSize tile;
    };
    // 1 x 1,000,000 rows would widen into a gigabyte: it is tiled as it is.
    const Case cases[] = {
        {{1, 1}, {256, 256}},       {{7, 3}, {259, 258}},
        {{1, 16384}, {256, 16384}},  // exactly 16 MiB
        {{1, 16385}, {1, 16385}},   {{3, 1000000}, {3, 1000000}},
        {{300, 200}, {300, 400}},
    };
    for (const Case& c : cases) {
        panel.setWallpaper(CoordinateImage(c.bitmap.width(), c.bitmap.height()));
        EXPECT_EQ(panel.tileSize(), c.tile) << c.bitmap.width() << " x " << c.bitmap.height();
    }
    // An unwidened tile paints the same picture.
    panel.setWallpaper(CoordinateImage(3, 1000000));
    EXPECT_EQ(FirstMismatch(Grab(panel), [](int x, int y) { return CoordinatePixel(x % 3, y); }),
              "");
}

}  // namespace
