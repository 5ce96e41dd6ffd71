#include "core/contrast_suggestion.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/number_format.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

std::string Hex(Rgb c) {
    return "#" + HexPair(c.red) + HexPair(c.green) + HexPair(c.blue);
}

// What the suggestion promises: it passes, it lies on the original's hue line, and no 8-bit
// colour on that line nearer the original's lightness passes.
void ExpectNearestOnTheHueLine(Rgb original, const Backdrop& backdrop, double threshold) {
    const auto s = NearestPassingColor(original, backdrop, threshold);
    ASSERT_TRUE(s) << Hex(original);
    EXPECT_TRUE(backdrop.Passes(s->color, threshold)) << Hex(original);
    const Oklch start = OklchOf(original);
    EXPECT_EQ(ColorOnHueLine(start, s->lightness), s->color) << Hex(original);
    const double distance = std::abs(s->lightness - start.lightness);
    // Twice as fine as the search's own step.
    constexpr int kSamples = 16384;
    for (int k = 0; k <= kSamples; ++k) {
        const double lightness = static_cast<double>(k) / kSamples;
        if (std::abs(lightness - start.lightness) >= distance) {
            continue;
        }
        const Rgb c = ColorOnHueLine(start, lightness);
        if (c != s->color) {
            ASSERT_FALSE(backdrop.Passes(c, threshold))
                << Hex(c) << " at " << lightness << " is nearer " << Hex(original) << " than "
                << Hex(s->color);
        }
    }
}

TEST(ContrastSuggestion, KnownPairsMoveTheShorterWayToTheThreshold) {
    struct Case {
        Rgb foreground;
        Rgb background;
        double threshold;
        const char* expected;
    };
    const Case cases[] = {
        {{0x77, 0x77, 0x77}, kWhite, 4.5, "#767676"},  // one step darker
        {{0x77, 0x77, 0x77}, kWhite, 7.0, "#595959"},
        {{0x76, 0x76, 0x76}, kWhite, 4.5, "#767676"},              // passes already
        {{0x77, 0x77, 0x77}, kBlack, 7.0, "#959595"},              // lighter, on a dark background
        {{0x89, 0x8C, 0xB8}, {0x3E, 0x22, 0x17}, 4.5, "#898CB9"},  // a hair below 4.5
        {{0x63, 0xD2, 0xAD}, {0x01, 0x37, 0x40}, 7.0, "#64D2AD"},  // a hair below 7
    };
    for (const auto& c : cases) {
        const auto s = NearestPassingColor(c.foreground, Backdrop(c.background), c.threshold);
        ASSERT_TRUE(s);
        EXPECT_EQ(Hex(s->color), c.expected) << Hex(c.foreground) << " " << c.threshold;
        ExpectNearestOnTheHueLine(c.foreground, Backdrop(c.background), c.threshold);
    }
}

TEST(ContrastSuggestion, SaturatedColoursKeepTheirHueAndLoseChromaOnlyOutsideSrgb) {
    // Red on white at 4.5: darker red, still red; blue on black must get lighter, and pure blue
    // at a high lightness leaves sRGB, so the chroma gives way.
    const Rgb red{255, 0, 0};
    const auto darker = NearestPassingColor(red, Backdrop(kWhite), 4.5);
    ASSERT_TRUE(darker);
    EXPECT_GT(darker->color.red, 200);
    EXPECT_EQ(darker->color.green, darker->color.blue);
    EXPECT_LT(darker->color.green, 0x40);
    EXPECT_NEAR(OklchOf(darker->color).hue, OklchOf(red).hue, 2.0);

    const Rgb blue{0, 0, 255};
    const auto lighter = NearestPassingColor(blue, Backdrop(kBlack), 7.0);
    ASSERT_TRUE(lighter);
    EXPECT_NEAR(OklchOf(lighter->color).hue, OklchOf(blue).hue, 3.0);
    EXPECT_LT(OklchOf(lighter->color).chroma, OklchOf(blue).chroma);
    for (const auto& [fg, bg, t] : {std::tuple{red, kWhite, 4.5}, std::tuple{blue, kBlack, 7.0}}) {
        ExpectNearestOnTheHueLine(fg, Backdrop(bg), t);
    }
}

TEST(ContrastSuggestion, RandomPairsGetTheNearestPassingColour) {
    std::mt19937 random(20);
    std::uniform_int_distribution<int> channel(0, 255);
    auto any = [&] {
        return Rgb{static_cast<std::uint8_t>(channel(random)),
                   static_cast<std::uint8_t>(channel(random)),
                   static_cast<std::uint8_t>(channel(random))};
    };
    for (int i = 0; i < 24; ++i) {
        const Rgb fg = any();
        const Rgb bg = any();
        for (double threshold : {3.0, 4.5, 7.0}) {
            const Backdrop backdrop(bg);
            if (NearestPassingColor(fg, backdrop, threshold)) {
                ExpectNearestOnTheHueLine(fg, backdrop, threshold);
            } else {
                // None only where neither black nor white passes.
                EXPECT_FALSE(backdrop.Passes(kBlack, threshold) ||
                             backdrop.Passes(kWhite, threshold))
                    << Hex(fg) << " on " << Hex(bg);
            }
        }
    }
}

TEST(ContrastSuggestion, NoneWhereNoColourPasses) {
    // Black on #777777 is 4.68:1 and white 4.48:1: nothing reaches 7:1.
    EXPECT_FALSE(NearestPassingColor({0xFF, 0, 0xFF}, Backdrop(Rgb{0x77, 0x77, 0x77}), 7.0));
}

TEST(ContrastSuggestion, AgainstAnImageEveryLuminanceCounts) {
    // Black and white pixels only: a mid grey passes 4.5 against both, darker and lighter ones
    // do not; the suggestion may lie between the image's luminances.
    std::vector<std::uint32_t> pixels = {0xFF000000, 0xFFFFFFFF};
    const ImageLuminances image = LuminancesOf(pixels);
    const Backdrop backdrop(image, kWhite);
    const Rgb grey{0x76, 0x76, 0x76};
    EXPECT_DOUBLE_EQ(backdrop.LowestRatio(RelativeLuminance(grey)),
                     std::min(ContrastRatio(grey, kBlack), ContrastRatio(grey, kWhite)));
    const auto s = NearestPassingColor({0x40, 0x40, 0x40}, backdrop, 4.5);
    ASSERT_TRUE(s);
    EXPECT_TRUE(backdrop.Passes(s->color, 4.5));
    EXPECT_EQ(Hex(s->color), "#757575");
    ExpectNearestOnTheHueLine({0x40, 0x40, 0x40}, backdrop, 4.5);
}

TEST(ContrastSuggestion, RowsGetSuggestionsOnlyWhereTheyCountAndFail) {
    const Rgb grey{0x77, 0x77, 0x77};
    const PageColors page = {kWhite, grey, {0x76, 0x76, 0x76}, kBlack, grey};
    ImageContrast none;
    const ContrastRows rows = CheckContrastAgainst(page, none);

    const auto underlined = SuggestColors(rows, none.Image());
    ASSERT_TRUE(underlined[0]);
    EXPECT_EQ(FormatSuggestionLine(rows[0], *underlined[0]),
              "Text on background: #767676 (AA) #595959 (AAA)");
    EXPECT_EQ(Hex(*underlined[0]->aa), "#767676");
    EXPECT_EQ(Hex(*underlined[0]->aaa), "#595959");
    // Passes AA but not AAA: the AA suggestion is the colour itself.
    ASSERT_TRUE(underlined[1]);
    EXPECT_EQ(Hex(*underlined[1]->aa), "#767676");
    EXPECT_FALSE(underlined[2]);  // black passes both
    for (std::size_t i = 4; i < 7; ++i) {
        EXPECT_FALSE(underlined[i]) << i;
    }

    // Links not underlined: rows 5 to 7 have one threshold, 3:1 against the text.
    const auto plain = SuggestColors(rows, none.Image(), {.linksUnderlined = false});
    ASSERT_TRUE(plain[6]);  // #777777 against #777777 text
    EXPECT_EQ(plain[6]->aa, plain[6]->aaa);
    EXPECT_TRUE(RatioReaches(ContrastRatio(*plain[6]->aa, grey), 3.0));

    // Large text: #777777 on white passes AA, and AAA asks 4.5.
    const auto large = SuggestColors(rows, none.Image(), {.largeText = true});
    ASSERT_TRUE(large[0]);
    EXPECT_EQ(Hex(*large[0]->aa), "#777777");
    EXPECT_EQ(Hex(*large[0]->aaa), "#767676");
}

TEST(ContrastSuggestion, ImageRowsMeasureTheSuggestionAgainstTheImage) {
    // A #AAAAAA link over white and #777777 pixels: it must pass against both.
    std::vector<std::uint32_t> tile(6, 0xFFFFFFFF);
    tile.insert(tile.end(), 3, 0xFF777777);
    ImageContrast image(LuminancesOf(tile));
    const Rgb link{0xAA, 0xAA, 0xAA};
    const ContrastRows rows = CheckContrastAgainst({kWhite, kBlack, link, kBlack, kBlack}, image);
    const auto suggestions = SuggestColors(rows, image.Image());
    ASSERT_TRUE(suggestions[1] && suggestions[1]->aa);
    const Rgb aa = *suggestions[1]->aa;
    EXPECT_TRUE(RatioReaches(ContrastRatio(aa, kWhite), 4.5)) << Hex(aa);
    EXPECT_TRUE(RatioReaches(ContrastRatio(aa, {0x77, 0x77, 0x77}), 4.5)) << Hex(aa);
    EXPECT_FALSE(suggestions[1]->aaa);  // 7:1 against #777777 and white: nothing
    EXPECT_EQ(FormatSuggestionLine(rows[1], *suggestions[1]),
              "New link on background: " + Hex(aa) + " (AA) none (AAA)");
}

}  // namespace

TEST(ContrastSuggestion, TheBoundAnswersAsTheScanWouldOnRandomImages) {
    // Few luminances, so that some thresholds lie just above and below what the widest gap
    // allows; frames, transparent and partly transparent pixels included.
    std::mt19937 random(23);
    std::uniform_int_distribution<int> channel(0, 255);
    auto any = [&] {
        return Rgb{static_cast<std::uint8_t>(channel(random)),
                   static_cast<std::uint8_t>(channel(random)),
                   static_cast<std::uint8_t>(channel(random))};
    };
    auto pixel = [](Rgb c) {
        return 0xFF000000u | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
    };
    int none = 0;
    int found = 0;
    for (int i = 0; i < 40; ++i) {
        ImageLuminances image;
        const int frames = 1 + i % 3;
        const int pixels = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < frames; ++f) {
            std::vector<std::uint32_t> colors;
            std::vector<std::uint8_t> alpha;
            for (int p = 0; p < pixels; ++p) {
                // Greys and black or white half the time: wide gaps, bounds near a threshold.
                const int kind = static_cast<int>(random() % 4);
                const auto g = static_cast<std::uint8_t>(kind == 0 ? 0 : 255);
                colors.push_back(pixel(kind < 2 ? Rgb{g, g, g} : any()));
                alpha.push_back(static_cast<std::uint8_t>(
                    i % 4 == 3 ? std::array<int, 3>{0, 128, 255}[random() % 3] : 255));
            }
            image.frames.push_back(FrameLuminancesOf(colors, alpha));
        }
        const Backdrop backdrop(image, any());
        for (int j = 0; j < 3; ++j) {
            const Rgb fg = any();
            for (double threshold : {3.0, 4.5, 7.0}) {
                const auto fast = NearestPassingColor(fg, backdrop, threshold);
                const auto scan = ScanForPassingColor(fg, backdrop, threshold);
                ASSERT_EQ(fast.has_value(), scan.has_value()) << Hex(fg) << " at " << threshold;
                if (fast) {
                    EXPECT_EQ(fast->color, scan->color);
                    EXPECT_EQ(fast->lightness, scan->lightness);
                    ++found;
                } else {
                    none += RatioReaches(backdrop.HighestLowestRatio(), threshold) ? 0 : 1;
                }
            }
        }
    }
    // Both answers were given, the bound's "none" among them.
    EXPECT_GT(none, 0);
    EXPECT_GT(found, 0);
}

TEST(ContrastSuggestion, TheBoundLiesAtTheEndsOrBetweenNeighbours) {
    // Black and white: the best lies at the geometric middle, sqrt(21); one luminance: at the
    // farther end.
    const std::vector<std::uint32_t> both = {0xFF000000, 0xFFFFFFFF};
    const ImageLuminances image = LuminancesOf(both);
    EXPECT_DOUBLE_EQ(Backdrop(image, kWhite).HighestLowestRatio(), std::sqrt(21.0));
    const Rgb grey{0x77, 0x77, 0x77};
    EXPECT_DOUBLE_EQ(Backdrop(grey).HighestLowestRatio(),
                     std::max(ContrastRatio(grey, kBlack), ContrastRatio(grey, kWhite)));
    // Nothing passes above it, and a colour near it does come close.
    const double middle = std::sqrt(1.05 * 0.05) - 0.05;
    EXPECT_NEAR(Backdrop(image, kWhite).LowestRatio(middle), std::sqrt(21.0), 1e-12);
    EXPECT_FALSE(NearestPassingColor({0x40, 0x40, 0x40}, Backdrop(image, kWhite), 4.6));
}
