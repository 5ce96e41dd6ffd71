#include "image/painted_image.h"

#include <QImage>

#include <algorithm>
#include <exception>

#include "files/file_contents.h"
#include "gif/gif_file.h"
#include "image/image_type.h"

namespace {

// The disposal methods as browsers read them: 4 is taken for "restore to previous", as some
// encoders write it, and the undefined 5 to 7 leave the frame in place.
enum class Disposal { Keep, RestoreBackground, RestorePrevious };

Disposal DisposalOf(int method) {
    switch (method) {
        case 2:
            return Disposal::RestoreBackground;
        case 3:
        case 4:
            return Disposal::RestorePrevious;
        default:
            return Disposal::Keep;
    }
}

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The screen the frames are painted on; transparent where no frame has painted.
class GifCanvas {
public:
    void Start(const TGifFrame& first) {
        width_ = std::max(first.ScreenWidth, first.Width > 0 ? first.Left + first.Width : 0);
        height_ = std::max(first.ScreenHeight, first.Height > 0 ? first.Top + first.Height : 0);
        const std::uint64_t bytes = std::uint64_t{5} * static_cast<std::uint64_t>(width_) *
                                    static_cast<std::uint64_t>(height_);
        if (bytes > TGifFile::kMaxBitmapBytes) {
            throw EGifException("GIF screen too large to show (" + std::to_string(width_) + " x " +
                                std::to_string(height_) + " pixels)");
        }
        pixels_.assign(PixelCount(), 0);
        alpha_.assign(PixelCount(), 0);
    }

    void Paint(const TGifFrame& frame) {
        Dispose();
        const Rect r = Clipped(frame);
        disposal_ = DisposalOf(frame.DisposalMethod);
        last_ = r;
        if (disposal_ == Disposal::RestorePrevious) {
            Save(r);
        }
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* from =
                frame.Pixels.data() + static_cast<std::size_t>(y - frame.Top) * frame.Width;
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = from[x - frame.Left];
                if (p >> 24 != 0) {
                    pixels_[At(x, y)] = p & 0xFFFFFF;
                    alpha_[At(x, y)] = 0xFF;
                }
            }
        }
    }

    PaintedFrame View() const { return {width_, height_, pixels_, alpha_}; }

private:
    std::size_t PixelCount() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }
    std::size_t At(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    Rect Clipped(const TGifFrame& f) const {
        Rect r{std::min(f.Left, width_), std::min(f.Top, height_),
               std::min(f.Left + f.Width, width_), std::min(f.Top + f.Height, height_)};
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        return r;
    }

    void Save(const Rect& r) {
        saved_.clear();
        savedAlpha_.clear();
        for (int y = r.top; y < r.bottom; ++y) {
            saved_.insert(saved_.end(), pixels_.begin() + At(r.left, y),
                          pixels_.begin() + At(r.right, y));
            savedAlpha_.insert(savedAlpha_.end(), alpha_.begin() + At(r.left, y),
                               alpha_.begin() + At(r.right, y));
        }
    }

    // What the previous frame leaves for this one.
    void Dispose() {
        if (disposal_ == Disposal::Keep) {
            return;
        }
        const Rect& r = last_;
        const auto rowWidth = static_cast<std::size_t>(r.right - r.left);
        for (int y = r.top; y < r.bottom; ++y) {
            const std::size_t row = static_cast<std::size_t>(y - r.top) * rowWidth;
            if (disposal_ == Disposal::RestoreBackground) {
                // The background a browser restores is transparent: the page shows.
                std::fill_n(pixels_.begin() + At(r.left, y), rowWidth, 0);
                std::fill_n(alpha_.begin() + At(r.left, y), rowWidth, 0);
            } else {
                std::copy_n(saved_.begin() + row, rowWidth, pixels_.begin() + At(r.left, y));
                std::copy_n(savedAlpha_.begin() + row, rowWidth, alpha_.begin() + At(r.left, y));
            }
        }
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint8_t> alpha_;
    Rect last_;
    Disposal disposal_ = Disposal::Keep;
    std::vector<std::uint32_t> saved_;  // the last frame's area before it, to restore
    std::vector<std::uint8_t> savedAlpha_;
};

}  // namespace

void PaintGifFrames(std::span<const std::uint8_t> gif,
                    const std::function<void(const PaintedFrame&)>& frame) {
    GifCanvas canvas;
    bool started = false;
    TGifFile::ReadFrames(gif, [&](const TGifFrame& image) {
        if (!started) {
            canvas.Start(image);
            started = true;
        }
        canvas.Paint(image);
        frame(canvas.View());
    });
}

ImageLuminances GifLuminances(std::span<const std::uint8_t> gif) {
    ImageLuminances image;
    PaintGifFrames(gif, [&](const PaintedFrame& frame) {
        if (!frame.pixels.empty()) {
            image.frames.push_back(FrameLuminancesOf(frame.pixels, frame.alpha));
        }
    });
    return image;
}

ImageLuminances BitmapLuminances(std::span<const std::uint32_t> pixels,
                                 std::span<const std::uint8_t> alpha) {
    ImageLuminances image;
    if (!pixels.empty()) {
        image.frames.push_back(FrameLuminancesOf(pixels, alpha));
    }
    return image;
}

ImageLuminances BitmapLuminances(const QImage& image, std::span<const std::uint8_t> alpha) {
    if (image.isNull()) {
        return {};
    }
    // Read in place: the rows of a 32-bit image follow one another with no gap. The colours
    // are the image's own; what is transparent the plane says.
    const bool direct =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage rgb = direct ? image : image.convertToFormat(QImage::Format_RGB32);
    const std::span<const std::uint32_t> pixels(
        reinterpret_cast<const std::uint32_t*>(rgb.constBits()),
        static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    return BitmapLuminances(
        pixels, alpha.size() == pixels.size() ? alpha : std::span<const std::uint8_t>{});
}

ImageLuminances PaintedLuminances(const std::string& path, const QImage& decoded,
                                  std::span<const std::uint8_t> alpha) {
    try {
        if (DetectImageType(path) == ikGif) {
            const FileContents file = ReadFileContents(path);
            if (file.error == 0) {
                return GifLuminances(std::span(
                    reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()));
            }
        }
    } catch (const std::exception&) {
        // A file changed or gone since it was loaded: measure what the preview shows.
    }
    return BitmapLuminances(decoded, alpha);
}
