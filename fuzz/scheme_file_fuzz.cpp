// The scheme reader on arbitrary text: only the program's own failures may come out, reading
// the text from a file gives what reading it from memory gives, and what it reads must be
// written and read back unchanged.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "scheme/scheme_file.h"

namespace {

struct Outcome {
    TColorScheme colors;
    std::optional<std::string> image;
    std::string failure;  // empty when the text was read
};

template <typename Read>
Outcome Run(Read read) {
    Outcome outcome;
    try {
        outcome.image = read(outcome.colors);
    } catch (const EConvertError& e) {
        outcome.failure = e.what();
    } catch (const EInOutError& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

const std::string& FilePath() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "scheme_file_fuzz.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
        return pattern + "/input.tnr";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Outcome fromText = Run([&](TColorScheme& c) { return ReadSchemeText(text, c); });

    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << text;
    const Outcome fromFile = Run([&](TColorScheme& c) { return ReadSchemeLines(FilePath(), c); });
    if (fromFile.failure != fromText.failure || fromFile.colors != fromText.colors ||
        fromFile.image != fromText.image) {
        std::abort();
    }
    if (!fromText.failure.empty()) {
        return 0;
    }
    const std::string written = SchemeFileText(fromText.colors, fromText.image.has_value(),
                                               fromText.image.value_or(""), "f");
    TColorScheme again;
    if (ReadSchemeText(written, again) != fromText.image || again != fromText.colors) {
        std::abort();
    }
    return 0;
}
