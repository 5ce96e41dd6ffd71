#pragma once
// Decoding the two kinds of image file into a bitmap for the wallpaper: Windows bitmaps through
// Qt's BMP reader with our checks in front, GIF files through TGifFile.

#include <optional>
#include <string>

#include <QImage>

#include "core/errors.h"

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

// The bitmap of a Windows bitmap file. Raises EFOpenError ("Cannot open file <path>"),
// EReadError for a file shorter than its 14-byte file header, EInvalidGraphic when the file does
// not begin with "BM", when an uncompressed file ends before its pixel rows do, when the image
// would exceed Qt's image allocation limit, or with the reader's own message.
QImage ReadBitmapFile(const std::string& path);

// The first image of a GIF file at its own size, Format_RGB32. Raises TGifFile's failures.
QImage ReadGifFile(const std::string& path);

// The picture of a bitmap or GIF file as the type check classes it, or nothing for a file of
// neither kind. Raises the type check's EInOutError and the two readers' failures.
std::optional<QImage> ReadImageFile(const std::string& path);
