#include "core/hex_to_int.h"

namespace {

// Anything that is not a single digit counts as 0, so that text the user typed never carries
// over from an earlier conversion.
int DigitValue(std::string_view digit) {
    if (digit.size() != 1) {
        return 0;
    }
    const char c = digit.front();
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return 0;
}

}  // namespace

int HexPairToInt(std::string_view high, std::string_view low) {
    return DigitValue(high) * 16 + DigitValue(low);
}
