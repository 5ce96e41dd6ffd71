#include "core/srgb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "core/hex_entry.h"
#include "core/hex_to_int.h"

namespace {

constexpr int kBuckets = 4096;

double Decode(double v) {
    // WCAG 2.2 gives 0.04045 as the threshold, as the sRGB standard does.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

struct Tables {
    std::array<double, 256> linear{};
    // The linear value at which the nearest 8-bit code steps from k to k + 1, and the code at
    // the start of each of kBuckets equal slices of 0..1. The narrowest step (3.0e-4, near
    // black) is wider than a slice, so a look-up and one comparison give the exact code.
    std::array<double, 255> steps{};
    std::array<std::uint8_t, kBuckets> bucketStart{};
    // The luminance weights taken into the table, so a pixel's luminance is three look-ups.
    std::array<double, 256> red{}, green{}, blue{};
};

const Tables& SharedTables() {
    static const Tables tables = [] {
        Tables t;
        for (int i = 0; i < 256; ++i) {
            t.linear[i] = i == 255 ? 1.0 : Decode(i / 255.0);
            t.red[i] = 0.2126 * t.linear[i];
            t.green[i] = 0.7152 * t.linear[i];
            t.blue[i] = 0.0722 * t.linear[i];
        }
        for (int k = 0; k < 255; ++k) {
            t.steps[k] = Decode((k + 0.5) / 255.0);
        }
        for (int i = 0; i < kBuckets; ++i) {
            const double start = static_cast<double>(i) / kBuckets;
            t.bucketStart[i] = static_cast<std::uint8_t>(
                std::upper_bound(t.steps.begin(), t.steps.end(), start) - t.steps.begin());
        }
        return t;
    }();
    return tables;
}

int ClampChannel(std::int32_t v) {
    return std::clamp<std::int32_t>(v, 0, 255);
}

}  // namespace

Rgb ClampedRgb(const TStoredColor& c) {
    return {static_cast<std::uint8_t>(ClampChannel(c.Red)),
            static_cast<std::uint8_t>(ClampChannel(c.Green)),
            static_cast<std::uint8_t>(ClampChannel(c.Blue))};
}

Rgb RgbOfHexField(std::string_view text) {
    const std::array<std::string, 6> c = HexEntryCharacters(text);
    auto pair = [&](std::size_t i) {
        return static_cast<std::uint8_t>(HexPairToInt(c[i], c[i + 1]));
    };
    return {pair(0), pair(2), pair(4)};
}

double SrgbToLinear(std::uint8_t channel) {
    return SharedTables().linear[channel];
}

std::uint8_t LinearToSrgb(double linear) {
    if (!(linear > 0.0)) {
        return 0;
    }
    if (linear >= 1.0) {
        return 255;
    }
    const Tables& t = SharedTables();
    int code = t.bucketStart[static_cast<std::size_t>(linear * kBuckets)];
    while (code < 255 && linear >= t.steps[code]) {
        ++code;
    }
    return static_cast<std::uint8_t>(code);
}

double RelativeLuminance(Rgb c) {
    const Tables& t = SharedTables();
    return t.red[c.red] + t.green[c.green] + t.blue[c.blue];
}
