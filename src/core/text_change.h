#pragma once
// The one span that turns a text into another: what lies between their common beginning and
// their common end. Replacing only that span lets a text box keep the rest of its layout.

#include <algorithm>
#include <cstddef>
#include <string_view>

struct TTextChange {
    std::size_t start = 0;     // where old and new first differ
    std::size_t removed = 0;   // characters of the old text replaced from there
    std::size_t inserted = 0;  // characters of the new text put in their place

    bool Empty() const { return removed == 0 && inserted == 0; }
    bool operator==(const TTextChange&) const = default;
};

template <typename Char>
TTextChange ChangedSpan(std::basic_string_view<Char> before, std::basic_string_view<Char> after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t start = 0;
    while (start < shorter && before[start] == after[start]) {
        ++start;
    }
    // The common end may not reach into the common beginning.
    std::size_t end = 0;
    while (end < shorter - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
        ++end;
    }
    return {start, before.size() - start - end, after.size() - start - end};
}
