#pragma once
// An image's pixels in the layout the colour rules read: 0xAARRGGBB, row after row.

#include <QImage>

#include <cstdint>
#include <vector>

// How much of each pixel a browser shows, 0 (nothing) to 255 (all of it), row after row from
// the top like the pixels. Empty when every pixel is opaque, which is the common case.
using AlphaPlane = std::vector<std::uint8_t>;

// None for a null image; every format is converted first, so indexed bitmaps read as well. The
// colours are the image's own; the alpha byte is 0xFF, or the plane's value when one is given
// (it must then hold one value per pixel).
inline std::vector<std::uint32_t> ImagePixels(const QImage& image, const AlphaPlane& alpha = {}) {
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
    if (alpha.size() == pixels.size()) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha[i]) << 24;
        }
    }
    return pixels;
}
