#pragma once
// Reads one two-digit hexadecimal pair, each digit given as a one-character string.

#include <string_view>

// "0"-"9", "A"-"F" and "a"-"f" read as their digit; any other string (empty, longer, another
// character) reads as 0. The result lies in 0..255 and depends on the arguments alone.
int HexPairToInt(std::string_view high, std::string_view low);
