#include "image/painted_image.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_map>
#include <utility>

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

// The screen the frames are painted on; transparent where no frame has painted. Each pixel
// holds the number of its colour, and the canvas keeps how many pixels hold each: a frame then
// costs the pixels it changes and the colours on the screen, not a count of the whole screen,
// which a long animation on a large screen would make minutes of work.
class GifCanvas {
public:
    static constexpr std::uint32_t kTransparent = 0;

    void Start(const TGifFrame& first) {
        width_ = std::max(first.ScreenWidth, first.Width > 0 ? first.Left + first.Width : 0);
        height_ = std::max(first.ScreenHeight, first.Height > 0 ? first.Top + first.Height : 0);
        const std::uint64_t bytes = std::uint64_t{4} * static_cast<std::uint64_t>(width_) *
                                    static_cast<std::uint64_t>(height_);
        if (bytes > TGifFile::kMaxBitmapBytes) {
            throw EGifException("GIF screen too large to show (" + std::to_string(width_) + " x " +
                                std::to_string(height_) + " pixels)");
        }
        canvas_.assign(PixelCount(), kTransparent);
        colors_ = {0};
        counts_ = {PixelCount()};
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
                    Set(At(x, y), NumberOf(p));
                }
            }
        }
    }

    // The screen as it stands, for the contrast check.
    FrameLuminances Luminances() const {
        std::vector<std::pair<double, std::size_t>> counts;
        for (std::size_t n = 1; n < colors_.size(); ++n) {
            if (counts_[n] != 0) {
                counts.emplace_back(RelativeLuminance(RgbOfPixel(colors_[n])), counts_[n]);
            }
        }
        FrameLuminances frame;
        frame.opaque = SortedLuminances(counts);
        frame.transparent = counts_[kTransparent];
        return frame;
    }

    // The screen as pixels and alpha, written into the two buffers.
    PaintedFrame View(std::vector<std::uint32_t>& pixels, std::vector<std::uint8_t>& alpha) const {
        pixels.resize(canvas_.size());
        alpha.resize(canvas_.size());
        for (std::size_t i = 0; i < canvas_.size(); ++i) {
            pixels[i] = colors_[canvas_[i]];
            alpha[i] = canvas_[i] == kTransparent ? 0 : 0xFF;
        }
        return {width_, height_, pixels, alpha};
    }

private:
    std::size_t PixelCount() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }
    std::size_t At(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    // The number of an opaque colour, 0xFFRRGGBB; a small cache in front of the map, since a
    // frame's pixels come from a table of at most 256 colours.
    std::uint32_t NumberOf(std::uint32_t pixel) {
        const std::size_t slot = (pixel * 2654435761u) >> (32 - kCacheBits);
        if (cacheColor_[slot] == pixel) {
            return cacheNumber_[slot];
        }
        const auto [at, added] =
            numbers_.try_emplace(pixel, static_cast<std::uint32_t>(colors_.size()));
        if (added) {
            colors_.push_back(pixel & 0xFFFFFF);
            counts_.push_back(0);
        }
        cacheColor_[slot] = pixel;
        cacheNumber_[slot] = at->second;
        return at->second;
    }

    void Set(std::size_t i, std::uint32_t number) {
        const std::uint32_t old = canvas_[i];
        if (old != number) {
            --counts_[old];
            ++counts_[number];
            canvas_[i] = number;
        }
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
        for (int y = r.top; y < r.bottom; ++y) {
            saved_.insert(saved_.end(),
                          canvas_.begin() + static_cast<std::ptrdiff_t>(At(r.left, y)),
                          canvas_.begin() + static_cast<std::ptrdiff_t>(At(r.right, y)));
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
            for (std::size_t x = 0; x < rowWidth; ++x) {
                // The background a browser restores is transparent: the page shows.
                Set(At(r.left, y) + x,
                    disposal_ == Disposal::RestoreBackground ? kTransparent : saved_[row + x]);
            }
        }
    }

    static constexpr int kCacheBits = 10;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> canvas_;  // each pixel's colour number
    std::vector<std::uint32_t> colors_;  // 0x00RRGGBB by number; 0 is transparent
    std::vector<std::size_t> counts_;    // pixels by number
    std::unordered_map<std::uint32_t, std::uint32_t> numbers_;
    std::array<std::uint32_t, std::size_t{1} << kCacheBits> cacheColor_{};  // 0: empty
    std::array<std::uint32_t, std::size_t{1} << kCacheBits> cacheNumber_{};
    Rect last_;
    Disposal disposal_ = Disposal::Keep;
    std::vector<std::uint32_t> saved_;  // the last frame's area before it, to restore
};

// Every frame of `gif` painted on one canvas, handed to `frame` as it stands after each.
template <class Visit>
void ForEachPainted(std::span<const std::uint8_t> gif, const Visit& frame) {
    GifCanvas canvas;
    bool started = false;
    TGifFile::ReadFrames(gif, [&](const TGifFrame& image) {
        if (!started) {
            canvas.Start(image);
            started = true;
        }
        canvas.Paint(image);
        frame(canvas);
    });
}

}  // namespace

void PaintGifFrames(std::span<const std::uint8_t> gif,
                    const std::function<void(const PaintedFrame&)>& frame) {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> alpha;
    ForEachPainted(gif, [&](const GifCanvas& canvas) { frame(canvas.View(pixels, alpha)); });
}

ImageLuminances GifLuminances(std::span<const std::uint8_t> gif) {
    ImageLuminances image;
    ForEachPainted(gif, [&](const GifCanvas& canvas) {
        FrameLuminances painted = canvas.Luminances();
        if (painted.Total() != 0) {
            image.frames.push_back(std::move(painted));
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
