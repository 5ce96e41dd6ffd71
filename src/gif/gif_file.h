#pragma once
// TGifFile: a GIF87a/GIF89a decoder in plain C++. Loading decodes every image of the file;
// the bitmap is the first image at its own size, in its colour table's colours.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

class FileReads;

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

// 0xFFRRGGBB, row-major, Width * Height pixels (the layout of QImage::Format_RGB32). The
// pixels are one new[] array, so that another owner (an image class) can adopt it whole.
struct TGifBitmap {
    int Width = 0;
    int Height = 0;
    std::unique_ptr<std::uint32_t[]> Data;

    std::size_t PixelCount() const {
        return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    }
    std::span<const std::uint32_t> Pixels() const { return {Data.get(), PixelCount()}; }
};

// One image of a file as an animation shows it, on the file's logical screen.
struct TGifFrame {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int Left = 0;  // the image's place on the screen, as the file gives it
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int TransparentIndex = -1;  // -1 for none
    int DisposalMethod = 0;     // of the graphic control before the image, 0 to 7 as stored
    // 0xAARRGGBB, Width * Height, rows in their natural order; alpha 0 where the image shows
    // nothing: pixels of the transparent index and those the data did not reach.
    std::span<const std::uint32_t> Pixels;
};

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

    // Reads the file a window at a time (a FIFO, device or folder fails to open) and loads it.
    // A file that another program cuts or grows meanwhile loads as far as its data then goes.
    void LoadFromFile(const std::string& path);
    // The same through `reads`, which tests use to change the file between two reads.
    void LoadFromFile(const std::string& path, FileReads& reads);
    // Parses and decodes every image; the first one goes straight into its bitmap, the others
    // are only run through, so memory stays at that bitmap plus a constant.
    void LoadFromMemory(std::span<const std::uint8_t> data);
    TGifBitmap GetBitmap() const;  // a new copy of the first image's bitmap
    TGifBitmap TakeBitmap();       // the first image's bitmap itself; the decoder is empty after
    int ImageCount() const;

    // Decodes every image of `data` in the order of the file and hands each to `frame`, one at
    // a time; memory stays at one image. Fails as LoadFromMemory does.
    static void ReadFrames(std::span<const std::uint8_t> data,
                           const std::function<void(const TGifFrame&)>& frame);

private:
    void Adopt(TGifBitmap first, int image_count);

    TGifBitmap first_;
    bool loaded_ = false;
    int image_count_ = 0;
};
