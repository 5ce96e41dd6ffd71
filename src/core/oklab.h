#pragma once
// OKLab and OKLCH with the matrices CSS Color 4 publishes, so a colour written as oklch() here
// is the colour a browser paints from it.

#include <array>

#include "core/srgb.h"

struct Oklab {
    double lightness = 0;  // 0 (black) to 1 (white)
    double a = 0;
    double b = 0;
};

struct Oklch {
    double lightness = 0;
    double chroma = 0;
    double hue = 0;  // degrees, 0 to 360
};

using LinearRgb = std::array<double, 3>;  // linear-light sRGB; 0..1 inside the gamut

// The sRGB encoding of one linear channel, 0..1 for 0..1 (unclamped outside).
double LinearToEncoded(double linear);

Oklab OklabOfLinear(const LinearRgb& rgb);
LinearRgb LinearOfOklab(const Oklab& lab);

inline constexpr double kGreyChroma = 1e-6;

// A grey has chroma 0 and hue 0.
Oklch OklchOf(Rgb c);
Oklab OklabOfOklch(const Oklch& lch);
LinearRgb LinearOfOklch(const Oklch& lch);

// Every channel within 0..1, give or take `slack`.
bool InSrgbGamut(const LinearRgb& rgb, double slack = 1e-9);

// The nearest 8-bit colour of a linear-light colour, each channel clamped into 0..1 first.
Rgb NearestRgb(const LinearRgb& rgb);
