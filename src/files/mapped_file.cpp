#include "files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "files/file_contents.h"

MappedFile::MappedFile(const std::string& path) {
    // A FIFO, a device or a folder is refused before it is opened for reading.
    // The mapping outlives the descriptor.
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
        return;  // nothing to map: an empty file reads as no bytes
    }
    if (static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::size_t>::max()) {
        error_ = EFBIG;
        return;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    if (size <= kReadLimit) {
        ReadSmall(fd.get(), size);
        return;
    }
    // Not populated up front: measured, the kernel's fault-around maps the pages faster as they
    // are first read than MAP_POPULATE does in one go.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) {
        error_ = errno;
        return;
    }
    data_ = static_cast<const std::uint8_t*>(data);
    size_ = size;
}

// A file that shrinks meanwhile gives what it still holds.
void MappedFile::ReadSmall(int fd, std::size_t size) {
    read_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    const ssize_t got = ReadUpTo(fd, read_.get(), size);
    if (got < 0) {
        error_ = errno;
        read_.reset();
        return;
    }
    data_ = read_.get();
    size_ = static_cast<std::size_t>(got);
}

MappedFile::~MappedFile() {
    if (!read_ && data_ != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
}
