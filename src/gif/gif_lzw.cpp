#include "gif/gif_lzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "gif/gif_file.h"

namespace gif_lzw {
namespace {

constexpr unsigned kMaxCodeBits = 12;
constexpr unsigned kTableSize = 1u << kMaxCodeBits;
constexpr std::size_t kCopyBytes = 8;

// The walk's rare paths are lambdas over its state; a call that is not inlined would pin that
// state in memory, where every byte written to the output forces it to be read again.
#define INLINE_ALWAYS __attribute__((always_inline))

[[noreturn]] void ThrowBadCode() {
    throw EGifException("Bad code");
}

std::uint64_t LoadLittleEndian64(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// Reads codes least significant bit first from a buffer that holds the data of several
// sub-blocks joined, their length bytes left out. Each code is cut out of one 8-byte load at
// the current byte, and nothing but the byte and the bit within it are kept; the buffer is
// topped up once fewer than 8 bytes remain, and only the last codes of the image, in its final
// 7 bytes, are put together byte by byte.
class TBitReader {
public:
    static constexpr std::size_t kBufferBytes = 4096;
    using TBuffer = std::array<std::uint8_t, kBufferBytes>;

    TBitReader(TSubBlocks& blocks, TBuffer& buffer)
        : blocks_(blocks), buffer_(buffer), next_(buffer.data()), end_(buffer.data()) {
        TopUp();
    }

    // False once fewer than `bits` bits of data remain: the image ends there.
    bool Read(unsigned bits, unsigned mask, unsigned& code) {
        if (reinterpret_cast<std::uintptr_t>(next_) <= fast_end_) [[likely]] {
            // The 8 bytes hold the at most 7 + 12 bits needed.
            code = static_cast<unsigned>(LoadLittleEndian64(next_) >> shift_) & mask;
            shift_ += bits;
            next_ += shift_ >> 3;
            shift_ &= 7;
            return true;
        }
        return ReadNearEnd(bits, mask, code);
    }

private:
    // Moves the unread bytes to the front and appends sub-blocks while a whole one still fits.
    void TopUp() {
        const std::size_t left = static_cast<std::size_t>(end_ - next_);
        std::memmove(buffer_.data(), next_, left);
        next_ = buffer_.data();
        end_ = next_ + left;
        while (!ended_ && static_cast<std::size_t>(buffer_.data() + kBufferBytes - end_) >=
                              TSubBlocks::kMaxBlock) {
            const std::size_t got = blocks_.Next(end_);
            ended_ = got == 0;
            end_ += got;
        }
        // The last place an 8-byte load stays inside the data.
        fast_end_ = reinterpret_cast<std::uintptr_t>(end_) - 8;
    }

    bool ReadNearEnd(unsigned bits, unsigned mask, unsigned& code) {
        if (!ended_) {
            TopUp();
            if (reinterpret_cast<std::uintptr_t>(next_) <= fast_end_) {
                return Read(bits, mask, code);
            }
        }
        std::uint64_t word = 0;
        unsigned have = 0;
        for (const std::uint8_t* at = next_; at < end_; ++at, have += 8) {
            word |= std::uint64_t{*at} << have;
        }
        if (have < shift_ + bits) {
            return false;
        }
        code = static_cast<unsigned>(word >> shift_) & mask;
        shift_ += bits;
        next_ += shift_ >> 3;
        shift_ &= 7;
        return true;
    }

    TSubBlocks& blocks_;
    TBuffer& buffer_;
    std::uint8_t* next_;
    std::uint8_t* end_;
    std::uintptr_t fast_end_ = 0;
    unsigned shift_ = 0;  // bits of *next_ already read
    bool ended_ = false;
};

// Copies whole 8-byte chunks; the overshoot lands in slack that later strings overwrite. The
// source starts before the destination, so a chunk that reaches into the destination reads
// what an earlier chunk already wrote there.
template <class TIndex>
inline void CopyString(TIndex* to, const TIndex* from, std::uint32_t count) {
    TIndex* const end = to + count;
    do {
        std::uint64_t chunk;
        std::memcpy(&chunk, from, kCopyBytes);
        std::memcpy(to, &chunk, kCopyBytes);
        to += kCopyBytes / sizeof(TIndex);
        from += kCopyBytes / sizeof(TIndex);
    } while (to < end);
}

template <class TIndex>
inline const TIndex* StringAt(std::uint64_t address) {
    // The table keeps addresses in its words: the cast is the design, and costs nothing here.
    return reinterpret_cast<const TIndex*>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::uintptr_t>(address));
}

// Writes a string held whole in one 64-bit word, first index lowest; the bytes past its end
// land in slack.
template <class TIndex>
inline void StoreShort(TIndex* to, std::uint64_t string) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &string, kCopyBytes);
    } else {
        for (std::size_t i = 0; i < kCopyBytes / sizeof(TIndex); ++i) {
            to[i] = static_cast<TIndex>(string >> (8 * sizeof(TIndex) * i));
        }
    }
}

// The walk through the code stream, written as one function so that the table's state stays
// in registers. Each table entry holds its string itself when it is short (up to 8 bytes,
// written with a single store) or else where in the output it was written first. A new entry
// is the previous string plus the first index of this one; it is put together in a register
// (reading it back from the output instead would wait on the two stores just made there, far
// slower). Once the image is full (or from the start, with no output) only lengths are kept. A
// full table takes no new entries and the codes stay 12 bits wide: that is how "deferred clear"
// streams go on.
template <class TIndex>
TOutcome Walk(TSubBlocks& data, int min_code_size, TIndex* out, std::size_t pixel_count,
              std::uint64_t pixel_limit) {
    constexpr std::uint32_t kShort = kCopyBytes / sizeof(TIndex);
    constexpr unsigned kIndexBits = 8 * sizeof(TIndex);
    // The clear and end codes' length: more than any image holds, so the hot loop's room check
    // sends them to the rare path.
    constexpr std::uint32_t kControlLength = 0x80000000u;
    const unsigned clear = 1u << min_code_size;
    const unsigned end_code = clear + 1;
    const unsigned first_bits = static_cast<unsigned>(min_code_size) + 1;

    std::array<std::uint32_t, kTableSize> lengths;
    std::array<std::uint64_t, kTableSize> strings;  // the string, or the address it was written at
    for (unsigned c = 0; c < clear; ++c) {
        lengths[c] = 1;
        strings[c] = c;
    }
    lengths[clear] = kControlLength;
    lengths[end_code] = kControlLength;

    // Apart from the reader, so that the sub-blocks' copying into it leaves the reader's state
    // in registers.
    TBitReader::TBuffer buffer;
    TBitReader reader(data, buffer);
    unsigned next_free = 0;
    unsigned bits = 0;
    unsigned mask = 0;  // (1 << bits) - 1
    std::uint32_t prev_len = 0;
    std::uint64_t pos = 0;  // pixels yielded; past pixel_count they are only counted
    unsigned code;
    TStop stop = TStop::DataEnded;

    const auto reset = [&]() INLINE_ALWAYS {
        next_free = clear + 2;
        bits = first_bits;
        mask = (1u << bits) - 1;
    };
    // Enters the previous string plus one index. The codes widen when the table reaches the
    // next power of two; a full table takes nothing more.
    const auto insert = [&](std::uint64_t string) INLINE_ALWAYS {
        if (next_free >= mask) [[unlikely]] {
            if (next_free == kTableSize) {
                return;
            }
            if (bits < kMaxCodeBits) {
                ++bits;
                mask = 2 * mask + 1;
            }
        }
        lengths[next_free] = prev_len + 1;
        strings[next_free] = string;
        ++next_free;
    };
    // The first code after a clear code, or of the stream, must be a literal: it starts the
    // chain of strings. Returns false, with the reason in `stop`, when the stream stops instead.
    const auto begin_chain = [&](bool after_clear) INLINE_ALWAYS {
        while (reader.Read(bits, mask, code)) {
            if (code == clear) {
                after_clear = true;
            } else if (code == end_code) {
                if (after_clear) {
                    ThrowBadCode();  // an end code right after a clear code
                }
                stop = TStop::EndCode;
                return false;
            } else if (code > clear) {
                ThrowBadCode();  // no string yet to build this code from
            } else {
                if (pos < pixel_count) {
                    out[pos] = static_cast<TIndex>(code);
                }
                prev_len = 1;
                ++pos;
                stop = pos > pixel_limit ? TStop::TooManyPixels : TStop::DataEnded;
                return stop != TStop::TooManyPixels;
            }
        }
        stop = TStop::DataEnded;
        return false;
    };
    // A clear or end code in the middle of the stream; false when the stream stops there.
    const auto control = [&]() INLINE_ALWAYS {
        if (code == end_code) {
            stop = TStop::EndCode;
            return false;
        }
        reset();
        return begin_chain(true);
    };

    reset();
    if (!begin_chain(false)) {
        return {stop, pos};
    }
    if (pos < pixel_count) {
        // The output as pointers: fewer values live across the loop than with out and pos.
        TIndex* to = out + pos;
        std::size_t room = pixel_count - pos;
        std::uint64_t prev_short = to[-1];  // the previous string, while it is short
        const auto count_from = [&](std::uint32_t length) INLINE_ALWAYS {
            prev_len = length;
            pos = static_cast<std::uint64_t>(to - out) + length;
        };
        for (;;) {
            if (!reader.Read(bits, mask, code)) {
                return {TStop::DataEnded, static_cast<std::uint64_t>(to - out)};
            }
            std::uint32_t length;
            std::uint64_t string;
            TIndex first;
            if (code < next_free) [[likely]] {
                length = lengths[code];
                string = strings[code];
                if (length > room) [[unlikely]] {
                    if (length == kControlLength) {
                        pos = static_cast<std::uint64_t>(to - out);
                        if (!control()) {
                            return {stop, pos};
                        }
                        if (pos >= pixel_count) {
                            break;
                        }
                        to = out + pos;
                        room = pixel_count - pos;
                        prev_short = code;
                        continue;
                    }
                    // The image is full: write what fits, then only count.
                    for (std::size_t i = 0; i < room; ++i) {
                        to[i] = length <= kShort ? static_cast<TIndex>(string >> (kIndexBits * i))
                                                 : StringAt<TIndex>(string)[i];
                    }
                    insert(0);
                    count_from(length);
                    break;
                }
                if (length <= kShort) {
                    first = static_cast<TIndex>(string);
                    StoreShort(to, string);
                } else {
                    first = *StringAt<TIndex>(string);
                    CopyString(to, StringAt<TIndex>(string), length);
                }
            } else if (code == next_free) {
                // The code being defined: the previous string followed by its own first index.
                length = prev_len + 1;
                const TIndex* const prev = to - prev_len;
                first = *prev;
                if (length > room) [[unlikely]] {
                    for (std::size_t i = 0; i < room; ++i) {
                        to[i] = prev[i < prev_len ? i : 0];
                    }
                    insert(0);
                    count_from(length);
                    break;
                }
                if (length <= kShort) {
                    string = prev_short | std::uint64_t{first} << (kIndexBits * prev_len);
                    StoreShort(to, string);
                } else {
                    string = 0;
                    CopyString(to, prev, prev_len);
                    to[prev_len] = first;
                }
            } else {
                ThrowBadCode();
            }
            insert(prev_len < kShort ? prev_short | std::uint64_t{first} << (kIndexBits * prev_len)
                                     : reinterpret_cast<std::uintptr_t>(to - prev_len));
            prev_short = string;
            prev_len = length;
            to += length;
            room -= length;
        }
    }

    // Only counting from here on: the image is full.
    if (pos > pixel_limit) {
        return {TStop::TooManyPixels, pos};
    }
    for (;;) {
        if (!reader.Read(bits, mask, code)) {
            return {TStop::DataEnded, pos};
        }
        std::uint32_t length;
        if (code < next_free) [[likely]] {
            length = lengths[code];
            if (length == kControlLength) [[unlikely]] {
                if (!control()) {
                    return {stop, pos};
                }
                continue;
            }
        } else if (code == next_free) {
            length = prev_len + 1;
        } else {
            ThrowBadCode();
        }
        insert(0);
        prev_len = length;
        pos += length;
        if (pos > pixel_limit) {
            return {TStop::TooManyPixels, pos};
        }
    }
}

#undef INLINE_ALWAYS

}  // namespace

void CheckMinCodeSize(int min_code_size) {
    if (min_code_size < 2 || min_code_size > 9) {
        throw EGifException("Bad code Size");
    }
}

template <class TIndex>
TOutcome DecodeIndexes(TSubBlocks& data, int min_code_size, TIndex* out, std::size_t pixel_count,
                       std::uint64_t pixel_limit) {
    return Walk(data, min_code_size, out, pixel_count, pixel_limit);
}

template TOutcome DecodeIndexes(TSubBlocks&, int, std::uint8_t*, std::size_t, std::uint64_t);
template TOutcome DecodeIndexes(TSubBlocks&, int, std::uint16_t*, std::size_t, std::uint64_t);

TOutcome CountPixels(TSubBlocks& data, int min_code_size, std::uint64_t pixel_limit) {
    return Walk<std::uint8_t>(data, min_code_size, nullptr, 0, pixel_limit);
}

}  // namespace gif_lzw
