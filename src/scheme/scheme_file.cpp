#include "scheme/scheme_file.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/errors.h"
#include "core/number_format.h"
#include "platform/atomic_file.h"
#include "platform/file_contents.h"

namespace {

// Line 1 + channel * 5 + target: all reds first, then greens, then blues.
constexpr std::array<std::int32_t TStoredColor::*, 3> kChannels = {
    &TStoredColor::Red, &TStoredColor::Green, &TStoredColor::Blue};
constexpr std::size_t kChannelLines = kChannels.size() * kColorTargets.size();
constexpr std::size_t kImageFlagLine = kChannelLines;  // line 16, 0-based
constexpr std::size_t kImagePathLine = kImageFlagLine + 1;

constexpr std::string_view kImageInUse = "true";
constexpr std::string_view kNoImage = "false";
constexpr std::string_view kLineBreak = "\r\n";

TStoredColor& ColorOfLine(TColorScheme& colors, std::size_t line) {
    return colors[kColorTargets[line % kColorTargets.size()]];
}
const TStoredColor& ColorOfLine(const TColorScheme& colors, std::size_t line) {
    return colors[kColorTargets[line % kColorTargets.size()]];
}
constexpr auto ChannelOfLine(std::size_t line) {
    return kChannels[line / kColorTargets.size()];
}

// The value of each byte as a digit, or -1; hexadecimal digits count in either case.
constexpr std::array<std::int8_t, 256> kDigitValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int d = 0; d < 10; ++d) {
        values['0' + d] = static_cast<std::int8_t>(d);
    }
    for (int d = 0; d < 6; ++d) {
        values['A' + d] = static_cast<std::int8_t>(10 + d);
        values['a' + d] = static_cast<std::int8_t>(10 + d);
    }
    return values;
}();

int DigitValue(char c, int base) {
    const int value = kDigitValues[static_cast<unsigned char>(c)];
    return value < base ? value : -1;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    const auto invalid = [text] {
        return EConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) {
        throw invalid();
    }
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) {
        throw invalid();
    }
    // One past the largest magnitude, which only a negative value may reach.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            throw invalid();
        }
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit) {
            throw invalid();
        }
    }
    if (!negative && magnitude == kLimit) {
        throw invalid();
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string SchemeFileText(const TColorScheme& colors, bool imageSet, std::string_view imagePath,
                           std::string_view fileName) {
    if (imageSet && imagePath.find_first_of("\r\n") != std::string_view::npos) {
        // Written as is it would read back as another path and stray lines.
        throw Exception("Cannot save file " + std::string(fileName) +
                        ": the background image path holds a line break");
    }
    std::string text;
    for (std::size_t line = 0; line < kChannelLines; ++line) {
        text += IntToStr(ColorOfLine(colors, line).*ChannelOfLine(line));
        text += kLineBreak;
    }
    text += imageSet ? kImageInUse : kNoImage;
    text += kLineBreak;
    if (imageSet) {
        text += imagePath;
    }
    return text;
}

TSchemeLines SplitSchemeLines(std::string_view text) {
    TSchemeLines lines;
    std::size_t pos = 0;
    for (std::size_t line = 0; line < kSchemeLineCount && pos < text.size(); ++line) {
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        lines[line] = std::string(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size()) {
            const bool cr = text[pos] == '\r';
            ++pos;
            if (cr && pos < text.size() && text[pos] == '\n') {
                ++pos;
            }
        }
    }
    return lines;
}

std::optional<std::string> ReadSchemeText(std::string_view text, TColorScheme& colors) {
    const TSchemeLines lines = SplitSchemeLines(text);
    for (std::size_t line = 0; line < kChannelLines; ++line) {
        ColorOfLine(colors, line).*ChannelOfLine(line) = StrToInt(lines[line]);
    }
    if (lines[kImageFlagLine] != kImageInUse) {
        return std::nullopt;
    }
    return lines[kImagePathLine];
}

void WriteSchemeLines(const std::string& fileName, const TColorScheme& colors, bool imageSet,
                      const std::string& imagePath) {
    const std::string text = SchemeFileText(colors, imageSet, imagePath, fileName);
    try {
        WriteFileAtomically(fileName, text);
    } catch (const AtomicWriteError&) {
        // Whatever step failed (creating, writing, flushing or renaming), the new file could not
        // be created and the old one is untouched, so one message fits them all.
        throw EFCreateError(fileName);
    }
}

std::optional<std::string> ReadSchemeLines(const std::string& fileName, TColorScheme& colors) {
    // A folder, or any other file that cannot be read through, counts as unopenable.
    const FileContents file = ReadFileContents(fileName);
    if (file.error != 0) {
        throw EFOpenError(fileName);
    }
    return ReadSchemeText(file.bytes, colors);
}
