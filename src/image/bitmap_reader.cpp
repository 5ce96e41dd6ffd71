#include "image/bitmap_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "files/file_contents.h"
#include "gif/gif_file.h"
#include "image/image_type.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kLongestInfoHeader = 124;
constexpr std::uint32_t kCoreHeaderSize = 12;
// Qt's reader takes 32-bit fields from these info header sizes and reads any other size as the
// old OS/2 header with 16-bit ones; the checks below read the header the same way.
constexpr std::array<std::uint32_t, 4> kWindowsInfoSizes = {40, 64, 108, 124};
constexpr std::uint32_t kV4InfoSize = 108;  // from here on the masks sit inside the header
constexpr std::array<int, 6> kBitCounts = {1, 4, 8, 16, 24, 32};
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// What the checks need of the file and info headers.
struct TDibHeader {
    std::int32_t pixelOffset = 0;  // signed, as Qt reads it
    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for top-down rows
    int bitCount = 0;
    int planes = 1;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
};

// Nothing when the head is too short for its info header: Qt's reader fails on it by itself.
std::optional<TDibHeader> ReadDibHeader(std::span<const std::uint8_t> head) {
    constexpr std::size_t info = kFileHeaderSize;
    if (head.size() < info + 4) {
        return std::nullopt;
    }
    TDibHeader h;
    h.pixelOffset = static_cast<std::int32_t>(U32(head, 10));
    h.infoSize = U32(head, info);
    if (std::find(kWindowsInfoSizes.begin(), kWindowsInfoSizes.end(), h.infoSize) !=
        kWindowsInfoSizes.end()) {
        if (head.size() < info + 40) {
            return std::nullopt;
        }
        h.width = static_cast<std::int32_t>(U32(head, info + 4));
        h.height = static_cast<std::int32_t>(U32(head, info + 8));
        h.planes = U16(head, info + 12);
        h.bitCount = U16(head, info + 14);
        h.compression = U32(head, info + 16);
        h.colorsUsed = U32(head, info + 32);
    } else {
        if (head.size() < info + kCoreHeaderSize) {
            return std::nullopt;
        }
        h.width = static_cast<std::int16_t>(U16(head, info + 4));
        h.height = static_cast<std::int16_t>(U16(head, info + 6));
        h.planes = U16(head, info + 8);
        h.bitCount = U16(head, info + 10);
    }
    const bool knownBits =
        std::find(kBitCounts.begin(), kBitCounts.end(), h.bitCount) != kBitCounts.end();
    if (!knownBits || h.width <= 0 || h.height == 0 || h.height == INT32_MIN) {
        return std::nullopt;  // Qt refuses these headers itself
    }
    return h;
}

std::uint64_t RowCount(const TDibHeader& h) {
    return static_cast<std::uint64_t>(std::abs(h.height));
}

// Qt's reader checks its allocation limit at 32 bits per pixel, whatever the file's depth.
std::uint64_t ImageBytes(const TDibHeader& h) {
    return static_cast<std::uint64_t>(h.width) * 4 * RowCount(h);
}

bool HasBitfields(const TDibHeader& h) {
    return h.compression == kBiBitfields && (h.bitCount == 16 || h.bitCount == 32);
}

// Where the colour table and the pixels sit, as Qt's reader walks the file.
struct TDibLayout {
    std::uint64_t tableStart = 0;
    std::uint64_t colors = 0;  // entries of the colour table
    std::uint64_t entrySize = 4;
    std::uint64_t pixelStart = 0;
    std::uint64_t rowBytes = 0;  // of an uncompressed row, with its padding
};

// Nothing for a colour table larger than 8 bits address, which Qt refuses.
std::optional<TDibLayout> LayoutOf(const TDibHeader& h) {
    TDibLayout l;
    l.tableStart = kFileHeaderSize + h.infoSize;
    if (HasBitfields(h) && h.infoSize < kV4InfoSize) {
        l.tableStart += 3 * 4;
    }
    if (h.bitCount <= 8) {
        l.colors = h.colorsUsed != 0 ? h.colorsUsed : 1u << h.bitCount;
        if (l.colors > 256) {
            return std::nullopt;
        }
    }
    l.entrySize = h.infoSize == kCoreHeaderSize ? 3 : 4;
    const std::uint64_t tablesEnd = l.tableStart + l.colors * l.entrySize;
    // The offset is often bogus: Qt seeks to it only when it lies beyond the tables.
    l.pixelStart = h.pixelOffset > 0 && static_cast<std::uint64_t>(h.pixelOffset) > tablesEnd
                       ? static_cast<std::uint64_t>(h.pixelOffset)
                       : tablesEnd;
    l.rowBytes = (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
    return l;
}

// The end of the pixel rows of an uncompressed bitmap, so that a file Qt's reader would finish
// with black rows is caught. Nothing for RLE data (its length is known only by decoding it) or
// for layouts Qt refuses.
std::optional<std::uint64_t> UncompressedPixelEnd(const TDibHeader& h) {
    if (h.compression != kBiRgb && !HasBitfields(h)) {
        return std::nullopt;
    }
    const std::optional<TDibLayout> l = LayoutOf(h);
    if (!l) {
        return std::nullopt;
    }
    // The last row needs its pixels only: Qt reads a file that lacks just its padding.
    const std::uint64_t rowBits = static_cast<std::uint64_t>(h.width) * h.bitCount;
    return l->pixelStart + l->rowBytes * (RowCount(h) - 1) + (rowBits + 7) / 8;
}

// Qt's reader would refuse these with a bare "Unable to read image data" and a warning.
void CheckAllocationLimit(const TDibHeader& h) {
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb > 0 && ImageBytes(h) > static_cast<std::uint64_t>(limitMb) * 1024 * 1024) {
        throw EInvalidGraphic("Bitmap image is too large: " + std::to_string(h.width) + " x " +
                              std::to_string(RowCount(h)) + " pixels exceed the " +
                              std::to_string(limitMb) + " MB image limit");
    }
}

void CheckPixelRows(const TDibHeader& h, std::uint64_t fileSize) {
    const std::optional<std::uint64_t> end = UncompressedPixelEnd(h);
    if (end && *end > fileSize) {
        throw EInvalidGraphic("Bitmap image is truncated: its pixel rows need " +
                              std::to_string(*end) + " bytes, the file holds " +
                              std::to_string(fileSize));
    }
}

// ---- Run-length data: Qt's reader leaves the pixels it skips unwritten, so it is decoded here.

constexpr std::uint8_t kOpaque = 255;

// An empty plane where every pixel came out opaque: most bitmaps need none.
AlphaPlane Trimmed(AlphaPlane alpha) {
    if (std::all_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a == kOpaque; })) {
        return {};
    }
    return alpha;
}

[[noreturn]] void ThrowUnreadable() {
    throw EInvalidGraphic("Unable to read image data");  // Qt's own words for damaged data
}

// Palette indices painted from the bottom row up, as the format's run-length data always is;
// a pixel outside the image is dropped, and one never painted keeps index 0 and alpha 0.
class TRunLengthCanvas {
public:
    TRunLengthCanvas(QImage& image, AlphaPlane& alpha) : image_(image), alpha_(alpha) {}

    void Put(std::uint64_t x, std::uint64_t y, std::uint8_t index) {
        const auto w = static_cast<std::uint64_t>(image_.width());
        const auto h = static_cast<std::uint64_t>(image_.height());
        if (x >= w || y >= h) {
            return;
        }
        const int row = static_cast<int>(h - 1 - y);
        image_.scanLine(row)[x] = index;
        alpha_[static_cast<std::uint64_t>(row) * w + x] = kOpaque;
    }

private:
    QImage& image_;
    AlphaPlane& alpha_;
};

// RLE8 and RLE4: pairs of a count and a value, a count of 0 escaping to an end of line (0), the
// end of the bitmap (1), a delta (2, then right and up) or that many literal pixels, padded to
// an even number of bytes. Data that ends early leaves the rest skipped.
void DecodeRunLength(std::span<const std::uint8_t> data, bool fourBits, TRunLengthCanvas& canvas,
                     std::uint64_t rows) {
    std::size_t at = 0;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    const auto pixelOf = [fourBits](std::uint8_t byte, std::uint64_t i) -> std::uint8_t {
        if (!fourBits) {
            return byte;
        }
        return i % 2 == 0 ? static_cast<std::uint8_t>(byte >> 4)
                          : static_cast<std::uint8_t>(byte & 0x0F);
    };
    while (y < rows && at + 2 <= data.size()) {
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count != 0) {
            for (std::uint64_t i = 0; i < count; ++i) {
                canvas.Put(x++, y, pixelOf(value, i));
            }
            continue;
        }
        switch (value) {
            case 0:
                x = 0;
                ++y;
                break;
            case 1:
                return;
            case 2:
                if (at + 2 > data.size()) {
                    return;
                }
                x += data[at];
                y += data[at + 1];
                at += 2;
                break;
            default: {
                const std::size_t bytes = fourBits ? (value + 1u) / 2 : value;
                const std::size_t padded = bytes + bytes % 2;
                for (std::uint64_t i = 0; i < value; ++i) {
                    const std::size_t byteAt = at + (fourBits ? i / 2 : i);
                    if (byteAt >= data.size()) {
                        return;
                    }
                    canvas.Put(x++, y, pixelOf(data[byteAt], i));
                }
                at += padded;
                break;
            }
        }
    }
}

TBitmapImage DecodeRunLengthBitmap(const TDibHeader& h, const TDibLayout& l,
                                   std::span<const std::uint8_t> file) {
    if (l.tableStart + l.colors * l.entrySize > file.size()) {
        ThrowUnreadable();
    }
    TBitmapImage result;
    QImage& image = result.bitmap;
    image =
        QImage(static_cast<int>(h.width), static_cast<int>(RowCount(h)), QImage::Format_Indexed8);
    if (image.isNull()) {
        ThrowUnreadable();
    }
    QList<QRgb> table;
    for (std::uint64_t i = 0; i < l.colors; ++i) {
        const std::size_t at = l.tableStart + i * l.entrySize;
        table.push_back(qRgb(file[at + 2], file[at + 1], file[at]));
    }
    image.setColorTable(table);
    image.fill(0);
    AlphaPlane alpha(static_cast<std::size_t>(h.width) * RowCount(h), 0);
    TRunLengthCanvas canvas(image, alpha);
    const std::span<const std::uint8_t> data =
        l.pixelStart < file.size() ? file.subspan(l.pixelStart) : std::span<const std::uint8_t>{};
    DecodeRunLength(data, h.compression == kBiRle4, canvas, RowCount(h));
    result.alpha = Trimmed(std::move(alpha));
    return result;
}

// ---- 16-bit and 32-bit pixels: Qt's reader widens channels by a shift and loses fields wider
// than 8 bits, so they are decoded here.

// One channel's bits within a pixel: the run from the mask's lowest to its highest set bit.
class TChannel {
public:
    explicit TChannel(std::uint32_t mask)
        : mask_(mask),
          shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          width_(mask == 0 ? 0 : 32 - std::countl_zero(mask) - shift_) {}

    bool Present() const { return mask_ != 0; }

    // Widened to 8 bits by repeating the high bits, so a field's largest value gives 255;
    // narrowed by keeping the top 8.
    std::uint8_t Value(std::uint32_t pixel) const {
        if (width_ == 0) {
            return 0;
        }
        const std::uint32_t v = (pixel & mask_) >> shift_;
        if (width_ >= 8) {
            return static_cast<std::uint8_t>(v >> (width_ - 8));
        }
        std::uint32_t out = 0;
        int room = 8;
        while (room > 0) {
            out |= room >= width_ ? v << (room - width_) : v >> (width_ - room);
            room -= width_;
        }
        return static_cast<std::uint8_t>(out);
    }

private:
    std::uint32_t mask_;
    int shift_;
    int width_;
};

struct TMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};

// Plain pixels have fixed fields: 5-5-5 at 16 bits; at 32 bits 8-8-8 with the fourth byte
// taken as alpha, as browsers do. Bit fields come from the header (version 4 and 5, which also
// carry an alpha mask) or from the three masks after it.
TMasks MasksOf(const TDibHeader& h, std::span<const std::uint8_t> file) {
    if (h.compression == kBiRgb) {
        return h.bitCount == 16 ? TMasks{0x7C00, 0x03E0, 0x001F, 0}
                                : TMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    }
    const std::size_t at = kFileHeaderSize + (h.infoSize >= kV4InfoSize ? 40 : h.infoSize);
    TMasks m{U32(file, at), U32(file, at + 4), U32(file, at + 8), 0};
    if (h.infoSize >= kV4InfoSize) {
        m.alpha = U32(file, at + 12);
    }
    return m;
}

TBitmapImage DecodeBitfieldBitmap(const TDibHeader& h, const TDibLayout& l,
                                  std::span<const std::uint8_t> file) {
    const TMasks masks = MasksOf(h, file);
    const TChannel red(masks.red);
    const TChannel green(masks.green);
    const TChannel blue(masks.blue);
    const TChannel alphaField(masks.alpha);
    // As Qt's reader gives them to the preview: with alpha only where bit fields name it.
    const bool imageAlpha = h.compression == kBiBitfields && alphaField.Present();
    TBitmapImage result;
    QImage& image = result.bitmap;
    const int width = static_cast<int>(h.width);
    const int height = static_cast<int>(RowCount(h));
    image = QImage(width, height, imageAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        ThrowUnreadable();
    }
    AlphaPlane alpha(alphaField.Present() ? static_cast<std::size_t>(width) * height : 0);
    bool anyAlpha = false;
    const std::size_t pixelBytes = static_cast<std::size_t>(h.bitCount) / 8;
    for (int y = 0; y < height; ++y) {
        // The file's rows run bottom-up unless the height is negative.
        const int row = h.height > 0 ? height - 1 - y : y;
        const std::size_t rowAt = l.pixelStart + static_cast<std::size_t>(y) * l.rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < width; ++x) {
            const std::size_t at = rowAt + static_cast<std::size_t>(x) * pixelBytes;
            const std::uint32_t pixel = pixelBytes == 2 ? U16(file, at) : U32(file, at);
            const std::uint8_t a = alphaField.Present() ? alphaField.Value(pixel) : kOpaque;
            out[x] = qRgba(red.Value(pixel), green.Value(pixel), blue.Value(pixel),
                           imageAlpha ? a : kOpaque);
            if (!alpha.empty()) {
                alpha[static_cast<std::size_t>(row) * width + x] = a;
                anyAlpha = anyAlpha || a != 0;
            }
        }
    }
    // Alpha that is 0 throughout is a byte old writers leave empty, not an invisible image.
    if (anyAlpha) {
        result.alpha = Trimmed(std::move(alpha));
    }
    return result;
}

bool IsRunLength(const TDibHeader& h) {
    return (h.compression == kBiRle8 && h.bitCount == 8) ||
           (h.compression == kBiRle4 && h.bitCount == 4);
}

// The layouts decoded here rather than by Qt's reader: run-length data and 16 or 32 bits per
// pixel.
bool DecodedHere(const TDibHeader& h) {
    const bool wide = (h.bitCount == 16 || h.bitCount == 32) &&
                      (h.compression == kBiRgb || h.compression == kBiBitfields);
    return h.planes == 1 && (IsRunLength(h) || wide);
}

// Nothing for a layout that is not decoded here.
std::optional<TBitmapImage> DecodeOwnLayouts(const TDibHeader& h,
                                             std::span<const std::uint8_t> file) {
    if (!DecodedHere(h)) {
        return std::nullopt;
    }
    const std::optional<TDibLayout> layout = LayoutOf(h);
    if (!layout) {
        return std::nullopt;
    }
    return IsRunLength(h) ? DecodeRunLengthBitmap(h, *layout, file)
                          : DecodeBitfieldBitmap(h, *layout, file);
}

// Opened from the path's own bytes, which a QString could not carry when they are not UTF-8.
// A folder, a FIFO or a device is not opened for reading at all.
void OpenForReading(QFile& file, const std::string& path) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) {
        throw EFOpenError(path);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError(path);
    }
}

}  // namespace

TBitmapImage DecodeBitmapFile(const std::string& path) {
    QFile file;
    OpenForReading(file, path);
    const QByteArray peeked = file.peek(kFileHeaderSize + kLongestInfoHeader);
    const std::span<const std::uint8_t> head(
        reinterpret_cast<const std::uint8_t*>(peeked.constData()),
        static_cast<std::size_t>(std::max<qsizetype>(peeked.size(), 0)));
    if (head.size() < kFileHeaderSize) {
        throw EReadError();
    }
    if (head[0] != 'B' || head[1] != 'M') {
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    const std::optional<TDibHeader> header = ReadDibHeader(head);
    if (header) {
        CheckAllocationLimit(*header);
        CheckPixelRows(*header, static_cast<std::uint64_t>(file.size()));
    }
    if (header && DecodedHere(*header)) {
        // The file is read as it stands now; a file grown since only gains unread bytes. Qt's
        // layouts are left to its reader unread: a photo's file would be held whole beside its
        // pixels and read twice.
        const QByteArray bytes = file.readAll();
        const std::span<const std::uint8_t> whole(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size()));
        if (whole.size() >= head.size()) {
            // A file cut since the checks above is measured again.
            CheckPixelRows(*header, whole.size());
            if (std::optional<TBitmapImage> own = DecodeOwnLayouts(*header, whole)) {
                return std::move(*own);
            }
        }
        file.seek(0);
    }

    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    TBitmapImage result;
    if (!reader.read(&result.bitmap)) {
        const std::string message = reader.errorString().toStdString();
        throw EInvalidGraphic(message.empty() ? "Bitmap image is not valid" : message);
    }
    return result;
}

QImage ReadBitmapFile(const std::string& path) {
    return DecodeBitmapFile(path).bitmap;
}

QImage ReadGifFile(const std::string& path) {
    TGifBitmap bitmap;
    {
        TGifFile gif;  // released before the bitmap goes on
        gif.LoadFromFile(path);
        bitmap = gif.TakeBitmap();
    }
    if (bitmap.Width <= 0 || bitmap.Height <= 0) {
        return QImage();  // an image of no pixels tiles as nothing
    }
    // The image adopts the decoder's pixels instead of copying up to 256 MiB of them.
    QImage image(
        reinterpret_cast<uchar*>(bitmap.Data.get()), bitmap.Width, bitmap.Height,
        static_cast<qsizetype>(bitmap.Width) * 4, QImage::Format_RGB32,
        [](void* pixels) { delete[] static_cast<std::uint32_t*>(pixels); }, bitmap.Data.get());
    if (!image.isNull()) {
        bitmap.Data.release();  // now the image's
    }
    return image;
}

std::optional<QImage> ReadImageFile(const std::string& path) {
    switch (DetectImageType(path)) {
        case ikBitmap:
            return ReadBitmapFile(path);
        case ikGif:
            return ReadGifFile(path);
        case ikUnknown:
            break;
    }
    return std::nullopt;
}
