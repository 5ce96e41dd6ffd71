#include "platform/gif_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string_view>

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

using TPalette = std::array<std::uint32_t, gif_lzw::kPaletteEntries>;

[[noreturn]] void ThrowNoImageData() { throw EGifRangeError("List index out of bounds (0)"); }

// A forward reader over the file's bytes; every read says whether the data held enough.
class TByteCursor {
public:
    explicit TByteCursor(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Remaining() const { return data_.size() - pos_; }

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

std::size_t TableEntries(std::uint8_t flags) { return std::size_t{2} << (flags & kTableSizeBits); }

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

// Sub-blocks up to the zero-length terminator or the end of the data; returns how many.
std::size_t ReadSubBlocks(TByteCursor& in, std::vector<std::uint8_t>* joined) {
    std::size_t blocks = 0;
    std::uint8_t size;
    while (in.Byte(size) && size != 0) {
        auto bytes = in.Take(size);
        if (joined) {
            joined->insert(joined->end(), bytes.begin(), bytes.end());
        }
        ++blocks;
    }
    return blocks;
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

// Interlaced rows arrive pass by pass; returns, for each row in arrival order, its place.
std::vector<int> InterlacedRowOrder(int height) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    for (const auto& pass : kInterlacePasses) {
        for (int row = pass.first_row; row < height; row += pass.step) {
            order.push_back(row);
        }
    }
    return order;
}

// Moves each row to its place by following the permutation's cycles, with one spare row.
void DeinterlaceInPlace(std::uint32_t* pixels, int width, int height) {
    const auto order = InterlacedRowOrder(height);
    const std::size_t row_size = static_cast<std::size_t>(width);
    std::vector<std::uint32_t> carried(row_size);
    std::vector<bool> placed(static_cast<std::size_t>(height), false);
    for (int start = 0; start < height; ++start) {
        if (placed[static_cast<std::size_t>(start)]) {
            continue;
        }
        std::copy_n(pixels + start * row_size, row_size, carried.begin());
        int row = start;
        do {
            const int target = order[static_cast<std::size_t>(row)];
            std::swap_ranges(carried.begin(), carried.end(), pixels + target * row_size);
            placed[static_cast<std::size_t>(row)] = true;
            row = target;
        } while (row != start);
    }
}

// Everything one load builds; it replaces the decoder's contents only when the load succeeds.
struct TLoad {
    TPalette global_palette;
    std::vector<std::uint8_t> image_data;
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint32_t[]> pixels;
    int image_count = 0;
};

void DecodeFirstImage(TLoad& load, std::span<const std::uint8_t> data,
                      const TImageDescriptor& image, const TPalette& palette, int min_code_size) {
    const std::size_t count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    load.width = image.width;
    load.height = image.height;
    load.pixels = std::make_unique_for_overwrite<std::uint32_t[]>(count + gif_lzw::kOutputSlack);
    const auto outcome = gif_lzw::DecodePixels(data, min_code_size, palette.data(),
                                               load.pixels.get(), count, PixelLimit(image));
    CheckOutcome(outcome);
    if (outcome.Pixels < count) {
        std::fill(load.pixels.get() + outcome.Pixels, load.pixels.get() + count,
                  TGifFile::kMissingColor);
    }
    if (image.flags & kInterlaceFlag) {
        DeinterlaceInPlace(load.pixels.get(), image.width, image.height);
    }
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
    }
    TPalette local_palette;
    const TPalette* palette = &load.global_palette;
    if (image.flags & kTableFlag) {
        const bool complete = first ? ReadColorTable(in, image.flags, local_palette)
                                    : SkipColorTable(in, image.flags);
        if (!complete) {
            ThrowNoImageData();
        }
        palette = &local_palette;
    }
    std::uint8_t min_code_size;
    if (!in.Byte(min_code_size)) {
        ThrowNoImageData();
    }
    gif_lzw::CheckMinCodeSize(min_code_size);

    load.image_data.clear();
    if (ReadSubBlocks(in, &load.image_data) == 0) {
        ThrowNoImageData();
    }
    const std::size_t size = load.image_data.size();
    load.image_data.resize(size + gif_lzw::kInputPadding, 0);
    const std::span<const std::uint8_t> data(load.image_data.data(), size);

    if (first) {
        DecodeFirstImage(load, data, image, *palette, min_code_size);
    } else {
        CheckOutcome(gif_lzw::CountPixels(data, min_code_size, PixelLimit(image)));
    }
}

// Blocks run to the trailer, the end of the data, or a byte that begins no known block.
void ReadBlocks(TByteCursor& in, TLoad& load) {
    std::uint8_t introducer;
    while (in.Byte(introducer)) {
        if (introducer == kExtensionIntroducer) {
            SkipExtension(in);
        } else if (introducer == kImageSeparator) {
            LoadImage(in, load);
        } else {
            break;  // the trailer, or a byte we cannot read on from
        }
    }
}

}  // namespace

EGifOpenError::EGifOpenError(const std::string& path)
    : std::runtime_error("Cannot open file " + path) {}

void TGifFile::LoadFromFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        throw EGifOpenError(path);
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> chunk;
    std::size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (std::ferror(file.get())) {
        throw EGifOpenError(path);
    }
    file.reset();
    LoadFromMemory(bytes);
}

void TGifFile::LoadFromMemory(std::span<const std::uint8_t> data) {
    TLoad load;
    load.image_data.reserve(data.size() + gif_lzw::kInputPadding);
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
    width_ = load.width;
    height_ = load.height;
    pixels_ = std::move(load.pixels);
    image_count_ = load.image_count;
}

TGifBitmap TGifFile::GetBitmap() const {
    if (image_count_ == 0) {
        ThrowNoImageData();
    }
    TGifBitmap bitmap;
    bitmap.Width = width_;
    bitmap.Height = height_;
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    bitmap.Pixels.assign(pixels_.get(), pixels_.get() + count);
    return bitmap;
}

int TGifFile::ImageCount() const { return image_count_; }
