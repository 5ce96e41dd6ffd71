#include "profile/private_profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "files/atomic_file.h"
#include "files/file_contents.h"

namespace {

// One line of the file; `ending` is "\n" or "\r\n", and for a last line without a line feed
// "\r" or empty.
struct Line {
    std::string_view text;
    std::string_view ending;
};

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    while (!content.empty()) {
        const auto newline = content.find('\n');
        if (newline == std::string_view::npos) {
            // A CR LF file cut after its CR still reads its last value without the CR.
            const bool cr = content.ends_with('\r');
            lines.push_back({content.substr(0, content.size() - (cr ? 1 : 0)),
                             content.substr(content.size() - (cr ? 1 : 0))});
            break;
        }
        const bool crlf = newline > 0 && content[newline - 1] == '\r';
        const std::size_t textLength = crlf ? newline - 1 : newline;
        lines.push_back(
            {content.substr(0, textLength), content.substr(textLength, newline + 1 - textLength)});
        content.remove_prefix(newline + 1);
    }
    return lines;
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// "[name]" with blanks allowed around it; text after the bracket is ignored.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (!trimmed.starts_with('[')) {
        return std::nullopt;
    }
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// "key=value"; comment lines (";") and lines without "=" hold no entry.
std::optional<Entry> ParseEntry(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.starts_with(';')) {
        return std::nullopt;
    }
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return Entry{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// Where a key is, or where it would go: the first section of the name decides for a new key,
// and a key is looked up in every section of that name, first match winning.
struct Location {
    std::optional<std::size_t> keyLine;
    std::optional<std::size_t> insertAfter;  // the section's last entry, or its header
};

Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location found;
    bool inSection = false;
    bool firstSection = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            if (inSection) {
                firstSection = false;
            }
            inSection = EqualsIgnoringCase(*name, section);
            if (inSection && firstSection && !found.insertAfter) {
                found.insertAfter = i;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        const auto entry = ParseEntry(lines[i].text);
        if (!entry) {
            continue;
        }
        if (EqualsIgnoringCase(entry->key, key)) {
            found.keyLine = i;
            return found;
        }
        if (firstSection) {
            found.insertAfter = i;
        }
    }
    return found;
}

// A name or value that breaks the line apart (or reads back as another line) is refused
// rather than written: it would corrupt the file for every other reader.
void CheckWritable(const std::string& section, const std::string& key, const std::string& value) {
    const auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    const std::string_view trimmedKey = Trim(key);
    if (hasLineBreak(section) || section.find(']') != std::string::npos) {
        throw std::invalid_argument("Invalid profile section name");
    }
    if (hasLineBreak(key) || trimmedKey.empty() || key.find('=') != std::string::npos ||
        trimmedKey.starts_with('[') || trimmedKey.starts_with(';')) {
        throw std::invalid_argument("Invalid profile key name");
    }
    if (hasLineBreak(value)) {
        throw std::invalid_argument("Invalid profile value");
    }
}

// Ends a last line that had no line feed, before anything is added after it.
void CompleteLine(std::string& out, std::string_view ending, std::string_view newline) {
    if (ending.empty()) {
        out.append(newline);
    } else if (ending == "\r") {
        out.append("\n");
    }
}

// New lines follow the file's own line ends, so a CR LF file stays CR LF throughout.
std::string_view LineEndingOf(const std::vector<Line>& lines) {
    return !lines.empty() && lines.front().ending == "\r\n" ? "\r\n" : "\n";
}

// The lines of a file one at a time, each kept to its first kKeptLine bytes after its leading
// blanks (which no entry or section needs). Ends as SplitLines does: "\n", or "\r\n".
class LineReader {
public:
    static constexpr std::size_t kKeptLine = std::size_t{64} * 1024;

    explicit LineReader(int fd) : fd_(fd) {}

    // Whether the last line was cut where more than blanks followed; its text then ends in a
    // placeholder byte.
    bool LastLineCut() const { return textAfterCut_; }

    // The next line's kept text; false at the end of the file or on a read error.
    bool Next(std::string& line) {
        line.clear();
        bool cut = false;
        textAfterCut_ = false;
        bool any = false;
        for (;;) {
            if (pos_ == size_ && !Fill()) {
                break;
            }
            any = true;
            const char c = buffer_[pos_++];
            if (c == '\n') {
                break;
            }
            if (line.empty() && (c == ' ' || c == '\t')) {
                continue;
            }
            if (line.size() < kKeptLine) {
                line += c;
            } else {
                cut = true;
                textAfterCut_ = textAfterCut_ || (c != ' ' && c != '\t' && c != '\r');
            }
        }
        if (!any) {
            return false;
        }
        if (!cut && line.ends_with('\r')) {
            line.pop_back();
        } else if (textAfterCut_) {
            // Stands for the rest, so trimming the kept part does not drop blanks inside the
            // value; it lies beyond every value's first 1,023 characters.
            line += '\x01';
        }
        return true;
    }

private:
    bool Fill() {
        if (read_ >= kMaxProfileFileSize) {
            return false;
        }
        const ssize_t n = ReadRetrying(fd_.get(), buffer_, sizeof buffer_);
        if (n <= 0) {
            return false;
        }
        read_ += static_cast<std::size_t>(n);
        pos_ = 0;
        size_ = static_cast<std::size_t>(n);
        return true;
    }

    const FileDescriptor fd_;
    char buffer_[16384];
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    std::size_t read_ = 0;
    bool textAfterCut_ = false;
};

// The file's content with `key` set in `section`, every other line as it was.
std::string WithValue(std::string_view old, std::string_view section, std::string_view key,
                      std::string_view value) {
    const auto lines = SplitLines(old);  // views into `old`
    const std::string_view newline = LineEndingOf(lines);
    const auto found = Find(lines, section, key);

    std::string out;
    out.reserve(old.size() + key.size() + value.size() + section.size() + 8);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (found.keyLine == i) {
            // The key keeps its spelling in the file; only the value changes.
            const std::string_view oldKey = ParseEntry(lines[i].text)->key;
            out.append(oldKey).append("=").append(value);
            out.append(lines[i].ending);
            continue;
        }
        out.append(lines[i].text).append(lines[i].ending);
        if (!found.keyLine && found.insertAfter == i) {
            CompleteLine(out, lines[i].ending, newline);
            out.append(key).append("=").append(value).append(newline);
        }
    }
    if (!found.keyLine && !found.insertAfter) {
        if (!lines.empty()) {
            CompleteLine(out, lines.back().ending, newline);
            if (!Trim(lines.back().text).empty()) {
                out.append(newline);  // a blank line between sections
            }
        }
        out.append("[").append(section).append("]").append(newline);
        out.append(key).append("=").append(value).append(newline);
    }
    return out;
}

std::string ReadForRewrite(const std::string& fileName) {
    FileContents file = ReadFileContents(fileName, kMaxProfileFileSize);
    if (file.error != 0 && file.error != ENOENT) {
        // Writing without the old content would throw away every other line.
        throw AtomicWriteError("Unable to write to " + fileName +
                               ": cannot read it: " + std::strerror(file.error));
    }
    return std::move(file.bytes);
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName) {
    // A file that cannot be read reads like a missing one, and so does a FIFO or a device.
    const int fd = OpenRegularFileForReading(fileName);
    if (fd < 0) {
        return defaultValue;
    }
    LineReader reader(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::size_t>(info.st_size) > kMaxProfileFileSize) {
        return defaultValue;
    }
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    bool inSection = false;
    std::string line;
    while (reader.Next(line)) {
        if (const auto name = SectionName(line)) {
            inSection = EqualsIgnoringCase(*name, wantedSection);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (const auto entry = ParseEntry(line);
            entry && EqualsIgnoringCase(entry->key, wantedKey)) {
            std::string value(entry->value.substr(0, kMaxProfileValueLength));
            if (reader.LastLineCut() && value.size() == entry->value.size()) {
                value.pop_back();  // the placeholder, inside the first 1,023 characters
            }
            return value;
        }
    }
    return defaultValue;
}

void WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName) {
    const ProfileEntry entry{key, value};
    WritePrivateProfileStrings(section, std::span(&entry, 1), fileName);
}

void WritePrivateProfileStrings(const std::string& section, std::span<const ProfileEntry> entries,
                                const std::string& fileName) {
    for (const ProfileEntry& entry : entries) {
        CheckWritable(section, entry.key, entry.value);
    }
    const std::string before = ReadForRewrite(fileName);
    std::string content = before;
    for (const ProfileEntry& entry : entries) {
        content = WithValue(content, Trim(section), Trim(entry.key), entry.value);
    }
    // A window closed where it opened would otherwise cost a rewrite and a flush to the disk
    // at every close. An entry always leaves its section in the file, so equal bytes mean
    // the file is there.
    if (!entries.empty() && content == before) {
        return;
    }
    WriteFileAtomically(fileName, content);
}
