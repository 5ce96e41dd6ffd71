#pragma once
// APCA lightness contrast (Lc) of text on a background, APCA-W3 0.0.98G-4g: advisory beside the
// WCAG 2 ratio, never a verdict.

#include <string>
#include <string_view>

#include "core/srgb.h"

// Positive for dark text on a light background, negative for light text on a dark one; about
// -108 to 106, 0 for pairs too close to tell apart. The order matters: text first.
double ApcaContrast(Rgb text, Rgb background);

// "Lc 106.0", "Lc -30.6": one decimal, as tools quote it.
std::string FormatLc(double lc);

// What the shown Lc supports: "body text" from 75, "content text" from 60, "large text" from 45,
// "other text" from 30, else "not for text".
std::string_view ApcaReading(double lc);
