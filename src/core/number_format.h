#pragma once
// The number forms of the read-outs, the tag and the scheme file.

#include <cstdint>
#include <string>

// Upper-case hexadecimal with at least `digits` digits; negative values as their eight-digit
// two's complement.
std::string IntToHex(std::int32_t value, int digits);

inline std::string HexPair(std::int32_t value) {
    return IntToHex(value, 2);
}
inline std::string HexSix(std::int32_t value) {
    return IntToHex(value, 6);
}

// Plain signed decimal: no padding, no "+".
std::string IntToStr(std::int32_t value);
