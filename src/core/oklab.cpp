/*
 * Converts 8-bit sRGB to OKLab and OKLCH and back, with linear-light sRGB as the meeting point.
 * The way out is two matrices, a cube root and a third matrix; the way back undoes these steps in
 * reverse order. Colours outside the gamut pass through unclamped, so InSrgbGamut can test them
 * before NearestRgb forces them into range. Greys are special in both directions: OklchOf sets
 * their chroma to exactly 0, and LinearOfOklch looks for that 0.
 */
#include "core/oklab.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// linear sRGB -> XYZ (D65) -> LMS -> OKLab, and back, as CSS Color 4's sample code has them.
constexpr Matrix kLinearToXyz = {{
    {506752.0 / 1228815, 87881.0 / 245763, 12673.0 / 70218},
    {87098.0 / 409605, 175762.0 / 245763, 12673.0 / 175545},
    {7918.0 / 409605, 87881.0 / 737289, 1001167.0 / 1053270},
}};
// Inverse of kLinearToXyz; changing one without the other breaks the round trip.
constexpr Matrix kXyzToLinear = {{
    {12831.0 / 3959, -329.0 / 214, -1974.0 / 3959},
    {-851781.0 / 878810, 1648619.0 / 878810, 36519.0 / 878810},
    {705.0 / 12673, -2585.0 / 12673, 705.0 / 667},
}};
constexpr Matrix kXyzToLms = {{
    {0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
    {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
    {0.0481771893596242, 0.2642395317527308, 0.6335478284694309},
}};
// Applies to the cube roots of LMS, not to LMS itself. The first row adds up to 1 and the others
// to 0, within rounding, so three equal inputs give a grey of that lightness.
constexpr Matrix kLmsToOklab = {{
    {0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
    {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
    {0.0259040424655478, 0.7827717124575296, -0.8086757549230774},
}};
constexpr Matrix kOklabToLms = {{
    {1.0, 0.3963377773761749, 0.2158037573099136},
    {1.0, -0.1055613458156586, -0.0638541728258133},
    {1.0, -0.0894841775298119, -1.2914855480194092},
}};
constexpr Matrix kLmsToXyz = {{
    {1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
    {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
    {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816},
}};

std::array<double, 3> Multiply(const Matrix& m, const std::array<double, 3>& v) {
    std::array<double, 3> out{};
    for (std::size_t r = 0; r < 3; ++r) {
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    }
    return out;
}

}  // namespace

double LinearToEncoded(double linear) {
    const double magnitude = std::abs(linear);
    // The curve works on the magnitude because pow of a negative base with a fractional exponent
    // is NaN. The sign is put back afterwards: -0.001 becomes -0.01292.
    const double encoded =
        magnitude > 0.0031308 ? 1.055 * std::pow(magnitude, 1 / 2.4) - 0.055 : 12.92 * magnitude;
    return std::copysign(encoded, linear);
}

Oklab OklabOfLinear(const LinearRgb& rgb) {
    std::array<double, 3> lms = Multiply(kXyzToLms, Multiply(kLinearToXyz, rgb));
    for (double& v : lms) {
        // Out-of-gamut colours can make a value negative here; cbrt keeps its sign.
        v = std::cbrt(v);
    }
    const std::array<double, 3> lab = Multiply(kLmsToOklab, lms);
    return {lab[0], lab[1], lab[2]};
}

LinearRgb LinearOfOklab(const Oklab& lab) {
    std::array<double, 3> lms = Multiply(kOklabToLms, {lab.lightness, lab.a, lab.b});
    for (double& v : lms) {
        v = v * v * v;
    }
    return Multiply(kXyzToLinear, Multiply(kLmsToXyz, lms));
}

Oklch OklchOf(Rgb c) {
    const Oklab lab =
        OklabOfLinear({SrgbToLinear(c.red), SrgbToLinear(c.green), SrgbToLinear(c.blue)});
    const double chroma = std::hypot(lab.a, lab.b);
    // A grey comes out with a chroma of rounding noise (1e-8) and a hue at random; the
    // smallest chroma an 8-bit colour really has is thousands of times more.
    if (chroma < kGreyChroma) {
        return {lab.lightness, 0, 0};
    }
    // atan2 gives -180 to 180 degrees, so the negative half is moved up a turn: -90 becomes 270.
    double hue = std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
    if (hue < 0) {
        hue += 360;
    }
    return {lab.lightness, chroma, hue};
}

Oklab OklabOfOklch(const Oklch& lch) {
    const double radians = lch.hue * std::numbers::pi / 180;
    return {lch.lightness, lch.chroma * std::cos(radians), lch.chroma * std::sin(radians)};
}

LinearRgb LinearOfOklch(const Oklch& lch) {
    if (lch.chroma == 0) {
        // Exactly grey: the matrices would part the channels by rounding noise.
        const double y = lch.lightness * lch.lightness * lch.lightness;
        // With a and b at 0, all three LMS roots equal the lightness, so its cube is the linear
        // value of every channel: 0.5 gives 0.125.
        return {y, y, y};
    }
    return LinearOfOklab(OklabOfOklch(lch));
}

bool InSrgbGamut(const LinearRgb& rgb, double slack) {
    // A NaN channel fails both comparisons, so such a colour counts as outside.
    return std::all_of(rgb.begin(), rgb.end(),
                       [slack](double v) { return v >= -slack && v <= 1 + slack; });
}

Rgb NearestRgb(const LinearRgb& rgb) {
    return {LinearToSrgb(rgb[0]), LinearToSrgb(rgb[1]), LinearToSrgb(rgb[2])};
}
