#pragma once
// A colour in the CSS forms authors write: hex, rgb(), hsl() and oklch(). Each is written with
// the fewest decimals that still paint the same 8-bit colour in a browser.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/srgb.h"

enum class CssFormat { Hex, Rgb, Hsl, Oklch, Properties };

inline constexpr std::array<CssFormat, 5> kCssFormats = {
    CssFormat::Hex, CssFormat::Rgb, CssFormat::Hsl, CssFormat::Oklch, CssFormat::Properties};

// "hex", "rgb", "hsl", "oklch", "properties": the command line's names.
std::string_view CssFormatName(CssFormat format);
std::optional<CssFormat> CssFormatNamed(std::string_view name);

// "#336699", "rgb(51, 102, 153)", "hsl(210, 50%, 40%)", "oklch(50.43% 0.0932 250.79)"; custom
// properties hold the hex form.
std::string CssColor(Rgb c, CssFormat format);

// CSS Color 4's hsl() conversion: hue in degrees, saturation and lightness in percent; the
// sRGB channels 0..1, still gamma-encoded.
std::array<double, 3> EncodedRgbOfHsl(double hue, double saturation, double lightness);

// True when `encoded` (sRGB channels, nominally 0..1) comes out as `c` on an 8-bit surface,
// whether the browser rounds to the nearest code or scales by 256 and truncates, each channel
// within a twentieth of its code.
bool PaintsAs(const std::array<double, 3>& encoded, Rgb c);
