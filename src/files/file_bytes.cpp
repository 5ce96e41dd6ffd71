#include "files/file_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "files/file_contents.h"

namespace {

class SystemReads final : public FileReads {
public:
    ssize_t Read(int fd, void* buffer, std::size_t count) override {
        return ReadRetrying(fd, buffer, count);
    }
};

}  // namespace

FileReads& SystemFileReads() {
    static SystemReads reads;
    return reads;
}

// The copy from the page cache costs a few per cent of decoding a large GIF, and buys bytes that
// cannot fault. The buffer is not zeroed first: only the bytes read are used.
FileBytes::FileBytes(const std::string& path, FileReads& reads) {
    // A FIFO, a device or a folder is refused before it is opened for reading.
    const FileDescriptor fd(OpenRegularFileForReading(path));
    if (fd.get() < 0) {
        error_ = errno;
        return;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error_ = errno;
        return;
    }
    if (info.st_size <= 0) {
        return;  // an empty file reads as no bytes
    }
    if (static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max()) {
        error_ = EFBIG;
        return;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    // Bytes a growing file gains past its size at the open are left unread.
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = reads.Read(fd.get(), bytes_.get() + got, size - got);
        if (n < 0) {
            error_ = errno;
            bytes_.reset();
            return;
        }
        if (n == 0) {
            break;  // cut while being read: what it still held
        }
        got += static_cast<std::size_t>(n);
    }
    size_ = got;
}
