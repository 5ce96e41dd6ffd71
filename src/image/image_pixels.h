#pragma once
// An image's pixels in the layout the colour rules read: 0xAARRGGBB, row after row.

#include <QImage>

#include <cstdint>
#include <vector>

// None for a null image; every format is converted first, so indexed bitmaps read as well.
inline std::vector<std::uint32_t> ImagePixels(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        pixels.insert(pixels.end(), row, row + rgb.width());
    }
    return pixels;
}
