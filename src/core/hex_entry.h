#pragma once
// The six characters a typed hex colour is read from.

#include <array>
#include <string>
#include <string_view>

// Characters 1 to 6 of `text` (UTF-8), or 2 to 7 when it begins with "#"; a position past the
// end gives "". Characters are passed exactly as typed, whatever they are.
std::array<std::string, 6> HexEntryCharacters(std::string_view text);
