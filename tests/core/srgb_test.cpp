/*
 * Checks the step between 8-bit sRGB channels and linear light, the luminance weighted from them,
 * and the conversions between Rgb values, hex text, stored colours and 32-bit pixels.
 */
#include "core/srgb.h"

#include <gtest/gtest.h>

namespace {

TEST(Srgb, EveryChannelSurvivesDecodingAndEncoding) {
    for (int v = 0; v < 256; ++v) {
        const auto c = static_cast<std::uint8_t>(v);
        EXPECT_EQ(LinearToSrgb(SrgbToLinear(c)), c) << v;
    }
}

TEST(Srgb, EncodingClampsAndRoundsToTheNearestCode) {
    struct Case {
        double linear;
        int expected;
    };
    // On the straight segment the code is linear * 12.92 * 255: 0.00015 gives 0.494 and rounds to
    // 0, 0.00016 gives 0.527 and rounds to 1.
    const Case cases[] = {
        {-0.5, 0},
        {0.0, 0},
        {1.0, 255},
        {2.0, 255},
        // 0.5 linear is 187.516 in 8-bit sRGB; code 127.5 is 0.2140411 linear, code 0.5 on the
        // straight segment 0.0001518.
        {0.5, 188},
        {0.214041, 127},
        {0.2140412, 128},
        {0.00015, 0},
        {0.00016, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinearToSrgb(c.linear), c.expected) << c.linear;
    }
}

TEST(Srgb, LuminanceRunsFromBlackToWhite) {
    EXPECT_EQ(RelativeLuminance({0, 0, 0}), 0.0);
    EXPECT_NEAR(RelativeLuminance({255, 255, 255}), 1.0, 1e-15);
    EXPECT_NEAR(RelativeLuminance({255, 0, 0}), 0.2126, 1e-15);
    EXPECT_NEAR(RelativeLuminance({0, 255, 0}), 0.7152, 1e-15);
    EXPECT_NEAR(RelativeLuminance({0, 0, 255}), 0.0722, 1e-15);
    // 10/255 = 0.0392 lies below the 0.04045 threshold, on the straight segment.
    EXPECT_NEAR(RelativeLuminance({10, 10, 10}), 10.0 / 255.0 / 12.92, 1e-15);
}

TEST(Srgb, HexFieldReadsAsTheHexPairsDo) {
    struct Case {
        const char* text;
        Rgb expected;
    };
    // Pairs are read by position after the hash, and a missing or bad digit counts as zero. "#12"
    // gives red 0x12 = 18 with the rest 0, and "#G0A0B0" loses only its red.
    const Case cases[] = {
        {"#FEFFFF", {254, 255, 255}}, {"#0000ff", {0, 0, 255}},
        {"#12", {18, 0, 0}},          {"", {0, 0, 0}},
        {"#G0A0B0", {0, 160, 176}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RgbOfHexField(c.text), c.expected) << c.text;
    }
}

TEST(Srgb, StoredChannelsOutsideTheRangeClampAsTheSlidersDo) {
    EXPECT_EQ(ClampedRgb({300, -5, 128}), (Rgb{255, 0, 128}));
}

TEST(Srgb, PixelsAreAlphaRedGreenBlue) {
    // Reading a pixel drops its alpha, and writing one without an alpha argument makes it opaque.
    EXPECT_EQ(RgbOfPixel(0xFF102030), (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(PixelOf({0x10, 0x20, 0x30}), 0xFF102030u);
    EXPECT_EQ(PixelOf({0x10, 0x20, 0x30}, 0x80), 0x80102030u);
}

}  // namespace
