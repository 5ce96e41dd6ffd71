#include "core/image_luminances.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_map>

namespace {

using Entry = SortedLuminances::Entry;
using EntryList = std::vector<Entry>;

constexpr std::uint8_t kOpaque = 255;
constexpr std::size_t kInsertionLimit = 8;
constexpr std::size_t kMostRanges = 4096;
// A photo is counted on several threads; a tile or an icon is not worth starting one.
constexpr std::size_t kParallelWork = std::size_t{1} << 20;
constexpr unsigned kMostThreads = 8;

unsigned ThreadsFor(std::size_t work) {
    if (work < kParallelWork) {
        return 1;
    }
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

// Runs task(0) to task(parts - 1) at once, part 0 on the calling thread, and returns when all
// have ended; the first failure is then raised again.
template <class Task>
void InParallel(unsigned parts, const Task& task) {
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](unsigned part) {
        try {
            task(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (unsigned part = 1; part < parts; ++part) {
            threads.emplace_back(run, part);
        }
        run(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

// Where part `part` of `parts` equal parts of [0, count) begins.
std::size_t PartBegin(std::size_t count, unsigned parts, unsigned part) {
    return count * part / parts;
}

// The first of `groups` runs of `weights` (one after another, covering them) in which each
// run's weights add up to about as much as another's.
std::vector<std::size_t> BalancedCuts(std::span<const std::size_t> weights, unsigned runs) {
    std::size_t total = 0;
    for (std::size_t w : weights) {
        total += w;
    }
    std::vector<std::size_t> cuts(runs + 1, weights.size());
    cuts[0] = 0;
    std::size_t sum = 0;
    unsigned next = 1;
    for (std::size_t i = 0; i < weights.size() && next < runs; ++i) {
        sum += weights[i];
        while (next < runs && sum * runs >= total * next) {
            cuts[next++] = i + 1;
        }
    }
    return cuts;
}

void InsertionSort(Entry* first, Entry* last) {
    for (auto i = first + (first != last); i < last; ++i) {
        for (auto j = i; j > first && j->luminance < (j - 1)->luminance; --j) {
            std::iter_swap(j, j - 1);
        }
    }
}

// Sorts one range whose luminances all lie in range `range` of `ranges`: counted into slots by
// their next bits through `spare`, then each slot put in order alone.
void SortRange(Entry* first, Entry* last, std::size_t range, std::size_t ranges, EntryList& spare,
               std::vector<std::uint32_t>& ends) {
    const auto size = static_cast<std::size_t>(last - first);
    if (size <= kInsertionLimit) {
        InsertionSort(first, last);
        return;
    }
    const std::size_t slots = std::bit_ceil(size);
    const double scale = static_cast<double>(ranges) * static_cast<double>(slots);
    const auto slotOf = [&](double l) {
        return std::min(static_cast<std::size_t>(l * scale) - range * slots, slots - 1);
    };
    ends.assign(slots + 1, 0);
    for (auto e = first; e != last; ++e) {
        ++ends[slotOf(e->luminance) + 1];
    }
    for (std::size_t s = 0; s < slots; ++s) {
        ends[s + 1] += ends[s];
    }
    spare.resize(size);
    for (auto e = first; e != last; ++e) {
        spare[ends[slotOf(e->luminance)]++] = *e;
    }
    std::copy(spare.begin(), spare.begin() + static_cast<std::ptrdiff_t>(size), first);
    std::size_t begin = 0;
    for (std::size_t s = 0; s < slots; ++s) {
        const auto a = first + static_cast<std::ptrdiff_t>(begin);
        const auto b = first + static_cast<std::ptrdiff_t>(ends[s]);
        if (b - a > static_cast<std::ptrdiff_t>(kInsertionLimit)) {
            std::sort(a, b,
                      [](const Entry& x, const Entry& y) { return x.luminance < y.luminance; });
        } else {
            InsertionSort(a, b);
        }
        begin = ends[s];
    }
}

}  // namespace

// EntryList come in holding a luminance and its own pixels (in pixelsBefore), in any order and
// in several parts. They sort in two rounds of counting on the leading bits of the luminance:
// first into at most 4096 ranges, whose counters and write positions stay in cache, then each
// range on its next bits; the few left in one slot are put in place by insertion. A photo's
// millions of colours sort so in a few passes, where a comparison sort would cost several times
// the counting itself. A luminance's slot grows with it (multiplications by powers of two are
// exact), so the slots come out in order.
struct SortedLuminancesBuilder {
    // Against the darkest, black does best; against the lightest, white; between two
    // neighbours, the luminance whose ratios to both are equal, the square root of theirs.
    static double HighestLowestRatio(std::span<const Entry> entries) {
        if (entries.empty()) {
            return kHighestRatio;
        }
        double widestGap = 1;
        for (std::size_t i = 1; i < entries.size(); ++i) {
            widestGap = std::max(widestGap,
                                 (entries[i].luminance + 0.05) / (entries[i - 1].luminance + 0.05));
        }
        return std::max({std::sqrt(widestGap), (entries.front().luminance + 0.05) / 0.05,
                         1.05 / (entries.back().luminance + 0.05)});
    }

    static SortedLuminances Build(std::vector<EntryList> parts) {
        std::size_t count = 0;
        for (const EntryList& part : parts) {
            count += part.size();
        }
        const std::size_t ranges =
            std::min(std::bit_ceil(std::max<std::size_t>(count, 1)), kMostRanges);
        const auto rangeOf = [ranges](double l) {
            return std::min(static_cast<std::size_t>(l * static_cast<double>(ranges)), ranges - 1);
        };
        // Each part counts its own ranges, then writes where its share of each range begins.
        const auto partCount = static_cast<unsigned>(parts.size());
        std::vector<std::vector<std::uint32_t>> at(partCount,
                                                   std::vector<std::uint32_t>(ranges, 0));
        InParallel(partCount, [&](unsigned p) {
            for (const Entry& e : parts[p]) {
                ++at[p][rangeOf(e.luminance)];
            }
        });
        std::vector<std::size_t> rangeSizes(ranges);
        std::uint32_t running = 0;
        for (std::size_t r = 0; r < ranges; ++r) {
            for (unsigned p = 0; p < partCount; ++p) {
                const std::uint32_t n = at[p][r];
                at[p][r] = running;
                running += n;
                rangeSizes[r] += n;
            }
        }
        SortedLuminances sorted;
        auto& entries = sorted.entries_;
        entries.resize(count);
        InParallel(partCount, [&](unsigned p) {
            for (const Entry& e : parts[p]) {
                entries[at[p][rangeOf(e.luminance)]++] = e;
            }
            parts[p] = {};
        });
        const unsigned threads = ThreadsFor(count);
        const std::vector<std::size_t> cuts = BalancedCuts(rangeSizes, threads);
        InParallel(threads, [&](unsigned t) {
            EntryList spare;
            std::vector<std::uint32_t> ends;
            std::size_t begin = 0;
            for (std::size_t r = 0; r < cuts[t]; ++r) {
                begin += rangeSizes[r];
            }
            for (std::size_t r = cuts[t]; r < cuts[t + 1]; ++r) {
                Entry* first = entries.data() + begin;
                begin += rangeSizes[r];
                SortRange(first, entries.data() + begin, r, ranges, spare, ends);
            }
        });
        // Equal luminances merged, and each entry's own pixels turned into those before it.
        std::size_t kept = 0;
        std::size_t pixels = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry e = entries[i];
            if (kept == 0 || entries[kept - 1].luminance != e.luminance) {
                entries[kept++] = {e.luminance, pixels};
            }
            pixels += e.pixelsBefore;
        }
        entries.resize(kept);
        sorted.pixels_ = pixels;
        sorted.highestLowestRatio_ = HighestLowestRatio(sorted.Entries());
        return sorted;
    }
};

namespace {

// What a part of a frame holds besides its opaque pixels.
struct SeeThrough {
    std::size_t transparent = 0;
    std::unordered_map<std::uint32_t, std::size_t> partial;  // 0xAARRGGBB, pixels
};

// The distinct colours of the opaque pixels with their counts, as luminances. The pixels are
// first grouped by red, so that counting green and blue runs in a table that stays in cache; a
// table over every 24-bit colour would be 64 MB of scattered increments. The pixels are split
// among the threads for the grouping, the reds for the counting.
class OpaqueCounter {
public:
    OpaqueCounter(std::span<const std::uint32_t> pixels, std::span<const std::uint8_t> alpha)
        : pixels_(pixels), alpha_(alpha), threads_(ThreadsFor(pixels.size())) {}

    // Groups the opaque pixels by red; returns what the others hold.
    SeeThrough Group() {
        std::vector<std::array<std::size_t, 256>> reds(threads_);
        std::vector<SeeThrough> others(threads_);
        InParallel(threads_, [&](unsigned t) {
            std::array<std::size_t, 256>& red = reds[t];
            red.fill(0);
            ForEachOpaque(t, others[t], [&](std::uint32_t p) { ++red[(p >> 16) & 0xFF]; });
        });
        std::size_t at = 0;
        for (std::size_t r = 0; r < 256; ++r) {
            redStarts_[r] = at;
            for (unsigned t = 0; t < threads_; ++t) {
                const std::size_t n = reds[t][r];
                reds[t][r] = at;
                at += n;
            }
        }
        redStarts_[256] = at;
        greenBlue_ = std::make_unique_for_overwrite<std::uint16_t[]>(at);
        InParallel(threads_, [&](unsigned t) {
            std::array<std::size_t, 256>& next = reds[t];
            SeeThrough ignored;
            ForEachOpaque(t, ignored, [&](std::uint32_t p) {
                greenBlue_[next[(p >> 16) & 0xFF]++] = static_cast<std::uint16_t>(p);
            });
        });
        SeeThrough all;
        for (SeeThrough& part : others) {
            all.transparent += part.transparent;
            for (const auto& [pixel, n] : part.partial) {
                all.partial[pixel] += n;
            }
        }
        return all;
    }

    std::vector<EntryList> Luminances() {
        // Each channel's share of the luminance, as RelativeLuminance adds them: red + green +
        // blue, left to right. A share alone is the luminance of the pure channel (the others
        // add exact zeros), so the sums are the same to the bit.
        std::array<double, 256> red{};
        std::array<double, 256> green{};
        std::array<double, 256> blue{};
        for (int v = 0; v < 256; ++v) {
            const auto c = static_cast<std::uint8_t>(v);
            red[c] = RelativeLuminance({c, 0, 0});
            green[c] = RelativeLuminance({0, c, 0});
            blue[c] = RelativeLuminance({0, 0, c});
        }
        std::array<std::size_t, 256> perRed{};
        for (std::size_t r = 0; r < 256; ++r) {
            perRed[r] = redStarts_[r + 1] - redStarts_[r];
        }
        const std::vector<std::size_t> cuts = BalancedCuts(perRed, threads_);
        std::vector<EntryList> parts(threads_);
        InParallel(threads_, [&](unsigned t) {
            EntryList& counts = parts[t];
            // Never more than the pixels or the colours; pages not reached are never touched.
            counts.reserve(
                std::min(redStarts_[cuts[t + 1]] - redStarts_[cuts[t]], std::size_t{1} << 24));
            std::vector<std::uint32_t> table(std::size_t{1} << 16, 0);
            for (std::size_t r = cuts[t]; r < cuts[t + 1]; ++r) {
                const std::uint16_t* begin = greenBlue_.get() + redStarts_[r];
                const std::uint16_t* end = greenBlue_.get() + redStarts_[r + 1];
                for (const std::uint16_t* it = begin; it != end; ++it) {
                    ++table[*it];
                }
                const auto emit = [&](std::uint32_t gb) {
                    counts.push_back({(red[r] + green[gb >> 8]) + blue[gb & 0xFF], table[gb]});
                    table[gb] = 0;
                };
                // A short run of red is cheaper walked again than the whole table scanned.
                if (static_cast<std::size_t>(end - begin) < table.size() / 16) {
                    for (const std::uint16_t* it = begin; it != end; ++it) {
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
        });
        greenBlue_.reset();
        return parts;
    }

private:
    template <class Visit>
    void ForEachOpaque(unsigned part, SeeThrough& others, const Visit& visit) const {
        const std::size_t first = PartBegin(pixels_.size(), threads_, part);
        const std::size_t last = PartBegin(pixels_.size(), threads_, part + 1);
        if (alpha_.empty()) {
            for (std::size_t i = first; i < last; ++i) {
                visit(pixels_[i]);
            }
            return;
        }
        for (std::size_t i = first; i < last; ++i) {
            const std::uint8_t a = alpha_[i];
            if (a == kOpaque) {
                visit(pixels_[i]);
            } else if (a == 0) {
                ++others.transparent;
            } else {
                ++others.partial[(pixels_[i] & 0xFFFFFF) | std::uint32_t{a} << 24];
            }
        }
    }

    std::span<const std::uint32_t> pixels_;
    std::span<const std::uint8_t> alpha_;
    unsigned threads_;
    std::array<std::size_t, 257> redStarts_{};
    std::unique_ptr<std::uint16_t[]> greenBlue_;
};

}  // namespace

SortedLuminances::SortedLuminances(std::span<const std::pair<double, std::size_t>> counts) {
    std::vector<EntryList> parts(1);
    parts[0].reserve(counts.size());
    for (const auto& [luminance, pixels] : counts) {
        parts[0].push_back({luminance, pixels});
    }
    *this = SortedLuminancesBuilder::Build(std::move(parts));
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
    OpaqueCounter opaque(pixels, alpha);
    SeeThrough others = opaque.Group();
    FrameLuminances frame;
    frame.transparent = others.transparent;
    frame.partial.assign(others.partial.begin(), others.partial.end());
    frame.opaque = SortedLuminancesBuilder::Build(opaque.Luminances());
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
    std::vector<std::pair<double, std::size_t>> counts;
    counts.reserve(frame.partial.size() + 1);
    if (frame.transparent != 0) {
        counts.emplace_back(RelativeLuminance(background), frame.transparent);
    }
    for (const auto& [pixel, pixels] : frame.partial) {
        const Rgb painted = PaintedOver(pixel, static_cast<std::uint8_t>(pixel >> 24), background);
        counts.emplace_back(RelativeLuminance(painted), pixels);
    }
    return SortedLuminances(counts);
}
