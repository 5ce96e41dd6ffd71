/*
 * Checks the contrast report of a page's colours, from the ratio of two colours to the printed
 * lines and the overall pass or fail. Five page colours become seven rows: text and three links on
 * the background, then the three links against the text. Options for underlined links and large
 * text are applied when rows are judged or printed, so one set of rows serves several options.
 * With an image, the first four rows are measured against its pixels and keep the lowest ratio and
 * the share below 4.5:1. Many expected values sit just beside a threshold, where rounding could
 * turn a verdict.
 */
#include "core/contrast.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Five arguments of one type compile in any order, so mind it: background, text, new link, visited
// link, active link.
PageColors Page(Rgb background, Rgb text, Rgb link, Rgb visited, Rgb active) {
    return {background, text, link, visited, active};
}

std::vector<std::string> Lines(const ContrastRows& rows, const ContrastOptions& options) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        out.push_back(FormatContrastLine(r, options));
    }
    return out;
}

TEST(Contrast, RatiosReadRoundedDownWithVerdictsFromTheExactRatio) {
    struct Case {
        Rgb a;
        Rgb b;
        const char* shown;
        bool reaches45;  // AA, and AAA for large text
        bool reaches7;   // AAA
        bool reaches3;   // AA for large text, and a link against its text
    };
    const Case cases[] = {
        {kBlack, kWhite, "21.00", true, true, true},
        {kWhite, kWhite, "1.00", false, false, false},
        {kBlack, kBlack, "1.00", false, false, false},
        {{0x77, 0x77, 0x77}, kWhite, "4.47", false, false, true},  // 4.478: never "4.48"
        {{0x76, 0x76, 0x76}, kWhite, "4.54", true, false, true},
        {{255, 0, 0}, kWhite, "3.99", false, false, true},  // 3.998 never reads 4.00
        {{0, 0, 255}, kWhite, "8.59", true, true, true},
        {{0x59, 0x59, 0x59}, kWhite, "7.00", true, true, true},  // 7.0047
        {{255, 0, 0}, kBlack, "5.25", true, false, true},
        // A hair below a threshold fails it, as axe-core and wcag-contrast fail it.
        {{0x89, 0x8C, 0xB8}, {0x3E, 0x22, 0x17}, "4.49", false, false, true},   // 4.4999999999996
        {{0x63, 0xD2, 0xAD}, {0x01, 0x37, 0x40}, "6.99", true, false, true},    // 6.9999999999994
        {{0x89, 0xBB, 0x09}, {0x82, 0x12, 0xDB}, "2.99", false, false, false},  // 2.9999999999999
    };
    for (const auto& c : cases) {
        // Contrast has no direction: swapping the colours must give the same text and verdicts,
        // even for the pairs a hair below a threshold.
        for (double ratio : {ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a)}) {
            EXPECT_EQ(FormatRatio(ratio), c.shown);
            EXPECT_EQ(RatioReaches(ratio, 4.5), c.reaches45) << c.shown;
            EXPECT_EQ(RatioReaches(ratio, 7.0), c.reaches7) << c.shown;
            EXPECT_EQ(RatioReaches(ratio, 3.0), c.reaches3) << c.shown;
        }
    }
}

TEST(Contrast, ShownRatioAndVerdictAgreeAtTheThresholds) {
    struct Case {
        double ratio;
        const char* shown;
        bool reaches45;
    };
    // The text is cut to two decimals, not rounded. Rounding would print 4.4999999 as 4.50 beside
    // a failed verdict, while cutting gives 4.49, so text and verdict agree.
    const Case cases[] = {
        {4.499, "4.49", false},
        {4.4999999, "4.49", false},
        {4.5, "4.50", true},
        {4.509999, "4.50", true},
        {21.0, "21.00", true},
        {20.999999, "20.99", true},
        {1.0, "1.00", false},
        {3.0, "3.00", false},
        // One unit in the last place below a threshold is below it, in the verdict and the text.
        {std::nextafter(4.5, 0.0), "4.49", false},
        {std::nextafter(21.0, 0.0), "20.99", true},
        {0.3 / 0.1 * 1.5, "4.49", false},  // 4.499999999999999
        {std::nextafter(4.5, 5.0), "4.50", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRatio(c.ratio), c.shown) << c.ratio;
        EXPECT_EQ(RatioReaches(c.ratio, 4.5), c.reaches45) << c.ratio;
    }
}

TEST(Contrast, TheImageShareCountsAPixelAHairBelowAsBelow) {
    // #898CB8 text over an image of #3E2217 and black: 4.4999999999996 against the first.
    std::vector<std::uint32_t> tile(3, 0xFF3E2217);
    tile.push_back(0xFF000000);
    // Three of the four pixels are #3E2217, which gives the 75 %. The black background passed here
    // plays no part in the first row, since the image stands in for it.
    const auto rows = CheckContrast(Page(kBlack, {0x89, 0x8C, 0xB8}, kWhite, kWhite, kWhite), tile);
    EXPECT_EQ(FormatMeasure(rows[0]), "4.49:1 lowest, 75 % of the image below 4.5:1");
    EXPECT_FALSE(rows[0].passesAA);
}

TEST(Contrast, StartSchemeRowsInOrder) {
    const auto rows = CheckContrast(Page(kWhite, kBlack, kBlack, kBlack, kBlack));
    const ContrastOptions notUnderlined{.linksUnderlined = false};
    EXPECT_EQ(Lines(rows, notUnderlined),
              (std::vector<std::string>{
                  "Text on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; "
                  "Lc 106.0 body text",
                  "New link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA "
                  "pass; Lc 106.0 body text",
                  "Visited link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA "
                  "pass; Lc 106.0 body text",
                  "Active link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA "
                  "pass; Lc 106.0 body text",
                  "New link against text: 1.00:1 3:1 fail; large text 3:1 fail",
                  "Visited link against text: 1.00:1 3:1 fail; large text 3:1 fail",
                  "Active link against text: 1.00:1 3:1 fail; large text 3:1 fail",
              }));
    // The three links have the text's own colour, so their 1.00:1 misses the 3:1 that counts once
    // links are not underlined.
    EXPECT_FALSE(EveryCountedRowPassesAA(rows, notUnderlined));
}

TEST(Contrast, UnderlinedLinksNeedNoContrastAgainstTheText) {
    // Browsers underline links, so the start scheme passes as they draw it.
    const auto rows = CheckContrast(Page(kWhite, kBlack, kBlack, kBlack, kBlack));
    // Left out, the options mean underlined links and normal text size, so the last three rows are
    // not counted.
    EXPECT_TRUE(EveryCountedRowPassesAA(rows));
    const ContrastOptions underlined;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only the first four rows, those on the background, count here. The others are still
        // measured and printed, as the next check shows.
        EXPECT_EQ(RowCounts(rows[i], underlined), i < 4) << i;
    }
    EXPECT_EQ(FormatContrastLine(rows[4]),
              "New link against text: 1.00:1 not needed: links are underlined");
    // Rows on the background count either way: a failing text still fails.
    EXPECT_FALSE(
        EveryCountedRowPassesAA(CheckContrast(Page(kWhite, kWhite, kBlack, kBlack, kBlack))));
}

TEST(Contrast, LargeTextHasItsOwnThresholdsAndCanBeTheGate) {
    // #777777 on white (4.47) passes 3:1 and fails 4.5:1; red on white (3.99) likewise.
    const Rgb grey{0x77, 0x77, 0x77};
    // Row 0 is the grey text, row 1 the red new link, row 3 the #595959 active link and row 4 the
    // red link against the grey text.
    const auto rows = CheckContrast(Page(kWhite, grey, {255, 0, 0}, kBlack, {0x59, 0x59, 0x59}));
    EXPECT_EQ(FormatVerdicts(rows[0]), "AA fail AAA fail");
    EXPECT_EQ(FormatLargeTextVerdicts(rows[0]), "AA pass AAA fail");
    EXPECT_EQ(FormatLargeTextVerdicts(rows[1]), "AA pass AAA fail");
    EXPECT_EQ(FormatLargeTextVerdicts(rows[3]), "AA pass AAA pass");
    EXPECT_EQ(FormatLargeTextVerdicts(rows[4]), "3:1 fail");  // red against #777777 text: 1.15
    EXPECT_FALSE(EveryCountedRowPassesAA(rows));
    // This passes although row 4 fails its 3:1, because links are underlined by default and that
    // row is not counted. The lowest counted ratio is then red on white at 3.99, above the 3:1 for
    // large text.
    EXPECT_TRUE(EveryCountedRowPassesAA(rows, {.largeText = true}));
    EXPECT_TRUE(RowPasses(rows[0], Level::AA, {.largeText = true}));
    // AAA for large text asks 4.5, which 4.47 just misses.
    EXPECT_FALSE(RowPasses(rows[0], Level::AAA, {.largeText = true}));
}

TEST(Contrast, ApcaGoesWithTheRowsOnTheBackgroundColourOnly) {
    // #777777 on black passes AA at 4.69:1, but APCA finds it fit only for other text.
    const Rgb grey{0x77, 0x77, 0x77};
    auto rows = CheckContrast(Page(kBlack, grey, grey, grey, kWhite));
    EXPECT_EQ(FormatContrastLine(rows[0]),
              "Text on background: 4.68:1 AA pass AAA fail; large text AA pass AAA pass; "
              "Lc -30.6 other text");
    // The sign tells the direction: light on dark is negative, as here, and dark on light
    // positive, as the 106.0 of black on white.
    EXPECT_EQ(FormatApca(rows[3]), "Lc -107.9 body text");
    // A link against the text is no text on a background, so the row carries no APCA value.
    EXPECT_FALSE(rows[4].lc);
    // Against an image there is no one background colour to give APCA.
    rows = CheckContrast(Page(kBlack, grey, grey, grey, kWhite), std::vector<std::uint32_t>(4, 0));
    EXPECT_FALSE(rows[0].lc);
    EXPECT_EQ(FormatApca(rows[0]), "");
}

TEST(Contrast, LinksAgainstTextHaveOneThresholdOfThree) {
    // Blue, red and purple links in black text on white: 2.44, 5.25 and 2.22 against the text.
    const auto rows = CheckContrast(Page(kWhite, kBlack, {0, 0, 255}, {128, 0, 128}, {255, 0, 0}));
    std::vector<std::string> shown;
    for (const auto& r : rows) {
        shown.push_back(std::string(r.name) + ": " + FormatMeasure(r) + " " + FormatVerdicts(r));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Text on background: 21.00:1 AA pass AAA pass",
                         "New link on background: 8.59:1 AA pass AAA pass",
                         "Visited link on background: 9.41:1 AA pass AAA pass",
                         "Active link on background: 3.99:1 AA fail AAA fail",
                         "New link against text: 2.44:1 3:1 fail",
                         "Visited link against text: 2.22:1 3:1 fail",
                         "Active link against text: 5.25:1 3:1 pass",
                     }));
    // These rows have a single threshold, so both flags hold the same verdict: 5.25 sets passesAAA
    // as well, although it is below 7.
    EXPECT_TRUE(rows[6].passesAA && rows[6].passesAAA);
    EXPECT_FALSE(rows[4].passesAA || rows[4].passesAAA);
}

TEST(Contrast, EveryRowPassingAAIsTheGate) {
    // #0066CC links: 5.56:1 on white, 3.77:1 against black text.
    const Rgb link{0x00, 0x66, 0xCC};
    // With links not underlined all seven rows count. The links clear both demands, 5.56 against
    // 4.5 on the background and 3.77 against 3 beside the text.
    const auto rows = CheckContrast(Page(kWhite, kBlack, link, link, link));
    EXPECT_TRUE(EveryCountedRowPassesAA(rows, {.linksUnderlined = false}))
        << FormatContrastLine(rows[4]);
}

TEST(Contrast, PageColoursAreTheTagsWithTheHexFieldForTheCurrentTarget) {
    TColorScheme s;
    s[ctBackground] = {255, 255, 255};
    // Channels outside a byte are clamped, not wrapped: 300 becomes 255 and -1 becomes 0.
    s[ctText] = {300, -1, 16};
    // This stored value must not show up: new link is the current target, so the hex field's
    // #0000FF replaces it. The visited and active colours are never set and come out black.
    s[ctNewLink] = {1, 2, 3};
    const PageColors colors = PageColorsOf({ctNewLink, "#0000FF", &s, false, ""});
    EXPECT_EQ(colors, (PageColors{kWhite, Rgb{255, 0, 16}, Rgb{0, 0, 255}, kBlack, kBlack}));
}

TEST(Contrast, ImageRowsTakeTheLowestPixelAndTheShareBelow) {
    // A tile of 6 white, 3 #777777 and 1 #333333 pixels: white text is 1.00, 4.47 and 12.63
    // against them, black links 21.00, 4.68 and 1.66.
    std::vector<std::uint32_t> tile(6, 0xFFFFFFFF);
    tile.insert(tile.end(), 3, 0xFF777777);
    tile.push_back(0xFF333333);
    // For white text the 6 white and 3 #777777 pixels fall below 4.5, so 9 of 10 give 90 %. For
    // black links only the #333333 pixel does, giving 10 %.
    const auto rows = CheckContrast(Page(kWhite, kWhite, kBlack, kBlack, kBlack), tile);
    EXPECT_EQ(FormatContrastLine(rows[0]),
              "Text on background: 1.00:1 lowest, 90 % of the image below 4.5:1 AA fail AAA "
              "fail; large text AA fail AAA fail");
    EXPECT_EQ(FormatContrastLine(rows[1]),
              "New link on background: 1.66:1 lowest, 10 % of the image below 4.5:1 AA fail AAA "
              "fail; large text AA fail AAA fail");
    // Rows 5 to 7 stay against the text colour.
    EXPECT_EQ(FormatContrastLine(rows[4], {.linksUnderlined = false}),
              "New link against text: 21.00:1 3:1 pass; large text 3:1 pass");
    EXPECT_FALSE(rows[4].image);
}

TEST(Contrast, AnImageRowPassesOnlyWhenEveryPixelDoes) {
    // White text over black with one #777777 pixel, then one #767676.
    std::vector<std::uint32_t> tile(999, 0xFF000000);
    tile.push_back(0xFF777777);
    const auto rows = CheckContrast(Page(kBlack, kWhite, kWhite, kWhite, kWhite), tile);
    // One pixel in 1000 is 0.1 %, which is shown as 1 % so that the failing pixel is not hidden
    // behind a zero.
    EXPECT_EQ(FormatMeasure(rows[0]), "4.47:1 lowest, 1 % of the image below 4.5:1");
    EXPECT_FALSE(rows[0].passesAA);
    // White on #767676 is 4.54:1, so changing this single pixel turns the whole row to a pass.
    tile.back() = 0xFF767676;
    EXPECT_TRUE(CheckContrast(Page(kBlack, kWhite, kWhite, kWhite, kWhite), tile)[0].passesAA);
}

TEST(Contrast, ASolidImageMeasuresAsItsColourAndIgnoresAlpha) {
    const std::vector<std::uint32_t> tile(4, 0x00767676);
    const Rgb white[] = {kWhite};
    // The result has one measure for each colour passed in, in a list, hence the at(0).
    const ImageMeasure m = MeasureAgainstImage(white, tile).at(0);
    EXPECT_EQ(m.lowest, ContrastRatio(kWhite, {0x76, 0x76, 0x76}));
    EXPECT_EQ(m.below, 0u);
    EXPECT_EQ(m.total, 4u);
}

TEST(Contrast, AnImageIsCountedOnceByColourWhateverTheOrderOfItsPixels) {
    // Stretches and scattered pixels of two colours, alpha ignored: the check then reads two
    // luminances, not a thousand pixels, and measures as the pixels would.
    std::vector<std::uint32_t> pixels;
    // Each round adds two pixels. The second is always #777777. The first is #777777 when i
    // divides by 7, which happens 72 times from 0 to 499, and black the other 428 times.
    for (int i = 0; i < 500; ++i) {
        pixels.push_back(i % 7 == 0 ? 0x00777777 : 0xFF000000);
        pixels.push_back(0xFF777777);
    }
    const ImageLuminances image = LuminancesOf(pixels);
    // The #777777 pixels come with alpha 00 and FF, yet they must fall into one entry.
    EXPECT_EQ(image.counts.size(), 2u);
    EXPECT_EQ(image.total, 1000u);
    const Rgb white[] = {kWhite};
    const ImageMeasure m = MeasureAgainstImage(white, image).at(0);
    EXPECT_EQ(m.lowest, ContrastRatio(kWhite, {0x77, 0x77, 0x77}));
    EXPECT_EQ(m.below, 572u);  // 500 + 72 of the other stretch
    const auto rows = CheckContrastAgainst(Page(kBlack, kWhite, kWhite, kWhite, kWhite), image);
    EXPECT_EQ(
        FormatMeasure(rows[0]),
        FormatMeasure(CheckContrast(Page(kBlack, kWhite, kWhite, kWhite, kWhite), pixels)[0]));
}

TEST(Contrast, AnImageWithoutPixelsLeavesTheBackgroundColour) {
    // An empty pixel list counts as no image: the row falls back to black on white at 21.00 and
    // its text has no share.
    const auto rows = CheckContrast(Page(kWhite, kBlack, kBlack, kBlack, kBlack), {});
    EXPECT_FALSE(rows[0].image);
    EXPECT_EQ(FormatMeasure(rows[0]), "21.00:1");
}

TEST(Contrast, ShareIsTheNearestPercentButNeverHidesAPixel) {
    struct Case {
        std::size_t below;
        std::size_t total;
        int percent;
    };
    // Halves go up: 5 of 200 is 2.5 and reads 3, 1 of 8 is 12.5 and reads 13. The ends are kept
    // for exact cases, so 1 of 100000 is raised to 1 and 99999 of 100000 is held at 99.
    const Case cases[] = {
        {0, 10, 0},  {1, 100000, 1}, {99999, 100000, 99}, {10, 10, 100}, {38, 100, 38},
        {5, 200, 3}, {1, 3, 33},     {2, 3, 67},          {1, 8, 13},    {3, 8, 38},
    };
    for (const auto& c : cases) {
        const ImageMeasure m{1.0, c.below, c.total};
        EXPECT_EQ(m.SharePercentBelow(), c.percent) << c.below << "/" << c.total;
    }
}

}  // namespace
