#pragma once
// A fresh temporary folder for one test, removed with everything in it afterwards, and whole-file
// reads and writes for the tests that work on real files.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace tintorel_test {

// The file's bytes; a file that cannot be opened reads as empty.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file's content; throws if the file cannot be written, so that a fixture which
// did not come about fails where it was made rather than in a later check.
inline void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write the test file " + path.string());
    }
}

// mkdtemp makes the name unique, so tests of one binary that CTest runs in parallel never share
// a folder. Throws if no folder can be made, which fails the test that asked for it.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("tintorel_" TINTOREL_TEST_NAME ".XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int error = errno;
            throw std::system_error(error, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    // Writes a file of that name and gives its path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::string path = File(name);
        WriteWholeFile(path, bytes);
        return path;
    }

private:
    std::filesystem::path path_;
};

}  // namespace tintorel_test
