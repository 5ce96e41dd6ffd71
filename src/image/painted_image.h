#pragma once
// The background image as a browser paints it behind a page, for the contrast check: every
// frame of a GIF composited on its logical screen with the GIF89a disposal methods, transparent
// pixels left for the page's background colour to show through; a bitmap's alpha, where it
// carries one. The preview itself still shows the first image alone.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/image_luminances.h"

class QImage;

// One frame as painted: 0x00RRGGBB pixels and one alpha byte each (0 or 255 for a GIF).
struct PaintedFrame {
    int width = 0;
    int height = 0;
    std::span<const std::uint32_t> pixels;
    std::span<const std::uint8_t> alpha;
};

// Every state of the screen a browser shows, one per image of the file, in order. The screen is
// the logical screen grown to hold the first image, as Chromium does; later images are clipped
// to it. Fails as TGifFile does.
void PaintGifFrames(std::span<const std::uint8_t> gif,
                    const std::function<void(const PaintedFrame&)>& frame);

ImageLuminances GifLuminances(std::span<const std::uint8_t> gif);

// A decoded bitmap and its alpha plane (one byte a pixel, 0 for pixels the file skips), or
// none when every pixel is opaque.
ImageLuminances BitmapLuminances(std::span<const std::uint32_t> pixels,
                                 std::span<const std::uint8_t> alpha = {});
ImageLuminances BitmapLuminances(const QImage& image, std::span<const std::uint8_t> alpha = {});

// The image in use: for a GIF file the frames of the file at `path`, otherwise (or when the
// file can no longer be read as a GIF) `decoded`, the bitmap the preview tiles, with `alpha`.
ImageLuminances PaintedLuminances(const std::string& path, const QImage& decoded,
                                  std::span<const std::uint8_t> alpha = {});
