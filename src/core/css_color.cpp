/*
 * Writes an 8-bit colour as CSS text and maps format names to formats and back. Hex and rgb()
 * print the channels directly. For hsl() and oklch() the colour is converted once, then printed
 * with more and more decimals; each candidate is parsed back, converted to encoded sRGB and tested
 * by PaintsAs, and the first that gives the same colour is kept. Nothing is shared between calls
 * but constant tables.
 */
#include "core/css_color.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/number_format.h"
#include "core/oklab.h"

namespace {

// Indexed by the enum's value, so the order must match CssFormat's declaration.
constexpr std::array<std::string_view, 5> kNames = {"hex", "rgb", "hsl", "oklch", "properties"};

// Six decimals round-trip every 8-bit colour by a wide margin; the search almost always ends at
// two.
constexpr int kMostDecimals = 6;

// The number a browser reads back from the text we write.
double ReadBack(const std::string& text) {
    // Stays 0 when the text holds no number, since from_chars then leaves it untouched.
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

struct Hsl {
    double hue, saturation, lightness;  // degrees, percent, percent
};

// #336699 has channels 0.2, 0.4, 0.6: lightness 0.4, delta 0.4, saturation 0.4 / (1 - 0.2) = 0.5,
// hue (0.2 - 0.4) / 0.4 + 4 = 3.5 sixths of the circle, 210 degrees.
Hsl HslOf(Rgb c) {
    const double r = c.red / 255.0, g = c.green / 255.0, b = c.blue / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double lightness = (high + low) / 2;
    const double delta = high - low;
    // Greys leave here because the hue divides by delta, and for black and white the saturation's
    // divisor is 0 too.
    if (delta == 0) {
        return {0, 0, lightness * 100};
    }
    const double saturation = delta / (1 - std::abs(2 * lightness - 1));
    double hue = 0;
    if (high == r) {
        // (g - b) / delta runs from -1 to 1; adding 6 before the remainder keeps the hue from
        // going negative, so -0.5 becomes 5.5, or 330 degrees.
        hue = std::fmod((g - b) / delta + 6, 6);
    } else if (high == g) {
        hue = (b - r) / delta + 2;
    } else {
        hue = (r - g) / delta + 4;
    }
    return {hue * 60, saturation * 100, lightness * 100};
}

std::array<double, 3> EncodedOf(const LinearRgb& linear) {
    return {LinearToEncoded(linear[0]), LinearToEncoded(linear[1]), LinearToEncoded(linear[2])};
}

std::string HslText(Rgb c) {
    const Hsl hsl = HslOf(c);
    std::string text;
    for (int places = 0; places <= kMostDecimals; ++places) {
        const std::string h = ShortDecimal(hsl.hue, places);
        const std::string s = ShortDecimal(hsl.saturation, places);
        const std::string l = ShortDecimal(hsl.lightness, places);
        text = "hsl(";
        text.append(h).append(", ").append(s).append("%, ").append(l).append("%)");
        // The rounded text is tested, not the exact hsl. If no candidate passes, the one with the
        // most decimals is returned.
        if (PaintsAs(EncodedRgbOfHsl(ReadBack(h), ReadBack(s), ReadBack(l)), c)) {
            break;
        }
    }
    return text;
}

std::string OklchText(Rgb c) {
    const Oklch lch = OklchOf(c);
    std::string text;
    for (int places = 0; places <= kMostDecimals; ++places) {
        const std::string l = ShortDecimal(lch.lightness * 100, places);
        // Chroma runs 0 to about 0.32: two more decimals give it the same resolution.
        const std::string ch = ShortDecimal(lch.chroma, places + 2);
        // A grey's hue is noise; with no chroma it paints nothing.
        const std::string h = ch == "0" ? "0" : ShortDecimal(lch.hue, places);
        text = "oklch(";
        text.append(l).append("% ").append(ch).append(" ").append(h).append(")");
        const Oklch back{ReadBack(l) / 100, ReadBack(ch), ReadBack(h)};
        // As a browser reads it: through the matrices, grey or not.
        if (PaintsAs(EncodedOf(LinearOfOklab(OklabOfOklch(back))), c)) {
            break;
        }
    }
    return text;
}

}  // namespace

std::string_view CssFormatName(CssFormat format) {
    return kNames[static_cast<std::size_t>(format)];
}

std::optional<CssFormat> CssFormatNamed(std::string_view name) {
    for (CssFormat format : kCssFormats) {
        if (CssFormatName(format) == name) {
            return format;
        }
    }
    return std::nullopt;
}

std::string CssColor(Rgb c, CssFormat format) {
    switch (format) {
        case CssFormat::Rgb:
            return "rgb(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
                   std::to_string(c.blue) + ")";
        case CssFormat::Hsl:
            return HslText(c);
        case CssFormat::Oklch:
            return OklchText(c);
        case CssFormat::Hex:
        case CssFormat::Properties:
            break;
    }
    return "#" + HexPair(c.red) + HexPair(c.green) + HexPair(c.blue);
}

std::array<double, 3> EncodedRgbOfHsl(double hue, double saturation, double lightness) {
    hue = std::fmod(hue, 360);
    // fmod keeps the sign of its dividend: -30 stays -30 and becomes 330 here.
    if (hue < 0) {
        hue += 360;
    }
    const double s = saturation / 100, l = lightness / 100;
    // For hsl(210, 50%, 40%), a is 0.2; offsets 0, 8 and 4 give k = 7, 3 and 11, hence 0.2, 0.4
    // and 0.6: red, green and blue of #336699.
    auto channel = [&](double n) {
        const double k = std::fmod(n + hue / 30, 12);
        const double a = s * std::min(l, 1 - l);
        return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {channel(0), channel(8), channel(4)};
}

bool PaintsAs(const std::array<double, 3>& encoded, Rgb c) {
    const std::array<int, 3> expected = {c.red, c.green, c.blue};
    for (std::size_t i = 0; i < 3; ++i) {
        const double v = std::clamp(encoded[i], 0.0, 1.0);
        const auto rounded = static_cast<int>(std::lround(v * 255));
        // The factor just under 256 keeps a full channel at 255 instead of 256. Truncation is the
        // stricter test for dark codes: 0.99 / 255 rounds to 1 but truncates to 0.
        const auto truncated = static_cast<int>(v * std::nextafter(256.0, 0.0));
        // A browser that quantises some other way still lands on the code: the value stays
        // within a twentieth of it.
        if (rounded != expected[i] || truncated != expected[i] ||
            std::abs(v * 255 - expected[i]) > 0.05) {
            return false;
        }
    }
    return true;
}
