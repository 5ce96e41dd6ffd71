#pragma once
// How a reader with a colour-vision deficiency sees a colour: the Machado, Oliveira and
// Fernandes (2009) model at full severity, in linear light.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/srgb.h"

enum class ColorVision { None, Protanopia, Deuteranopia, Tritanopia, Achromatopsia };

inline constexpr std::array<ColorVision, 5> kColorVisions = {
    ColorVision::None, ColorVision::Protanopia, ColorVision::Deuteranopia, ColorVision::Tritanopia,
    ColorVision::Achromatopsia};

// "None", "Protanopia", ...: the names the choice shows.
std::string_view ColorVisionName(ColorVision vision);

Rgb SimulateColorVision(ColorVision vision, Rgb c);

// The same for 0xAARRGGBB pixels, in place; alpha is kept.
void SimulateColorVision(ColorVision vision, std::span<std::uint32_t> pixels);
