// Reading bitmaps (through Qt's reader with our checks in front, or our own decoder) and GIF
// files into a QImage.

#include "image/bitmap_reader.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <array>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/errors.h"
#include "gif/gif_file.h"
#include "image/image_fixtures.h"
#include "support/temp_files.h"

namespace {

using image_test::BmpLayout;
using image_test::BuildBmp;
using image_test::TinyGif;
using image_test::WithPixelData;
using tintorel_test::TempDir;
using namespace std::string_literals;

// The headers of a bitmap claiming `width` x `height` pixels, without its rows.
std::string ClaimedHeaders(int width, int height, int bits = 24) {
    // Built with one row and then cut back to the headers, so a claim of 20000 x 20000 pixels
    // never allocates the 1.2 GB its rows would take.
    std::string file = BuildBmp({.width = width, .height = 1, .bits = bits});
    // 54 is the 14-byte file header plus the 40-byte info header. A table of 4-byte colours
    // follows for 8 bits and fewer: 4 << 8 is 1024 bytes for 256 colours, 4 << 1 is 8 bytes for
    // two.
    file.resize(54 + (bits <= 8 ? 4u << bits : 0));
    std::string field;
    image_test::PutU32(field, static_cast<std::uint32_t>(height));
    // The height sits at byte 22: 14 bytes of file header, then 4 of info size and 4 of width.
    file.replace(22, 4, field);
    return file;
}

// Turns the outcome of a load into text a test can compare. A load that succeeds gives "(none)",
// which matches no expected message, so a missing refusal shows up as a plain mismatch.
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
        // A row of two pixels is 6 bytes, padded to 8, so `rows` is exactly as long as the 16
        // filler bytes it overwrites at the end, and the file's length and headers stay valid.
        // Pixel bytes run blue, green, red, which is why 00 00 FF is red.
        file.replace(file.size() - rows.size(), rows.size(), rows);
        const QImage image = ReadBitmapFile(dir.Write("rgb.bmp", file));
        ASSERT_EQ(image.size(), QSize(2, 2));
        // The image row where the file's first row must appear: y = 1, the bottom, for height 2,
        // and y = 0 for height -2. The same bytes therefore come out upside down between the two
        // passes.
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
    // The layouts vary what lies before the rows (header size, masks, 3- or 4-byte colours, a gap)
    // and how wide a row is, since both go into the size a file needs. In the last case the 10 gap
    // bytes count as needed too.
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
        // The stored row is rounded up to 4 bytes, the pixels alone to whole bytes. At 3 pixels of
        // 24 bits, 72 bits make a 12-byte row holding 9 bytes of pixels, so the padding is 3. At
        // 32 bits it is 0, and both sizes tried below are then the same.
        const std::size_t padding =
            static_cast<std::size_t>((rowBits + 31) / 32 * 4 - (rowBits + 7) / 8);
        // Padding comes off once, for the last row in the file; the rows before it need theirs to
        // keep the next row in place. The first case is 54 + 2 * 12 = 78 bytes whole and needs 75,
        // so its cut file holds 74.
        const std::size_t needed = whole.size() - padding;
        for (const std::size_t size : {whole.size(), needed}) {
            const QImage image = ReadBitmapFile(dir.Write("whole.bmp", whole.substr(0, size)));
            // A negative height only gives the row order; the image's own height is positive.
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

// Rows from the top, "/" between them: a hex digit is a palette index, "." a pixel the data
// skipped, which must read as index 0 and be fully transparent.
std::string IndicesOf(const TBitmapImage& decoded) {
    // Painted and skipped pixels can share index 0, so the bitmap alone cannot tell them apart.
    // The alpha plane does: 0 marks a skipped pixel, and an empty plane means none was skipped.
    const QImage& image = decoded.bitmap;
    std::string out;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0) {
            out += '/';
        }
        for (int x = 0; x < image.width(); ++x) {
            // The plane holds one entry per pixel, top row first, with no padding between rows,
            // unlike the scan lines of a QImage.
            const std::size_t at = static_cast<std::size_t>(y) * image.width() + x;
            const bool skipped = !decoded.alpha.empty() && decoded.alpha[at] == 0;
            // Returning a message in place of the grid makes the caller's comparison fail and
            // names the pixel at fault.
            if (skipped && image.pixelIndex(x, y) != 0) {
                return "skipped pixel not index 0 at " + std::to_string(x) + "," +
                       std::to_string(y);
            }
            // The lookup covers indices 0 to 15 only. The run-length data in these tests stays at
            // 9 or below; a larger index would need another notation here.
            out += skipped ? '.' : "0123456789ABCDEF"[image.pixelIndex(x, y)];
        }
    }
    return out;
}

TEST(BitmapReader, RunLengthSkippedPixelsAreIndexZeroAndTransparent) {
    struct Case {
        const char* name;
        int bits;
        std::string data;
        std::string expected;
    };
    // Painting starts at the bottom left, so the first run lands in the last group of `expected`.
    // In the delta case, 02 01 paints two pixels of index 1, 00 02 01 01 moves one right and one
    // up to x = 3 in the middle row, 01 02 paints one pixel of index 2 there, 00 00 goes to the
    // start of the top row, and 04 03 fills it. That gives 3333/...2/11.. from the top.
    const Case cases[] = {
        {"runs and ends of line fill every pixel", 8,
         "\x04\x01\x00\x00\x04\x02\x00\x00\x02\x03\x02\x04\x00\x01"s, "3344/2222/1111"},
        {"a delta skips right and up", 8,
         "\x02\x01\x00\x02\x01\x01\x01\x02\x00\x00\x04\x03\x00\x01"s, "3333/...2/11.."},
        {"an end of line skips the rest of the row", 8, "\x01\x05\x00\x00\x03\x06\x00\x01"s,
         "..../666./5..."},
        {"an early end of the bitmap skips the rest", 8, "\x04\x01\x00\x01"s, "..../..../1111"},
        {"data cut in a pair skips the rest", 8, "\x03\x07\x00"s, "..../..../777."},
        {"literal pixels, padded to even bytes", 8, "\x00\x03\x01\x02\x03\x00\x01\x04\x00\x01"s,
         "..../..../1234"},
        {"a run past the row's end is cut", 8, "\x09\x08\x00\x01"s, "..../..../8888"},
        {"a delta off the image ends the painting", 8, "\x00\x02\x00\x05\x04\x01"s,
         "..../..../...."},
        {"RLE4 runs alternate two indices", 4, "\x04\x12\x00\x00\x03\x34\x00\x01"s,
         "..../343./1212"},
        {"RLE4 literals and a delta", 4, "\x00\x03\x56\x70\x00\x00\x00\x02\x01\x01\x02\x99"s,
         ".99./..../567."},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Compression 1 is RLE8 and 2 is RLE4, so it has to follow the depth.
        const BmpLayout layout{
            .width = 4, .height = 3, .bits = c.bits, .compression = c.bits == 8 ? 1u : 2u};
        const std::string path = dir.Write("rle.bmp", WithPixelData(layout, c.data));
        const TBitmapImage decoded = DecodeBitmapFile(path);
        ASSERT_EQ(decoded.bitmap.size(), QSize(4, 3)) << c.name;
        // The 4-bit cases widen to one byte per index as well, so `pixelIndex` and the colour
        // table work alike for both depths.
        EXPECT_EQ(decoded.bitmap.format(), QImage::Format_Indexed8) << c.name;
        EXPECT_EQ(IndicesOf(decoded), c.expected) << c.name;
        const bool anySkipped = c.expected.find('.') != std::string::npos;
        EXPECT_EQ(decoded.alpha.empty(), !anySkipped) << c.name << ": a plane only when needed";
        // Index 0 is a colour of the table: the preview shows it, as other viewers do.
        EXPECT_EQ(decoded.bitmap.color(0), qRgb(0x40, 0x40, 0x40)) << c.name;
        // The plain reader must give the same picture as the decoder, including the skipped
        // pixels, though it returns no plane to mark them.
        EXPECT_EQ(ReadBitmapFile(path), decoded.bitmap) << c.name;
    }
}

TEST(BitmapReader, RunLengthColourTableCutOffIsRefused) {
    const BmpLayout layout{.width = 4, .height = 1, .bits = 8, .compression = 1};
    TempDir dir;
    // The table of 256 colours needs 1024 bytes after the 54 header bytes. Keeping 100 leaves 25
    // whole entries, so the file ends before any pixel data.
    const std::string path = dir.Write("rle.bmp", BuildBmp(layout).substr(0, 54 + 100));
    EXPECT_EQ(FailureOf(path), "Unable to read image data");
}

// One pixel of `bits` bits holding `pixel`, with the masks given.
std::string OnePixel(int bits, std::uint32_t compression, std::uint32_t pixel,
                     std::array<std::uint32_t, 4> masks = {}, std::uint32_t infoSize = 40) {
    std::string data;
    // A row must fill 4 bytes: a 16-bit pixel gets two zero bytes after it, while a 32-bit pixel
    // fills the row by itself. The masks reach the file only with compression 3 or a header of 108
    // bytes or more; otherwise `BuildBmp` leaves them out.
    if (bits == 16) {
        image_test::PutU16(data, pixel);
        data += "\0\0"s;
    } else {
        image_test::PutU32(data, pixel);
    }
    return WithPixelData({.infoSize = infoSize,
                          .width = 1,
                          .height = 1,
                          .bits = bits,
                          .compression = compression,
                          .masks = masks},
                         data);
}

TEST(BitmapReader, WidePixelsWidenEveryFieldToItsFullRange) {
    struct Case {
        const char* name;
        std::string file;
        QColor expected;
    };
    // A field of n bits is scaled so that its largest value becomes 255, not merely shifted up.
    // 0x4210 holds 16 of 31 in each field, giving 132. In 0x8410 green has six bits and holds 32
    // of 63, giving 130. In 0x35 the middle field holds 5 of 7, giving 182. In 0x3FF80001 green is
    // 512 of 1023, giving 128, and blue is 1 of 1023, giving 0. A mask of no bits gives 0.
    const Case cases[] = {
        {"16 bits 5-5-5, white", OnePixel(16, 0, 0x7FFF), QColor(255, 255, 255)},
        {"16 bits 5-5-5, 16 of 31", OnePixel(16, 0, 0x4210), QColor(132, 132, 132)},
        {"16 bits 5-6-5, white", OnePixel(16, 3, 0xFFFF, {0xF800, 0x07E0, 0x001F}),
         QColor(255, 255, 255)},
        {"16 bits 5-6-5, half", OnePixel(16, 3, 0x8410, {0xF800, 0x07E0, 0x001F}),
         QColor(132, 130, 132)},
        {"16 bits, 1-bit and 3-bit fields", OnePixel(16, 3, 0x35, {0x20, 0x1C, 0x01}),
         QColor(255, 182, 255)},
        {"16 bits, a field of no bits", OnePixel(16, 3, 0xFFFF, {0xF800, 0, 0x001F}),
         QColor(255, 0, 255)},
        {"32 bits 10-10-10", OnePixel(32, 3, 0x3FF80001, {0x3FF00000, 0x000FFC00, 0x000003FF}),
         QColor(255, 128, 0)},
        {"32 bits 10-10-10, full blue", OnePixel(32, 3, 0x3FF, {0x3FF00000, 0x000FFC00, 0x3FF}),
         QColor(0, 0, 255)},
        {"32 bits plain", OnePixel(32, 0, 0x00102030), QColor(0x10, 0x20, 0x30)},
        {"32 bits, fields in a version 4 header",
         OnePixel(32, 3, 0x30201000, {0x0000FF00, 0x00FF0000, 0xFF000000, 0}, 108),
         QColor(0x10, 0x20, 0x30)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const TBitmapImage decoded = DecodeBitmapFile(dir.Write("wide.bmp", c.file));
        ASSERT_EQ(decoded.bitmap.size(), QSize(1, 1)) << c.name;
        EXPECT_EQ(decoded.bitmap.pixelColor(0, 0), c.expected) << c.name;
        // None of these files carries alpha: the plain 32-bit pixel has a fourth byte of 0, and
        // the version 4 header has an alpha mask of 0.
        EXPECT_TRUE(decoded.alpha.empty()) << c.name;
    }
}

TEST(BitmapReader, AlphaPlaneHoldsTheAlphaOfBitmapsThatCarryIt) {
    // Two pixels, 0xAARRGGBB each.
    const auto twoPixels = [](std::uint32_t compression, std::uint32_t infoSize,
                              std::uint32_t alphaMask, std::uint32_t a, std::uint32_t b) {
        std::string data;
        image_test::PutU32(data, a);
        image_test::PutU32(data, b);
        // `alphaMask` is written only into headers of 108 bytes or more. After a 40-byte header,
        // bit fields store just the red, green and blue masks.
        return WithPixelData({.infoSize = infoSize,
                              .width = 2,
                              .height = 1,
                              .bits = 32,
                              .compression = compression,
                              .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, alphaMask}},
                             data);
    };
    struct Case {
        const char* name;
        std::string file;
        AlphaPlane alpha;
        QImage::Format format;
    };
    // Without masks the fourth byte counts as alpha only if it says something: 0 in both pixels or
    // 255 in both gives no plane, while 0 beside 64 does. With bit fields the alpha mask decides,
    // so a fourth byte of 0x80 is ignored when there is no such mask.
    const Case cases[] = {
        {"plain 32 bits, the fourth byte",
         twoPixels(0, 40, 0, 0x80FF0000, 0xFF00FF00),
         {128, 255},
         QImage::Format_RGB32},
        {"plain 32 bits, one pixel clear",
         twoPixels(0, 40, 0, 0x00FF0000, 0x4000FF00),
         {0, 64},
         QImage::Format_RGB32},
        {"plain 32 bits, fourth byte 0 throughout",
         twoPixels(0, 40, 0, 0x00FF0000, 0x0000FF00),
         {},
         QImage::Format_RGB32},
        {"plain 32 bits, opaque throughout",
         twoPixels(0, 40, 0, 0xFFFF0000, 0xFF00FF00),
         {},
         QImage::Format_RGB32},
        {"version 4 bit fields with an alpha mask",
         twoPixels(3, 108, 0xFF000000, 0x80FF0000, 0xFF00FF00),
         {128, 255},
         QImage::Format_ARGB32},
        {"version 4 bit fields without one",
         twoPixels(3, 108, 0, 0x80FF0000, 0x0000FF00),
         {},
         QImage::Format_RGB32},
        {"bit fields after a 40-byte header carry none",
         twoPixels(3, 40, 0, 0x80FF0000, 0x0000FF00),
         {},
         QImage::Format_RGB32},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const TBitmapImage decoded = DecodeBitmapFile(dir.Write("alpha.bmp", c.file));
        EXPECT_EQ(decoded.alpha, c.alpha) << c.name;
        EXPECT_EQ(decoded.bitmap.format(), c.format) << c.name;
        // The colours stay whole whatever the alpha: the plane says how much of them shows.
        EXPECT_EQ(ImagePixels(decoded.bitmap), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00}))
            << c.name;
    }
    // Passing the plane along puts the alpha back into the top byte. The colours are not
    // multiplied by it: red stays FF at alpha 0x80, and the fully clear pixel keeps its green.
    const TBitmapImage decoded =
        DecodeBitmapFile(dir.Write("alpha.bmp", twoPixels(0, 40, 0, 0x80FF0000, 0x0000FF00)));
    EXPECT_EQ(ImagePixels(decoded.bitmap, decoded.alpha),
              (std::vector<std::uint32_t>{0x80FF0000, 0x0000FF00}));
}

TEST(BitmapReader, OtherLayoutsNeedNoPlane) {
    TempDir dir;
    // These depths have no room for alpha, and uncompressed rows skip no pixels, so neither source
    // of a plane applies.
    for (const BmpLayout& layout : {BmpLayout{.bits = 24}, BmpLayout{.bits = 8},
                                    BmpLayout{.bits = 1}, BmpLayout{.bits = 4}}) {
        const TBitmapImage decoded = DecodeBitmapFile(dir.Write("plain.bmp", BuildBmp(layout)));
        EXPECT_FALSE(decoded.bitmap.isNull()) << layout.bits;
        EXPECT_TRUE(decoded.alpha.empty()) << layout.bits;
    }
}

TEST(BitmapReader, FailuresCarryTheirMessages) {
    TempDir dir;
    const std::string whole = BuildBmp({});
    // Read from Qt at run time, so the expected messages follow whatever limit is in force.
    const std::string limit = std::to_string(QImageReader::allocationLimit());
    const std::string fifo = dir.File("fifo.bmp");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. A reader that failed to turn it away first would hang the test instead of failing
    // it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    // 13 bytes is one short of the file header. For the missing rows, 100 pixels of 24 bits take
    // 300 bytes, already a multiple of 4, so 100 rows and 54 header bytes need 30054. The huge
    // claims hold no rows either, yet must report the size limit, so that check has to come before
    // the one for truncation. At 8 bits, 9000 x 9000 pixels are 81,000,000 bytes as stored but
    // 324,000,000 at four bytes each.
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
    // `BuildBmp` writes the table and rows each layout asks for, so these files are not cut short:
    // the refusal has to come from the header values themselves.
    const BmpLayout refused[] = {
        {.bits = 7},                     // no such depth
        {.bits = 8, .colorsUsed = 300},  // a colour table larger than 8 bits address
        {.bits = 24, .compression = 1},  // RLE8 at 24 bits
        {.width = 0},
    };
    for (const BmpLayout& layout : refused) {
        try {
            ReadBitmapFile(dir.Write("refused.bmp", BuildBmp(layout)));
            // A non-fatal failure, so the remaining layouts are still tried. An exception of
            // another type is not caught here and fails the test.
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
    // Red and blue alternate, so a picture flipped once, left to right or top to bottom, would
    // have the wrong colour in all four corners.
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
    // EXPECT_THROW checks only the type, so the inner handler compares the message and then
    // rethrows with a bare `throw`, which keeps the exception's real type for the outer check.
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
    // The rest of the file is a valid GIF; only the version in its signature is unknown, so the
    // error comes from the header.
    EXPECT_THROW(ReadGifFile(dir.Write("v.gif", TinyGif("GIF90a"))), EGifException);
}

}  // namespace
