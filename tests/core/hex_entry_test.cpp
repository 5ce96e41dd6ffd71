/*
 * Checks the split of hex entry text into six one-character strings, comparing the whole array so
 * that unfilled places must be empty strings.
 */
#include "core/hex_entry.h"

#include <gtest/gtest.h>

namespace {

TEST(HexEntryCharacters, TakesTheFirstSixCharactersOrTheSixAfterAHash) {
    using Six = std::array<std::string, 6>;
    struct Case {
        const char* text;
        Six characters;
    };
    // Only one leading hash is dropped, and only at the very start: "##12" keeps its second hash
    // and " #FF" keeps both its space and its hash. Nothing is filtered or changed in case.
    const Case cases[] = {
        {"FF8000", {"F", "F", "8", "0", "0", "0"}},
        {"FF8000AB", {"F", "F", "8", "0", "0", "0"}},
        {"#FF8000", {"F", "F", "8", "0", "0", "0"}},
        {"#FF8000AB", {"F", "F", "8", "0", "0", "0"}},
        {"ff 80", {"f", "f", " ", "8", "0", ""}},
        {"F", {"F", "", "", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
        {"#", {"", "", "", "", "", ""}},
        {"##12", {"#", "1", "2", "", "", ""}},
        {" #FF", {" ", "#", "F", "F", "", ""}},
        // A character typed outside ASCII stays one character, however many bytes it takes.
        {"\xC3\xA9"
         "12\xE2\x82\xAC"
         "45X",
         {"\xC3\xA9", "1", "2", "\xE2\x82\xAC", "4", "5"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexEntryCharacters(c.text), c.characters) << '"' << c.text << '"';
    }
}

}  // namespace
