#pragma once
// Small image files for the image tests, built byte by byte.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace image_test {

using namespace std::string_literals;

inline void PutU16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void PutU32(std::string& s, std::uint32_t v) {
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}

// A Windows bitmap: file header, info header of `infoSize` bytes (12 is the old OS/2 one),
// masks after a 40-byte header with bit fields, a colour table for 8 bits and fewer, then the
// rows, every pixel byte `pixelByte`. `gap` bytes between the tables and the rows.
struct BmpLayout {
    std::uint32_t infoSize = 40;
    int width = 3;
    int height = 2;  // negative: top-down rows
    int bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::optional<std::uint32_t> pixelOffset{};  // otherwise where the rows begin
    std::uint32_t gap = 0;
    char pixelByte = 0x11;
    // Red, green, blue and alpha masks, where the header or bit fields carry them.
    std::array<std::uint32_t, 4> masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0u};
};

inline std::string BuildBmp(const BmpLayout& b) {
    const bool core = b.infoSize == 12;
    std::string info;
    PutU32(info, b.infoSize);
    if (core) {
        PutU16(info, static_cast<std::uint16_t>(b.width));
        PutU16(info, static_cast<std::uint16_t>(b.height));
        PutU16(info, 1);
        PutU16(info, b.bits);
    } else {
        PutU32(info, static_cast<std::uint32_t>(b.width));
        PutU32(info, static_cast<std::uint32_t>(b.height));
        PutU16(info, 1);
        PutU16(info, b.bits);
        PutU32(info, b.compression);
        PutU32(info, 0);  // image size: left 0, as many writers do
        PutU32(info, 2835);
        PutU32(info, 2835);
        PutU32(info, b.colorsUsed);
        PutU32(info, 0);
        if (b.infoSize >= 108) {
            for (std::uint32_t mask : b.masks) {
                PutU32(info, mask);
            }
        }
    }
    info.resize(b.infoSize, '\0');
    std::string tables;
    if (b.compression == 3 && b.infoSize < 108) {
        for (int i = 0; i < 3; ++i) {
            PutU32(tables, b.masks[i]);
        }
    }
    if (b.bits <= 8) {
        const std::uint32_t colors = b.colorsUsed != 0 ? b.colorsUsed : 1u << b.bits;
        for (std::uint32_t i = 0; i < colors; ++i) {
            const char level = static_cast<char>(0x40 + i % 0x80);
            tables += std::string(3, level);
            if (!core) {
                tables += '\0';
            }
        }
    }
    tables += std::string(b.gap, '\0');
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + tables.size());
    const std::size_t rowBytes = (static_cast<std::size_t>(b.width) * b.bits + 31) / 32 * 4;
    const std::string rows(rowBytes * static_cast<std::size_t>(std::abs(b.height)), b.pixelByte);

    std::string file = "BM";
    PutU32(file, static_cast<std::uint32_t>(offset + rows.size()));
    PutU32(file, 0);
    PutU32(file, b.pixelOffset.value_or(offset));
    return file + info + tables + rows;
}

// A bitmap of `layout` whose pixel data is `data` in place of the fixture's rows.
inline std::string WithPixelData(const BmpLayout& layout, const std::string& data) {
    std::string file = BuildBmp(layout);
    const std::size_t rowBytes =
        (static_cast<std::size_t>(layout.width) * layout.bits + 31) / 32 * 4;
    file.resize(file.size() - rowBytes * static_cast<std::size_t>(std::abs(layout.height)));
    return file + data;
}

// A 2 x 2 GIF of two colours: red, blue in the top row, blue, red below.
inline std::string TinyGif(const std::string& header = "GIF89a") {
    std::string g = header;
    PutU16(g, 2);
    PutU16(g, 2);
    g += "\x80\x00\x00"s;                              // a global table of 2 entries
    g += "\xFF\x00\x00\x00\x00\xFF"s;                  // red, blue
    g += "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00"s;  // the image, no local table
    // Minimum code size 2: clear, 0, 1, 1, 0 (4 bits from here on), end.
    g += "\x02\x03\x44\x02\x05\x00\x3B"s;
    return g;
}

// A 2 x 1 GIF, black then white: half of it fails black text, all of it white text.
inline std::string BlackWhiteGif() {
    static constexpr unsigned char kBytes[] = {
        'G', 'I', 'F', '8', '9',  'a', 2, 0, 1, 0, 0x81, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,   0,
        0,   0,   0,   0,   0x2C, 0,   0, 0, 0, 2, 0,    1, 0, 0, 2, 2, 0x44, 0x0A, 0,    0x3B};
    return {reinterpret_cast<const char*>(kBytes), sizeof kBytes};
}

// A 1 x 1 GIF whose one pixel is of its transparent index, stored as white: a browser shows the
// page's background colour there.
inline std::string TransparentWhiteGif() {
    static constexpr unsigned char kBytes[] = {
        'G',  'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0xFF, 0xFF,
        0xFF, 0,   0,   0,   0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0,    0,
        0,    0,   1,   0,   1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
    return {reinterpret_cast<const char*>(kBytes), sizeof kBytes};
}

}  // namespace image_test
