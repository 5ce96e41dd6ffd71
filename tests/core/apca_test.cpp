/*
 * Checks the APCA contrast in three steps: the raw number against reference values, its text with
 * one decimal, and the words for what it can be used for. The tables share no state, and each row
 * stands by itself.
 */
#include "core/apca.h"

#include <gtest/gtest.h>

namespace {

TEST(Apca, LightnessContrastMatchesThePublishedValues) {
    // The APCA-W3 reference values, text first: positive for dark text on light, negative for
    // light text on dark.
    struct Case {
        Rgb text;
        Rgb background;
        double lc;
    };
    // The order of the arguments matters beyond the sign: grey 88 on white gives 63.06, but white
    // on the same grey gives -68.54.
    const Case cases[] = {
        {{0x88, 0x88, 0x88}, {0xFF, 0xFF, 0xFF}, 63.056469930209424},
        {{0xFF, 0xFF, 0xFF}, {0x88, 0x88, 0x88}, -68.54146436644962},
        {{0x00, 0x00, 0x00}, {0xAA, 0xAA, 0xAA}, 58.146262578561334},
        {{0xAA, 0xAA, 0xAA}, {0x00, 0x00, 0x00}, -56.24113336839742},
        {{0x11, 0x22, 0x33}, {0xDD, 0xEE, 0xFF}, 91.66830811481631},
        {{0xDD, 0xEE, 0xFF}, {0x11, 0x22, 0x33}, -93.06770049484275},
        {{0x11, 0x22, 0x33}, {0x44, 0x44, 0x44}, 8.32326136957393},
        {{0x44, 0x44, 0x44}, {0x11, 0x22, 0x33}, -7.526878460278154},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ApcaContrast(c.text, c.background), c.lc, 1e-9) << c.lc;
    }
}

TEST(Apca, ShownWithOneDecimalAndTheReadingItSupports) {
    struct Case {
        Rgb text;
        Rgb background;
        const char* shown;
        const char* reading;
    };
    const Case cases[] = {
        {{0x77, 0x77, 0x77}, {0, 0, 0}, "Lc -30.6", "other text"},  // 4.69:1, AA pass
        {{0, 0, 0}, {0xFF, 0xFF, 0xFF}, "Lc 106.0", "body text"},
        {{0xFF, 0xFF, 0xFF}, {0, 0, 0}, "Lc -107.9", "body text"},
        {{0x88, 0x88, 0x88}, {0xFF, 0xFF, 0xFF}, "Lc 63.1", "content text"},
        {{0, 0, 0}, {0xAA, 0xAA, 0xAA}, "Lc 58.1", "large text"},
        {{0x11, 0x22, 0x33}, {0x44, 0x44, 0x44}, "Lc 8.3", "not for text"},
        {{0x80, 0x80, 0x80}, {0x80, 0x80, 0x80}, "Lc 0.0", "not for text"},
    };
    for (const auto& c : cases) {
        const double lc = ApcaContrast(c.text, c.background);
        // The number is rounded, not cut: 63.056 is shown as 63.1 and 58.146 as 58.1. Equal
        // colours give 0.0 without a minus sign.
        EXPECT_EQ(FormatLc(lc), c.shown);
        EXPECT_EQ(ApcaReading(lc), c.reading) << c.shown;
    }
}

TEST(Apca, ReadingsChangeAtTheShownThresholds) {
    struct Case {
        double lc;
        const char* reading;
    };
    // The reading follows the rounded number, so that it agrees with what is shown: 74.96 appears
    // as 75.0 and is body text, 74.94 appears as 74.9 and is not. The sign is ignored, and a value
    // on a limit (75, 60, 45 or 30) belongs to the better reading.
    const Case cases[] = {
        {75.0, "body text"},     {74.96, "body text"}, {74.94, "content text"},
        {-60.0, "content text"}, {59.9, "large text"}, {45.0, "large text"},
        {-44.9, "other text"},   {30.0, "other text"}, {29.9, "not for text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApcaReading(c.lc), c.reading) << c.lc;
    }
}

}  // namespace
