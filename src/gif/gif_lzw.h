#pragma once
// LZW decoding of one GIF image's data, taken from its sub-blocks one after another. The shown
// image is decoded into colour indexes; the other images are only run through the code stream.

#include <cstddef>
#include <cstdint>

namespace gif_lzw {

// Elements the caller keeps writable after the image: strings are copied 8 bytes at a time.
inline constexpr std::size_t kOutputSlack = 8;

// An image's data as it lies in the file, handed out one sub-block after another up to the
// zero-length terminator or the end of the file.
class TSubBlocks {
public:
    static constexpr std::size_t kMaxBlock = 255;

    virtual ~TSubBlocks() = default;
    // Copies the next sub-block's bytes to `to` (room for kMaxBlock) and gives how many: fewer
    // than its length where the data ends inside it, 0 at the terminator, where the data ends,
    // and from then on.
    virtual std::size_t Next(std::uint8_t* to) = 0;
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
TOutcome DecodeIndexes(TSubBlocks& data, int min_code_size, TIndex* out, std::size_t pixel_count,
                       std::uint64_t pixel_limit);

// The same walk through the codes, writing nothing.
TOutcome CountPixels(TSubBlocks& data, int min_code_size, std::uint64_t pixel_limit);

}  // namespace gif_lzw
