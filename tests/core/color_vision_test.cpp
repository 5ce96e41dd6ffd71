/*
 * Checks how colours are changed to show what someone with a colour vision deficiency sees, for
 * one colour and for a whole pixel buffer. Single colours are held to exact 8-bit results from a
 * table, and to the rule that black and white come through each kind unchanged. The buffer test
 * takes the single-colour form as its reference, so it proves that the two agree and leaves the
 * right values to the table. The last test fixes the names and their order.
 */
#include "core/color_vision.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case {
    ColorVision vision;
    Rgb in;
    Rgb expected;
};

// Worked out by hand from the published matrices: decode, multiply, clamp, encode, round.
const Case kCases[] = {
    {ColorVision::Protanopia, {255, 0, 0}, {109, 95, 0}},
    {ColorVision::Protanopia, {0, 255, 0}, {255, 229, 0}},
    {ColorVision::Protanopia, {0, 0, 255}, {0, 89, 255}},
    {ColorVision::Protanopia, {128, 0, 128}, {0, 61, 131}},
    {ColorVision::Protanopia, {51, 102, 153}, {80, 105, 155}},
    {ColorVision::Deuteranopia, {255, 0, 0}, {163, 144, 0}},
    {ColorVision::Deuteranopia, {0, 255, 0}, {239, 214, 58}},
    {ColorVision::Deuteranopia, {0, 0, 255}, {0, 61, 251}},
    {ColorVision::Deuteranopia, {255, 128, 0}, {196, 174, 0}},
    {ColorVision::Tritanopia, {255, 0, 0}, {255, 0, 15}},
    {ColorVision::Tritanopia, {0, 255, 0}, {0, 247, 217}},
    {ColorVision::Tritanopia, {0, 0, 255}, {0, 107, 150}},
    {ColorVision::Tritanopia, {128, 0, 128}, {132, 33, 73}},
    {ColorVision::Achromatopsia, {255, 0, 0}, {127, 127, 127}},
    {ColorVision::Achromatopsia, {0, 255, 0}, {220, 220, 220}},
    {ColorVision::Achromatopsia, {0, 0, 255}, {76, 76, 76}},
    {ColorVision::Achromatopsia, {0, 0, 128}, {33, 33, 33}},
    {ColorVision::Achromatopsia, {51, 102, 153}, {99, 99, 99}},
    {ColorVision::None, {51, 102, 153}, {51, 102, 153}},
};

TEST(ColorVision, ColoursSeenAtFullSeverity) {
    for (const auto& c : kCases) {
        const Rgb got = SimulateColorVision(c.vision, c.in);
        // The channels are widened to int because a std::uint8_t would print as a character.
        EXPECT_EQ(got, c.expected) << ColorVisionName(c.vision) << " " << int{c.in.red} << ","
                                   << int{c.in.green} << "," << int{c.in.blue} << " gave "
                                   << int{got.red} << "," << int{got.green} << "," << int{got.blue};
    }
}

TEST(ColorVision, WhiteAndBlackStayAndGreysStayGrey) {
    for (ColorVision v : kColorVisions) {
        for (int grey : {0, 255}) {
            const auto g = static_cast<std::uint8_t>(grey);
            EXPECT_EQ(SimulateColorVision(v, Rgb{g, g, g}), (Rgb{g, g, g}))
                << ColorVisionName(v) << " " << grey;
        }
    }
    // Achromatopsia has to give back all 256 greys exactly, so rounding may not shift even one by
    // a single code.
    for (int grey = 0; grey < 256; ++grey) {
        const auto g = static_cast<std::uint8_t>(grey);
        EXPECT_EQ(SimulateColorVision(ColorVision::Achromatopsia, Rgb{g, g, g}), (Rgb{g, g, g}));
    }
}

TEST(ColorVision, ABufferChangesAsItsColoursDoAndKeepsAlpha) {
    // Red comes twice in a row and again after green, so a result wrongly carried over from an
    // earlier pixel would show. The alphas FF, 80 and 00 must survive, and the colour under alpha
    // 00 changes too.
    std::vector<std::uint32_t> pixels = {0xFFFF0000, 0xFFFF0000, 0x8000FF00,
                                         0xFFFF0000, 0x00336699, 0xFFFFFFFF};
    const std::vector<std::uint32_t> original = pixels;
    for (ColorVision v : kColorVisions) {
        // The buffer is changed in place, so without this reset each kind would work on the
        // previous one's output.
        pixels = original;
        SimulateColorVision(v, pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Rgb expected = SimulateColorVision(v, RgbOfPixel(original[i]));
            EXPECT_EQ(pixels[i], PixelOf(expected, original[i] >> 24))
                << ColorVisionName(v) << " pixel " << i;
        }
    }
}

TEST(ColorVision, ChoicesAreNamedInOrder) {
    std::vector<std::string_view> names;
    for (ColorVision v : kColorVisions) {
        names.push_back(ColorVisionName(v));
    }
    EXPECT_EQ(names, (std::vector<std::string_view>{"None", "Protanopia", "Deuteranopia",
                                                    "Tritanopia", "Achromatopsia"}));
}

}  // namespace
