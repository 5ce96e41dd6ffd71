// Hand-made GIF files, built byte by byte, for the decoder's rules and every failure it reports.

#include "gif/gif_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "files/file_contents.h"
#include "support/expect_failure.h"
#include "support/temp_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The codes below the clear code are the colour indexes 0 to 3; strings are numbered from 6 on.
// Both constants hold for minimum code size 2 alone, and tests with another size work out their
// own.
constexpr unsigned kClear2 = 4;  // clear code at minimum code size 2
constexpr unsigned kEnd2 = 5;

// Packs codes least significant bit first, at the widths a decoder reads them: one bit wider
// once the table reaches the next power of two, 12 bits at most.
Bytes PackCodes(int min_code_size, const std::vector<unsigned>& codes) {
    // Indexes lie below the clear code, the end code is one above it and the first string two
    // above. Size 2 gives clear 4, end 5, first string 6 and codes of 3 bits.
    const unsigned clear = 1u << min_code_size;
    unsigned width = min_code_size + 1;
    unsigned next_free = clear + 2;
    // The first code after a clear has no string before it to extend, so it adds no table entry.
    // Counting it would widen the codes one step too early.
    bool first = true;
    Bytes out;
    std::uint32_t buffer = 0;
    unsigned held = 0;
    for (unsigned code : codes) {
        // At most 7 bits wait here and a code has at most 12, so 32 bits are enough. The code is
        // not masked: one that does not fit the current width would run into the next. Codes 4, 0,
        // 1 at 3 bits give 4 + 64, so the first byte is 0x44 and one bit is left over.
        buffer |= code << held;
        held += width;
        while (held >= 8) {
            out.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            held -= 8;
        }
        // Tested after the code has been written, since the clear code itself still goes out at
        // the old width and only the codes behind it start small again.
        if (code == clear) {
            width = min_code_size + 1;
            next_free = clear + 2;
            first = true;
        } else if (code != clear + 1) {
            // Entries end at 4095, the largest number 12 bits can hold; from there on both the
            // table and the width stand still until a clear.
            if (!first && next_free < 4096) {
                ++next_free;
                // In the codes 4, 0, 1, 2, 3, 5 the index 1 raises the next free code to 7 and the
                // index 2 raises it to 8, so 3 and 5 take 4 bits. The sum is 4 * 3 + 2 * 4 = 20
                // bits, or 3 bytes.
                if (next_free == (1u << width) && width < 12) {
                    ++width;
                }
            }
            first = false;
        }
    }
    // The last byte is filled up with zero bits, which a decoder may take for further codes if no
    // end code stands before them.
    if (held > 0) {
        out.push_back(static_cast<std::uint8_t>(buffer));
    }
    return out;
}

// A colour table holds red, green, blue without alpha, so the top byte is dropped: 0xFFFF0000
// becomes FF 00 00.
std::vector<std::uint8_t> Rgb(std::uint32_t color) {
    return {static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
            static_cast<std::uint8_t>(color)};
}

// Appends blocks to one byte string in the order of the calls and checks nothing, so it builds
// damaged files as readily as valid ones. A valid file calls Screen first, then Extension and Add
// as needed, then Trailer. Build returns a copy, and the builder can be carried on afterwards.
class GifBuilder {
public:
    explicit GifBuilder(const std::string& header = "GIF89a")
        : bytes_(header.begin(), header.end()) {}

    // A colour table of 2^k entries (k >= 1), the given colours first, black after them.
    GifBuilder& Screen(int width, int height, const std::vector<std::uint32_t>& colors = {}) {
        Word(width);
        Word(height);
        // 0x80 announces a global table and the low bits give its size; four colours give 0x81.
        // Without colours the byte is 0 and no table may follow, which Table() ensures by writing
        // nothing.
        bytes_.push_back(colors.empty() ? 0 : (0x80 | TableBits(colors)));
        // Background index and pixel aspect ratio, both left at 0.
        bytes_.push_back(0);
        bytes_.push_back(0);
        Table(colors);
        return *this;
    }

    // The label is not checked, so unknown ones can be written too. The default payload is filler,
    // for cases where only the label matters.
    GifBuilder& Extension(std::uint8_t label, const Bytes& payload = {1, 2, 3}) {
        bytes_.push_back(0x21);
        bytes_.push_back(label);
        SubBlocks(payload);
        return *this;
    }

    // Size, code size and data are independent of each other: nothing checks that the data holds
    // width * height indexes or was packed for min_code_size. The failure cases depend on that.
    struct Image {
        int width = 1;
        int height = 1;
        std::vector<std::uint32_t> local_colors;
        bool interlaced = false;
        int min_code_size = 2;
        Bytes data;  // joined LZW data; split into sub-blocks here
    };

    GifBuilder& Add(const Image& image) {
        bytes_.push_back(0x2C);
        // Left and top; every image built here sits at the screen's corner.
        Word(0);
        Word(0);
        Word(image.width);
        Word(image.height);
        // 0x40 marks interlaced rows, 0x80 a local table whose size is in the low bits. The table
        // has to come right after this byte and before the code size.
        std::uint8_t flags = image.interlaced ? 0x40 : 0;
        if (!image.local_colors.empty()) {
            flags |= 0x80 | TableBits(image.local_colors);
        }
        bytes_.push_back(flags);
        Table(image.local_colors);
        bytes_.push_back(static_cast<std::uint8_t>(image.min_code_size));
        SubBlocks(image.data);
        return *this;
    }

    GifBuilder& Raw(const Bytes& raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }

    GifBuilder& Trailer() { return Raw({0x3B}); }

    Bytes Build() const { return bytes_; }

private:
    // Finds the smallest n with 2 << n entries for all the colours: one or two colours give 0,
    // three or four give 1. The format has three bits for it, so a table may have 256 colours at
    // most.
    static std::uint8_t TableBits(const std::vector<std::uint32_t>& colors) {
        std::uint8_t bits = 0;
        while ((2u << bits) < colors.size()) {
            ++bits;
        }
        return bits;
    }

    void Table(const std::vector<std::uint32_t>& colors) {
        if (colors.empty()) {
            return;
        }
        // The count must match what the flags announced, or the decoder would take the next block
        // for colours. Three colours therefore write four entries, the last one black.
        const std::size_t entries = std::size_t{2} << TableBits(colors);
        for (std::size_t i = 0; i < entries; ++i) {
            auto rgb = Rgb(i < colors.size() ? colors[i] : 0);
            bytes_.insert(bytes_.end(), rgb.begin(), rgb.end());
        }
    }

    // Low byte first, as the format wants: 8193 is written as 01 20. Bits above the sixteenth are
    // lost.
    void Word(int value) {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }

    void SubBlocks(const Bytes& data) {
        // The length of a sub-block is one byte, hence pieces of 255. 256 bytes become 255, then
        // 1, each behind its length.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            bytes_.push_back(static_cast<std::uint8_t>(n));
            bytes_.insert(bytes_.end(), data.begin() + at, data.begin() + at + n);
        }
        // The zero length ends the chain. Empty data writes this byte alone.
        bytes_.push_back(0);
    }

    Bytes bytes_;
};

// Pixels as the bitmap holds them, with alpha FF on top. Rgb() drops the alpha on the way into a
// file, so one constant serves both as table entry and as expected pixel.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// Also the pixel expected wherever the data or the colour table has nothing to give.
constexpr std::uint32_t kBlack = 0xFF000000;
const std::vector<std::uint32_t> kFourColors = {kRed, kGreen, kBlue, kWhite};

// Packs at minimum code size 2, which is also the default of the image's own field; the two must
// agree for the decoder to read the codes at the right widths.
GifBuilder::Image Pixels(int width, int height, const std::vector<unsigned>& codes) {
    GifBuilder::Image image;
    image.width = width;
    image.height = height;
    image.data = PackCodes(2, codes);
    return image;
}

// The common valid image: 2x2 red, green / blue, white.
GifBuilder::Image Square() {
    return Pixels(2, 2, {kClear2, 0, 1, 2, 3, kEnd2});
}

std::vector<std::uint32_t> PixelsOf(const TGifBitmap& bitmap) {
    const auto pixels = bitmap.Pixels();
    return {pixels.begin(), pixels.end()};
}

// The bitmap is returned by value because the decoder ends with this function.
TGifBitmap Load(const Bytes& bytes) {
    TGifFile gif;
    gif.LoadFromMemory(bytes);
    return gif.GetBitmap();
}

std::vector<std::uint32_t> PixelsLoaded(const Bytes& bytes) {
    return PixelsOf(Load(bytes));
}

// The class cannot be deduced and is named by the caller. The decoder is made inside the call, so
// no earlier load can affect the failure.
template <class E>
void ExpectLoadFailure(const Bytes& bytes, const std::string& message) {
    tintorel_test::ExpectFailure<E>(
        [&] {
            TGifFile gif;
            gif.LoadFromMemory(bytes);
        },
        message);
}

// ---------------------------------------------------------------------------------------------

// Which of the decoder's exception classes a failure comes as.
enum class TFailureKind { Gif, Range };

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The message also decides, through KindOf, which exception class is expected.
struct FailureCase {
    const char* name;
    Bytes file;
    const char* message;
};

// Only these two texts stand for a range error; any other message counts as a GIF error. A case
// with a new range message needs an entry here, or it is tested against the wrong class.
TFailureKind KindOf(const std::string& message) {
    return message == "Dynamic array index out of bounds" ||
                   message == "List index out of bounds (0)"
               ? TFailureKind::Range
               : TFailureKind::Gif;
}

std::vector<FailureCase> FailureCases() {
    // Returns a builder by value: the reference that Screen() gives belongs to a temporary that
    // ends with this call. Each use starts from a fresh builder, so cases do not add to each
    // other's bytes.
    const auto screen = [] { return GifBuilder().Screen(2, 2, kFourColors); };
    auto no_sub_block = screen().Build();
    // A complete 2x2 descriptor and a code size of 2, then at once the zero that ends the chain of
    // sub-blocks.
    no_sub_block.insert(no_sub_block.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 0, 0x3B});
    auto later_no_sub_block = screen().Add(Square()).Build();
    later_no_sub_block.insert(later_no_sub_block.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0});
    auto cut_descriptor = screen().Build();
    // Five of the nine bytes that follow 0x2C; the file stops in the middle of the width.
    cut_descriptor.insert(cut_descriptor.end(), {0x2C, 0, 0, 0, 0, 2});
    auto cut_before_code_size = screen().Build();
    // All nine descriptor bytes are there, but the code size is not.
    cut_before_code_size.insert(cut_before_code_size.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0});
    auto cut_local_table = screen().Build();
    // The flags 0x81 announce a local table of four colours, 12 bytes, and only two follow.
    cut_local_table.insert(cut_local_table.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2});

    auto code_size = [&](int size) {
        // Changes only the byte that states the size; the data stays packed for size 2. The
        // decoder must refuse the size itself and not some later code.
        auto image = Square();
        image.min_code_size = size;
        return screen().Add(image).Trailer().Build();
    };
    auto codes = [&](int w, int h, const std::vector<unsigned>& c) {
        return screen().Add(Pixels(w, h, c)).Trailer().Build();
    };
    // After a clear the strings start at 6 with nothing before them, so 7 means nothing. The first
    // image is valid, which shows that a fault in a later one fails the load as well.
    auto damaged_later = screen().Add(Square()).Add(Pixels(2, 2, {kClear2, 7})).Trailer().Build();
    // Six indexes make three full rows for an image of two.
    auto interlaced_extra_row = Pixels(2, 2, {kClear2, 0, 1, 2, 3, 0, 1, kEnd2});
    interlaced_extra_row.interlaced = true;

    // After clear and 0 the highest code allowed is 6, so 7 is refused. An end code directly after
    // a clear is an error, also after a second clear, although LoadCases accepts one at the very
    // start of the data. Six indexes at width 2 complete a third row, which a 2x2 image has no
    // place for; with height 0 the first row is already too many. Files that stop before their
    // image has any data report the same as files without an image.
    return {
        {"VersionOtherThanTheFourSpellings", GifBuilder("GIF88a").Screen(2, 2).Build(),
         "Gif Version must be 87a or 89a"},
        {"VersionLetterOtherThanA", GifBuilder("GIF89b").Screen(2, 2).Build(),
         "Gif Version must be 87a or 89a"},
        {"HeaderCutBeforeTheVersionEnds", Bytes{'G', 'I', 'F', '8', '9'},
         "Gif Version must be 87a or 89a"},
        {"ExtensionLabelUnknown", screen().Extension(0x2A).Add(Square()).Build(),
         "Unrecognized extension block.\r\nCode = $2A"},
        {"ExtensionLabelInUpperCaseHex", screen().Add(Square()).Extension(0xAB).Build(),
         "Unrecognized extension block.\r\nCode = $AB"},
        {"ExtensionLabelWithLeadingZero", screen().Extension(0x0A).Build(),
         "Unrecognized extension block.\r\nCode = $0A"},
        {"MinimumCodeSizeBelowTwo", code_size(1), "Bad code Size"},
        {"MinimumCodeSizeAboveNine", code_size(10), "Bad code Size"},
        {"CodeAboveNextFreeEntry", codes(2, 2, {kClear2, 0, 7}), "Bad code"},
        {"EndCodeRightAfterClear", codes(2, 2, {kClear2, kEnd2}), "Bad code"},
        {"EndCodeAfterSecondClear", codes(2, 2, {kClear2, 0, 1, kClear2, kEnd2}), "Bad code"},
        {"NextFreeCodeWithNoStringBeforeIt", codes(2, 2, {kClear2, 6}), "Bad code"},
        {"DamagedLaterImage", damaged_later, "Bad code"},
        {"OneCompleteRowTooMany", codes(2, 2, {kClear2, 0, 1, 2, 3, 0, 1, kEnd2}),
         "Dynamic array index out of bounds"},
        {"InterlacedRowTooMany", screen().Add(interlaced_extra_row).Build(),
         "Dynamic array index out of bounds"},
        {"RowOfImageWithNoRows", codes(2, 0, {kClear2, 0, 1, kEnd2}),
         "Dynamic array index out of bounds"},
        {"LaterImageRowTooMany",
         screen().Add(Square()).Add(Pixels(1, 1, {kClear2, 0, 1, kEnd2})).Build(),
         "Dynamic array index out of bounds"},
        {"NoImageAtAll", screen().Extension(0xFE).Trailer().Build(),
         "List index out of bounds (0)"},
        {"EmptyAfterHeader", GifBuilder().Build(), "List index out of bounds (0)"},
        {"ImageWithNoDataSubBlock", no_sub_block, "List index out of bounds (0)"},
        {"LaterImageWithNoDataSubBlock", later_no_sub_block, "List index out of bounds (0)"},
        {"DescriptorCutShort", cut_descriptor, "List index out of bounds (0)"},
        {"DataEndsBeforeCodeSize", cut_before_code_size, "List index out of bounds (0)"},
        {"DataEndsInLocalTable", cut_local_table, "List index out of bounds (0)"},
    };
}

// googletest finds this by the argument's namespace and prints the name in place of the raw bytes
// of the whole case.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class GifFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(GifFailureTest, FailsWithTheTabledMessage) {
    const auto& c = GetParam();
    // The class is a template argument and must be known when compiling, hence one call for each
    // kind.
    if (KindOf(c.message) == TFailureKind::Range) {
        ExpectLoadFailure<EGifRangeError>(c.file, c.message);
    } else {
        ExpectLoadFailure<EGifException>(c.file, c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(HandMade, GifFailureTest, testing::ValuesIn(FailureCases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(GifFailureKinds, DecoderFailuresAreGifExceptions) {
    auto bad = GifBuilder().Screen(2, 2, kFourColors).Add(Pixels(2, 2, {kClear2, 7})).Build();
    // One decoder takes all three failing loads, so a failure must leave it able to take the next
    // file. The last file has a screen but no image, which is the range error.
    TGifFile gif;
    EXPECT_THROW(gif.LoadFromMemory(bad), EGifException);
    EXPECT_THROW(gif.LoadFromMemory(GifBuilder("GIF90a").Build()), EGifException);
    EXPECT_THROW(gif.LoadFromMemory(GifBuilder().Screen(1, 1).Build()), EGifRangeError);
}

// ---------------------------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    Bytes file;
    int width;
    int height;
    // Row by row from the top, width * height values; empty when either is 0.
    std::vector<std::uint32_t> pixels;
};

std::vector<LoadCase> LoadCases() {
    const auto screen = [] { return GifBuilder().Screen(2, 2, kFourColors); };
    const std::vector<std::uint32_t> square = {kRed, kGreen, kBlue, kWhite};

    auto local = Square();
    // The global colours in reverse order, so using the wrong table shows in every pixel.
    local.local_colors = {kWhite, kBlue, kGreen, kRed};
    auto no_table = GifBuilder().Screen(2, 2).Add(Square()).Build();
    // The indexes 2 and 3 point past the two colours of this file's table.
    auto wide_indexes = Pixels(2, 2, {kClear2, 0, 1, 2, 3, kEnd2});
    auto two_colors = GifBuilder().Screen(2, 2, {kRed, kGreen}).Add(wide_indexes).Build();

    // Rows 0..8 carry indexes 0,1,2,3,0,1,2,3,0, sent in the order of the four passes.
    auto interlaced = Pixels(1, 9, {kClear2, 0, 0, 0, 2, 2, 1, 3, 1, 3, kEnd2});
    // The first pass sends rows 0 and 8, the second row 4, the third rows 2 and 6, the last rows
    // 1, 3, 5 and 7. Without this flag the rows would come out in the order sent.
    interlaced.interlaced = true;

    // 1, 11, 111 ... up to eleven 1s: each string repeats the one before, the case a decoder
    // builds from itself; then the ten-long string again (an entry long enough to be copied
    // from earlier output) and a literal 3. 66 + 10 + 1 pixels.
    auto run = Pixels(77, 1, {kClear2, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 14, 3, kEnd2});
    // Code 6 is used before it is in the table, so it means the string before it plus that
    // string's first index: 1 becomes 11. The codes 6 to 15 are thus 2 to 11 long, 65 in all, and
    // the leading literal makes 66. Code 14 is the one of length 10.
    std::vector<std::uint32_t> run_pixels(76, kGreen);
    run_pixels.push_back(kWhite);

    // The one data byte that remains has 8 bits: the clear code, index 0 and two bits that make no
    // code. So one pixel is red and three are missing.
    auto cut = GifBuilder().Screen(2, 2, kFourColors).Add(Square()).Build();
    cut.resize(cut.size() - 3);  // keeps one of the three data bytes its sub-block announces

    auto gif87 = GifBuilder("GIF87a").Screen(2, 2, kFourColors).Add(Square()).Build();
    // Only the version is compared; the first three letters may be anything, here in lower case.
    auto lower_signature = GifBuilder("gif89a").Screen(2, 2, kFourColors).Add(Square()).Build();

    // The streams without an end code take 4 * 3 + 4 = 16 bits, exactly two bytes, so no padding
    // can be read as one more code. A fifth index in a 2x2 image starts a row without completing
    // it and is dropped, where a sixth would be an error. Each case with bytes behind the end
    // holds something that would fail if it were read: 15 is above the next free code there, and
    // 0x21 0x2A is an unknown extension.
    return {
        {"GlobalTableColours", screen().Add(Square()).Trailer().Build(), 2, 2, square},
        {"LocalTableOverGlobal",
         screen().Add(local).Trailer().Build(),
         2,
         2,
         {kWhite, kBlue, kGreen, kRed}},
        {"NoTableShowsMissingColour", no_table, 2, 2, {kBlack, kBlack, kBlack, kBlack}},
        {"IndexBeyondTableShowsMissingColour", two_colors, 2, 2, {kRed, kGreen, kBlack, kBlack}},
        {"Gif87a", gif87, 2, 2, square},
        {"VersionInCapitals", GifBuilder("GIF87A").Screen(2, 2, kFourColors).Add(Square()).Build(),
         2, 2, square},
        {"SignatureNotCheckedAgain", lower_signature, 2, 2, square},
        {"KnownExtensionsHaveNoEffect",
         screen()
             .Extension(0x01)
             .Extension(0xF9, {1, 0, 0, 2})
             .Extension(0xFE)
             .Extension(0xFF)
             .Add(Square())
             .Build(),
         2, 2, square},
        {"FirstImageOnlyAtItsOwnSize",
         GifBuilder()
             .Screen(5, 5, kFourColors)
             .Add(Pixels(1, 2, {kClear2, 3, 2, kEnd2}))
             .Add(Square())
             .Build(),
         1,
         2,
         {kWhite, kBlue}},
        {"InterlacedRowsInNaturalOrder",
         screen().Add(interlaced).Build(),
         1,
         9,
         {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue, kWhite, kRed}},
        {"StringsBuiltFromThemselves", screen().Add(run).Build(), 77, 1, run_pixels},
        {"NoClearCodeAtStart", screen().Add(Pixels(2, 2, {0, 1, 2, 3, kEnd2})).Build(), 2, 2,
         square},
        {"EndCodeAtStartIsAnEmptyImage",
         screen().Add(Pixels(2, 2, {kEnd2})).Build(),
         2,
         2,
         {kBlack, kBlack, kBlack, kBlack}},
        {"ClearCodesRepeated",
         screen().Add(Pixels(2, 2, {kClear2, kClear2, 0, 1, kClear2, 2, 3, kEnd2})).Build(), 2, 2,
         square},
        {"DataEndsEarlyFillsTheRest",
         screen().Add(Pixels(2, 3, {kClear2, 0, 1, 2, 3})).Build(),
         2,
         3,
         {kRed, kGreen, kBlue, kWhite, kBlack, kBlack}},
        {"FileCutInsideImageData", cut, 2, 2, {kRed, kBlack, kBlack, kBlack}},
        {"NoEndCodeNorTrailer", screen().Add(Pixels(2, 2, {kClear2, 0, 1, 2, 3})).Build(), 2, 2,
         square},
        {"PartOfAnExtraRowIsIgnored",
         screen().Add(Pixels(2, 2, {kClear2, 0, 1, 2, 3, 0, kEnd2})).Build(), 2, 2, square},
        {"DataAfterEndCodeIgnored",
         screen().Add(Pixels(2, 2, {kClear2, 0, 1, 2, 3, kEnd2, 15, 15, 15})).Build(), 2, 2,
         square},
        {"BytesAfterTrailerIgnored",
         screen().Add(Square()).Trailer().Raw({0x21, 0x2A, 0x2C, 1, 2}).Build(), 2, 2, square},
        {"UnknownBlockByteEndsTheFile", screen().Add(Square()).Raw({0x00, 0x21, 0x2A}).Build(), 2,
         2, square},
        {"ZeroWidthImage", screen().Add(Pixels(0, 3, {kClear2, 0, 1, 2, kEnd2})).Build(), 0, 3, {}},
    };
}

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class GifLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(GifLoadTest, ShowsTheFirstImage) {
    const auto& c = GetParam();
    const TGifBitmap bitmap = Load(c.file);
    // Size and pixels are compared separately, since 2x2 and 1x4 images can have the same list of
    // pixels.
    EXPECT_EQ(bitmap.Width, c.width);
    EXPECT_EQ(bitmap.Height, c.height);
    EXPECT_EQ(PixelsOf(bitmap), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(HandMade, GifLoadTest, testing::ValuesIn(LoadCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------

TEST(GifCodeTable, FullTableWithoutClearKeepsDecoding) {
    // 6000 literals: the table is full after 4090 of them and the rest follow at 12 bits.
    std::vector<unsigned> codes = {kClear2};
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 6000; ++i) {
        // The division breaks the simple cycle of the indexes (0, 2, 0, 3, 1, 3, 2), so a slip by
        // one code in the bit stream shows in the pixels.
        codes.push_back(static_cast<unsigned>(i * 7 / 3) % 4);
        // The code just added is a plain index, so it picks its own colour.
        expected.push_back(kFourColors[codes.back()]);
    }
    codes.push_back(kEnd2);
    // PackCodes follows the same growth: 12 bits from the moment the next free code is 2048, and
    // no further entry once it is 4096.
    const auto image = Pixels(6000, 1, codes);
    EXPECT_EQ(PixelsLoaded(GifBuilder().Screen(6000, 1, kFourColors).Add(image).Build()), expected);

    // A later image is only checked, on a path of its own.
    TGifFile gif;
    // The valid square in front makes the long stream the second image. Its widths have to be
    // followed there too, or the load would fail on a wrong code.
    gif.LoadFromMemory(GifBuilder().Screen(6000, 1, kFourColors).Add(Square()).Add(image).Build());
    EXPECT_EQ(gif.ImageCount(), 2);
}

TEST(GifCodeTable, LargestMinimumCodeSizeDecodes) {
    // Literals 1, 2, 300 (beyond the four-colour table) and 1, then strings of 1s, 2 to 6 long.
    GifBuilder::Image image;
    image.width = 24;
    image.min_code_size = 9;
    // Clear is 512, end 513, and strings start at 514. The literals 2, 300 and 1 add 514 to 516,
    // so 517 is the first code not yet in the table and stands for 1 1. The strings have 2 + 3 + 4
    // + 5 + 6 = 20 indexes, with the four literals 24, the width of the image.
    image.data = PackCodes(9, {512, 1, 2, 300, 1, 517, 518, 519, 520, 521, 513});
    std::vector<std::uint32_t> expected = {kGreen, kBlue, kBlack};
    // Fills everything behind the first three pixels with green, the colour of index 1.
    expected.resize(24, kGreen);
    auto file = GifBuilder().Screen(24, 1, kFourColors).Add(image).Build();
    EXPECT_EQ(PixelsLoaded(file), expected);
}

// At 4 bytes a pixel 8192 x 8192 is exactly 256 MiB, so one more column is the smallest step over
// the limit at this height. The data holds a single index: the size alone must cause the refusal.
TEST(GifImageSize, TooLargeFirstImageIsRefusedBeforeDecoding) {
    auto file =
        GifBuilder().Screen(2, 2, kFourColors).Add(Pixels(8193, 8192, {kClear2, 0})).Build();
    ExpectLoadFailure<EGifException>(
        file, "GIF image too large to show (8193 x 8192 pixels, more than 256 MiB)");
}

// A bitmap for 65535 x 65535 pixels would take about 16 GiB, so the limit must not be applied to a
// later image, nor the memory asked for. Its data ends after three indexes, which is allowed, and
// the bitmap shown is still that of the first image.
TEST(GifImageSize, HugeLaterImageIsCheckedWithoutABitmap) {
    auto file = GifBuilder()
                    .Screen(2, 2, kFourColors)
                    .Add(Square())
                    .Add(Pixels(65535, 65535, {kClear2, 0, 1, 2, kEnd2}))
                    .Build();
    TGifFile gif;
    gif.LoadFromMemory(file);
    EXPECT_EQ(gif.ImageCount(), 2);
    EXPECT_EQ(gif.GetBitmap().Width, 2);
}

TEST(GifImageCount, CountsEveryImage) {
    auto file = GifBuilder()
                    .Screen(2, 2, kFourColors)
                    .Add(Square())
                    .Extension(0xF9, {0, 0, 0, 0})
                    .Add(Square())
                    .Add(Pixels(1, 1, {kClear2, 3, kEnd2}))
                    .Trailer()
                    .Build();
    TGifFile gif;
    gif.LoadFromMemory(file);
    // The extension between the images is not counted, and the third image counts although its
    // size differs.
    EXPECT_EQ(gif.ImageCount(), 3);
}

TEST(GifReload, FailedLoadKeepsThePreviousImage) {
    TGifFile gif;
    gif.LoadFromMemory(GifBuilder().Screen(2, 2, kFourColors).Add(Square()).Build());
    // The bad version must be noticed without touching what the decoder holds, since the next line
    // still asks for the old pixels.
    EXPECT_THROW(gif.LoadFromMemory(GifBuilder("GIF90a").Build()), EGifException);
    EXPECT_EQ(PixelsOf(gif.GetBitmap()), (std::vector<std::uint32_t>{kRed, kGreen, kBlue, kWhite}));
}

TEST(GifTakeBitmap, HandsOverTheDecodedPixelsAndEmptiesTheDecoder) {
    TGifFile gif;
    gif.LoadFromMemory(GifBuilder().Screen(2, 2, kFourColors).Add(Square()).Build());
    // Fetched before TakeBitmap, because afterwards the decoder has nothing left to copy.
    const TGifBitmap copy = gif.GetBitmap();
    const TGifBitmap taken = gif.TakeBitmap();
    // Different addresses: the copy has pixels of its own and does not share those handed over.
    EXPECT_NE(copy.Data.get(), taken.Data.get());
    EXPECT_EQ(PixelsOf(taken), PixelsOf(copy));
    EXPECT_EQ(gif.ImageCount(), 0);
    // An emptied decoder answers both calls like one that never had an image, so a second take
    // fails and does not return an empty bitmap.
    tintorel_test::ExpectFailure<EGifRangeError>([&] { gif.TakeBitmap(); },
                                                 "List index out of bounds (0)");
    tintorel_test::ExpectFailure<EGifRangeError>([&] { gif.GetBitmap(); },
                                                 "List index out of bounds (0)");
}

// Interlaced rows are sent in four passes; the decoder sorts them in place, walking the cycles
// of that order, so every height (and with it every shape of cycle) is tried, at 8-bit and at
// 16-bit indexes, whole and (at 16 bits) with the data cut short.
TEST(GifInterlace, RowsOfEveryHeightComeOutInNaturalOrder) {
    constexpr int kWidth = 3;
    // At size 9 an index can be as high as 511 and no longer fits in a byte, which is why this
    // size stands for the 16-bit path.
    for (int min_code_size : {2, 9}) {
        const unsigned clear = 1u << min_code_size;
        for (int height = 1; height <= 33; ++height) {
            std::vector<int> sent_rows;
            // First row and step of each pass. Height 5 gives the order 0, 4, 2, 1, 3. Passes that
            // start beyond the last row add nothing.
            for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
                for (int row = first; row < height; row += step) {
                    sent_rows.push_back(row);
                }
            }
            // With 3 pixels a row, rows 0 to 3 begin with the indexes 0, 3, 2 and 1, so
            // neighbouring rows that are swapped show up.
            const auto index_at = [](int row, int x) {
                return static_cast<unsigned>(row * kWidth + x) % 4;
            };
            for (const bool cut : {false, true}) {
                // A clear code before every row keeps the codes short; a cut stream stops after
                // half the rows and one pixel. Only 10-bit codes are cut: the zero bits that
                // pad the last byte would read as more 3-bit codes.
                if (cut && min_code_size != 9) {
                    continue;
                }
                // Rounded down and with at least one row, half is always less than the whole, so a
                // cut stream always has a next row to take its single pixel from. At height 1 that
                // pixel is all it has.
                const std::size_t rows_sent = cut ? sent_rows.size() / 2 : sent_rows.size();
                std::vector<unsigned> codes;
                for (std::size_t k = 0; k < rows_sent; ++k) {
                    // After a clear, three indexes add two entries. At size 2 that brings the next
                    // free code to 8, so the following clear takes 4 bits; at size 9 all codes
                    // stay at 10 bits.
                    codes.push_back(clear);
                    for (int x = 0; x < kWidth; ++x) {
                        codes.push_back(index_at(sent_rows[k], x));
                    }
                }
                if (cut && rows_sent < sent_rows.size()) {
                    codes.push_back(clear);
                    codes.push_back(index_at(sent_rows[rows_sent], 0));
                } else {
                    // Only a whole stream gets an end code; a cut one simply runs out of data.
                    codes.push_back(clear + 1);
                }
                GifBuilder::Image image;
                image.width = kWidth;
                image.height = height;
                image.interlaced = true;
                image.min_code_size = min_code_size;
                image.data = PackCodes(min_code_size, codes);

                // Starts as if nothing had arrived; the loop below colours just the pixels that
                // were sent.
                std::vector<std::uint32_t> expected(kWidth * height, kBlack);
                for (std::size_t k = 0; k < sent_rows.size(); ++k) {
                    for (int x = 0; x < kWidth; ++x) {
                        // With height 4 the order is 0, 2, 1, 3. A cut stream sends rows 0 and 2
                        // whole and the first pixel of row 1, so the rest of row 1 and all of row
                        // 3 stay black, at their natural places and not at the end of the data.
                        const bool reached = k < rows_sent || (cut && k == rows_sent && x == 0);
                        if (reached) {
                            expected[sent_rows[k] * kWidth + x] =
                                kFourColors[index_at(sent_rows[k], x)];
                        }
                    }
                }
                EXPECT_EQ(PixelsLoaded(
                              GifBuilder().Screen(kWidth, height, kFourColors).Add(image).Build()),
                          expected)
                    << "height " << height << ", minimum code size " << min_code_size
                    << (cut ? ", cut" : "");
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

class GifFileOnDisk : public testing::Test {
protected:
    // googletest makes a new fixture for each test, so files of the same name do not meet between
    // tests.
    tintorel_test::TempDir dir_;
};

TEST_F(GifFileOnDisk, LoadsFromAPath) {
    const auto bytes = GifBuilder().Screen(2, 2, kFourColors).Add(Square()).Trailer().Build();
    // The size is passed along because GIF bytes contain zeros, at which a plain C string would
    // stop.
    const std::string path =
        dir_.Write("square.gif", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    TGifFile gif;
    gif.LoadFromFile(path);
    EXPECT_EQ(PixelsOf(gif.GetBitmap()), (std::vector<std::uint32_t>{kRed, kGreen, kBlue, kWhite}));
}

TEST_F(GifFileOnDisk, EmptyFileHasNoVersion) {
    TGifFile gif;
    // An empty file opens and reads without error, so it fails as a GIF without a version and not
    // as a file that cannot be opened.
    tintorel_test::ExpectFailure<EGifException>(
        [&] { gif.LoadFromFile(dir_.Write("empty.gif", "")); }, "Gif Version must be 87a or 89a");
}

TEST_F(GifFileOnDisk, UnreadableOrNonRegularFileNamesThePath) {
    // A missing file, a folder and a device: three different reasons that must all give the same
    // exception and message.
    for (const std::string& path :
         {dir_.File("missing.gif"), dir_.Path().string(), std::string("/dev/null")}) {
        TGifFile gif;
        tintorel_test::ExpectFailure<EGifOpenError>([&] { gif.LoadFromFile(path); },
                                                    "Cannot open file " + path);
    }
}

// Reads at most 16 KiB at a time and runs `change` once, after the first read, as another
// program changing the file between two of the load's reads would.
class ChangeAfterFirstRead final : public FileReads {
public:
    explicit ChangeAfterFirstRead(std::function<void()> change) : change_(std::move(change)) {}
    ssize_t Read(int fd, void* buffer, std::size_t count) override {
        const ssize_t n = ::read(fd, buffer, std::min<std::size_t>(count, 16 * 1024));
        if (change_) {
            // Emptied before it is called, so later reads leave the file alone. The bytes of the
            // first read are already in the buffer and keep their old content.
            std::exchange(change_, nullptr)();
        }
        return n;
    }

private:
    std::function<void()> change_;
};

// The load never faults: it sees the file as far as its data goes at each read.
TEST_F(GifFileOnDisk, FileChangedWhileReadLoadsWhatItHolds) {
    // The image lies past a comment of 300 KiB, so most of the file is read after the change.
    const Bytes whole = GifBuilder()
                            .Screen(2, 2, kFourColors)
                            .Extension(0xFE, Bytes(300 * 1024, 'c'))
                            .Add(Square())
                            .Trailer()
                            .Build();
    const std::string text(whole.begin(), whole.end());
    const auto cutTo = [](std::size_t size) {
        // The size is captured by value, since the outer call has ended long before the load runs
        // this change.
        return [size](const std::string& path) {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        };
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        std::vector<std::uint32_t> pixels;  // empty: the load fails for want of an image
    };
    // A cut to 100 bytes lies behind the 16 KiB already read, so the next read finds the end and
    // the image is never reached. The file ends with three data bytes, the zero and the trailer;
    // four bytes less keep one data byte, enough for one red pixel. The grown file begins with the
    // same bytes as before, so the part up to its old size is still a complete GIF.
    const Case cases[] = {
        {"cut before the image", cutTo(100 * 1024), {}},
        {"cut inside what was read already", cutTo(100), {}},
        {"emptied", cutTo(0), {}},
        // The 3 data bytes hold 6 codes of 3 bits: clear and 0 remain in the first.
        {"cut inside the image's data",
         cutTo(whole.size() - 4),
         {kRed, TGifFile::kMissingColor, TGifFile::kMissingColor, TGifFile::kMissingColor}},
        {"grown",
         [&](const std::string& path) { tintorel_test::WriteWholeFile(path, text + text); },
         {kRed, kGreen, kBlue, kWhite}},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.Write("changing.gif", text);
        // The path and the case are captured by reference; both outlive the load, which is the
        // only place the change runs.
        ChangeAfterFirstRead reads([&] { c.change(path); });
        TGifFile gif;
        // No pixels means the load itself must fail, so there is no bitmap to compare.
        if (c.pixels.empty()) {
            tintorel_test::ExpectFailure<EGifRangeError>([&] { gif.LoadFromFile(path, reads); },
                                                         "List index out of bounds (0)");
            continue;
        }
        gif.LoadFromFile(path, reads);
        EXPECT_EQ(PixelsOf(gif.GetBitmap()), c.pixels) << c.name;
    }
}

TEST_F(GifFileOnDisk, ReadFailingMidwayNamesThePath) {
    class FailSecondRead final : public FileReads {
    public:
        ssize_t Read(int fd, void* buffer, std::size_t count) override {
            // The first read succeeds with at most 1024 bytes, so the loader already holds a good
            // beginning when the error comes. It must not take the error for the end of the file,
            // which would give the range error of a file without an image.
            if (++reads_ == 2) {
                errno = EIO;
                return -1;
            }
            return ::read(fd, buffer, std::min<std::size_t>(count, 1024));
        }

    private:
        int reads_ = 0;
    } reads;
    // The comment of 4000 bytes makes the file longer than one read, so the failing second read is
    // certain to be made.
    const Bytes bytes = GifBuilder()
                            .Screen(2, 2, kFourColors)
                            .Extension(0xFE, Bytes(4000, 'c'))
                            .Add(Square())
                            .Trailer()
                            .Build();
    const std::string path =
        dir_.Write("failing.gif", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    TGifFile gif;
    tintorel_test::ExpectFailure<EGifOpenError>([&] { gif.LoadFromFile(path, reads); },
                                                "Cannot open file " + path);
}

// A FIFO with no writer would hold a blocking open forever; the test opens the writing end
// itself if the load has not come back, so a regression fails instead of hanging.
TEST_F(GifFileOnDisk, FifoIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = dir_.File("pipe.gif");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without the async policy the load could be put off until wait(), and the ten seconds below
    // would pass with nothing started.
    auto load = std::async(std::launch::async, [&] {
        TGifFile gif;
        tintorel_test::ExpectFailure<EGifOpenError>([&] { gif.LoadFromFile(fifo); },
                                                    "Cannot open file " + fifo);
    });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the load waited on the FIFO";
        // O_NONBLOCK keeps this open from waiting as well: with no reader it fails at once. If the
        // load is stuck in its open, this releases it, and the close then lets it see the end of
        // the data.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    // The task uses the path by reference, so it has to finish before the test returns.
    load.wait();
}

}  // namespace
