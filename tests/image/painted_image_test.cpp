// The background image as a browser paints it for the contrast check: GIF frames on the logical
// screen with their disposal and transparency, a bitmap's alpha; against the expected frames of
// the shared GIF suite and against small files built here.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/contrast.h"
#include "image/bitmap_reader.h"
#include "image/image_fixtures.h"
#include "image/painted_image.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// --- GIF files built here ----------------------------------------------------------------------

// Images of a four-colour table (minimum code size 2), the codes sent so that the table never
// grows past 3-bit codes: a clear code before every two pixels.
struct GifImage {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    std::vector<int> indexes;  // width * height; fewer leave the rest undecoded
    int transparent = -1;
    int disposal = 0;
    bool control = true;  // a graphic control extension before it
};

Bytes Gif(int width, int height, const std::vector<std::uint32_t>& colors,
          const std::vector<GifImage>& images) {
    Bytes g = {'G', 'I', 'F', '8', '9', 'a'};
    const auto word = [&](int v) {
        g.push_back(static_cast<std::uint8_t>(v));
        g.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(width);
    word(height);
    g.insert(g.end(), {0x81, 0, 0});  // a global table of 4 entries
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t c = i < colors.size() ? colors[i] : 0;
        g.insert(g.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c)});
    }
    for (const GifImage& image : images) {
        if (image.control) {
            const int flags = image.disposal << 2 | (image.transparent >= 0 ? 1 : 0);
            g.insert(g.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(flags), 10, 0,
                               static_cast<std::uint8_t>(std::max(image.transparent, 0)), 0});
        }
        g.push_back(0x2C);
        word(image.left);
        word(image.top);
        word(image.width);
        word(image.height);
        g.push_back(0);
        g.push_back(2);
        std::vector<int> codes;
        for (std::size_t i = 0; i < image.indexes.size(); ++i) {
            if (i % 2 == 0) {
                codes.push_back(4);
            }
            codes.push_back(image.indexes[i]);
        }
        codes.push_back(5);
        Bytes data;
        unsigned buffer = 0;
        int bits = 0;
        for (int code : codes) {
            buffer |= static_cast<unsigned>(code) << bits;
            for (bits += 3; bits >= 8; bits -= 8, buffer >>= 8) {
                data.push_back(static_cast<std::uint8_t>(buffer));
            }
        }
        if (bits > 0) {
            data.push_back(static_cast<std::uint8_t>(buffer));
        }
        g.push_back(static_cast<std::uint8_t>(data.size()));
        g.insert(g.end(), data.begin(), data.end());
        g.push_back(0);
    }
    g.push_back(0x3B);
    return g;
}

// A painted frame as text, row by row: "W" "K" "R" for white, black, red, "." for transparent.
std::string Picture(const PaintedFrame& f) {
    const std::map<std::uint32_t, char> names = {
        {0xFFFFFF, 'W'}, {0x000000, 'K'}, {0xFF0000, 'R'}, {0x0000FF, 'B'}};
    std::string out;
    for (int y = 0; y < f.height; ++y) {
        if (y > 0) {
            out += '/';
        }
        for (int x = 0; x < f.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * f.width + x);
            const auto name = names.find(f.pixels[i]);
            out += f.alpha[i] == 0 ? '.' : name != names.end() ? name->second : '?';
        }
    }
    return out;
}

std::vector<std::string> Pictures(const Bytes& gif) {
    std::vector<std::string> out;
    PaintGifFrames(gif, [&](const PaintedFrame& f) { out.push_back(Picture(f)); });
    return out;
}

std::string TextRow(const PageColors& page, const ImageLuminances& image) {
    ImageContrast measured(ImageLuminances{image});
    return FormatMeasure(CheckContrastAgainst(page, measured)[0]);
}

const std::vector<std::uint32_t> kColors = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF};
constexpr int W = 0;
constexpr int K = 1;
constexpr int R = 2;

TEST(PaintedGif, FramesShowTheirDisposalAndTransparency) {
    struct Case {
        const char* what;
        int width;
        int height;
        std::vector<GifImage> images;
        std::vector<std::string> frames;
    };
    // Three frames on a 2 x 1 screen: all white, then black on the left with the disposal under
    // test, then red on the right. What the third frame shows on the left is the disposal.
    const auto disposal = [](int method) {
        return std::vector<GifImage>{
            {0, 0, 2, 1, {W, W}, -1, 1}, {0, 0, 1, 1, {K}, -1, method}, {1, 0, 1, 1, {R}, -1, 1}};
    };
    const Case cases[] = {
        {"unspecified leaves the frame", 2, 1, disposal(0), {"WW", "KW", "KR"}},
        {"do not dispose leaves the frame", 2, 1, disposal(1), {"WW", "KW", "KR"}},
        {"restore to background clears to transparent", 2, 1, disposal(2), {"WW", "KW", ".R"}},
        {"restore to previous brings back the frame before", 2, 1, disposal(3), {"WW", "KW", "WR"}},
        {"4 is read as restore to previous", 2, 1, disposal(4), {"WW", "KW", "WR"}},
        {"5 to 7 leave the frame", 2, 1, disposal(7), {"WW", "KW", "KR"}},
        {"restore to previous of the first frame clears it",
         2,
         1,
         {{0, 0, 2, 1, {W, W}, -1, 3}, {1, 0, 1, 1, {R}}},
         {"WW", ".R"}},
        {"the transparent index shows nothing", 2, 1, {{0, 0, 2, 1, {W, K}, W}}, {".K"}},
        {"a transparent pixel keeps what was there",
         2,
         1,
         {{0, 0, 2, 1, {W, W}}, {0, 0, 2, 1, {K, R}, R}},
         {"WW", "KW"}},
        {"an index out of the table is not transparent", 2, 1, {{0, 0, 2, 1, {W, K}, 3}}, {"WK"}},
        {"an offset first image on a larger screen", 3, 2, {{1, 1, 2, 1, {W, K}}}, {".../.WK"}},
        {"a first image past the screen grows it", 2, 1, {{1, 0, 2, 2, {W, K, R, W}}}, {".WK/.RW"}},
        {"later images are clipped to the screen",
         2,
         1,
         {{0, 0, 2, 1, {W, W}}, {1, 0, 2, 2, {K, R, R, R}}},
         {"WW", "WK"}},
        {"pixels the data does not reach stay transparent", 2, 1, {{0, 0, 2, 1, {K}}}, {"K."}},
        {"images without a control are frames too",
         2,
         1,
         {{0, 0, 1, 1, {W}, -1, 0, false}, {1, 0, 1, 1, {K}, -1, 0, false}},
         {"W.", "WK"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pictures(Gif(c.width, c.height, kColors, c.images)), c.frames) << c.what;
    }
}

TEST(PaintedGif, RowsReadWhatTheBrowserPaints) {
    const PageColors blackPage = {kBlack, kBlack, kBlack, kBlack, kBlack};
    const PageColors whiteTextOnBlack = {kBlack, kWhite, kWhite, kWhite, kWhite};
    const PageColors redPage = {Rgb{255, 0, 0}, kWhite, kWhite, kWhite, kWhite};
    struct Case {
        const char* what;
        PageColors page;
        Bytes gif;
        const char* row;
    };
    const Case cases[] = {
        // The transparent colour is stored as white; the black page shows through.
        {"transparent GIF", blackPage, Gif(2, 2, kColors, {{0, 0, 2, 2, {W, W, W, W}, W}}),
         "1.00:1 lowest, 100 % of the image below 4.5:1"},
        // Half the screen is the page's black, the other half the white image.
        {"offset first image", whiteTextOnBlack, Gif(4, 2, kColors, {{2, 0, 2, 2, {W, W, W, W}}}),
         "1.00:1 lowest, 50 % of the image below 4.5:1"},
        // The first frame is all black (21:1 for white text), the second clears its left half to
        // the page's red and paints the right half #0000FF: red is 3.99:1, blue 8.59:1.
        {"animation, the worst frame", redPage,
         Gif(2, 1, kColors, {{0, 0, 2, 1, {K, K}, -1, 2}, {1, 0, 1, 1, {3}}}),
         "3.99:1 lowest, 50 % of the image below 4.5:1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextRow(c.page, GifLuminances(c.gif)), c.row) << c.what;
    }
}

// --- The shared suite ----------------------------------------------------------------------

fs::path SuiteDir() {
    return fs::path(TINTOREL_SHARED_DIR) / "gif-suite";
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The suite's frames: each .conf lists them in order with the pixels of each, and says whether
// every image is a frame of its own ("force-animation").
struct SuiteCase {
    std::vector<std::string> frameFiles;
    bool everyImageAFrame = false;
};

SuiteCase ReadConf(const fs::path& conf) {
    std::ifstream in(conf);
    std::string line;
    SuiteCase c;
    while (std::getline(in, line)) {
        if (line.starts_with("pixels = ")) {
            c.frameFiles.push_back(line.substr(9));
        } else if (line == "force-animation = yes") {
            c.everyImageAFrame = true;
        }
    }
    return c;
}

// The suite counts a frame as ending with an image whose graphic control has a delay, or with
// the last image; a browser paints every image, so these are some of the frames painted here.
std::vector<bool> EndsASuiteFrame(const Bytes& b, bool everyImage) {
    std::vector<bool> ends;
    std::size_t at = 13;
    if (b[10] & 0x80) {
        at += 3 * (std::size_t{2} << (b[10] & 7));
    }
    bool delayed = false;
    const auto skipBlocks = [&] {
        while (at < b.size() && b[at] != 0) {
            at += 1 + b[at];
        }
        ++at;
    };
    while (at < b.size() && b[at] != 0x3B) {
        if (b[at] == 0x21) {
            if (b[at + 1] == 0xF9) {
                delayed = (b[at + 4] | b[at + 5] << 8) != 0;
            }
            at += 2;
            skipBlocks();
        } else {
            const std::uint8_t flags = b[at + 9];
            at += 10;
            if (flags & 0x80) {
                at += 3 * (std::size_t{2} << (flags & 7));
            }
            ++at;
            skipBlocks();
            ends.push_back(delayed || everyImage);
            delayed = false;
        }
    }
    if (!ends.empty()) {
        ends.back() = true;
    }
    return ends;
}

testing::AssertionResult SameAsExpected(const PaintedFrame& ours, const Bytes& rgba) {
    if (rgba.size() != ours.pixels.size() * 4) {
        return testing::AssertionFailure() << "the expected frame holds " << rgba.size() / 4
                                           << " pixels, ours " << ours.pixels.size();
    }
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        const std::uint32_t expected = std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
        const bool same =
            p[3] == 0 ? ours.alpha[i] == 0 : ours.alpha[i] == p[3] && ours.pixels[i] == expected;
        if (!same) {
            return testing::AssertionFailure()
                   << "pixel " << i << ": ours " << std::hex << ours.pixels[i] << " alpha "
                   << int{ours.alpha[i]} << ", expected " << expected << " alpha " << int{p[3]};
        }
    }
    return testing::AssertionSuccess();
}

TEST(PaintedGif, FramesMatchTheSharedSuite) {
    if (std::string(TINTOREL_SHARED_DIR).empty() || !fs::is_directory(SuiteDir())) {
        GTEST_SKIP() << "the shared GIF suite is not present (TINTOREL_SHARED_DIR='"
                     << TINTOREL_SHARED_DIR << "')";
    }
    // The cases whose first image lies within the logical screen; where it does not, the screen
    // grows here as in Chromium, and the suite keeps it.
    const char* const cases[] = {
        "dispose-none",
        "dispose-keep",
        "dispose-restore-background",
        "dispose-restore-previous",
        "animation",
        "animation-multi-image",
        "gif87a-animation",
        "transparent",
        "invalid-transparent",
        "disabled-transparent",
        "unset-transparent",
        "images-combine",
        "images-overlap",
        "image-inside-bg",
        "missing-pixels",
        "four-colors",
        "local-color-table",
        "interlace",
    };
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const Bytes gif = ReadAll(SuiteDir() / (std::string(name) + ".gif"));
        const SuiteCase suite = ReadConf(SuiteDir() / (std::string(name) + ".conf"));
        const std::vector<std::string>& expected = suite.frameFiles;
        const std::vector<bool> ends = EndsASuiteFrame(gif, suite.everyImageAFrame);
        std::size_t image = 0;
        std::size_t frame = 0;
        PaintGifFrames(gif, [&](const PaintedFrame& painted) {
            if (image < ends.size() && ends[image] && frame < expected.size()) {
                EXPECT_TRUE(SameAsExpected(painted, ReadAll(SuiteDir() / expected[frame])))
                    << "frame " << frame;
                ++frame;
            }
            ++image;
        });
        EXPECT_EQ(frame, expected.size());
    }
}

// The counts the canvas keeps as frames change it, against a count of every painted pixel.
testing::AssertionResult CountedAsPainted(const Bytes& gif) {
    std::vector<FrameLuminances> painted;
    PaintGifFrames(gif, [&](const PaintedFrame& f) {
        painted.push_back(FrameLuminancesOf(f.pixels, f.alpha));
    });
    const ImageLuminances kept = GifLuminances(gif);
    if (kept.frames.size() != painted.size()) {
        return testing::AssertionFailure()
               << kept.frames.size() << " frames counted, " << painted.size() << " painted";
    }
    for (std::size_t i = 0; i < painted.size(); ++i) {
        const FrameLuminances& a = kept.frames[i];
        const FrameLuminances& b = painted[i];
        const auto ea = a.opaque.Entries();
        const auto eb = b.opaque.Entries();
        const bool same =
            a.transparent == b.transparent && a.opaque.Pixels() == b.opaque.Pixels() &&
            std::equal(ea.begin(), ea.end(), eb.begin(), eb.end(),
                       [](const auto& x, const auto& y) {
                           return x.luminance == y.luminance && x.pixelsBefore == y.pixelsBefore;
                       });
        if (!same) {
            return testing::AssertionFailure() << "frame " << i << " differs";
        }
    }
    return testing::AssertionSuccess();
}

TEST(PaintedGif, TheCanvasCountsItsColoursAsItsPixelsSay) {
    EXPECT_TRUE(CountedAsPainted(Gif(2, 1, kColors,
                                     {{0, 0, 2, 1, {W, W}, -1, 1},
                                      {0, 0, 1, 1, {K}, -1, 3},
                                      {1, 0, 1, 1, {R}, -1, 2},
                                      {0, 0, 2, 1, {K, W}, K, 1}})));
    if (std::string(TINTOREL_SHARED_DIR).empty() || !fs::is_directory(SuiteDir())) {
        GTEST_SKIP() << "the shared GIF files are not present (TINTOREL_SHARED_DIR='"
                     << TINTOREL_SHARED_DIR << "')";
    }
    const fs::path corpus = fs::path(TINTOREL_SHARED_DIR) / "gif-corpus";
    for (const fs::path& file :
         {SuiteDir() / "dispose-restore-previous.gif", SuiteDir() / "animation-multi-image.gif",
          corpus / "gifplayer-muybridge.gif", corpus / "animated-red-blue.gif",
          corpus / "muybridge.gif"}) {
        EXPECT_TRUE(CountedAsPainted(ReadAll(file))) << file;
    }
}

// --- Bitmaps -------------------------------------------------------------------------------

// A 2 x 1 32-bit bitmap with an alpha mask (a 108-byte header): white at alpha 0, then white at
// alpha `alpha`.
std::string AlphaBitmap(std::uint8_t alpha) {
    using namespace image_test;
    std::string info;
    PutU32(info, 108);
    PutU32(info, 2);
    PutU32(info, static_cast<std::uint32_t>(-1));  // top-down
    PutU16(info, 1);
    PutU16(info, 32);
    PutU32(info, 3);  // bit fields
    PutU32(info, 8);
    PutU32(info, 2835);
    PutU32(info, 2835);
    PutU32(info, 0);
    PutU32(info, 0);
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) {
        PutU32(info, mask);
    }
    info.resize(108, '\0');
    std::string file = "BM";
    PutU32(file, 14 + 108 + 8);
    PutU32(file, 0);
    PutU32(file, 14 + 108);
    std::string rows;
    PutU32(rows, 0x00FFFFFF);
    PutU32(rows, std::uint32_t{alpha} << 24 | 0xFFFFFF);
    return file + info + rows;
}

std::string BitmapRow(const PageColors& page, const std::string& file) {
    tintorel_test::TempDir dir;
    const fs::path path = dir.Path() / "image.bmp";
    tintorel_test::WriteWholeFile(path, file);
    const TBitmapImage decoded = DecodeBitmapFile(path.string());
    return TextRow(page, PaintedLuminances(path.string(), decoded.bitmap, decoded.alpha));
}

TEST(PaintedBitmap, AlphaIsBlendedAndSkippedPixelsShowTheBackgroundColour) {
    const PageColors blackPage = {kBlack, kBlack, kBlack, kBlack, kBlack};
    const PageColors whiteTextOnBlack = {kBlack, kWhite, kWhite, kWhite, kWhite};
    const PageColors blackTextOnWhite = {kWhite, kBlack, kBlack, kBlack, kBlack};
    // Run-length data: one pixel of index 0x7F (#BFBFBF), then the end of the line skips the
    // second, which a browser leaves transparent.
    const std::string rle = image_test::WithPixelData(
        {.width = 2, .height = 1, .bits = 8, .compression = 1}, "\x01\x7F\x00\x00\x00\x01"s);
    struct Case {
        const char* what;
        PageColors page;
        std::string file;
        const char* row;
    };
    // The 32-bit bitmaps hold white at alpha 0 and white at alpha 255 or 128 (#808080 over
    // black: 3.94:1 for white text, 5.31:1 for black).
    const Case cases[] = {
        {"alpha 0 shows the page", blackPage, AlphaBitmap(255),
         "1.00:1 lowest, 50 % of the image below 4.5:1"},
        {"half alpha over black, white text", whiteTextOnBlack, AlphaBitmap(128),
         "3.94:1 lowest, 50 % of the image below 4.5:1"},
        {"half alpha over white", blackTextOnWhite, AlphaBitmap(128),
         "21.00:1 lowest, 0 % of the image below 4.5:1"},
        {"half alpha over black, black text", blackPage, AlphaBitmap(128),
         "1.00:1 lowest, 50 % of the image below 4.5:1"},
        {"a skipped pixel shows the page", blackPage, rle,
         "1.00:1 lowest, 50 % of the image below 4.5:1"},
        {"the white page behind the skipped pixel", blackTextOnWhite, rle,
         "11.41:1 lowest, 0 % of the image below 4.5:1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapRow(c.page, c.file), c.row) << c.what;
    }
}

TEST(PaintedImage, AGifNoLongerReadableMeasuresWhatThePreviewShows) {
    tintorel_test::TempDir dir;
    const fs::path path = dir.Path() / "gone.gif";
    QImage shown(1, 1, QImage::Format_RGB32);
    shown.fill(0xFFFFFFFF);
    const ImageLuminances image = PaintedLuminances(path.string(), shown);
    EXPECT_EQ(TextRow({kBlack, kBlack, kBlack, kBlack, kBlack}, image),
              "21.00:1 lowest, 0 % of the image below 4.5:1");
}

}  // namespace
