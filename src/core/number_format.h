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

// `value` with `places` decimals, "." as the point whatever the locale: "-30.6", "0.0".
std::string FixedDecimal(double value, int places);

// The same with the trailing zeros (and a bare point) dropped: "65.38", "20", "0.5".
std::string ShortDecimal(double value, int places);
