#pragma once
// The type check of an image file: its extension chooses the signature ("BM" or "GIF", any
// case) that its first bytes must carry. Plain C++; failures are EInOutError.

#include <string>
#include <string_view>

enum TImageKind { ikBitmap, ikGif, ikUnknown };

// From the last "." to the end, unless a "\" or ":" follows that "."; otherwise empty.
std::string_view ExtractFileExt(std::string_view path);
// That extension with a to z in capitals, and nothing else changed, whatever the locale.
std::string UpperFileExt(std::string_view path);

// The kind of the file at `path`; an empty path is ikUnknown. Opens the file whatever its
// extension and reads at most 3 bytes. Raises EInOutError when the file cannot be opened or
// read, and "Read beyond end of file" for a ".bmp" file of fewer than 2 bytes. A folder is
// "I/O error 21" (EISDIR); a FIFO, a device or a socket is never read and gives "I/O error 22"
// (EINVAL), or the error of opening it.
TImageKind DetectImageType(const std::string& path);

// The message for an errno value from opening or reading: ENOENT "File not found", ENOTDIR
// "Invalid filename", EMFILE and ENFILE "Too many open files", EACCES "File access denied",
// anything else "I/O error <errno>".
std::string IoErrorMessage(int error);
