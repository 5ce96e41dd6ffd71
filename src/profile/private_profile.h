#pragma once
// The private-profile functions: one key of an INI file read or written per call, the file
// opened and closed each time and nothing cached. Sections and keys compare without regard
// to (ASCII) case; every line the call does not write stays exactly as it was.

#include <cstddef>
#include <span>
#include <string>

// The most characters a read returns; longer values are cut there.
inline constexpr std::size_t kMaxProfileValueLength = 1023;

// A file larger than this reads as missing and is not rewritten: a write holds it whole.
inline constexpr std::size_t kMaxProfileFileSize = std::size_t{16} * 1024 * 1024;

// The value of `key` in `section` of `fileName`, or `defaultValue` where the file, the section
// or the key is missing. Never fails: a file that cannot be read counts as missing, and so does
// one that is no regular file. Reads line by line, keeping at most the first 64 KiB of a line
// (after its leading blanks), so a line of megabytes costs no more than that.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);

// Sets `key` in `section` to `value`: an existing key in place, a new key at the end of its
// section, a new section at the end of the file, which is created when missing. Throws
// AtomicWriteError when the file cannot be read or written (it is then unchanged), and
// std::invalid_argument for a name or value that would not read back as the same line.
void WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName);

struct ProfileEntry {
    std::string key;
    std::string value;
};

// Sets several keys of one section in one rewrite of the file: the bytes come out as from one
// WritePrivateProfileString call per entry, in order. Refuses every entry or none; throws as
// WritePrivateProfileString does, and then nothing is written. A file that the entries would
// leave as it is is not rewritten.
void WritePrivateProfileStrings(const std::string& section, std::span<const ProfileEntry> entries,
                                const std::string& fileName);
