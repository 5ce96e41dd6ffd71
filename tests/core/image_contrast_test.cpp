// The image rows as a browser paints the image: frames over the page's background colour, the
// search over sorted luminances against the plain walk over every pixel.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/contrast.h"
#include "core/image_luminances.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

struct Frame {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> alpha;  // empty: opaque
};

ImageLuminances Reduced(const std::vector<Frame>& frames) {
    ImageLuminances image;
    for (const Frame& f : frames) {
        image.frames.push_back(FrameLuminancesOf(f.pixels, f.alpha));
    }
    return image;
}

// The check written the plain way: every pixel of every frame painted over the background and
// measured, the worst frame the one of the lowest ratio (and then the most pixels below).
ImageMeasure PixelByPixel(Rgb fg, const std::vector<Frame>& frames, Rgb background) {
    std::optional<ImageMeasure> worst;
    for (const Frame& f : frames) {
        ImageMeasure m{21.0, 0, f.pixels.size()};
        for (std::size_t i = 0; i < f.pixels.size(); ++i) {
            const std::uint8_t a = f.alpha.empty() ? 255 : f.alpha[i];
            const Rgb painted = a == 255 ? RgbOfPixel(f.pixels[i])
                                : a == 0 ? background
                                         : PaintedOver(f.pixels[i], a, background);
            const double ratio = ContrastRatio(fg, painted);
            m.lowest = std::min(m.lowest, ratio);
            if (!RatioReaches(ratio, 4.5)) {
                ++m.below;
            }
        }
        if (!worst || m.lowest < worst->lowest ||
            (m.lowest == worst->lowest && m.below > worst->below)) {
            worst = m;
        }
    }
    return worst.value_or(ImageMeasure{21.0, 0, 0});
}

void ExpectSame(const ImageMeasure& search, const ImageMeasure& walk, const std::string& what) {
    EXPECT_EQ(search.lowest, walk.lowest) << what;  // to the bit
    EXPECT_EQ(search.below, walk.below) << what;
    EXPECT_EQ(search.total, walk.total) << what;
}

TEST(ImageContrast, PaintingBlendsEachChannelOverTheBackground) {
    struct Case {
        std::uint32_t pixel;
        std::uint8_t alpha;
        Rgb background;
        Rgb painted;
    };
    const Case cases[] = {
        {0xFFFFFF, 255, kBlack, kWhite},           {0xFFFFFF, 0, kBlack, kBlack},
        {0xFFFFFF, 128, kBlack, {128, 128, 128}},  {0x000000, 128, kWhite, {127, 127, 127}},
        {0xFF0000, 51, {0, 0, 255}, {51, 0, 204}}, {0x010203, 1, {254, 253, 252}, {253, 252, 251}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaintedOver(c.pixel, c.alpha, c.background), c.painted) << std::hex << c.pixel;
    }
}

TEST(ImageContrast, TransparentPixelsShowTheBackgroundColour) {
    // Black text on a black page over a GIF whose transparent colour is stored as white: the
    // page shows black through it, 1.00:1, not 21.00:1.
    const std::vector<Frame> frames = {{{0xFFFFFF, 0xFFFFFF}, {0, 0}}};
    ImageContrast image(Reduced(frames));
    const auto rows = CheckContrastAgainst({kBlack, kBlack, kBlack, kBlack, kBlack}, image);
    EXPECT_EQ(FormatMeasure(rows[0]), "1.00:1 lowest, 100 % of the image below 4.5:1");
    // On a white page the same image is all white.
    const auto onWhite = CheckContrastAgainst({kWhite, kBlack, kBlack, kBlack, kBlack}, image);
    EXPECT_EQ(FormatMeasure(onWhite[0]), "21.00:1 lowest, 0 % of the image below 4.5:1");
}

TEST(ImageContrast, TheWorstFrameGivesTheRatioAndTheShare) {
    // Frame 1 is all #777777 (4.47 for white text), frame 2 holds one black pixel in white (1.00).
    const std::vector<Frame> frames = {
        {std::vector<std::uint32_t>(4, 0x777777), {}},
        {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000}, {}},
    };
    const Rgb white[] = {kWhite};
    const ImageMeasure m = MeasureAgainstImage(white, Reduced(frames), kBlack).at(0);
    EXPECT_EQ(FormatRatio(m.lowest), "1.00");
    EXPECT_EQ(m.below, 3u);  // of the second frame, not the four of the first
    EXPECT_EQ(m.total, 4u);
}

// Random frames of few or many colours, opaque, transparent and partly transparent pixels, the
// colours at the 4.5:1 boundary against white among them.
std::vector<Frame> RandomFrames(std::mt19937& random) {
    const std::uint32_t boundary[] = {0x767676, 0x777777, 0x595959, 0xFFFFFF, 0x000000};
    std::uniform_int_distribution<int> frameCount(1, 3);
    std::uniform_int_distribution<std::size_t> size(1, 400);
    std::uniform_int_distribution<std::uint32_t> color(0, 0xFFFFFF);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::size_t pixels = size(random);
    const bool fewColors = kind(random) < 5;
    const int alphaKind = kind(random);  // below 4 opaque, then transparent, then partial too
    std::vector<Frame> frames(static_cast<std::size_t>(frameCount(random)));
    for (Frame& f : frames) {
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint32_t c = fewColors ? boundary[kind(random) % 5] : color(random);
            f.pixels.push_back(c | static_cast<std::uint32_t>(byte(random)) << 24);
            if (alphaKind >= 4) {
                const int k = kind(random);
                f.alpha.push_back(k < 5 ? 255
                                  : k < 8 || alphaKind < 7
                                      ? 0
                                      : static_cast<std::uint8_t>(byte(random)));
            }
        }
    }
    return frames;
}

TEST(ImageContrast, TheSearchMeasuresAsTheWalkOverEveryPixelToTheBit) {
    std::mt19937 random(20231);
    std::uniform_int_distribution<std::uint32_t> color(0, 0xFFFFFF);
    for (int round = 0; round < 300; ++round) {
        const std::vector<Frame> frames = RandomFrames(random);
        ImageContrast kept(Reduced(frames));
        // A run of colour changes on one image: foregrounds and backgrounds, some repeated.
        std::vector<Rgb> foregrounds = {kWhite, kBlack, {0x76, 0x76, 0x76}};
        Rgb background = RgbOfPixel(color(random));
        for (int step = 0; step < 6; ++step) {
            if (step % 2 == 1) {
                background = step == 3 ? kWhite : RgbOfPixel(color(random));
            } else {
                foregrounds[static_cast<std::size_t>(step % 3)] = RgbOfPixel(color(random));
            }
            const auto fresh = MeasureAgainstImage(foregrounds, Reduced(frames), background);
            const auto cached = kept.Measure(foregrounds, background);
            for (std::size_t i = 0; i < foregrounds.size(); ++i) {
                const ImageMeasure walk = PixelByPixel(foregrounds[i], frames, background);
                const std::string what = "round " + std::to_string(round) + " step " +
                                         std::to_string(step) + " fg " + std::to_string(i);
                ExpectSame(fresh[i], walk, what);
                ExpectSame(cached[i], walk, what + " (kept)");
            }
        }
        if (HasFailure()) {
            break;
        }
    }
}

TEST(ImageContrast, APhotoSizedFrameCountedOnSeveralThreadsMeasuresAsTheWalk) {
    // Past a million pixels the counting splits the work; the result must not change.
    std::mt19937 random(12);
    std::uniform_int_distribution<std::uint32_t> color(0, 0xFFFFFF);
    std::uniform_int_distribution<int> byte(0, 255);
    for (bool withAlpha : {false, true}) {
        Frame f;
        for (std::size_t i = 0; i < (std::size_t{3} << 19); ++i) {
            f.pixels.push_back(i % 5 == 0 ? 0x767676 : color(random));
            if (withAlpha) {
                const int a = byte(random);
                f.alpha.push_back(a < 200 ? 255 : a < 230 ? 0 : static_cast<std::uint8_t>(a));
            }
        }
        const std::vector<Frame> frames = {f};
        const std::vector<Rgb> foregrounds = {kWhite, kBlack, {0x80, 0x40, 0x20}};
        const Rgb background{0x20, 0x90, 0xF0};
        const auto measures = MeasureAgainstImage(foregrounds, Reduced(frames), background);
        for (std::size_t i = 0; i < foregrounds.size(); ++i) {
            ExpectSame(measures[i], PixelByPixel(foregrounds[i], frames, background),
                       "fg " + std::to_string(i) + (withAlpha ? " with alpha" : ""));
        }
    }
}

TEST(ImageContrast, EqualLuminancesOfDifferentColoursAreOneEntry) {
    // Pure greys and their running totals: 3 black, 2 white, 1 grey.
    const std::vector<std::uint32_t> pixels = {0xFFFFFF, 0, 0x808080, 0, 0xFFFFFF, 0};
    const FrameLuminances f = FrameLuminancesOf(pixels);
    ASSERT_EQ(f.opaque.Entries().size(), 3u);
    EXPECT_EQ(f.opaque.Entries()[0].luminance, 0.0);
    EXPECT_EQ(f.opaque.Entries()[2].luminance, 1.0);
    EXPECT_EQ(f.opaque.PixelsBefore(1), 3u);
    EXPECT_EQ(f.opaque.PixelsBefore(2), 4u);
    EXPECT_EQ(f.opaque.Pixels(), 6u);
    EXPECT_EQ(f.transparent, 0u);
}

}  // namespace
