#include "core/image_luminances.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

namespace {

using Counts = std::vector<std::pair<double, std::size_t>>;

constexpr std::uint8_t kOpaque = 255;
constexpr std::size_t kInsertionLimit = 8;

// A counting sort on the leading bits of the luminance, then insertion into place within each
// bucket: the counts of a photo (two million colours and more) sort in two passes, where a
// comparison sort would cost several times the counting itself. The bucket of a luminance grows
// with it (a multiplication by a power of two is exact), so the buckets come out in order.
Counts SortedByLuminance(const Counts& counts) {
    const std::size_t buckets = std::bit_ceil(std::max<std::size_t>(counts.size(), 1));
    const auto bucketOf = [&](double luminance) {
        return std::min(static_cast<std::size_t>(luminance * static_cast<double>(buckets)),
                        buckets - 1);
    };
    std::vector<std::uint32_t> starts(buckets + 1, 0);
    for (const auto& entry : counts) {
        ++starts[bucketOf(entry.first) + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        starts[b + 1] += starts[b];
    }
    Counts sorted(counts.size());
    for (const auto& entry : counts) {
        sorted[starts[bucketOf(entry.first)]++] = entry;
    }
    // starts[b] is now the end of bucket b: the start of the next.
    std::size_t begin = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t end = starts[b];
        if (end - begin > kInsertionLimit) {
            // Luminances crowd where an image is dark: a full bucket sorts as a whole.
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                      sorted.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
            for (std::size_t i = begin + 1; i < end; ++i) {
                for (std::size_t j = i; j > begin && sorted[j].first < sorted[j - 1].first; --j) {
                    std::swap(sorted[j], sorted[j - 1]);
                }
            }
        }
        begin = end;
    }
    return sorted;
}

// The distinct colours of the opaque pixels with their counts, as luminances. The pixels are
// first grouped by red, so that counting green and blue runs in a table that stays in cache; a
// table over every 24-bit colour would be 64 MB of scattered increments.
class OpaqueCounter {
public:
    void CountRed(std::uint32_t pixel) { ++redCounts_[(pixel >> 16) & 0xFF]; }

    void StartPlacing() {
        std::size_t at = 0;
        for (std::size_t r = 0; r < 256; ++r) {
            redStarts_[r] = at;
            at += redCounts_[r];
        }
        redStarts_[256] = at;
        next_ = redStarts_;
        greenBlue_.resize(at);
    }

    void Place(std::uint32_t pixel) {
        greenBlue_[next_[(pixel >> 16) & 0xFF]++] = static_cast<std::uint16_t>(pixel);
    }

    Counts Luminances() {
        Counts counts;
        std::vector<std::uint32_t> table(1 << 16, 0);
        for (std::size_t r = 0; r < 256; ++r) {
            const auto begin = greenBlue_.begin() + static_cast<std::ptrdiff_t>(redStarts_[r]);
            const auto end = greenBlue_.begin() + static_cast<std::ptrdiff_t>(redStarts_[r + 1]);
            for (auto it = begin; it != end; ++it) {
                ++table[*it];
            }
            const auto emit = [&](std::uint32_t gb) {
                const Rgb c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(gb >> 8),
                            static_cast<std::uint8_t>(gb)};
                counts.emplace_back(RelativeLuminance(c), table[gb]);
                table[gb] = 0;
            };
            // A short run of red is cheaper walked again than the whole table scanned.
            if (static_cast<std::size_t>(end - begin) < table.size() / 16) {
                for (auto it = begin; it != end; ++it) {
                    if (table[*it] != 0) {
                        emit(*it);
                    }
                }
            } else {
                for (std::uint32_t gb = 0; gb < table.size(); ++gb) {
                    if (table[gb] != 0) {
                        emit(gb);
                    }
                }
            }
        }
        return counts;
    }

private:
    std::array<std::size_t, 256> redCounts_{};
    std::array<std::size_t, 257> redStarts_{};
    std::array<std::size_t, 257> next_{};
    std::vector<std::uint16_t> greenBlue_;
};

}  // namespace

SortedLuminances::SortedLuminances(std::vector<std::pair<double, std::size_t>> counts) {
    const Counts sorted = SortedByLuminance(counts);
    counts = {};
    values_.reserve(sorted.size());
    runningTotals_.reserve(sorted.size() + 1);
    for (const auto& [luminance, pixels] : sorted) {
        if (!values_.empty() && values_.back() == luminance) {
            runningTotals_.back() += pixels;
        } else {
            values_.push_back(luminance);
            runningTotals_.push_back(runningTotals_.back() + pixels);
        }
    }
}

std::size_t FrameLuminances::Total() const {
    std::size_t total = opaque.Pixels() + transparent;
    for (const auto& entry : partial) {
        total += entry.second;
    }
    return total;
}

bool ImageLuminances::ShowsBackground() const {
    return std::any_of(frames.begin(), frames.end(),
                       [](const FrameLuminances& f) { return f.ShowsBackground(); });
}

FrameLuminances FrameLuminancesOf(std::span<const std::uint32_t> pixels,
                                  std::span<const std::uint8_t> alpha) {
    FrameLuminances frame;
    OpaqueCounter opaque;
    if (alpha.empty()) {
        for (std::uint32_t p : pixels) {
            opaque.CountRed(p);
        }
        opaque.StartPlacing();
        for (std::uint32_t p : pixels) {
            opaque.Place(p);
        }
    } else {
        std::unordered_map<std::uint32_t, std::size_t> partial;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (alpha[i] == kOpaque) {
                opaque.CountRed(pixels[i]);
            } else if (alpha[i] == 0) {
                ++frame.transparent;
            } else {
                ++partial[(pixels[i] & 0xFFFFFF) | std::uint32_t{alpha[i]} << 24];
            }
        }
        opaque.StartPlacing();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (alpha[i] == kOpaque) {
                opaque.Place(pixels[i]);
            }
        }
        frame.partial.assign(partial.begin(), partial.end());
    }
    frame.opaque = SortedLuminances(opaque.Luminances());
    return frame;
}

ImageLuminances LuminancesOf(std::span<const std::uint32_t> pixels) {
    ImageLuminances image;
    if (!pixels.empty()) {
        image.frames.push_back(FrameLuminancesOf(pixels));
    }
    return image;
}

Rgb PaintedOver(std::uint32_t pixel, std::uint8_t alpha, Rgb background) {
    const auto blend = [alpha](unsigned over, unsigned under) {
        return static_cast<std::uint8_t>((over * alpha + under * (255u - alpha) + 127u) / 255u);
    };
    const Rgb c = RgbOfPixel(pixel);
    return {blend(c.red, background.red), blend(c.green, background.green),
            blend(c.blue, background.blue)};
}

SortedLuminances LuminancesOverBackground(const FrameLuminances& frame, Rgb background) {
    Counts counts;
    counts.reserve(frame.partial.size() + 1);
    if (frame.transparent != 0) {
        counts.emplace_back(RelativeLuminance(background), frame.transparent);
    }
    for (const auto& [pixel, pixels] : frame.partial) {
        const Rgb painted = PaintedOver(pixel, static_cast<std::uint8_t>(pixel >> 24), background);
        counts.emplace_back(RelativeLuminance(painted), pixels);
    }
    return SortedLuminances(std::move(counts));
}
