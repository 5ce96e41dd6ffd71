// The scheme reader on arbitrary text: only the program's own failures may come out, and what
// it reads must be written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/errors.h"
#include "scheme/scheme_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TColorScheme colors;
    std::optional<std::string> image;
    try {
        image = ReadSchemeText(text, colors);
    } catch (const EConvertError&) {
        return 0;
    }
    const std::string written = SchemeFileText(colors, image.has_value(), image.value_or(""), "f");
    TColorScheme again;
    if (ReadSchemeText(written, again) != image || again != colors) {
        std::abort();
    }
    return 0;
}
