/*
 * Converts one colour, or a buffer of pixels in place, to its simulated look. Three of the
 * deficiencies multiply the linear-light channels by a matrix, Achromatopsia keeps only the
 * luminance as a grey, and None changes nothing. The buffer overload calls the single-colour one
 * for each run of equal pixels, so both give the same colours.
 */
#include "core/color_vision.h"

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Rows give the simulated linear red, green and blue from the original ones.
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
// In all three matrices each row sums to 1 within rounding, so a colour with equal channels keeps
// them equal: white and the greys stay as they are.
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {{{1.255528, -0.076749, -0.178779},
                                 {-0.078411, 0.930809, 0.147602},
                                 {0.004733, 0.691367, 0.303900}}};

Rgb Transform(const Matrix& m, Rgb c) {
    const double in[3] = {SrgbToLinear(c.red), SrgbToLinear(c.green), SrgbToLinear(c.blue)};
    std::uint8_t out[3];
    for (int row = 0; row < 3; ++row) {
        // The sums can leave 0..1, and LinearToSrgb has to cope with that: pure green under
        // kProtanopia gives 1.052583 for red and -0.048116 for blue.
        out[row] = LinearToSrgb(m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2]);
    }
    return {out[0], out[1], out[2]};
}

}  // namespace

std::string_view ColorVisionName(ColorVision vision) {
    switch (vision) {
        case ColorVision::None:
            return "None";
        case ColorVision::Protanopia:
            return "Protanopia";
        case ColorVision::Deuteranopia:
            return "Deuteranopia";
        case ColorVision::Tritanopia:
            return "Tritanopia";
        case ColorVision::Achromatopsia:
            return "Achromatopsia";
    }
    // Reached only when `vision` holds none of the listed values.
    return {};
}

Rgb SimulateColorVision(ColorVision vision, Rgb c) {
    switch (vision) {
        case ColorVision::None:
            return c;
        case ColorVision::Protanopia:
            return Transform(kProtanopia, c);
        case ColorVision::Deuteranopia:
            return Transform(kDeuteranopia, c);
        case ColorVision::Tritanopia:
            return Transform(kTritanopia, c);
        case ColorVision::Achromatopsia: {
            // The luminance is already linear, so it is encoded directly and the grey has the
            // original's luminance, to within 8-bit rounding.
            const std::uint8_t grey = LinearToSrgb(RelativeLuminance(c));
            return {grey, grey, grey};
        }
    }
    return c;
}

namespace {

template <typename Convert>
void ConvertPixels(std::span<std::uint32_t> pixels, Convert convert) {
    // A preview is mostly flat areas of its five colours: convert each run once.
    std::uint32_t lastIn = 0;
    std::uint32_t lastOut = 0;
    // A first pixel of 0 would match the initial lastIn and be taken for converted without this
    // flag.
    bool haveLast = false;
    for (std::uint32_t& p : pixels) {
        // The whole pixel is compared, alpha included, so a change of alpha alone starts a new run
        // and lastOut always carries the right alpha.
        if (!haveLast || p != lastIn) {
            lastIn = p;
            lastOut = PixelOf(convert(RgbOfPixel(p)), p >> 24);
            haveLast = true;
        }
        p = lastOut;
    }
}

}  // namespace

void SimulateColorVision(ColorVision vision, std::span<std::uint32_t> pixels) {
    // Returning here leaves the buffer unread and unwritten.
    if (vision == ColorVision::None) {
        return;
    }
    // Runs of one colour are converted once, so the choice is made per run, not per pixel.
    ConvertPixels(pixels, [vision](Rgb c) { return SimulateColorVision(vision, c); });
}
