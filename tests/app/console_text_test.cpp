/*
 * Runs ConsoleEscaped over a table of strings: valid UTF-8 stays as it is, while control
 * characters, backslashes and bytes that form no valid UTF-8 become visible escapes.
 */
#include "app/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleText, ControlsAndBytesThatAreNotUtf8ComeOutAsEscapes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // A broken sequence is escaped byte by byte. The last row passes its length, as the
    // constructor would otherwise stop at the zero byte.
    const Case cases[] = {
        {"night.tnr", "night.tnr"},
        {"caf\xC3\xA9 \xE2\x9C\x93.tnr", "caf\xC3\xA9 \xE2\x9C\x93.tnr"},  // UTF-8 stays
        {"\x89PNG\r\n\x1A\n", "\\x89PNG\\r\\n\\x1A\\n"},
        {"we\tird\x7F", "we\\tird\\x7F"},
        {"\x1B]0;owned\a", "\\x1B]0;owned\\a"},  // a terminal title sequence
        {"c1\xC2\x9B"
         "31m",
         "c1\\xC2\\x9B31m"},  // CSI as a C1 control
        {"a\\b", "a\\\\b"},
        {"cut \xE2\x9C", "cut \\xE2\\x9C"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {std::string("nul\0end", 7), "nul\\x00end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConsoleEscaped(c.text), c.shown) << c.shown;
    }
}

}  // namespace
