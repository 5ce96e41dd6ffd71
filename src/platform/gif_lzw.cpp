#include "platform/gif_lzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/gif_file.h"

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

// Reads codes least significant bit first from a 64-bit buffer. Inside a sub-block it is
// topped up with 8 bytes at once and no branch on how many bits are held; only the few refills
// that cross into the next sub-block go byte by byte.
class TBitReader {
public:
    explicit TBitReader(const TImageData& data)
        : next_(data.Blocks.data() + 1),
          end_(data.Blocks.data() + data.Blocks.size()),
          block_end_(next_ + std::min<std::size_t>(data.Blocks[0], data.Blocks.size() - 1)),
          bits_left_(data.Size * 8) {}

    // False once fewer than `bits` bits of data remain: the image ends there.
    bool Read(unsigned bits, unsigned mask, unsigned& code) {
        if (block_end_ - next_ >= 8) [[likely]] {
            // 8 more bytes of this sub-block are there, so the data cannot end in this code.
            buffer_ |= LoadLittleEndian64(next_) << held_;
            next_ += (63 - held_) >> 3;
            held_ |= 56;
        } else {
            RefillAcrossBlocks();
            if (bits > bits_left_) {
                return false;
            }
        }
        code = static_cast<unsigned>(buffer_) & mask;
        buffer_ >>= bits;
        held_ -= bits;
        bits_left_ -= bits;
        return true;
    }

private:
    // Bits above held_ may already hold the low bits of *next_ from a wide load; OR-ing the same
    // byte in again leaves them right.
    void RefillAcrossBlocks() {
        while (held_ <= 56) {
            if (next_ == block_end_) {
                if (block_end_ == end_) {
                    return;  // no more data: bits_left_ stops the reads
                }
                const std::size_t size = *block_end_;
                next_ = block_end_ + 1;
                block_end_ =
                    next_ + std::min<std::size_t>(size, static_cast<std::size_t>(end_ - next_));
                continue;
            }
            buffer_ |= std::uint64_t{*next_++} << held_;
            held_ += 8;
        }
    }

    const std::uint8_t* next_;
    const std::uint8_t* const end_;
    const std::uint8_t* block_end_;
    std::uint64_t bits_left_;
    std::uint64_t buffer_ = 0;
    unsigned held_ = 0;
};

// Copies whole 8-byte chunks; the overshoot lands in slack that later strings overwrite. The
// source always ends at or before the destination starts (the one overlapping case, a string
// built from itself, is split off by the caller), so no chunk reads what it is about to write.
template <class TIndex>
inline void CopyString(TIndex* to, const TIndex* from, std::uint32_t count) {
    TIndex* const end = to + count;
    do {
        std::memcpy(to, from, kCopyBytes);
        to += kCopyBytes / sizeof(TIndex);
        from += kCopyBytes / sizeof(TIndex);
    } while (to < end);
}

// Writes a string held whole in one 64-bit word; the bytes past its end land in slack.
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
// in registers. A string of up to 8 bytes is kept whole in its table entry and written with a
// single store; a longer one is copied from the earlier place in the output where it was
// already written. Once the image is full (or from the start, with no output) only lengths are
// kept. A full table takes no new entries and the codes stay 12 bits wide: that is how
// "deferred clear" streams go on.
template <class TIndex>
TOutcome Walk(const TImageData& data, int min_code_size, TIndex* out, std::size_t pixel_count,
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
    std::array<std::uint64_t, kTableSize> shorts;   // the string itself, when short
    std::array<const TIndex*, kTableSize> sources;  // where a longer string was written
    for (unsigned c = 0; c < clear; ++c) {
        lengths[c] = 1;
        shorts[c] = c;
    }
    lengths[clear] = kControlLength;
    lengths[end_code] = kControlLength;

    TBitReader reader(data);
    unsigned next_free = 0;
    unsigned bits = 0;
    unsigned width_limit = 0;  // 1 << bits
    unsigned mask = 0;
    std::uint32_t prev_len = 0;
    std::uint64_t prev_short = 0;
    TIndex prev_first = 0;
    std::size_t prev_pos = 0;
    std::uint64_t pos = 0;  // pixels yielded; past pixel_count they are only counted
    unsigned code;

    const auto reset = [&]() INLINE_ALWAYS {
        next_free = clear + 2;
        bits = first_bits;
        width_limit = 1u << bits;
        mask = width_limit - 1;
    };
    // The first code after a clear code, or of the stream, must be a literal: it starts the
    // chain of strings. Returns false, with the reason, when the stream stops instead.
    const auto begin_chain = [&](bool after_clear, TStop& stop) INLINE_ALWAYS {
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
                prev_short = code;
                prev_first = static_cast<TIndex>(code);
                prev_pos = pos;
                ++pos;
                stop = pos > pixel_limit ? TStop::TooManyPixels : TStop::DataEnded;
                return stop != TStop::TooManyPixels;
            }
        }
        stop = TStop::DataEnded;
        return false;
    };
    // The table grows by the previous string plus the first index of this one; codes widen
    // when it reaches the next power of two.
    const auto grow_slowly = [&](std::uint32_t new_length) INLINE_ALWAYS {
        if (next_free < kTableSize) {
            lengths[next_free] = new_length;
            ++next_free;
            if (next_free == width_limit && bits < kMaxCodeBits) {
                ++bits;
                width_limit = 1u << bits;
                mask = width_limit - 1;
            }
        }
    };
    const auto prev_element = [&](std::size_t i) {
        return prev_len <= kShort ? static_cast<TIndex>(prev_short >> (kIndexBits * i))
                                  : out[prev_pos + i];
    };

    reset();
    TStop stop;
    if (!begin_chain(false, stop)) {
        return {stop, pos};
    }
    for (;;) {
        if (!reader.Read(bits, mask, code)) {
            return {TStop::DataEnded, pos};
        }
        std::uint32_t length;
        if (code < next_free) [[likely]] {
            length = lengths[code];
            if (pos + length > pixel_count) [[unlikely]] {
                if (length == kControlLength) {
                    if (code == end_code) {
                        return {TStop::EndCode, pos};
                    }
                    reset();
                    if (!begin_chain(true, stop)) {
                        return {stop, pos};
                    }
                    continue;
                }
                // The image is full: write what fits, then only count.
                for (std::size_t i = 0; pos + i < pixel_count; ++i) {
                    out[pos + i] = length <= kShort
                                       ? static_cast<TIndex>(shorts[code] >> (kIndexBits * i))
                                       : sources[code][i];
                }
                grow_slowly(prev_len + 1);
                prev_len = length;
                pos += length;
                break;
            }
            std::uint64_t string;
            TIndex first;
            if (length <= kShort) {
                string = shorts[code];
                first = static_cast<TIndex>(string);
                StoreShort(out + pos, string);
            } else {
                const TIndex* from = sources[code];
                first = *from;
                string = 0;
                CopyString(out + pos, from, length);
            }
            if (next_free + 1 < width_limit) [[likely]] {
                lengths[next_free] = prev_len + 1;
                shorts[next_free] = prev_len < kShort ? prev_short | std::uint64_t{first}
                                                                         << (kIndexBits * prev_len)
                                                      : 0;
                sources[next_free] = out + prev_pos;
                ++next_free;
            } else if (next_free < kTableSize) {
                shorts[next_free] = prev_len < kShort ? prev_short | std::uint64_t{first}
                                                                         << (kIndexBits * prev_len)
                                                      : 0;
                sources[next_free] = out + prev_pos;
                grow_slowly(prev_len + 1);
            }
            prev_short = string;
            prev_first = first;
        } else if (code == next_free) {
            // The code being defined: the previous string followed by its own first index.
            length = prev_len + 1;
            if (pos + length > pixel_count) [[unlikely]] {
                for (std::size_t i = 0; pos + i < pixel_count; ++i) {
                    out[pos + i] = i < prev_len ? prev_element(i) : prev_first;
                }
                grow_slowly(length);
                prev_len = length;
                pos += length;
                break;
            }
            std::uint64_t string = 0;
            if (length <= kShort) {
                string = prev_short | std::uint64_t{prev_first} << (kIndexBits * prev_len);
                StoreShort(out + pos, string);
                shorts[next_free] = string;
            } else {
                CopyString(out + pos, out + prev_pos, prev_len);
                out[pos + prev_len] = prev_first;
            }
            sources[next_free] = out + prev_pos;
            grow_slowly(length);
            prev_short = string;
        } else {
            ThrowBadCode();
        }
        prev_len = length;
        prev_pos = pos;
        pos += length;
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
                if (code == end_code) {
                    return {TStop::EndCode, pos};
                }
                reset();
                if (!begin_chain(true, stop)) {
                    return {stop, pos};
                }
                continue;
            }
        } else if (code == next_free) {
            length = prev_len + 1;
        } else {
            ThrowBadCode();
        }
        if (next_free + 1 < width_limit) [[likely]] {
            lengths[next_free] = prev_len + 1;
            ++next_free;
        } else {
            grow_slowly(prev_len + 1);
        }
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
TOutcome DecodeIndexes(const TImageData& data, int min_code_size, TIndex* out,
                       std::size_t pixel_count, std::uint64_t pixel_limit) {
    return Walk(data, min_code_size, out, pixel_count, pixel_limit);
}

template TOutcome DecodeIndexes(const TImageData&, int, std::uint8_t*, std::size_t, std::uint64_t);
template TOutcome DecodeIndexes(const TImageData&, int, std::uint16_t*, std::size_t, std::uint64_t);

TOutcome CountPixels(const TImageData& data, int min_code_size, std::uint64_t pixel_limit) {
    return Walk<std::uint8_t>(data, min_code_size, nullptr, 0, pixel_limit);
}

}  // namespace gif_lzw
