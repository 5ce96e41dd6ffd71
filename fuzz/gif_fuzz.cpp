// Feeds arbitrary bytes to the GIF decoder: any outcome but a failure of its own is a bug.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "gif/gif_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        TGifFile gif;
        gif.LoadFromMemory(std::span<const std::uint8_t>(data, size));
        const TGifBitmap bitmap = gif.TakeBitmap();
        // Every pixel is opaque, whether decoded, missing or beyond the colour table.
        std::uint32_t all = 0xFFFFFFFF;
        for (std::uint32_t pixel : bitmap.Pixels()) {
            all &= pixel;
        }
        if ((all >> 24) != 0xFF) {
            __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
