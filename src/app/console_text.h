#pragma once
// Text for the console, where a file's name or contents is printed as a terminal can show it.

#include <string>
#include <string_view>

// `text` with its control characters (C0, DEL and C1) and the bytes that are not UTF-8 as
// escapes ("\t", "\x1B", "\x89"), and a backslash as "\\", so that nothing printed can move
// the cursor, retitle the terminal or hide what follows; the rest as it is.
std::string ConsoleEscaped(std::string_view text);
