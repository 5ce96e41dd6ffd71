#pragma once
// giflib reading from bytes in memory, for the tests and benchmarks that hold our GIF decoder
// against it. giflib is a test and benchmark dependency only, never part of the program.

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace giflib_memory {

using Bytes = std::vector<std::uint8_t>;

struct Closer {
    void operator()(GifFileType* gif) const {
        int error;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, Closer>;

// Where giflib's reads come from; it must outlive the handle that reads it.
struct MemoryInput {
    const Bytes* bytes;
    std::size_t pos = 0;
};

inline int ReadFromMemory(GifFileType* gif, GifByteType* to, int wanted) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(wanted), input->bytes->size() - input->pos);
    std::memcpy(to, input->bytes->data() + input->pos, n);
    input->pos += n;
    return static_cast<int>(n);
}

// A handle reading from `input`, or null when giflib refuses the header.
inline GifHandle Open(MemoryInput& input) {
    int error = 0;
    return GifHandle(DGifOpen(&input, ReadFromMemory, &error));
}

}  // namespace giflib_memory
