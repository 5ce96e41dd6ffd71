#include "platform/gif_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/file_contents.h"
#include "platform/gif_lzw.h"

namespace {

constexpr std::string_view kVersions[] = {"87a", "89a", "87A", "89A"};
constexpr std::uint8_t kKnownExtensions[] = {0x01, 0xF9, 0xFE, 0xFF};

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

constexpr std::uint8_t kTableFlag = 0x80;
constexpr std::uint8_t kInterlaceFlag = 0x40;
constexpr std::uint8_t kTableSizeBits = 0x07;

struct TInterlacePass {
    int first_row;
    int step;
};
constexpr TInterlacePass kInterlacePasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr TInterlacePass kProgressivePasses[] = {{0, 1}};

// Indexes reach 511 at the largest minimum code size; those beyond the table show the missing
// colour.
using TPalette = std::array<std::uint32_t, 512>;

[[noreturn]] void ThrowNoImageData() {
    throw EGifRangeError("List index out of bounds (0)");
}

// A forward reader over the file's bytes; every read says whether the data held enough.
class TByteCursor {
public:
    explicit TByteCursor(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Remaining() const { return data_.size() - pos_; }
    std::size_t Position() const { return pos_; }
    std::span<const std::uint8_t> Slice(std::size_t from, std::size_t to) const {
        return data_.subspan(from, to - from);
    }

    bool Byte(std::uint8_t& value) {
        if (pos_ == data_.size()) {
            return false;
        }
        value = data_[pos_++];
        return true;
    }

    bool Word(int& value) {
        if (Remaining() < 2) {
            pos_ = data_.size();
            return false;
        }
        value = data_[pos_] | (data_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }

    // Up to `count` bytes; fewer where the data ends.
    std::span<const std::uint8_t> Take(std::size_t count) {
        count = std::min(count, Remaining());
        auto taken = data_.subspan(pos_, count);
        pos_ += count;
        return taken;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

struct TImageDescriptor {
    int width = 0;
    int height = 0;
    std::uint8_t flags = 0;
};

// The first three bytes were the type check's business; only the version is ours.
void CheckHeader(TByteCursor& in) {
    in.Take(3);
    auto version = in.Take(3);
    std::string_view text(reinterpret_cast<const char*>(version.data()), version.size());
    if (std::find(std::begin(kVersions), std::end(kVersions), text) == std::end(kVersions)) {
        throw EGifException("Gif Version must be 87a or 89a");
    }
}

// Returns the screen's flags byte; false where the descriptor is cut short.
bool ReadScreenDescriptor(TByteCursor& in, std::uint8_t& flags) {
    int width;
    int height;
    std::uint8_t background;
    std::uint8_t aspect;
    return in.Word(width) && in.Word(height) && in.Byte(flags) && in.Byte(background) &&
           in.Byte(aspect);
}

std::size_t TableEntries(std::uint8_t flags) {
    return std::size_t{2} << (flags & kTableSizeBits);
}

// Indexes beyond the table (or with no table at all) show the missing colour.
bool ReadColorTable(TByteCursor& in, std::uint8_t flags, TPalette& palette) {
    palette.fill(TGifFile::kMissingColor);
    if (!(flags & kTableFlag)) {
        return true;
    }
    const std::size_t entries = TableEntries(flags);
    auto bytes = in.Take(entries * 3);
    if (bytes.size() < entries * 3) {
        return false;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        palette[i] = 0xFF000000u | std::uint32_t{bytes[3 * i]} << 16 |
                     std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    }
    return true;
}

bool SkipColorTable(TByteCursor& in, std::uint8_t flags) {
    if (!(flags & kTableFlag)) {
        return true;
    }
    const std::size_t size = TableEntries(flags) * 3;
    return in.Take(size).size() == size;
}

// Sub-blocks run to the zero-length terminator or to the end of the data. Returns where they
// lie and how many bytes they hold; false when there is not a single one.
bool ReadSubBlocks(TByteCursor& in, gif_lzw::TImageData* data) {
    const std::size_t start = in.Position();
    std::size_t end = start;
    std::uint64_t size = 0;
    std::uint8_t length;
    while (in.Byte(length) && length != 0) {
        size += in.Take(length).size();
        end = in.Position();
    }
    if (data) {
        data->Blocks = in.Slice(start, end);
        data->Size = size;
    }
    return end != start;
}

void SkipExtension(TByteCursor& in) {
    std::uint8_t label;
    if (!in.Byte(label)) {
        return;
    }
    if (std::find(std::begin(kKnownExtensions), std::end(kKnownExtensions), label) ==
        std::end(kKnownExtensions)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        throw EGifException(std::string("Unrecognized extension block.\r\nCode = $") +
                            kHex[label >> 4] + kHex[label & 0x0F]);
    }
    ReadSubBlocks(in, nullptr);
}

bool ReadImageDescriptor(TByteCursor& in, TImageDescriptor& image) {
    int left;
    int top;
    return in.Word(left) && in.Word(top) && in.Word(image.width) && in.Word(image.height) &&
           in.Byte(image.flags);
}

// A complete row more than the image has is the failure; a part of one is ignored. A zero-width
// image has no rows to overrun.
std::uint64_t PixelLimit(const TImageDescriptor& image) {
    if (image.width == 0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    const std::uint64_t width = static_cast<std::uint64_t>(image.width);
    return (static_cast<std::uint64_t>(image.height) + 1) * width - 1;
}

void CheckOutcome(const gif_lzw::TOutcome& outcome) {
    if (outcome.Stop == gif_lzw::TStop::TooManyPixels) {
        throw EGifRangeError("Dynamic array index out of bounds");
    }
}

void CheckShowable(const TImageDescriptor& image) {
    const std::uint64_t bytes = std::uint64_t{4} * static_cast<std::uint64_t>(image.width) *
                                static_cast<std::uint64_t>(image.height);
    if (bytes > TGifFile::kMaxBitmapBytes) {
        throw EGifException("GIF image too large to show (" + std::to_string(image.width) + " x " +
                            std::to_string(image.height) + " pixels, more than 256 MiB)");
    }
}

}  // namespace

struct TGifFirstImage {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    TPalette palette;
    std::uint64_t decoded = 0;  // pixels the data reached, in the order they were sent
    // 8-bit indexes unless the minimum code size is 9.
    std::unique_ptr<std::uint8_t[]> narrow;
    std::unique_ptr<std::uint16_t[]> wide;
};

namespace {

// Everything one load builds; it replaces the decoder's contents only when the load succeeds.
struct TLoad {
    TPalette global_palette;
    std::unique_ptr<TGifFirstImage> first;
    int image_count = 0;
};

template <class TIndex>
std::unique_ptr<TIndex[]> DecodeInto(const gif_lzw::TImageData& data, int min_code_size,
                                     const TImageDescriptor& image, std::uint64_t& decoded) {
    const std::size_t count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    auto indexes = std::make_unique_for_overwrite<TIndex[]>(count + gif_lzw::kOutputSlack);
    const auto outcome =
        gif_lzw::DecodeIndexes(data, min_code_size, indexes.get(), count, PixelLimit(image));
    CheckOutcome(outcome);
    decoded = std::min<std::uint64_t>(outcome.Pixels, count);
    return indexes;
}

void LoadImage(TByteCursor& in, TLoad& load) {
    const bool first = load.image_count == 0;
    ++load.image_count;
    TImageDescriptor image;
    if (!ReadImageDescriptor(in, image)) {
        ThrowNoImageData();
    }
    if (first) {
        CheckShowable(image);
        load.first = std::make_unique<TGifFirstImage>();
        load.first->palette = load.global_palette;
    }
    if (image.flags & kTableFlag) {
        const bool complete = first ? ReadColorTable(in, image.flags, load.first->palette)
                                    : SkipColorTable(in, image.flags);
        if (!complete) {
            ThrowNoImageData();
        }
    }
    std::uint8_t min_code_size;
    if (!in.Byte(min_code_size)) {
        ThrowNoImageData();
    }
    gif_lzw::CheckMinCodeSize(min_code_size);
    gif_lzw::TImageData data;
    if (!ReadSubBlocks(in, &data)) {
        ThrowNoImageData();
    }

    if (!first) {
        CheckOutcome(gif_lzw::CountPixels(data, min_code_size, PixelLimit(image)));
        return;
    }
    TGifFirstImage& shown = *load.first;
    shown.width = image.width;
    shown.height = image.height;
    shown.interlaced = (image.flags & kInterlaceFlag) != 0;
    if (min_code_size <= 8) {
        shown.narrow = DecodeInto<std::uint8_t>(data, min_code_size, image, shown.decoded);
    } else {
        shown.wide = DecodeInto<std::uint16_t>(data, min_code_size, image, shown.decoded);
    }
}

template <class TIndex>
void IndexesToPixels(const TIndex* indexes, const TPalette& palette, std::size_t count,
                     std::uint32_t* pixels) {
    std::size_t i = 0;
    if constexpr (sizeof(TIndex) == 1 && std::endian::native == std::endian::little) {
        // Eight indexes per load halves the loads; the table lookups are what remains.
        for (; i + 8 <= count; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, indexes + i, sizeof word);
#pragma GCC unroll 8
            for (unsigned k = 0; k < 8; ++k) {
                pixels[i + k] = palette[(word >> (8 * k)) & 0xFF];
            }
        }
    }
    for (; i < count; ++i) {
        pixels[i] = palette[indexes[i]];
    }
}

// Rows are taken in the order they were sent and put in their natural places; whatever the
// data did not reach shows the missing colour.
template <class TIndex>
void MakePixels(const TGifFirstImage& image, const TIndex* indexes, std::uint32_t* pixels) {
    const std::size_t width = static_cast<std::size_t>(image.width);
    std::uint64_t sent = 0;
    const std::span<const TInterlacePass> passes =
        image.interlaced ? std::span<const TInterlacePass>(kInterlacePasses)
                         : std::span<const TInterlacePass>(kProgressivePasses);
    for (const auto& pass : passes) {
        for (int row = pass.first_row; row < image.height; row += pass.step) {
            std::uint32_t* to = pixels + static_cast<std::size_t>(row) * width;
            const std::size_t have = static_cast<std::size_t>(
                std::min<std::uint64_t>(image.decoded - std::min(image.decoded, sent), width));
            IndexesToPixels(indexes + sent, image.palette, have, to);
            std::fill(to + have, to + width, TGifFile::kMissingColor);
            sent += width;
        }
    }
}

// Blocks run to the trailer, the end of the data, or a byte that begins no known block.
void ReadBlocks(TByteCursor& in, TLoad& load) {
    std::uint8_t introducer;
    while (in.Byte(introducer) && introducer != kTrailer) {
        if (introducer == kExtensionIntroducer) {
            SkipExtension(in);
        } else if (introducer == kImageSeparator) {
            LoadImage(in, load);
        } else {
            break;  // nothing to read on from
        }
    }
}

}  // namespace

TGifFile::TGifFile() = default;
TGifFile::~TGifFile() = default;
TGifFile::TGifFile(TGifFile&&) noexcept = default;
TGifFile& TGifFile::operator=(TGifFile&&) noexcept = default;

EGifOpenError::EGifOpenError(const std::string& path)
    : std::runtime_error("Cannot open file " + path) {}

void TGifFile::LoadFromFile(const std::string& path) {
    const FileContents file = ReadFileContents(path);
    if (file.error != 0) {
        throw EGifOpenError(path);
    }
    LoadFromMemory({reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()});
}

void TGifFile::LoadFromMemory(std::span<const std::uint8_t> data) {
    TLoad load;
    TByteCursor in(data);
    CheckHeader(in);
    std::uint8_t screen_flags;
    if (ReadScreenDescriptor(in, screen_flags) &&
        ReadColorTable(in, screen_flags, load.global_palette)) {
        ReadBlocks(in, load);
    }
    if (load.image_count == 0) {
        ThrowNoImageData();
    }
    first_ = std::move(load.first);
    image_count_ = load.image_count;
}

TGifBitmap TGifFile::GetBitmap() const {
    if (!first_) {
        ThrowNoImageData();
    }
    TGifBitmap bitmap;
    bitmap.Width = first_->width;
    bitmap.Height = first_->height;
    bitmap.Pixels.resize(static_cast<std::size_t>(first_->width) *
                         static_cast<std::size_t>(first_->height));
    if (first_->narrow) {
        MakePixels(*first_, first_->narrow.get(), bitmap.Pixels.data());
    } else {
        MakePixels(*first_, first_->wide.get(), bitmap.Pixels.data());
    }
    return bitmap;
}

int TGifFile::ImageCount() const {
    return image_count_;
}
