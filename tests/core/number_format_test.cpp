/*
 * Checks the number to text conversions: hex padded to a minimum width, plain signed decimals, and
 * fixed or shortened decimal places.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    std::int32_t value;
    const char* expected;
};

TEST(NumberFormat, HexPairHasAtLeastTwoDigits) {
    // The width is a minimum, not a cut: 300 is 0x12C and keeps three digits, and a negative value
    // shows all 32 bits of its two's complement, so -5 gives FFFFFFFB.
    const FormatCase cases[] = {{0, "00"},    {10, "0A"},       {255, "FF"},     {300, "12C"},
                                {256, "100"}, {-1, "FFFFFFFF"}, {-5, "FFFFFFFB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HexPair(c.value), c.expected) << c.value;
    }
}

TEST(NumberFormat, HexSixHasAtLeastSixDigits) {
    EXPECT_EQ(HexSix(16711680), "FF0000");
    EXPECT_EQ(HexSix(0), "000000");
    EXPECT_EQ(HexSix(0x80FF), "0080FF");
}

TEST(NumberFormat, DecimalIsPlainSigned) {
    EXPECT_EQ(IntToStr(255), "255");
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

}  // namespace

TEST(NumberFormat, DecimalsWithAPointWhateverTheLocale) {
    struct Case {
        double value;
        int places;
        const char* fixed;
        const char* shortest;
    };
    // The shortest form drops trailing zeros and a bare point, so 20.00 becomes 20. A value that
    // rounds to zero loses its minus sign: -0.04 at one place is 0.0.
    const Case cases[] = {
        {-30.56, 1, "-30.6", "-30.6"}, {65.3846, 2, "65.38", "65.38"}, {20.0, 2, "20.00", "20"},
        {0.5, 3, "0.500", "0.5"},      {-0.04, 1, "0.0", "0"},         {100, 0, "100", "100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedDecimal(c.value, c.places), c.fixed) << c.value;
        EXPECT_EQ(ShortDecimal(c.value, c.places), c.shortest) << c.value;
    }
}
