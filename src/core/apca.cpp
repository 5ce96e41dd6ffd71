#include "core/apca.h"

#include <cmath>

#include "core/number_format.h"

namespace {

// APCA's own screen luminance: a plain 2.4 power, not the sRGB curve WCAG uses.
double ScreenLuminance(Rgb c) {
    auto channel = [](std::uint8_t v) { return std::pow(v / 255.0, 2.4); };
    return 0.2126729 * channel(c.red) + 0.7151522 * channel(c.green) + 0.0721750 * channel(c.blue);
}

// Near black the screen's flare lifts what the eye sees; the soft clamp models it.
double SoftClampBlack(double y) {
    constexpr double kThreshold = 0.022;
    constexpr double kExponent = 1.414;
    return y > kThreshold ? y : y + std::pow(kThreshold - y, kExponent);
}

// The shown value, so that the reading never disagrees with the number beside it.
double Shown(double lc) {
    return std::round(lc * 10) / 10;
}

}  // namespace

double ApcaContrast(Rgb text, Rgb background) {
    constexpr double kNormalBackground = 0.56, kNormalText = 0.57;
    constexpr double kReverseText = 0.62, kReverseBackground = 0.65;
    constexpr double kScale = 1.14, kOffset = 0.027, kLowClip = 0.1, kMinDelta = 0.0005;

    const double t = SoftClampBlack(ScreenLuminance(text));
    const double b = SoftClampBlack(ScreenLuminance(background));
    if (std::abs(b - t) < kMinDelta) {
        return 0;
    }
    if (b > t) {
        const double sapc = (std::pow(b, kNormalBackground) - std::pow(t, kNormalText)) * kScale;
        return sapc < kLowClip ? 0 : (sapc - kOffset) * 100;
    }
    const double sapc = (std::pow(b, kReverseBackground) - std::pow(t, kReverseText)) * kScale;
    return sapc > -kLowClip ? 0 : (sapc + kOffset) * 100;
}

std::string FormatLc(double lc) {
    return "Lc " + FixedDecimal(Shown(lc), 1);
}

std::string_view ApcaReading(double lc) {
    const double magnitude = std::abs(Shown(lc));
    if (magnitude >= 75) {
        return "body text";
    }
    if (magnitude >= 60) {
        return "content text";
    }
    if (magnitude >= 45) {
        return "large text";
    }
    if (magnitude >= 30) {
        return "other text";
    }
    return "not for text";
}
