#include "image/image_type.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "core/errors.h"
#include "files/file_contents.h"

namespace {

// Only a to z change: the check knows nothing of locales.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsUpper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AsciiUpper(text[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void RaiseIoError(int error) {
    throw EInOutError(IoErrorMessage(error), error);
}

// Linux says ENOENT both for a missing file and for a missing folder on its way; only the
// second one is an invalid name, so look at the folder the name sits in.
bool FolderOfExists(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return true;  // the current folder
    }
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Closes on every way out; Close() reports the error of a close that ends a successful check.
class TReadFile {
public:
    explicit TReadFile(const std::string& path) {
        // A NUL cannot be part of a Linux file name; the C string would name another file.
        if (path.find('\0') != std::string::npos) {
            RaiseIoError(EINVAL);
        }
        // A folder (EISDIR) holds no bytes to read, and a FIFO or a device could block or
        // never end (kNotARegularFile): neither is a file to open.
        fd_ = OpenRegularFileForReading(path);
        if (fd_ < 0) {
            const int error = errno;
            RaiseIoError(error == ENOENT && !FolderOfExists(path) ? ENOTDIR : error);
        }
    }
    TReadFile(const TReadFile&) = delete;
    TReadFile& operator=(const TReadFile&) = delete;
    ~TReadFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // Up to `count` bytes from the start; fewer only at the end of the file.
    std::string Read(std::size_t count) {
        std::string bytes(count, '\0');
        const ssize_t got = ReadUpTo(fd_, bytes.data(), count);
        if (got < 0) {
            RaiseIoError(errno);
        }
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }

    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            RaiseIoError(errno);
        }
    }

private:
    int fd_ = -1;
};

TImageKind CheckSignature(TReadFile& file, std::string_view upperExt) {
    if (upperExt == ".BMP") {
        const std::string head = file.Read(2);
        if (head.size() < 2) {
            // No system error lies behind this one, so it carries no errno.
            throw EInOutError("Read beyond end of file", 0);
        }
        return EqualsUpper(head, "BM") ? ikBitmap : ikUnknown;
    }
    if (upperExt == ".GIF") {
        const std::string head = file.Read(3);
        return EqualsUpper(head, "GIF") ? ikGif : ikUnknown;
    }
    return ikUnknown;
}

}  // namespace

std::string_view ExtractFileExt(std::string_view path) {
    const std::size_t dot = path.find_last_of(".\\:");
    if (dot == std::string_view::npos || path[dot] != '.') {
        return {};
    }
    return path.substr(dot);
}

std::string IoErrorMessage(int error) {
    switch (error) {
        case ENOENT:
            return "File not found";
        case ENOTDIR:
            return "Invalid filename";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case EACCES:
            return "File access denied";
        default:
            return "I/O error " + std::to_string(error);
    }
}

std::string UpperFileExt(std::string_view path) {
    std::string ext(ExtractFileExt(path));
    for (char& c : ext) {
        c = AsciiUpper(c);
    }
    return ext;
}

TImageKind DetectImageType(const std::string& path) {
    if (path.empty()) {
        return ikUnknown;
    }
    const std::string ext = UpperFileExt(path);
    TReadFile file(path);
    const TImageKind kind = CheckSignature(file, ext);
    file.Close();
    return kind;
}
