/*
 * Checks the conversion of two strings, one per hex digit, into a number from 0 to 255 as high
 * times 16 plus low.
 */
#include "core/hex_to_int.h"

#include <gtest/gtest.h>

namespace {

struct PairCase {
    const char* high;
    const char* low;
    int expected;
};

TEST(HexPairToInt, ReadsUpperCaseDigitPairs) {
    const PairCase cases[] = {
        {"F", "F", 255}, {"0", "0", 0},   {"8", "0", 128}, {"1", "A", 26},
        {"9", "9", 153}, {"A", "0", 160}, {"0", "F", 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexPairToInt(c.high, c.low), c.expected) << c.high << c.low;
    }
}

TEST(HexPairToInt, LowerCaseLettersReadAsDigits) {
    EXPECT_EQ(HexPairToInt("f", "f"), 255);
    EXPECT_EQ(HexPairToInt("a", "B"), 0xAB);
}

TEST(HexPairToInt, AnythingElseReadsAsZeroWhateverCameBefore) {
    // Each digit is judged by itself, so a bad one counts as zero while the other keeps its
    // weight: "1" with "" gives 16 and "G" with "1" gives 1. "FF" is bad as well, since a digit is
    // a single character.
    const PairCase cases[] = {
        {"", "", 0},    {"G", "1", 1}, {"#", "F", 15}, {" ", " ", 0},
        {"FF", "1", 1}, {"1", "", 16}, {"g", "z", 0},
    };
    for (const auto& c : cases) {
        // An earlier conversion must not leak into this one.
        ASSERT_EQ(HexPairToInt("F", "F"), 255);
        EXPECT_EQ(HexPairToInt(c.high, c.low), c.expected)
            << "'" << c.high << "' '" << c.low << "'";
    }
}

}  // namespace
