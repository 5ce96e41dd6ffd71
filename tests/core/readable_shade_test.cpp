#include "core/readable_shade.h"

#include <gtest/gtest.h>

#include "core/contrast.h"

namespace {

constexpr Rgb kPassGreen{0x00, 0x64, 0x00};
constexpr Rgb kFailRed{0xB0, 0x00, 0x00};

// The marks read on light and dark window backgrounds alike; where the colour reads already
// it stays as it is.
TEST(ReadableShade, ReachesTheRatioOnLightAndDarkBackgrounds) {
    struct Case {
        Rgb background;
        bool unchanged;  // for both marks
    };
    const Case cases[] = {
        {{0xEF, 0xEF, 0xEF}, true},  // Fusion's light window
        {{0xFF, 0xFF, 0xFF}, true},
        {{0x35, 0x35, 0x35}, false},  // a dark palette's window: 2.2:1 for the green
        {{0x00, 0x00, 0x00}, false},
        {{0x77, 0x77, 0x77}, false},  // mid grey: only near black or white reads
    };
    for (const Case& c : cases) {
        for (const Rgb mark : {kPassGreen, kFailRed}) {
            const Rgb shade = ReadableShade(mark, c.background, kTextAA);
            EXPECT_GE(ContrastRatio(shade, c.background), kTextAA)
                << int{c.background.red} << " " << int{mark.red};
            EXPECT_EQ(shade == mark, c.unchanged) << int{c.background.red} << " " << int{mark.red};
        }
    }
    // A dark background lightens the green, keeping it green.
    const Rgb onDark = ReadableShade(kPassGreen, {0x35, 0x35, 0x35}, kTextAA);
    EXPECT_GT(onDark.green, onDark.red);
    EXPECT_GT(onDark.green, kPassGreen.green);
}

}  // namespace
