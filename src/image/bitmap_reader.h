#pragma once
// Decoding the two kinds of image file into a bitmap for the wallpaper: Windows bitmaps through
// Qt's BMP reader with our checks in front (run-length, 16-bit and 32-bit ones through our own
// decoder), GIF files through TGifFile.

#include <optional>
#include <string>

#include <QImage>

#include "core/errors.h"
#include "image/image_pixels.h"

// A file shorter than a header it must hold: "Stream read error".
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
};

// Bitmap data that cannot be shown: "Bitmap image is not valid", a cut-off file, or the message
// of Qt's reader.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A bitmap file's picture and, beside it, which of its pixels a browser would not show whole.
struct TBitmapImage {
    // What the preview tiles. A pixel that run-length data skips (a delta, an end of line or an
    // early end of the bitmap) holds palette index 0. 16-bit and 32-bit bitmaps come as
    // Format_RGB32, or Format_ARGB32 when bit fields name an alpha mask.
    QImage bitmap;
    // One value per pixel of `bitmap`: the alpha of a 16-bit or 32-bit bitmap that carries it
    // (the fourth byte of a plain 32-bit pixel, or an alpha mask of a version 4 or 5 header;
    // a bitmap whose alpha is 0 throughout counts as carrying none, as old writers leave it
    // so), 0 for a pixel run-length data skips, 255 for every other pixel. Empty when every
    // pixel is opaque.
    AlphaPlane alpha;
};

// The bitmap of a Windows bitmap file, with its alpha plane. Raises EFOpenError ("Cannot open file
// <path>"), EReadError for a file shorter than its 14-byte file header, EInvalidGraphic when the
// file does not begin with "BM", when an uncompressed file ends before its pixel rows do, when the
// image would exceed Qt's image allocation limit, or with the reader's own message.
TBitmapImage DecodeBitmapFile(const std::string& path);

// DecodeBitmapFile's picture alone.
QImage ReadBitmapFile(const std::string& path);

// The first image of a GIF file at its own size, Format_RGB32. Raises TGifFile's failures.
QImage ReadGifFile(const std::string& path);

// The picture of a bitmap or GIF file as the type check classes it, or nothing for a file of
// neither kind. Raises the type check's EInOutError and the two readers' failures.
std::optional<QImage> ReadImageFile(const std::string& path);
