// Any file content, any section, key and value: reading never fails, a write either refuses
// the name or value or reads back as written, and no other key changes its value.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "profile/private_profile.h"

namespace {

// Every run writes only here, and the folder goes when the process ends.
const std::string& ProfilePath() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "private_profile_fuzz.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        static const std::string folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
        return pattern + "/Fuzz.ini";
    }();
    return path;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(32);
    const std::string key = input.ConsumeRandomLengthString(32);
    const std::string value = input.ConsumeRandomLengthString(1100);
    const std::string otherSection = input.ConsumeRandomLengthString(32);
    const std::string otherKey = input.ConsumeRandomLengthString(32);
    const std::string content = input.ConsumeRemainingBytesAsString();

    const std::string& path = ProfilePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;

    const std::string otherBefore = GetPrivateProfileString(otherSection, otherKey, "\x01", path);
    try {
        WritePrivateProfileString(section, key, value, path);
    } catch (const std::invalid_argument&) {
        if (ReadWhole(path) != content) {
            std::abort();  // a refused write changed the file
        }
        return 0;
    }
    const std::string written = ReadWhole(path);
    const std::string expected(Trim(value).substr(0, kMaxProfileValueLength));
    if (GetPrivateProfileString(section, key, "\x01", path) != expected) {
        std::abort();
    }
    const bool sameKey = SameName(section, otherSection) && SameName(key, otherKey);
    if (!sameKey && GetPrivateProfileString(otherSection, otherKey, "\x01", path) != otherBefore) {
        std::abort();
    }
    WritePrivateProfileString(section, key, value, path);
    if (ReadWhole(path) != written) {
        std::abort();  // writing the same value again must change nothing
    }

    // Two keys in one rewrite give the bytes of two single writes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    const ProfileEntry entries[] = {{key, value}, {otherKey, value}};
    bool refused = false;
    try {
        WritePrivateProfileStrings(section, entries, path);
    } catch (const std::invalid_argument&) {
        refused = true;
    }
    const std::string together = ReadWhole(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    try {
        for (const ProfileEntry& entry : entries) {
            WritePrivateProfileString(section, entry.key, entry.value, path);
        }
    } catch (const std::invalid_argument&) {
        if (!refused || together != content) {
            std::abort();  // refused in part, or written although refused
        }
        return 0;
    }
    if (refused || ReadWhole(path) != together) {
        std::abort();
    }
    return 0;
}
