#pragma once
// A photo-like 24-bit Windows bitmap for the benchmarks: smooth gradients under fine noise, so
// that nearly every pixel differs from its neighbours, as in a camera's picture.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int kPhotoWidth = 4000;
inline constexpr int kPhotoHeight = 3000;

// The pixels the program decodes it to: 4 bytes each.
inline constexpr double kPhotoDecodedBytes = double{kPhotoWidth} * kPhotoHeight * 4;

// Writes the bitmap to `path`; false when it cannot be written.
inline bool WritePhotoBitmap(const std::string& path) {
    const int w = kPhotoWidth;
    const int h = kPhotoHeight;
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(w) * 3;  // already a multiple of 4
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(pixelBytes));
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    file[26] = 1;
    file[28] = 24;
    std::uint32_t noise = 12345;
    std::uint8_t* p = file.data() + 54;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 27) - 16;  // -16..15
            const auto channel = [n](int base) {
                return static_cast<std::uint8_t>(std::clamp(base + n, 0, 255));
            };
            *p++ = channel(40 + 180 * y / h);               // blue: sky to ground
            *p++ = channel(60 + 120 * x / w);               // green
            *p++ = channel(200 - 150 * (x + y) / (w + h));  // red
        }
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}
