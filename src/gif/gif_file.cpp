#include "gif/gif_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "files/file_contents.h"
#include "gif/gif_lzw.h"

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

// Indexes reach 511 at the largest minimum code size; those beyond the table show the missing
// colour.
using TPalette = std::array<std::uint32_t, 512>;

[[noreturn]] void ThrowNoImageData() {
    throw EGifRangeError("List index out of bounds (0)");
}

// A forward reader over the file's bytes, all in memory or read from an open file a window at
// a time, so that a file costs no more memory than the window, and one that another program
// cuts or grows meanwhile only ends the data early or late. Every read says whether the data
// held enough.
class TByteCursor {
public:
    static constexpr std::size_t kWindowBytes = std::size_t{32} * 1024;
    // The most one Take gives at once: a colour table of 256 entries.
    static constexpr std::size_t kMaxTake = 768;
    static_assert(kMaxTake <= kWindowBytes);

    explicit TByteCursor(std::span<const std::uint8_t> data) : data_(data) {}
    TByteCursor(int fd, FileReads& reads, const std::string& path)
        : fd_(fd),
          reads_(&reads),
          path_(&path),
          window_(std::make_unique_for_overwrite<std::uint8_t[]>(kWindowBytes)) {}

    bool Byte(std::uint8_t& value) {
        if (pos_ == data_.size() && !Refill(1)) {
            return false;
        }
        value = data_[pos_++];
        return true;
    }

    bool Word(int& value) {
        std::uint8_t low;
        std::uint8_t high;
        if (!Byte(low) || !Byte(high)) {
            return false;
        }
        value = low | high << 8;
        return true;
    }

    // Up to `count` bytes (at most kMaxTake), fewer where the data ends; they stay valid until
    // the next read.
    std::span<const std::uint8_t> Take(std::size_t count) {
        if (Remaining() < count) {
            Refill(count);
        }
        count = std::min(count, Remaining());
        auto taken = data_.subspan(pos_, count);
        pos_ += count;
        return taken;
    }

private:
    std::size_t Remaining() const { return data_.size() - pos_; }

    // Keeps the unread bytes and reads behind them until `wanted` are there or the file ends;
    // false when nothing more came.
    bool Refill(std::size_t wanted) {
        if (reads_ == nullptr || ended_) {
            return false;
        }
        const std::size_t left = Remaining();
        if (left > 0) {
            std::memmove(window_.get(), data_.data() + pos_, left);
        }
        std::size_t have = left;
        while (have < wanted) {
            const ssize_t got = reads_->Read(fd_, window_.get() + have, kWindowBytes - have);
            if (got < 0) {
                throw EGifOpenError(*path_);
            }
            if (got == 0) {
                ended_ = true;
                break;
            }
            have += static_cast<std::size_t>(got);
        }
        data_ = {window_.get(), have};
        pos_ = 0;
        return have > left;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    int fd_ = -1;
    FileReads* reads_ = nullptr;  // none: all the data is in memory
    const std::string* path_ = nullptr;
    std::unique_ptr<std::uint8_t[]> window_;
    bool ended_ = false;
};

// One image's sub-blocks as the cursor reads them; the first one's length is already read.
class TCursorSubBlocks final : public gif_lzw::TSubBlocks {
public:
    TCursorSubBlocks(TByteCursor& in, std::uint8_t first_length) : in_(in), length_(first_length) {}

    std::size_t Next(std::uint8_t* to) override {
        if (ended_) {
            return 0;
        }
        if (!first_ && !in_.Byte(length_)) {
            length_ = 0;
        }
        first_ = false;
        const auto bytes = in_.Take(length_);
        if (!bytes.empty()) {
            std::memcpy(to, bytes.data(), bytes.size());
        }
        ended_ = bytes.size() < length_ || length_ == 0;
        return bytes.size();
    }

    // Steps over what the decoding left, up to the terminator.
    void SkipRest() {
        std::array<std::uint8_t, kMaxBlock> unused;
        while (Next(unused.data()) != 0) {
        }
    }

private:
    TByteCursor& in_;
    std::uint8_t length_;
    bool first_ = true;
    bool ended_ = false;
};

struct TImageDescriptor {
    int left = 0;
    int top = 0;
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

// Sub-blocks run to the zero-length terminator or to the end of the data.
void SkipSubBlocks(TByteCursor& in) {
    std::uint8_t length;
    while (in.Byte(length) && length != 0) {
        in.Take(length);
    }
}

void CheckExtensionLabel(std::uint8_t label) {
    if (std::find(std::begin(kKnownExtensions), std::end(kKnownExtensions), label) ==
        std::end(kKnownExtensions)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        throw EGifException(std::string("Unrecognized extension block.\r\nCode = $") +
                            kHex[label >> 4] + kHex[label & 0x0F]);
    }
}

void SkipExtension(TByteCursor& in) {
    std::uint8_t label;
    if (!in.Byte(label)) {
        return;
    }
    CheckExtensionLabel(label);
    SkipSubBlocks(in);
}

bool ReadImageDescriptor(TByteCursor& in, TImageDescriptor& image) {
    return in.Word(image.left) && in.Word(image.top) && in.Word(image.width) &&
           in.Word(image.height) && in.Byte(image.flags);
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

namespace {

// Everything one load builds; it replaces the decoder's contents only when the load succeeds.
struct TLoad {
    TPalette global_palette;
    TGifBitmap first;
    int image_count = 0;
};

// The LZW output overshoots by up to this many bytes past the last index.
constexpr std::size_t kSlackBytes = gif_lzw::kOutputSlack * sizeof(std::uint16_t);
constexpr std::size_t kSlackPixels = kSlackBytes / sizeof(std::uint32_t);

// The indexes are decoded into the end of the bitmap's own buffer, then turned into pixels from
// the front: pixel i never lands on an index the walk has still to read, so no second
// image-sized buffer is needed. Indexes are read through memcpy since the buffer's pixels and
// 16-bit indexes share memory.
template <class TIndex>
TIndex* IndexArea(TGifBitmap& bitmap) {
    auto* bytes = reinterpret_cast<unsigned char*>(bitmap.Data.get());
    return reinterpret_cast<TIndex*>(bytes + (sizeof(std::uint32_t) - sizeof(TIndex)) *
                                                 bitmap.PixelCount());
}

template <class TIndex>
std::uint32_t ColorOf(const TIndex* indexes, std::size_t i, const TPalette& palette) {
    TIndex index;
    std::memcpy(&index, indexes + i, sizeof index);
    return palette[index];
}

// Table lookups one index at a time beat vector code here: GCC's straight-line vectoriser
// packs the looked-up pixels into vector registers for wider stores, which costs more
// instructions than it saves.
#if defined(__GNUC__) && !defined(__clang__)
#define NO_SLP_VECTORIZE __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define NO_SLP_VECTORIZE
#endif

template <class TIndex>
NO_SLP_VECTORIZE void IndexesToPixels(const TIndex* indexes, const TPalette& palette,
                                      std::size_t count, std::uint32_t* pixels) {
    std::size_t i = 0;
    if constexpr (sizeof(TIndex) == 1 && std::endian::native == std::endian::little) {
        // Eight indexes per load; the table lookups are what remains. All eight are read
        // before the first pixel is written over them.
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
        pixels[i] = ColorOf(indexes, i, palette);
    }
}

#undef NO_SLP_VECTORIZE

// Where natural row `row` comes among the rows as the passes send them.
int SentRowOf(int row, int height) {
    int sent = 0;
    for (const auto& pass : kInterlacePasses) {
        if (row % pass.step == pass.first_row) {
            return sent + (row - pass.first_row) / pass.step;
        }
        sent += (height - pass.first_row + pass.step - 1) / pass.step;
    }
    return sent;  // not reached: the passes cover every row
}

// Puts rows sent in the interlaced order into their natural order, in place: each cycle of the
// permutation is walked with one row set aside.
template <class TIndex>
void DeinterlaceRows(TIndex* indexes, int width, int height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(TIndex);
    std::vector<unsigned char> held(row_bytes);
    std::vector<bool> placed(static_cast<std::size_t>(height));
    auto* rows = reinterpret_cast<unsigned char*>(indexes);
    const auto at = [&](int row) { return rows + static_cast<std::size_t>(row) * row_bytes; };
    for (int start = 0; start < height; ++start) {
        if (placed[static_cast<std::size_t>(start)]) {
            continue;
        }
        std::memcpy(held.data(), at(start), row_bytes);
        int row = start;
        for (;;) {
            placed[static_cast<std::size_t>(row)] = true;
            const int from = SentRowOf(row, height);
            if (from == start) {
                std::memcpy(at(row), held.data(), row_bytes);
                break;
            }
            std::memcpy(at(row), at(from), row_bytes);
            row = from;
        }
    }
}

// Rows are taken in the order they were sent and put in their natural places; whatever the
// data did not reach shows the missing colour.
template <class TIndex>
void MakePixels(TGifBitmap& bitmap, bool interlaced, std::uint64_t decoded, const TPalette& palette,
                std::uint32_t missing) {
    const std::size_t width = static_cast<std::size_t>(bitmap.Width);
    const TIndex* indexes = IndexArea<TIndex>(bitmap);
    if (interlaced && width > 0) {
        DeinterlaceRows(IndexArea<TIndex>(bitmap), bitmap.Width, bitmap.Height);
    }
    std::uint32_t* pixels = bitmap.Data.get();
    for (int row = 0; row < bitmap.Height; ++row) {
        const std::uint64_t sent =
            static_cast<std::uint64_t>(interlaced ? SentRowOf(row, bitmap.Height) : row) * width;
        const std::size_t have = static_cast<std::size_t>(
            std::min<std::uint64_t>(decoded - std::min(decoded, sent), width));
        const std::size_t first = static_cast<std::size_t>(row) * width;
        IndexesToPixels(indexes + first, palette, have, pixels + first);
        std::fill(pixels + first + have, pixels + first + width, missing);
    }
}

// `missing` fills what the data never reaches.
template <class TIndex>
void DecodeImage(gif_lzw::TSubBlocks& data, int min_code_size, const TImageDescriptor& image,
                 const TPalette& palette, TGifBitmap& bitmap, std::uint32_t missing) {
    const std::size_t count = bitmap.PixelCount();
    const auto outcome = gif_lzw::DecodeIndexes(data, min_code_size, IndexArea<TIndex>(bitmap),
                                                count, PixelLimit(image));
    CheckOutcome(outcome);
    MakePixels<TIndex>(bitmap, (image.flags & kInterlaceFlag) != 0,
                       std::min<std::uint64_t>(outcome.Pixels, count), palette, missing);
}

// The LZW minimum code size and the first sub-block's length, which open an image's data.
struct TImageDataStart {
    std::uint8_t min_code_size = 0;
    std::uint8_t first_length = 0;
};

TImageDataStart ReadImageDataStart(TByteCursor& in) {
    TImageDataStart start;
    if (!in.Byte(start.min_code_size)) {
        ThrowNoImageData();
    }
    gif_lzw::CheckMinCodeSize(start.min_code_size);
    if (!in.Byte(start.first_length) || start.first_length == 0) {
        ThrowNoImageData();  // not a single sub-block
    }
    return start;
}

// The image's pixels, and `missing` where its data ends early; the data is read to its end.
TGifBitmap DecodeBitmap(TCursorSubBlocks& data, int min_code_size, const TImageDescriptor& image,
                        const TPalette& palette, std::uint32_t missing) {
    TGifBitmap bitmap;
    bitmap.Width = image.width;
    bitmap.Height = image.height;
    // Not zero-filled: every pixel is written below, decoded or missing.
    bitmap.Data =
        std::make_unique_for_overwrite<std::uint32_t[]>(bitmap.PixelCount() + kSlackPixels);
    if (min_code_size <= 8) {
        DecodeImage<std::uint8_t>(data, min_code_size, image, palette, bitmap, missing);
    } else {
        DecodeImage<std::uint16_t>(data, min_code_size, image, palette, bitmap, missing);
    }
    data.SkipRest();
    return bitmap;
}

void LoadImage(TByteCursor& in, TLoad& load) {
    const bool first = load.image_count == 0;
    ++load.image_count;
    TImageDescriptor image;
    if (!ReadImageDescriptor(in, image)) {
        ThrowNoImageData();
    }
    TPalette local_palette;
    const TPalette* palette = &load.global_palette;
    if (first) {
        CheckShowable(image);
    }
    if (image.flags & kTableFlag) {
        const bool complete = first ? ReadColorTable(in, image.flags, local_palette)
                                    : SkipColorTable(in, image.flags);
        if (!complete) {
            ThrowNoImageData();
        }
        palette = &local_palette;
    }
    const TImageDataStart start = ReadImageDataStart(in);
    TCursorSubBlocks data(in, start.first_length);
    if (!first) {
        CheckOutcome(gif_lzw::CountPixels(data, start.min_code_size, PixelLimit(image)));
        data.SkipRest();
        return;
    }
    load.first = DecodeBitmap(data, start.min_code_size, image, *palette, TGifFile::kMissingColor);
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

// --- Every image as a frame ---------------------------------------------------------------

// What a graphic control extension says of the image after it.
struct TGraphicControl {
    int transparent_index = -1;
    int disposal_method = 0;
};

constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kTransparentFlag = 0x01;

// A control shorter than its four bytes says nothing.
void ReadExtension(TByteCursor& in, TGraphicControl& control) {
    std::uint8_t label;
    if (!in.Byte(label)) {
        return;
    }
    CheckExtensionLabel(label);
    std::uint8_t length;
    if (!in.Byte(length) || length == 0) {
        return;
    }
    const auto bytes = in.Take(length);
    if (label == kGraphicControlLabel && length >= 4 && bytes.size() >= 4) {
        control.disposal_method = (bytes[0] >> 2) & 0x07;
        control.transparent_index = (bytes[0] & kTransparentFlag) ? bytes[3] : -1;
    }
    SkipSubBlocks(in);
}

void ReadFrame(TByteCursor& in, const TPalette& global_palette, TGifFrame& frame,
               TGraphicControl control, const std::function<void(const TGifFrame&)>& sink) {
    TImageDescriptor image;
    if (!ReadImageDescriptor(in, image)) {
        ThrowNoImageData();
    }
    CheckShowable(image);
    TPalette palette = global_palette;
    if ((image.flags & kTableFlag) && !ReadColorTable(in, image.flags, palette)) {
        ThrowNoImageData();
    }
    if (control.transparent_index >= 0) {
        palette[static_cast<std::size_t>(control.transparent_index)] = 0;
    }
    const TImageDataStart start = ReadImageDataStart(in);
    TCursorSubBlocks data(in, start.first_length);
    // Pixels the data never reaches show nothing: a browser leaves them transparent.
    const TGifBitmap bitmap = DecodeBitmap(data, start.min_code_size, image, palette, 0);
    frame.Left = image.left;
    frame.Top = image.top;
    frame.Width = image.width;
    frame.Height = image.height;
    frame.TransparentIndex = control.transparent_index;
    frame.DisposalMethod = control.disposal_method;
    frame.Pixels = bitmap.Pixels();
    sink(frame);
}

TLoad Load(TByteCursor& in) {
    TLoad load;
    CheckHeader(in);
    std::uint8_t screen_flags;
    if (ReadScreenDescriptor(in, screen_flags) &&
        ReadColorTable(in, screen_flags, load.global_palette)) {
        ReadBlocks(in, load);
    }
    if (load.image_count == 0) {
        ThrowNoImageData();
    }
    return load;
}

}  // namespace

TGifFile::TGifFile() = default;
TGifFile::~TGifFile() = default;
TGifFile::TGifFile(TGifFile&&) noexcept = default;
TGifFile& TGifFile::operator=(TGifFile&&) noexcept = default;

EGifOpenError::EGifOpenError(const std::string& path)
    : std::runtime_error("Cannot open file " + path) {}

void TGifFile::LoadFromFile(const std::string& path) {
    LoadFromFile(path, SystemFileReads());
}

void TGifFile::LoadFromFile(const std::string& path, FileReads& reads) {
    // A FIFO, a device or a folder is refused before it is opened for reading.
    const FileDescriptor fd(OpenRegularFileForReading(path));
    if (fd.get() < 0) {
        throw EGifOpenError(path);
    }
    TByteCursor in(fd.get(), reads, path);
    TLoad load = Load(in);
    Adopt(std::move(load.first), load.image_count);
}

void TGifFile::LoadFromMemory(std::span<const std::uint8_t> data) {
    TByteCursor in(data);
    TLoad load = Load(in);
    Adopt(std::move(load.first), load.image_count);
}

void TGifFile::Adopt(TGifBitmap first, int image_count) {
    first_ = std::move(first);
    loaded_ = true;
    image_count_ = image_count;
}

TGifBitmap TGifFile::GetBitmap() const {
    if (!loaded_) {
        ThrowNoImageData();
    }
    TGifBitmap copy;
    copy.Width = first_.Width;
    copy.Height = first_.Height;
    copy.Data = std::make_unique_for_overwrite<std::uint32_t[]>(first_.PixelCount());
    std::copy_n(first_.Data.get(), first_.PixelCount(), copy.Data.get());
    return copy;
}

TGifBitmap TGifFile::TakeBitmap() {
    if (!loaded_) {
        ThrowNoImageData();
    }
    loaded_ = false;
    image_count_ = 0;
    return std::move(first_);
}

int TGifFile::ImageCount() const {
    return image_count_;
}

void TGifFile::ReadFrames(std::span<const std::uint8_t> data,
                          const std::function<void(const TGifFrame&)>& frame) {
    TByteCursor in(data);
    CheckHeader(in);
    TGifFrame shown;
    std::uint8_t screen_flags = 0;
    std::uint8_t ignored;
    TPalette global_palette;
    int images = 0;
    if (in.Word(shown.ScreenWidth) && in.Word(shown.ScreenHeight) && in.Byte(screen_flags) &&
        in.Byte(ignored) && in.Byte(ignored) && ReadColorTable(in, screen_flags, global_palette)) {
        // A control applies to the one image after it.
        TGraphicControl control;
        std::uint8_t introducer;
        while (in.Byte(introducer) && introducer != kTrailer) {
            if (introducer == kExtensionIntroducer) {
                ReadExtension(in, control);
            } else if (introducer == kImageSeparator) {
                ++images;
                ReadFrame(in, global_palette, shown, control, frame);
                control = {};
            } else {
                break;
            }
        }
    }
    if (images == 0) {
        ThrowNoImageData();
    }
}
