// The shared GIF test files: each loads to what giflib decodes from the same bytes (and, where the
// first image is the whole first frame, to the suite's expected frame) or fails as tabled.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gif/gif_file.h"
#include "support/expect_failure.h"
#include "support/giflib_memory.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Both sides of every comparison fill with this one value: GiflibFirstImage starts its pixels with
// it, so a pixel giflib cannot supply matches only if our decoder also reports it as missing.
constexpr std::uint32_t kMissing = TGifFile::kMissingColor;

fs::path SharedDir() {
    return fs::path(TINTOREL_SHARED_DIR);
}

// Decides whether the tests run or skip. The empty check matters because an empty path joined with
// "gif-suite" would be a relative path, looked up in the working directory. Both folders must
// exist, since the table has rows from each.
bool HaveSharedFiles() {
    return !std::string(TINTOREL_SHARED_DIR).empty() &&
           fs::is_directory(SharedDir() / "gif-suite") &&
           fs::is_directory(SharedDir() / "gif-corpus");
}

// A file that cannot be opened gives an empty vector rather than an error, so callers have to
// check: the table test asserts that the bytes are not empty, and MatchesExpectedFrame compares
// the size.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// --- giflib as the reference ----------------------------------------------------------------

// Rows of an interlaced image in the order they are sent.
std::vector<int> SentRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int r = 0; r < height; ++r) {
            rows.push_back(r);
        }
        return rows;
    }
    // Each pair is a pass's first row and its step. For height 10 the order is 0, 8, then 4, then
    // 2, 6, then 1, 3, 5, 7, 9. A pass whose first row lies beyond the height adds nothing, so
    // small images need no special case.
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes) {
        for (int r = pass[0]; r < height; r += pass[1]) {
            rows.push_back(r);
        }
    }
    return rows;
}

// A first image as both decoders' results are compared.
struct Picture {
    int Width = 0;
    int Height = 0;
    // Row by row in display order, whatever order the rows were sent in: pixel x of row y is at y
    // * Width + x, as 0xAARRGGBB. SamePixels relies on there being Width * Height of them.
    std::vector<std::uint32_t> Pixels;
};

// Copies the pixels into a vector of its own, so the result stays usable after the decoder is
// gone, as FirstImageOf needs when its local TGifFile is destroyed on return.
Picture PictureOf(const TGifBitmap& bitmap) {
    const auto pixels = bitmap.Pixels();
    return {bitmap.Width, bitmap.Height, {pixels.begin(), pixels.end()}};
}

Picture FirstImageOf(const Bytes& bytes) {
    TGifFile gif;
    gif.LoadFromMemory(bytes);
    return PictureOf(gif.GetBitmap());
}

// giflib's first image, pixel by pixel so that whatever precedes a decoding error still counts;
// indexes go through the same colour table, the missing colour where it has none.
std::optional<Picture> GiflibFirstImage(const Bytes& bytes) {
    // The input only points at the caller's bytes, and giflib reads through it during the calls
    // below. It is declared before the handle and so is destroyed after it.
    giflib_memory::MemoryInput input{&bytes};
    const giflib_memory::GifHandle gif = giflib_memory::Open(input);
    if (!gif) {
        return std::nullopt;
    }
    GifRecordType type;
    // Walks the records up to the first image. An error or the trailer before any image descriptor
    // gives nullopt, while an error inside the image data still returns a picture.
    do {
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            return std::nullopt;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
                return std::nullopt;
            }
            // The sub-blocks must be read to the end, where giflib sets block to null; otherwise
            // the next DGifGetRecordType would start in the middle of the extension. An extension
            // without data skips the loop.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    return std::nullopt;
                }
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                return std::nullopt;
            }
            const GifImageDesc& desc = gif->Image;
            // A local colour table replaces the global one completely. With neither, map is null
            // and the whole picture keeps the missing colour, though the indexes are still read.
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            Picture bitmap{desc.Width, desc.Height,
                           std::vector<std::uint32_t>(
                               static_cast<std::size_t>(desc.Width) * desc.Height, kMissing)};
            // giflib hands over the lines in the order they are stored and leaves the
            // deinterlacing to its caller, so this list says which display row each line read
            // belongs to.
            const auto rows = SentRowOrder(desc.Height, desc.Interlace);
            for (int row : rows) {
                for (int x = 0; x < desc.Width; ++x) {
                    GifPixelType index;
                    // Asking for one pixel at a time keeps everything decoded before an error.
                    // With a whole row per call, a failure would give no count of how many pixels
                    // of that row were good.
                    if (DGifGetLine(gif.get(), &index, 1) == GIF_ERROR) {
                        return bitmap;
                    }
                    // An index at or beyond the table's size has no colour and leaves kMissing in
                    // place, as the invalid-colors row expects. The test also keeps the read
                    // inside the Colors array.
                    if (map && index < map->ColorCount) {
                        const GifColorType c = map->Colors[index];
                        bitmap.Pixels[static_cast<std::size_t>(row) * desc.Width + x] =
                            0xFF000000u | c.Red << 16 | c.Green << 8 | c.Blue;
                    }
                }
            }
            return bitmap;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    return std::nullopt;
}

// Compares without printing a million pixels.
testing::AssertionResult SamePixels(const Picture& ours, const Picture& reference) {
    // Besides reporting a wrong size, this makes the loop below valid: with equal dimensions both
    // vectors have the same length, so one index serves both.
    if (ours.Width != reference.Width || ours.Height != reference.Height) {
        return testing::AssertionFailure()
               << "size " << ours.Width << "x" << ours.Height << ", expected " << reference.Width
               << "x" << reference.Height;
    }
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < ours.Pixels.size(); ++i) {
        // The count is raised only when the pixels differ, because && stops otherwise, and its old
        // value is 0 just once, so first keeps the earliest difference.
        if (ours.Pixels[i] != reference.Pixels[i] && differing++ == 0) {
            first = i;
        }
    }
    // An image without pixels returns here too, so the message below divides by a width that is
    // not zero. There, in an image 36 wide, index 75 is reported as x=3 y=2.
    if (differing == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << differing << " pixels differ, first at x=" << first % ours.Width
           << " y=" << first / ours.Width << ": " << std::hex << ours.Pixels[first] << " vs "
           << reference.Pixels[first];
}

// The suite's expected first frame (8-bit RGBA), where its .conf names one; transparent pixels
// are left out of the comparison since this decoder shows no transparency.
testing::AssertionResult MatchesExpectedFrame(const fs::path& conf, const Picture& ours) {
    // A .conf that cannot be opened yields no lines, leaves pixels_file empty and so ends in the
    // "names no first frame" failure instead of passing unnoticed.
    std::ifstream in(conf);
    std::string line;
    bool in_frame0 = false;
    std::string pixels_file;
    while (std::getline(in, line)) {
        // Every section heading updates the flag, so a "pixels = " line under a later frame's
        // heading is ignored. The heading has to be exactly "[frame0]".
        if (line.starts_with("[")) {
            in_frame0 = line == "[frame0]";
        } else if (in_frame0 && line.starts_with("pixels = ")) {
            // "pixels = " is 9 characters long, so the rest of the line is the file name, taken
            // relative to the folder of the .conf file.
            pixels_file = line.substr(9);
        }
    }
    if (pixels_file.empty()) {
        return testing::AssertionFailure() << conf << " names no first frame";
    }
    const Bytes rgba = ReadAll(conf.parent_path() / pixels_file);
    // Four bytes per pixel are needed for the indexing below to stay within rgba. A missing or cut
    // frame file, or one for a screen of another size than the image, fails here.
    if (rgba.size() != ours.Pixels.size() * 4) {
        return testing::AssertionFailure() << "frame " << pixels_file << " holds " << rgba.size()
                                           << " bytes for " << ours.Pixels.size() << " pixels";
    }
    for (std::size_t i = 0; i < ours.Pixels.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        const std::uint32_t expected = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
        // Only fully opaque pixels are compared; an alpha below 255 leaves the pixel out. The
        // bytes 255, 0, 0, 255 ask for 0xFFFF0000.
        if (p[3] == 255 && ours.Pixels[i] != expected) {
            return testing::AssertionFailure() << "pixel " << i << " is " << std::hex
                                               << ours.Pixels[i] << ", frame says " << expected;
        }
    }
    return testing::AssertionSuccess();
}

// --- the table -------------------------------------------------------------------------------

constexpr const char* kNoImage = "List index out of bounds (0)";
constexpr const char* kBadCodeSize = "Bad code Size";

// One table row, and one test. A row may stop after failure: it then expects one image and no
// comparison with a frame file. For a row that names a failure, images and frame are never looked
// at.
struct SharedCase {
    const char* folder;
    const char* file;
    const char* failure;  // nullptr: loads
    // The number ImageCount() must give after loading. It covers the later images of an animation,
    // of which no pixels are compared.
    int images = 1;
    bool frame = false;  // compare with the suite's expected first frame too
};

// Frames are compared where the first image alone fills the first frame; where later images
// without a delay join it, or it leaves part of the screen, only giflib is the reference.
const SharedCase kCases[] = {
    {"gif-suite", "depth1", nullptr, 1, true},
    {"gif-suite", "depth2", nullptr, 1, true},
    {"gif-suite", "depth3", nullptr, 1, true},
    {"gif-suite", "depth4", nullptr, 1, true},
    {"gif-suite", "depth5", nullptr, 1, true},
    {"gif-suite", "depth6", nullptr, 1, true},
    {"gif-suite", "depth7", nullptr, 1, true},
    {"gif-suite", "depth8", nullptr, 1, true},
    {"gif-suite", "four-colors", nullptr, 1, true},
    {"gif-suite", "local-color-table", nullptr, 1, true},
    {"gif-suite", "no-global-color-table", nullptr, 1, true},
    {"gif-suite", "no-data", kNoImage},
    {"gif-suite", "zero-width", kNoImage},
    {"gif-suite", "zero-height", kNoImage},
    {"gif-suite", "zero-size", kNoImage},
    {"gif-suite", "image-zero-width", kBadCodeSize},  // the trailer is read as the code size
    {"gif-suite", "image-zero-height", kNoImage},
    {"gif-suite", "image-zero-size", kNoImage},
    {"gif-suite", "invalid-background", nullptr, 1, true},
    {"gif-suite", "all-reds", nullptr, 1, true},
    {"gif-suite", "all-greens", nullptr, 1, true},
    {"gif-suite", "all-blues", nullptr, 1, true},
    {"gif-suite", "interlace", nullptr, 1, true},
    {"gif-suite", "image-inside-bg", nullptr},
    {"gif-suite", "image-overlap-bg", nullptr},
    {"gif-suite", "image-outside-bg", nullptr},
    {"gif-suite", "images-combine", nullptr, 4},
    {"gif-suite", "images-overlap", nullptr, 2},
    {"gif-suite", "high-color", nullptr, 4},
    {"gif-suite", "missing-pixels", nullptr},
    {"gif-suite", "extra-pixels", "Dynamic array index out of bounds"},
    {"gif-suite", "extra-data", nullptr, 1, true},
    {"gif-suite", "no-clear", nullptr, 1, true},
    {"gif-suite", "no-eoi", nullptr, 1, true},
    {"gif-suite", "no-clear-and-eoi", nullptr, 1, true},
    {"gif-suite", "many-clears", nullptr, 1, true},
    {"gif-suite", "double-clears", nullptr, 1, true},
    {"gif-suite", "invalid-code", "Bad code"},
    {"gif-suite", "invalid-colors", nullptr},  // an index beyond the table: the missing colour
    {"gif-suite", "max-width", nullptr, 1, true},
    {"gif-suite", "max-height", nullptr, 1, true},
    {"gif-suite", "max-size", kNoImage},
    {"gif-suite", "4095-codes-clear", nullptr, 1, true},
    {"gif-suite", "4095-codes", nullptr, 1, true},  // codes go on after the table is full
    {"gif-suite", "255-codes", nullptr, 1, true},
    {"gif-suite", "large-codes", nullptr, 1, true},
    {"gif-suite", "max-codes", kBadCodeSize},
    {"gif-suite", "overflow-codes", kBadCodeSize},
    {"gif-suite", "overflow-codes-max", kBadCodeSize},
    {"gif-suite", "transparent", nullptr, 1, true},
    {"gif-suite", "invalid-transparent", nullptr, 1, true},
    {"gif-suite", "disabled-transparent", nullptr, 1, true},
    {"gif-suite", "unset-transparent", nullptr, 1, true},
    {"gif-suite", "loop-infinite", nullptr, 1, true},
    {"gif-suite", "loop-once", nullptr, 1, true},
    {"gif-suite", "loop-max", nullptr, 1, true},
    {"gif-suite", "loop-buffer", nullptr, 1, true},
    {"gif-suite", "loop-buffer_max", nullptr, 1, true},
    {"gif-suite", "loop-animexts", nullptr, 1, true},
    {"gif-suite", "animation", nullptr, 4, true},
    {"gif-suite", "animation-speed", nullptr, 4, true},
    {"gif-suite", "animation-no-delays", nullptr, 4, true},
    {"gif-suite", "animation-zero-delays", nullptr, 4, true},
    {"gif-suite", "dispose-none", nullptr, 4, true},
    {"gif-suite", "dispose-keep", nullptr, 4, true},
    {"gif-suite", "dispose-restore-background", nullptr, 4},
    {"gif-suite", "dispose-restore-previous", nullptr, 5},
    {"gif-suite", "animation-multi-image", nullptr, 7},
    {"gif-suite", "animation-multi-image-explicit-zero-delay", nullptr, 7},
    {"gif-suite", "comment", nullptr, 1, true},
    {"gif-suite", "large-comment", nullptr, 1, true},
    {"gif-suite", "nul-comment", nullptr, 1, true},
    {"gif-suite", "invalid-ascii-comment", nullptr, 1, true},
    {"gif-suite", "invalid-utf8-comment", nullptr, 1, true},
    {"gif-suite", "plain-text", nullptr},
    {"gif-suite", "xmp-data", nullptr, 1, true},
    {"gif-suite", "xmp-data-empty", nullptr, 1, true},
    {"gif-suite", "icc-color-profile", nullptr, 1, true},
    {"gif-suite", "icc-color-profile-empty", nullptr, 1, true},
    {"gif-suite", "unknown-extension", "Unrecognized extension block.\r\nCode = $2A"},
    {"gif-suite", "unknown-application-extension", nullptr, 1, true},
    {"gif-suite", "nul-application-extension", nullptr, 1, true},
    {"gif-suite", "gif87a", nullptr, 1, true},
    {"gif-suite", "gif87a-animation", nullptr, 4, true},

    {"gif-corpus", "animated-red-blue", nullptr, 4},
    {"gif-corpus", "bricks-dither", nullptr},
    {"gif-corpus", "empty-palette", nullptr, 2},
    {"gif-corpus", "frame-out-of-bounds", nullptr, 4},
    {"gif-corpus", "gifplayer-muybridge", nullptr, 380},
    {"gif-corpus", "harvesters", nullptr},
    {"gif-corpus", "hibiscus.primitive", nullptr},
    {"gif-corpus", "hibiscus.regular", nullptr},
    {"gif-corpus", "hippopotamus.interlaced", nullptr},
    {"gif-corpus", "hippopotamus.regular", nullptr},
    {"gif-corpus", "muybridge", nullptr, 15},
    {"gif-corpus", "no-frames", kNoImage},
    {"gif-corpus", "pixel-data-none", nullptr},  // an end code first: nothing decoded
    {"gif-corpus", "pixel-data-not-enough", nullptr},
    {"gif-corpus", "pixel-data-too-much-bad-lzw", "Bad code"},
    {"gif-corpus", "pixel-data-too-much-good-lzw", nullptr},  // part of a row too many
    {"gif-corpus", "small-frame-interlaced", nullptr},
    {"gif-corpus", "zero-width-frame", nullptr},
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter of a
// failing test; without it the struct would be printed as raw bytes.
void PrintTo(const SharedCase& c, std::ostream* os) {
    *os << c.folder << "/" << c.file;
}

class SharedGifFile : public testing::TestWithParam<SharedCase> {
protected:
    // A skip in SetUp keeps the test body from running, so a checkout without the shared folders
    // reports skipped tests and not failed ones.
    void SetUp() override {
        if (!HaveSharedFiles()) {
            GTEST_SKIP() << "the shared GIF folders are not present (TINTOREL_SHARED_DIR='"
                         << TINTOREL_SHARED_DIR << "')";
        }
    }
    // The extension is appended as text. Names such as "hibiscus.primitive" contain a dot
    // themselves, and replacing the extension would cut off their last part.
    fs::path Path(const char* ext) const {
        return SharedDir() / GetParam().folder / (std::string(GetParam().file) + ext);
    }
};

// Each row goes one of two ways: a tabled failure checks only the exception, while a load checks
// the image count, then the pixels against giflib, then, if the row asks for it, against the
// suite's frame. The two pixel comparisons are EXPECTs, so one failing does not hide the other.
TEST_P(SharedGifFile, LoadsAsGiflibDecodesOrFailsAsTabled) {
    const auto& c = GetParam();
    const Bytes bytes = ReadAll(Path(".gif"));
    // Catches a tabled file that is missing or misnamed before either decoder sees it, with the
    // path in the message.
    ASSERT_FALSE(bytes.empty()) << Path(".gif");
    // Through the file, as the program loads it.
    const std::string path = Path(".gif").string();
    TGifFile gif;
    if (c.failure) {
        tintorel_test::ExpectFailure<std::runtime_error>([&] { gif.LoadFromFile(path); },
                                                         c.failure);
        return;
    }
    ASSERT_NO_THROW(gif.LoadFromFile(path));
    EXPECT_EQ(gif.ImageCount(), c.images);
    const Picture ours = PictureOf(gif.GetBitmap());
    const auto reference = GiflibFirstImage(bytes);
    ASSERT_TRUE(reference.has_value()) << "giflib found no first image";
    EXPECT_TRUE(SamePixels(ours, *reference));
    if (c.frame) {
        EXPECT_TRUE(MatchesExpectedFrame(Path(".conf"), ours));
    }
}

// GoogleTest accepts only letters, digits and underscores here, so "hibiscus.primitive" becomes
// gif_corpus_hibiscus_primitive. Names must also be unique: two files in a folder that differ only
// in punctuation would clash.
std::string CaseName(const testing::TestParamInfo<SharedCase>& info) {
    std::string name = std::string(info.param.folder) + "_" + info.param.file;
    for (char& ch : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedGifFile, testing::ValuesIn(kCases), CaseName);

// giflib reads a whole sub-block or nothing, so for a file cut inside one the untruncated file
// is the reference: what was sent before the cut shows, the rest is the missing colour.
TEST(SharedGifTruncated, CutInterlacedImageShowsWhatWasSent) {
    if (!HaveSharedFiles()) {
        GTEST_SKIP() << "the shared GIF folders are not present";
    }
    const fs::path dir = SharedDir() / "gif-corpus";
    const Picture shown = FirstImageOf(ReadAll(dir / "hippopotamus.interlaced.truncated.gif"));
    const Picture full = FirstImageOf(ReadAll(dir / "hippopotamus.interlaced.gif"));
    // The constants 36 and 28 below index straight into both pixel vectors, so the test stops here
    // if the size is another.
    ASSERT_EQ(shown.Width, 36);
    ASSERT_EQ(shown.Height, 28);

    // The data holds 6 rows and 3 pixels of the 7th, sent in interlaced order.
    constexpr std::size_t kSent = 6 * 36 + 3;
    // For 28 rows the order begins 0, 8, 16, 24, 4, 12, 20, so the seventh row sent is display row
    // 20.
    const auto rows = SentRowOrder(28, true);
    std::size_t k = 0;
    for (int row : rows) {
        for (int x = 0; x < 36; ++x, ++k) {
            const std::size_t i = static_cast<std::size_t>(row) * 36 + x;
            // k counts pixels as sent, i places them as shown. kSent is 219, so k = 218 (row 20, x
            // 2) must still match the full image, and k = 219 (row 20, x 3) is the first that must
            // be missing.
            EXPECT_EQ(shown.Pixels[i], k < kSent ? full.Pixels[i] : kMissing)
                << "row " << row << " x " << x;
        }
    }
}

}  // namespace
