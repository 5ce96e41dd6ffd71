// Reading bitmaps through Qt's reader with our checks in front, and GIF files into a QImage.

#include "image/bitmap_reader.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <string>

#include <sys/stat.h>

#include "core/errors.h"
#include "gif/gif_file.h"
#include "image/image_fixtures.h"
#include "support/temp_files.h"

namespace {

using image_test::BmpLayout;
using image_test::BuildBmp;
using image_test::TinyGif;
using tintorel_test::TempDir;
using namespace std::string_literals;

// The headers of a bitmap claiming `width` x `height` pixels, without its rows.
std::string ClaimedHeaders(int width, int height, int bits = 24) {
    std::string file = BuildBmp({.width = width, .height = 1, .bits = bits});
    file.resize(54 + (bits <= 8 ? 4u << bits : 0));
    std::string field;
    image_test::PutU32(field, static_cast<std::uint32_t>(height));
    file.replace(22, 4, field);
    return file;
}

std::string FailureOf(const std::string& path) {
    try {
        ReadBitmapFile(path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(none)";
}

TEST(BitmapReader, ReadsPixelsBottomUpAndTopDown) {
    // 2 x 2, 24 bits: the first row in the file is the bottom one unless the height is negative.
    std::string rows =
        "\x00\x00\xFF\xFF\x00\x00\x00\x00"s   // red, blue, padding
        "\x00\xFF\x00\xFF\xFF\xFF\x00\x00"s;  // green, white, padding
    TempDir dir;
    for (int height : {2, -2}) {
        std::string file = BuildBmp({.width = 2, .height = height});
        file.replace(file.size() - rows.size(), rows.size(), rows);
        const QImage image = ReadBitmapFile(dir.Write("rgb.bmp", file));
        ASSERT_EQ(image.size(), QSize(2, 2));
        const int first = height > 0 ? 1 : 0;
        EXPECT_EQ(image.pixelColor(0, first), QColor(255, 0, 0)) << height;
        EXPECT_EQ(image.pixelColor(1, first), QColor(0, 0, 255)) << height;
        EXPECT_EQ(image.pixelColor(0, 1 - first), QColor(0, 255, 0)) << height;
        EXPECT_EQ(image.pixelColor(1, 1 - first), QColor(255, 255, 255)) << height;
    }
}

// Each layout once whole and once without its last row's padding, where Qt must read it, and
// once a pixel byte short, where we must refuse it rather than show black rows: the needed size
// follows the tables and the rows, never the header's own size fields.
TEST(BitmapReader, UncompressedFileShorterThanItsPixelsIsRefused) {
    struct Case {
        const char* name;
        BmpLayout layout;
    };
    const Case cases[] = {
        {"24 bits, padded rows", {.width = 3, .height = 2}},
        {"1 bit, two colours", {.width = 9, .height = 3, .bits = 1}},
        {"4 bits, three colours used", {.width = 5, .height = 2, .bits = 4, .colorsUsed = 3}},
        {"8 bits, full table", {.width = 3, .height = 3, .bits = 8}},
        {"16 bits", {.width = 3, .height = 2, .bits = 16}},
        {"32 bits with masks after the header",
         {.width = 2, .height = 2, .bits = 32, .compression = 3}},
        {"version 4 header with masks inside",
         {.infoSize = 108, .width = 2, .height = 2, .bits = 32, .compression = 3}},
        {"version 5 header", {.infoSize = 124, .width = 3, .height = 2}},
        {"old OS/2 header, 3-byte colours", {.infoSize = 12, .width = 3, .height = 2, .bits = 8}},
        {"top-down rows", {.width = 3, .height = -4}},
        {"bogus pixel offset 0", {.width = 3, .height = 2, .bits = 8, .pixelOffset = 0}},
        {"rows after a gap", {.width = 3, .height = 2, .gap = 10}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string whole = BuildBmp(c.layout);
        const int rowBits = c.layout.width * c.layout.bits;
        const std::size_t padding =
            static_cast<std::size_t>((rowBits + 31) / 32 * 4 - (rowBits + 7) / 8);
        const std::size_t needed = whole.size() - padding;
        for (const std::size_t size : {whole.size(), needed}) {
            const QImage image = ReadBitmapFile(dir.Write("whole.bmp", whole.substr(0, size)));
            EXPECT_EQ(image.size(), QSize(c.layout.width, std::abs(c.layout.height)))
                << c.name << ", " << size << " bytes";
        }

        const std::string cut = dir.Write("cut.bmp", whole.substr(0, needed - 1));
        EXPECT_EQ(FailureOf(cut), "Bitmap image is truncated: its pixel rows need " +
                                      std::to_string(needed) + " bytes, the file holds " +
                                      std::to_string(needed - 1))
            << c.name;
    }
}

TEST(BitmapReader, RunLengthDataIsLeftToQt) {
    // 4 x 2 at 8 bits, RLE8: a run of colour 1 for each row, then the end of the bitmap. Far
    // shorter than its rows would be uncompressed.
    std::string file = BuildBmp({.width = 4, .height = 2, .bits = 8, .compression = 1});
    file.resize(file.size() - 8);
    file += "\x04\x01\x00\x00\x04\x02\x00\x01"s;
    TempDir dir;
    const QImage image = ReadBitmapFile(dir.Write("rle.bmp", file));
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixelIndex(0, 1), 1);  // the first row in the file is the bottom one
    EXPECT_EQ(image.pixelIndex(3, 0), 2);
}

TEST(BitmapReader, FailuresCarryTheirMessages) {
    TempDir dir;
    const std::string whole = BuildBmp({});
    const std::string limit = std::to_string(QImageReader::allocationLimit());
    const std::string fifo = dir.File("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"missing", dir.File("missing.bmp"), "Cannot open file " + dir.File("missing.bmp")},
        {"empty", dir.Write("empty.bmp", ""), "Stream read error"},
        {"13 bytes", dir.Write("short.bmp", whole.substr(0, 13)), "Stream read error"},
        {"rows missing", dir.Write("claim.bmp", ClaimedHeaders(100, 100)),
         "Bitmap image is truncated: its pixel rows need 30054 bytes, the file holds 54"},
        {"begins bm", dir.Write("lower.bmp", "bm" + whole.substr(2)), "Bitmap image is not valid"},
        {"a GIF", dir.Write("gif.bmp", TinyGif()), "Bitmap image is not valid"},
        {"huge claim", dir.Write("huge.bmp", ClaimedHeaders(20000, 20000)),
         "Bitmap image is too large: 20000 x 20000 pixels exceed the " + limit + " MB image limit"},
        // Qt sizes every depth at 32 bits per pixel, so these are too large for it as well.
        {"8 bits, 81 million pixels", dir.Write("huge8.bmp", ClaimedHeaders(9000, 9000, 8)),
         "Bitmap image is too large: 9000 x 9000 pixels exceed the " + limit + " MB image limit"},
        {"1 bit, 268 million pixels", dir.Write("huge1.bmp", ClaimedHeaders(16384, 16384, 1)),
         "Bitmap image is too large: 16384 x 16384 pixels exceed the " + limit + " MB image limit"},
        {"a FIFO, never read", fifo, "Cannot open file " + fifo},
        {"a folder", dir.File(""), "Cannot open file " + dir.File("")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailureOf(c.path), c.message) << c.name;
    }
}

TEST(BitmapReader, DataQtRefusesFailsWithItsMessage) {
    TempDir dir;
    const BmpLayout refused[] = {
        {.bits = 7},                     // no such depth
        {.bits = 8, .colorsUsed = 300},  // a colour table larger than 8 bits address
        {.bits = 24, .compression = 1},  // RLE8 at 24 bits
        {.width = 0},
    };
    for (const BmpLayout& layout : refused) {
        try {
            ReadBitmapFile(dir.Write("refused.bmp", BuildBmp(layout)));
            ADD_FAILURE() << "bits " << layout.bits << ": loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to read image data") << layout.bits;
        }
    }
}

TEST(GifReader, FirstImageBecomesAnRgb32Image) {
    TempDir dir;
    const QImage image = ReadGifFile(dir.Write("tiny.gif", TinyGif()));
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
    // The image owns its pixels: a copy outlives everything the load made.
    const QImage copy = image.copy();
    EXPECT_EQ(copy, image);
}

TEST(GifReader, DecoderFailuresPassThrough) {
    TempDir dir;
    const std::string missing = dir.File("missing.gif");
    EXPECT_THROW(
        {
            try {
                ReadGifFile(missing);
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
                throw;
            }
        },
        EGifOpenError);
    EXPECT_THROW(ReadGifFile(dir.Write("v.gif", TinyGif("GIF90a"))), EGifException);
}

}  // namespace
