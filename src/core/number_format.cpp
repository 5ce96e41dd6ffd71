#include "core/number_format.h"

#include <algorithm>

std::string IntToHex(std::int32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto bits = static_cast<std::uint32_t>(value);
    std::string out;
    do {
        out.push_back(kDigits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    if (static_cast<int>(out.size()) < digits) {
        out.append(static_cast<std::size_t>(digits) - out.size(), '0');
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}
