/*
 * Turns numbers into text. IntToHex collects digits lowest first and reverses them at the end, and
 * ShortDecimal only trims what FixedDecimal returns, so the two share rounding and the dropped
 * minus sign.
 */
#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string IntToHex(std::int32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto bits = static_cast<std::uint32_t>(value);
    std::string out;
    // Runs at least once, so zero still yields one digit.
    do {
        out.push_back(kDigits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    // The padding goes on the end because the digits are still reversed: 10 with two digits is
    // "A", "A0", then "0A".
    if (static_cast<int>(out.size()) < digits) {
        out.append(static_cast<std::size_t>(digits) - out.size(), '0');
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

std::string FixedDecimal(double value, int places) {
    // to_chars ignores the locale the application object sets, which printf would follow.
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
    // A number too long for the buffer, such as 1e70, gives an empty string.
    std::string out(text, error == std::errc{} ? end : text);
    if (out.starts_with('-') && out.find_first_not_of("0.", 1) == std::string::npos) {
        out.erase(0, 1);  // "-0.0" says nothing a "0.0" does not
    }
    return out;
}

std::string ShortDecimal(double value, int places) {
    std::string out = FixedDecimal(value, places);
    // Without a point the zeros are significant: "20" at no places stays whole.
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.ends_with('.')) {
            out.pop_back();
        }
    }
    return out;
}
