#pragma once
// TGifFile: a GIF87a/GIF89a decoder in plain C++. Loading decodes every image of the file;
// the bitmap is the first image at its own size, in its colour table's colours.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The decoder's own failures: version, extension label, LZW data, an image too large to show.
class EGifException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Image data that does not fit the image or the file's list of images.
class EGifRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file could not be read: "Cannot open file <path>".
class EGifOpenError : public std::runtime_error {
public:
    explicit EGifOpenError(const std::string& path);
};

// 0xFFRRGGBB, row-major, Width * Height entries (the layout of QImage::Format_RGB32).
struct TGifBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};

struct TGifFirstImage;  // the first image's colour indexes and colour table

class TGifFile {
public:
    // The largest first image turned into a bitmap; larger ones are refused before allocating.
    static constexpr std::uint64_t kMaxBitmapBytes = 256ull * 1024 * 1024;
    // What pixels show that the data never reached, or whose index has no colour in the table.
    static constexpr std::uint32_t kMissingColor = 0xFF000000;

    TGifFile();
    ~TGifFile();
    TGifFile(TGifFile&&) noexcept;
    TGifFile& operator=(TGifFile&&) noexcept;

    void LoadFromFile(const std::string& path);               // reads the file, then loads it
    void LoadFromMemory(std::span<const std::uint8_t> data);  // parses and decodes every image
    TGifBitmap GetBitmap() const;                             // a new bitmap of the first image
    int ImageCount() const;

private:
    std::unique_ptr<TGifFirstImage> first_;  // pixels are made from it on request
    int image_count_ = 0;
};
