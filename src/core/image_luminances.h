#pragma once
// An image as the contrast check reads it: for each frame a browser paints, the luminances its
// pixels hold, sorted, with running totals, so that a colour change searches them instead of
// walking every pixel. Opaque pixels are counted once per image; transparent and partly
// transparent ones are kept apart, since what they show depends on the page's background colour.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "core/srgb.h"

// Black on white.
inline constexpr double kHighestRatio = 21.0;

// Distinct luminances in ascending order, each with the pixels of the lower ones before it.
class SortedLuminances {
public:
    struct Entry {
        double luminance;
        std::size_t pixelsBefore;
    };

    SortedLuminances() = default;
    // Luminance and pixels, in any order; equal luminances are merged.
    explicit SortedLuminances(std::span<const std::pair<double, std::size_t>> counts);

    std::span<const Entry> Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }
    std::size_t Pixels() const { return pixels_; }
    // The pixels of the entries before `index`; index may be Entries().size().
    std::size_t PixelsBefore(std::size_t index) const {
        return index < entries_.size() ? entries_[index].pixelsBefore : pixels_;
    }
    // The most any luminance from black to white can reach as its lowest ratio against these:
    // a threshold above it is passed by no colour at all. 21 when there are none.
    double HighestLowestRatio() const { return highestLowestRatio_; }

private:
    friend struct SortedLuminancesBuilder;
    // Leaves the entries of a resize unwritten: the builder writes each of its millions itself.
    template <class T>
    struct UnwrittenAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnwrittenAllocator<U>;
        };
        UnwrittenAllocator() = default;
        template <class U>
        explicit UnwrittenAllocator(const UnwrittenAllocator<U>&) {}
        template <class U>
        void construct(U* p) {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    std::vector<Entry, UnwrittenAllocator<Entry>> entries_;
    std::size_t pixels_ = 0;
    double highestLowestRatio_ = kHighestRatio;
};

// One frame, reduced once.
struct FrameLuminances {
    SortedLuminances opaque;
    std::size_t transparent = 0;  // the background colour shows through them
    // 0xAARRGGBB with 0 < alpha < 255, and how many pixels hold it, in no order.
    std::vector<std::pair<std::uint32_t, std::size_t>> partial;

    std::size_t Total() const;
    bool ShowsBackground() const { return transparent != 0 || !partial.empty(); }
};

// Every frame holds the same number of pixels: a browser paints each on the whole image.
struct ImageLuminances {
    std::vector<FrameLuminances> frames;

    std::size_t PixelsPerFrame() const { return frames.empty() ? 0 : frames.front().Total(); }
    bool ShowsBackground() const;
};

// Pixels are 0xAARRGGBB, in any order. `alpha` holds one byte per pixel (0 transparent, 255
// opaque); without it every pixel is opaque and the pixels' own alpha byte is ignored.
FrameLuminances FrameLuminancesOf(std::span<const std::uint32_t> pixels,
                                  std::span<const std::uint8_t> alpha = {});

// A single opaque frame.
ImageLuminances LuminancesOf(std::span<const std::uint32_t> pixels);

// A pixel of the given alpha painted over an opaque colour, each channel blended in 8 bits and
// rounded to the nearest.
Rgb PaintedOver(std::uint32_t pixel, std::uint8_t alpha, Rgb background);

// What a frame's transparent and partly transparent pixels show over `background`.
SortedLuminances LuminancesOverBackground(const FrameLuminances& frame, Rgb background);
