/*
 * Checks that a colour written as CSS text still paints the same 8-bit colour when a browser reads
 * it back. The tests write a colour in each form, pull the numbers out of the text, convert them
 * to sRGB channels and compare the rounded result with the start. That round trip runs over a wide
 * sample, while a short table pins the exact spelling. PaintsAs, a stricter test than plain
 * rounding, is applied to the HSL and OKLCH texts and has its own cases at the end.
 */
#include "core/css_color.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/oklab.h"

namespace {

// The numbers in a colour function's text, in order, as a CSS parser reads them.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            double v = 0;
            const auto result = std::from_chars(p, end, v);
            out.push_back(v);
            // Reading goes on right after the number, so "50%, 40%" gives 50 and 40, with the
            // signs and spaces between them stepped over.
            p = result.ptr;
        } else {
            ++p;
        }
    }
    return out;
}

// A browser's 8-bit result: each sRGB channel clamped and rounded to the nearest code.
Rgb Painted(const std::array<double, 3>& encoded) {
    // The clamp must come before the cast: a channel of 1.002 would round to 256, which a
    // std::uint8_t stores as 0.
    auto code = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return {code(encoded[0]), code(encoded[1]), code(encoded[2])};
}

// CSS Color 4's oklch() to sRGB.
std::array<double, 3> EncodedOfOklch(double lightnessPercent, double chroma, double hue) {
    // CSS writes the lightness as a percentage, while Oklch holds it from 0 to 1, so 49.93 goes in
    // as 0.4993.
    const LinearRgb linear = LinearOfOklab(OklabOfOklch({lightnessPercent / 100, chroma, hue}));
    return {LinearToEncoded(linear[0]), LinearToEncoded(linear[1]), LinearToEncoded(linear[2])};
}

std::vector<Rgb> Sample() {
    std::vector<Rgb> colors;
    for (int v = 0; v < 256; ++v) {
        const auto c = static_cast<std::uint8_t>(v);
        colors.push_back({c, c, c});
    }
    // Green runs from 1 to 239 and blue from 2 to 249 in these steps, so neither reaches 0 or 255
    // here. The corners added below cover those ends.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 1; g < 256; g += 17) {
            for (int b = 2; b < 256; b += 19) {
                colors.push_back({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(b)});
            }
        }
    }
    // The corners of the cube and its primaries, where oklch sits on the gamut's edge.
    for (int i = 0; i < 8; ++i) {
        // The three bits of i switch red, green and blue, so 5 gives {255, 0, 255}.
        colors.push_back({static_cast<std::uint8_t>(i & 1 ? 255 : 0),
                          static_cast<std::uint8_t>(i & 2 ? 255 : 0),
                          static_cast<std::uint8_t>(i & 4 ? 255 : 0)});
    }
    // One code away from black and from white, where a slight loss in the written digits would
    // merge the two.
    colors.push_back({1, 0, 0});
    colors.push_back({254, 255, 255});
    return colors;
}

TEST(CssColor, EachFormReadsAsCssWritesIt) {
    struct Case {
        Rgb c;
        const char* hex;
        const char* rgb;
        const char* hsl;
        const char* oklch;
    };
    // For #336699 the largest channel is 153 and the smallest 51, or 0.6 and 0.2. Their middle is
    // the 40% lightness, and their difference of 0.4 over their sum of 0.8 is the 50% saturation.
    const Case cases[] = {
        {{0x33, 0x66, 0x99},
         "#336699",
         "rgb(51, 102, 153)",
         "hsl(210, 50%, 40%)",
         "oklch(49.93% 0.0987 250.43)"},
        {{0xFF, 0xFF, 0xFF},
         "#FFFFFF",
         "rgb(255, 255, 255)",
         "hsl(0, 0%, 100%)",
         "oklch(100% 0 0)"},
        {{0, 0, 0}, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)", "oklch(0% 0 0)"},
        // A grey has no hue to write.
        {{0x77, 0x77, 0x77},
         "#777777",
         "rgb(119, 119, 119)",
         "hsl(0, 0%, 46.67%)",
         "oklch(56.93% 0 0)"},
        {{0xFF, 0, 0}, "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)", "oklch(62.8% 0.258 29.2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CssColor(c.c, CssFormat::Hex), c.hex);
        EXPECT_EQ(CssColor(c.c, CssFormat::Properties), c.hex);
        EXPECT_EQ(CssColor(c.c, CssFormat::Rgb), c.rgb);
        EXPECT_EQ(CssColor(c.c, CssFormat::Hsl), c.hsl);
        EXPECT_EQ(CssColor(c.c, CssFormat::Oklch), c.oklch);
    }
}

TEST(CssColor, EveryFormPaintsTheSameEightBitColourInABrowser) {
    for (const Rgb c : Sample()) {
        const std::vector<double> rgb = Numbers(CssColor(c, CssFormat::Rgb));
        ASSERT_EQ(rgb.size(), 3u);
        EXPECT_EQ(Painted({rgb[0] / 255, rgb[1] / 255, rgb[2] / 255}), c);

        const std::string hslText = CssColor(c, CssFormat::Hsl);
        const std::vector<double> hsl = Numbers(hslText);
        ASSERT_EQ(hsl.size(), 3u) << hslText;
        const auto fromHsl = EncodedRgbOfHsl(hsl[0], hsl[1], hsl[2]);
        EXPECT_EQ(Painted(fromHsl), c) << hslText;
        // Rounding to the right code is not enough: the value must also lie close to it, so the
        // text has to carry enough digits.
        EXPECT_TRUE(PaintsAs(fromHsl, c)) << hslText;

        const std::string oklchText = CssColor(c, CssFormat::Oklch);
        const std::vector<double> oklch = Numbers(oklchText);
        ASSERT_EQ(oklch.size(), 3u) << oklchText;
        const auto fromOklch = EncodedOfOklch(oklch[0], oklch[1], oklch[2]);
        EXPECT_EQ(Painted(fromOklch), c) << oklchText;
        EXPECT_TRUE(PaintsAs(fromOklch, c)) << oklchText;
    }
}

TEST(CssColor, FormatNamesOfTheCommandLine) {
    for (CssFormat format : kCssFormats) {
        EXPECT_EQ(CssFormatNamed(CssFormatName(format)), format);
    }
    EXPECT_EQ(CssFormatName(CssFormat::Properties), "properties");
    EXPECT_FALSE(CssFormatNamed("HEX"));
    EXPECT_FALSE(CssFormatNamed(""));
    EXPECT_FALSE(CssFormatNamed("lab"));
}

TEST(CssColor, PaintsAsWantsEveryChannelNearItsCode) {
    EXPECT_TRUE(PaintsAs({1.0, 0.0, 0.5019607843}, {255, 0, 128}));
    EXPECT_TRUE(PaintsAs({1.0000001, -0.0000001, 128.0 / 255}, {255, 0, 128}));  // clamped
    // 0.5 is 127.5 codes, halfway between 127 and 128, so it is near neither.
    EXPECT_FALSE(PaintsAs({1.0, 0.0, 0.5}, {255, 0, 127}));
    // Rounds to 128 but lies a tenth of a code off: another browser might not land on it.
    EXPECT_FALSE(PaintsAs({1.0, 0.0, 128.1 / 255}, {255, 0, 128}));
    // Rounds to 1 but truncates to 0 when scaled by 256.
    EXPECT_FALSE(PaintsAs({0.0, 0.0, 0.97 / 255}, {0, 0, 1}));
}

}  // namespace
