#pragma once
// The five page colours and what is stored for each. No Qt: the window holds one of these.

#include <array>
#include <cstdint>

enum TColorTarget : int { ctBackground, ctText, ctNewLink, ctVisitedLink, ctActiveLink };

// The order of the tag's attributes, the scheme file's lines and every walk through the targets.
inline constexpr std::array<TColorTarget, 5> kColorTargets = {ctBackground, ctText, ctNewLink,
                                                              ctVisitedLink, ctActiveLink};

struct TStoredColor {
    std::int32_t Red = 0;
    std::int32_t Green = 0;
    std::int32_t Blue = 0;
    friend bool operator==(const TStoredColor&, const TStoredColor&) = default;
};

struct TColorScheme {
    std::array<TStoredColor, 5> colors{};

    TStoredColor& operator[](TColorTarget t) { return colors[static_cast<std::size_t>(t)]; }
    const TStoredColor& operator[](TColorTarget t) const {
        return colors[static_cast<std::size_t>(t)];
    }
    friend bool operator==(const TColorScheme&, const TColorScheme&) = default;
};

// Red in the low byte, green in the next, blue in the third; the top byte is 0.
constexpr std::uint32_t ColorValue(int red, int green, int blue) {
    return (static_cast<std::uint32_t>(red) & 0xFF) |
           ((static_cast<std::uint32_t>(green) & 0xFF) << 8) |
           ((static_cast<std::uint32_t>(blue) & 0xFF) << 16);
}
constexpr int RedOf(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
