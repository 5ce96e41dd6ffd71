/*
 * Renders the artwork into images and examines the pixels: each picture must show something, and
 * those with a fixed size must have it. Glyphs are also put on a real button, whose look must
 * change.
 */
#include "artwork/artwork.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "widgets/flat_button.h"

namespace {

QImage Looks(TSpeedButton& b) {
    return b.grab().toImage();
}

// Stops at the first pixel that is not fully transparent. Colour does not count, so a plain white
// picture has ink too; an empty image has none.
bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return true;
            }
        }
    }
    return false;
}

TEST(Artwork, GlyphButtonsNeverRenderBlank) {
    const Glyph glyphs[] = {Glyph::SaveAs,          Glyph::Load,     Glyph::ColorPicker,
                            Glyph::BackgroundImage, Glyph::EnterHex, Glyph::CopyTag};
    for (Glyph g : glyphs) {
        SCOPED_TRACE(static_cast<int>(g));
        for (const QIcon& icon : {FallbackGlyphIcon(g), GlyphIcon(g)}) {
            ASSERT_FALSE(icon.isNull());
            EXPECT_TRUE(HasInk(icon.pixmap(24, 24).toImage()));
        }
        // A new button for each glyph keeps the previous one out of `bare`. Both grabs have the
        // same size, so a difference comes from the glyph.
        TSpeedButton b;
        b.resize(33, 41);
        const QImage bare = Looks(b);
        b.setGlyph(GlyphIcon(g));
        EXPECT_NE(Looks(b), bare);
    }
}

TEST(Artwork, PicturesHaveTheirSizesAndAreNotEmpty) {
    const QImage icon = AppIcon().pixmap(32, 32).toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_TRUE(HasInk(icon));

    const QImage marker = HintMarker().toImage();
    EXPECT_EQ(marker.size(), QSize(17, 17));
    EXPECT_TRUE(HasInk(marker));
    EXPECT_EQ(qAlpha(marker.pixel(0, 0)), 0) << "the marker stands on a transparent ground";

    const QImage logo = AboutLogo().toImage();
    EXPECT_EQ(logo.size(), QSize(378, 265));
    EXPECT_TRUE(HasInk(logo));
}

}  // namespace
