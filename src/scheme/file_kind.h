#pragma once
// What the program opens by name, whether given on the command line or dropped on the window:
// a scheme, or an image for the background. The extension decides, in any case.

#include <string_view>

enum class TFileKind { Scheme, Image, Other };

// ".tnr" a scheme; ".bmp" and ".gif" an image; anything else, or no extension, neither.
TFileKind FileKindOf(std::string_view path);
