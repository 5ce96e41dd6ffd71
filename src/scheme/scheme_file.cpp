#include "scheme/scheme_file.h"

#include <fcntl.h>
#include <limits.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <memory>

#include "core/errors.h"
#include "core/number_format.h"
#include "files/atomic_file.h"
#include "files/file_contents.h"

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
constexpr std::array<int, 256> kDigitValues = [] {
    std::array<int, 256> values{};
    values.fill(-1);
    for (int d = 0; d < 10; ++d) {
        values['0' + d] = d;
    }
    for (int d = 0; d < 6; ++d) {
        values['A' + d] = 10 + d;
        values['a' + d] = 10 + d;
    }
    return values;
}();

int DigitValue(char c, int base) {
    const int value = kDigitValues[static_cast<unsigned char>(c)];
    return value < base ? value : -1;
}

// StrToInt's grammar fed piece by piece, so that a line of any length costs no memory.
class IntegerScanner {
public:
    void Feed(std::string_view piece) {
        for (const char c : piece) {
            if (stage_ == Stage::Invalid) {
                return;
            }
            Take(c);
        }
    }
    bool Invalid() const { return stage_ == Stage::Invalid; }
    std::optional<std::int32_t> Result() const {
        if (stage_ != Stage::Digits || (!negative_ && magnitude_ == kLimit)) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(negative_ ? -magnitude_ : magnitude_);
    }

private:
    // One past the largest magnitude, which only a negative value may reach.
    static constexpr std::int64_t kLimit =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    enum class Stage { Spaces, Sign, Dollar, Digits, Invalid };

    void Take(char c) {
        switch (stage_) {
            case Stage::Spaces:
                if (c == ' ') {
                    return;
                }
                if (c == '+' || c == '-') {
                    negative_ = c == '-';
                    stage_ = Stage::Sign;
                    return;
                }
                [[fallthrough]];
            case Stage::Sign:
                if (c == '$') {
                    base_ = 16;
                    stage_ = Stage::Dollar;
                    return;
                }
                [[fallthrough]];
            case Stage::Dollar:
            case Stage::Digits: {
                const int digit = DigitValue(c, base_);
                magnitude_ = magnitude_ * base_ + digit;
                stage_ = digit < 0 || magnitude_ > kLimit ? Stage::Invalid : Stage::Digits;
                return;
            }
            case Stage::Invalid:
                return;
        }
    }

    Stage stage_ = Stage::Spaces;
    bool negative_ = false;
    int base_ = 10;
    std::int64_t magnitude_ = 0;
};

// A line's text as a message may quote it: its first characters and an ellipsis, so that a
// line of megabytes does not make a message box of megabytes.
constexpr std::size_t kQuotedLength = 64;

std::string Quoted(std::string_view text) {
    if (text.size() <= kQuotedLength) {
        return std::string(text);
    }
    return std::string(text.substr(0, kQuotedLength)) + "...";
}

EConvertError NotAnInteger(std::string_view quoted) {
    return EConvertError("'" + Quoted(quoted) + "' is not a valid integer value");
}

// The longest line 17 that can name a file at all; a longer one fails as opening it would.
constexpr std::size_t kLongestPath = PATH_MAX - 1;

// Lines 1 to 17 of a scheme text fed in pieces, keeping only what the load needs of each: a
// channel line's value and its quotable start, the flag line's first bytes, a path line up
// to the path limit. Tells when nothing more is needed.
class SchemeReader {
public:
    // False once the rest of the text cannot matter.
    bool Feed(std::string_view piece) {
        for (std::size_t i = 0; i < piece.size() && !Done(); ++i) {
            const char c = piece[i];
            if (afterCr_) {
                afterCr_ = false;
                if (c == '\n') {
                    continue;  // the LF of a CR LF
                }
            }
            if (c == '\r' || c == '\n') {
                afterCr_ = c == '\r';
                ++line_;
                continue;
            }
            Take(c);
        }
        return !Done();
    }

    // Assigns the channels in line order; the image path when line 16 is exactly "true".
    std::optional<std::string> Apply(TColorScheme& colors) const {
        for (std::size_t line = 0; line < kChannelLines; ++line) {
            const std::optional<std::int32_t> value = channels_[line].Result();
            if (!value) {
                throw NotAnInteger(starts_[line]);
            }
            ColorOfLine(colors, line).*ChannelOfLine(line) = *value;
        }
        if (flag_ != kImageInUse) {
            return std::nullopt;
        }
        if (path_.size() > kLongestPath) {
            throw EInOutError("I/O error " + std::to_string(ENAMETOOLONG), ENAMETOOLONG);
        }
        return path_;
    }

private:
    bool Done() const {
        if (line_ > kImagePathLine || path_.size() > kLongestPath ||
            (line_ > kImageFlagLine && flag_ != kImageInUse)) {
            return true;
        }
        // Past a bad channel line nothing counts, once its quotable start is kept.
        return bad_ < line_ || (bad_ == line_ && starts_[bad_].size() > kQuotedLength);
    }

    void Take(char c) {
        if (line_ < kChannelLines) {
            channels_[line_].Feed(std::string_view(&c, 1));
            if (starts_[line_].size() <= kQuotedLength) {
                starts_[line_] += c;
            }
            if (bad_ == kNone && channels_[line_].Invalid()) {
                bad_ = line_;
            }
        } else if (line_ == kImageFlagLine) {
            if (flag_.size() <= kImageInUse.size()) {
                flag_ += c;
            }
        } else {
            path_ += c;
        }
    }

    static constexpr std::size_t kNone = kSchemeLineCount;
    std::size_t line_ = 0;
    std::size_t bad_ = kNone;  // the first channel line that can no longer be an integer
    bool afterCr_ = false;
    std::array<IntegerScanner, kChannelLines> channels_{};
    std::array<std::string, kChannelLines> starts_{};
    std::string flag_;
    std::string path_;  // at most one byte beyond the limit
};

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    IntegerScanner scanner;
    scanner.Feed(text);
    if (const auto value = scanner.Result()) {
        return *value;
    }
    throw NotAnInteger(text);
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

std::optional<std::string> ReadSchemeText(std::string_view text, TColorScheme& colors) {
    SchemeReader reader;
    reader.Feed(text);
    return reader.Apply(colors);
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
    // A folder, a FIFO or a device, or any other file that cannot be read through, counts as
    // unopenable; nothing changes until the lines are read.
    const FileDescriptor fd(OpenRegularFileForReading(fileName));
    if (fd.get() < 0) {
        throw EFOpenError(fileName);
    }
    SchemeReader reader;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ReadRetrying(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            throw EFOpenError(fileName);
        }
        if (n == 0 || !reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            break;
        }
    }
    return reader.Apply(colors);
}
