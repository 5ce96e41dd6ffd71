#pragma once
// LZW decoding of one GIF image's data, read straight from its sub-blocks. The shown image is
// decoded into colour indexes; the other images are only run through the code stream.

#include <cstddef>
#include <cstdint>
#include <span>

namespace gif_lzw {

// Elements the caller keeps writable after the image: strings are copied 8 bytes at a time.
inline constexpr std::size_t kOutputSlack = 8;

// An image's data as it lies in the file: from the first sub-block's length byte up to (not
// including) the zero-length terminator, or to the end of the file.
struct TImageData {
    std::span<const std::uint8_t> Blocks;
};

enum class TStop { EndCode, DataEnded, TooManyPixels };

struct TOutcome {
    TStop Stop;
    std::uint64_t Pixels;  // how many pixels the codes yielded, written or not
};

// Throws EGifException("Bad code Size") unless 2 <= size <= 9.
void CheckMinCodeSize(int min_code_size);

// Decodes colour indexes into out[0 .. pixel_count) (out has kOutputSlack more entries;
// pixel_count is below 2^31); 8-bit indexes need a minimum code size of 8 or less. Stops with
// TooManyPixels once the yield passes pixel_limit. Throws EGifException("Bad code") for a code
// the table cannot hold.
template <class TIndex>
TOutcome DecodeIndexes(const TImageData& data, int min_code_size, TIndex* out,
                       std::size_t pixel_count, std::uint64_t pixel_limit);

// The same walk through the codes, writing nothing.
TOutcome CountPixels(const TImageData& data, int min_code_size, std::uint64_t pixel_limit);

}  // namespace gif_lzw
