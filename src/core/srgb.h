#pragma once
// 8-bit sRGB colours, their linear-light values and the pixel layout the image buffers use.

#include <cstdint>
#include <string_view>

#include "core/color_scheme.h"

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Stored channels outside 0..255 (from a scheme not yet through the sliders) count as the
// sliders would make them.
Rgb ClampedRgb(const TStoredColor& c);

// "#RRGGBB" (the "#" optional) read as the hex field and the hex dialog read it: a missing or
// foreign digit reads as 0.
Rgb RgbOfHexField(std::string_view text);

// Pixels are 0xAARRGGBB, as a 32-bit RGB image stores them.
constexpr Rgb RgbOfPixel(std::uint32_t p) {
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
}
constexpr std::uint32_t PixelOf(Rgb c, std::uint32_t alpha = 0xFF) {
    return (alpha << 24) | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

// The sRGB decoding of one channel to linear light, 0..1 (table look-up).
double SrgbToLinear(std::uint8_t channel);

// The nearest 8-bit sRGB channel for a linear value; clamps to 0..1 first.
std::uint8_t LinearToSrgb(double linear);

// WCAG relative luminance, 0 (black) to 1 (white).
double RelativeLuminance(Rgb c);
