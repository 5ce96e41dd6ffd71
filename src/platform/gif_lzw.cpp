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

[[noreturn]] void ThrowBadCode() { throw EGifException("Bad code"); }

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
            buffer_ |= LoadLittleEndian64(next_) << held_;
            next_ += (63 - held_) >> 3;
            held_ |= 56;
        } else {
            RefillAcrossBlocks();
        }
        if (bits > bits_left_) [[unlikely]] {
            return false;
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
                block_end_ = next_ + std::min<std::size_t>(size, static_cast<std::size_t>(end_ - next_));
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

// Literal codes as strings of one index each, with room for the 8-byte copies.
template <class TIndex>
struct TLiterals {
    std::array<TIndex, 512 + kCopyBytes> values;
    TLiterals() {
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<TIndex>(i);
        }
    }
};

// The walk through the code stream. Written as one function so that the table's state stays in
// registers: each table entry points at an earlier place in the output where its string was
// already written, so a code is emitted with a few wide copies instead of a walk down a prefix
// chain. Once the image is full (or from the start, with no output) only lengths are kept.
// A full table takes no new entries and the codes stay 12 bits wide: that is how "deferred
// clear" streams go on.
template <class TIndex>
TOutcome Walk(const TImageData& data, int min_code_size, TIndex* out, std::size_t pixel_count,
              std::uint64_t pixel_limit) {
    static const TLiterals<TIndex> literals;
    const unsigned clear = 1u << min_code_size;
    const unsigned first_bits = static_cast<unsigned>(min_code_size) + 1;

    std::array<std::uint32_t, kTableSize> lengths;
    std::array<const TIndex*, kTableSize> sources;
    for (unsigned c = 0; c < clear; ++c) {
        lengths[c] = 1;
        sources[c] = literals.values.data() + c;
    }

    TBitReader reader(data);
    unsigned next_free = clear + 2;
    unsigned bits = first_bits;
    unsigned mask = (1u << bits) - 1;
    bool has_prev = false;
    bool after_clear = false;
    std::uint32_t prev_len = 0;
    std::size_t prev_pos = 0;
    std::size_t pos = 0;
    unsigned code;

    // Clear and end codes, both rare. Returns true when the stream has ended.
    const auto control = [&](unsigned c) {
        if (c == clear) {
            next_free = clear + 2;
            bits = first_bits;
            mask = (1u << bits) - 1;
            has_prev = false;
            after_clear = true;
            return false;
        }
        if (after_clear) {
            ThrowBadCode();  // an end code right after a clear code
        }
        return true;
    };
    // The table grows by the previous string plus the first index of the current one.
    const auto grow = [&] {
        if (has_prev && next_free < kTableSize) {
            lengths[next_free] = prev_len + 1;
            sources[next_free] = out + prev_pos;
            ++next_free;
            if (next_free == (1u << bits) && bits < kMaxCodeBits) {
                ++bits;
                mask = (1u << bits) - 1;
            }
        }
    };

    while (reader.Read(bits, mask, code)) {
        const TIndex* from;
        std::uint32_t length;
        bool self_built = false;  // the code about to be added: previous string + its first
        if (code < next_free && code - clear > 1) {  // unsigned: literals wrap far above 1
            from = sources[code];
            length = lengths[code];
        } else if (code - clear <= 1) {
            if (control(code)) {
                return {TStop::EndCode, pos};
            }
            continue;
        } else if (code == next_free && has_prev) {
            from = out + prev_pos;
            length = prev_len + 1;
            self_built = true;
        } else {
            ThrowBadCode();
        }
        grow();
        has_prev = true;
        after_clear = false;
        prev_len = length;

        if (length > pixel_count - pos) [[unlikely]] {
            // The image is full: write what fits one by one, then only count.
            for (std::size_t i = 0; pos + i < pixel_count; ++i) {
                out[pos + i] = from[i];
            }
            pos += length;
            break;
        }
        if (self_built) {
            CopyString(out + pos, from, length - 1);
            out[pos + length - 1] = *from;
        } else {
            CopyString(out + pos, from, length);
        }
        prev_pos = pos;
        pos += length;
    }

    std::uint64_t count = pos;
    if (count <= pixel_count) {
        return {TStop::DataEnded, count};  // the loop above ran out of data
    }
    if (count > pixel_limit) {
        return {TStop::TooManyPixels, count};
    }
    while (reader.Read(bits, mask, code)) {
        std::uint32_t length;
        if (code < next_free && code - clear > 1) {
            length = lengths[code];
        } else if (code - clear <= 1) {
            if (control(code)) {
                return {TStop::EndCode, count};
            }
            continue;
        } else if (code == next_free && has_prev) {
            length = prev_len + 1;
        } else {
            ThrowBadCode();
        }
        if (has_prev && next_free < kTableSize) {
            lengths[next_free] = prev_len + 1;
            ++next_free;
            if (next_free == (1u << bits) && bits < kMaxCodeBits) {
                ++bits;
                mask = (1u << bits) - 1;
            }
        }
        has_prev = true;
        after_clear = false;
        prev_len = length;
        count += length;
        if (count > pixel_limit) {
            return {TStop::TooManyPixels, count};
        }
    }
    return {TStop::DataEnded, count};
}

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

template TOutcome DecodeIndexes(const TImageData&, int, std::uint8_t*, std::size_t,
                                std::uint64_t);
template TOutcome DecodeIndexes(const TImageData&, int, std::uint16_t*, std::size_t,
                                std::uint64_t);

TOutcome CountPixels(const TImageData& data, int min_code_size, std::uint64_t pixel_limit) {
    return Walk<std::uint8_t>(data, min_code_size, nullptr, 0, pixel_limit);
}

}  // namespace gif_lzw
