#include "core/text_change.h"

#include <gtest/gtest.h>

namespace {

TEST(TextChange, ReplacesOnlyTheSpanBetweenTheCommonBeginningAndEnd) {
    struct Case {
        std::string_view before;
        std::string_view after;
        TTextChange expected;
    };
    const Case cases[] = {
        {"", "", {0, 0, 0}},
        {"same", "same", {4, 0, 0}},
        {"", "new", {0, 0, 3}},
        {"old", "", {0, 3, 0}},
        {R"(BGCOLOR="#FFFFFF" TEXT)", R"(BGCOLOR="#FEFFFF" TEXT)", {11, 1, 1}},
        {"abcdef", "aXcdeY", {1, 5, 5}},
        {"ab", "abcd", {2, 0, 2}},
        {"cdab", "ab", {0, 2, 0}},
        // Repeats at the seam: the end must not count characters the beginning already took.
        {"aaa", "aaaa", {3, 0, 1}},
        {"aaaa", "aa", {2, 2, 0}},
        {"abab", "ab", {2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + std::string(c.after));
        const TTextChange change = ChangedSpan(c.before, c.after);
        EXPECT_EQ(change, c.expected);
        // Applying the change to the old text gives the new one.
        std::string applied(c.before);
        applied.replace(change.start, change.removed,
                        c.after.substr(change.start, change.inserted));
        EXPECT_EQ(applied, c.after);
    }
}

}  // namespace
