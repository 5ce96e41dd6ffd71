#pragma once
// The ".tnr" scheme file: fifteen channel lines (the five reds, greens, blues in target order),
// "true" or "false" for the background image, and the image path when one is in use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/color_scheme.h"

inline constexpr std::size_t kSchemeLineCount = 17;

// A signed 32-bit integer: leading spaces, an optional "+" or "-", then decimal digits or "$"
// and hexadecimal digits, nothing after. Throws EConvertError
// "'%s' is not a valid integer value" otherwise, a value out of range included; a text of more
// than 64 characters is quoted by its first 64 and "...".
std::int32_t StrToInt(std::string_view text);

// The whole file text: lines 1 to 16 end in CR LF, the path line (only with an image) does not.
// Throws Exception when the path holds a CR or LF, which line 17 cannot carry; `fileName` only
// names the file in that message.
std::string SchemeFileText(const TColorScheme& colors, bool imageSet, std::string_view imagePath,
                           std::string_view fileName);

// CR LF, a lone CR and a lone LF each end a line; a missing line is empty; lines after 17 are
// not read. Assigns lines 1 to 15 to `colors` one after another, so a bad line (EConvertError)
// leaves the earlier channels holding the file's values. Returns line 17 when line 16 is exactly
// "true"; a line 17 longer than a path can be fails as opening it would, EInOutError "I/O error
// 36". Keeps only what it needs of each line, whatever their length.
std::optional<std::string> ReadSchemeText(std::string_view text, TColorScheme& colors);

// Replaces the file without ever leaving a damaged one behind: throws EFCreateError when the new
// file cannot be made (the old one then stays as it was), Exception for a path with a line break.
void WriteSchemeLines(const std::string& fileName, const TColorScheme& colors, bool imageSet,
                      const std::string& imagePath);

// Reads the file as ReadSchemeText does, and no further than the lines it needs; EFOpenError,
// with nothing changed, when it cannot be read or is no regular file (a FIFO, a device).
std::optional<std::string> ReadSchemeLines(const std::string& fileName, TColorScheme& colors);
