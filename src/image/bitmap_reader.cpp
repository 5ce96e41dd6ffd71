#include "image/bitmap_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <array>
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
        h.bitCount = U16(head, info + 14);
        h.compression = U32(head, info + 16);
        h.colorsUsed = U32(head, info + 32);
    } else {
        if (head.size() < info + kCoreHeaderSize) {
            return std::nullopt;
        }
        h.width = static_cast<std::int16_t>(U16(head, info + 4));
        h.height = static_cast<std::int16_t>(U16(head, info + 6));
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

// The end of the pixel rows of an uncompressed bitmap, found the way Qt's reader walks the file,
// so that a file it would finish with black rows is caught. Nothing for RLE data (its length is
// known only by decoding it) or for layouts Qt refuses.
std::optional<std::uint64_t> UncompressedPixelEnd(const TDibHeader& h) {
    const bool bitfields = h.compression == kBiBitfields && (h.bitCount == 16 || h.bitCount == 32);
    if (h.compression != kBiRgb && !bitfields) {
        return std::nullopt;
    }
    std::uint64_t tablesEnd = kFileHeaderSize + h.infoSize;
    if (bitfields && h.infoSize < kV4InfoSize) {
        tablesEnd += 3 * 4;
    }
    if (h.bitCount <= 8) {
        const std::uint64_t colors = h.colorsUsed != 0 ? h.colorsUsed : 1u << h.bitCount;
        if (colors > 256) {
            return std::nullopt;
        }
        tablesEnd += colors * (h.infoSize == kCoreHeaderSize ? 3 : 4);
    }
    // The offset is often bogus: Qt seeks to it only when it lies beyond the tables.
    const std::uint64_t start =
        h.pixelOffset > 0 && static_cast<std::uint64_t>(h.pixelOffset) > tablesEnd
            ? static_cast<std::uint64_t>(h.pixelOffset)
            : tablesEnd;
    // The last row needs its pixels only: Qt reads a file that lacks just its padding.
    const std::uint64_t rowBits = static_cast<std::uint64_t>(h.width) * h.bitCount;
    const std::uint64_t rowBytes = (rowBits + 31) / 32 * 4;
    return start + rowBytes * (RowCount(h) - 1) + (rowBits + 7) / 8;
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

QImage ReadBitmapFile(const std::string& path) {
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
    if (const std::optional<TDibHeader> header = ReadDibHeader(head)) {
        CheckAllocationLimit(*header);
        CheckPixelRows(*header, static_cast<std::uint64_t>(file.size()));
    }

    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image)) {
        const std::string message = reader.errorString().toStdString();
        throw EInvalidGraphic(message.empty() ? "Bitmap image is not valid" : message);
    }
    return image;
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
