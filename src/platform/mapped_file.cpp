#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/file_contents.h"

namespace {

// Closes the descriptor on every way out; the mapping outlives it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

MappedFile::MappedFile(const std::string& path) {
    // A FIFO, a device or a folder is refused before it is opened for reading.
    const Descriptor fd(OpenRegularFileForReading(path));
    if (fd.Get() < 0) {
        error_ = errno;
        return;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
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
        ReadSmall(fd.Get(), size);
        return;
    }
    // Not populated up front: measured, the kernel's fault-around maps the pages faster as they
    // are first read than MAP_POPULATE does in one go.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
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
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, read_.get() + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error_ = errno;
            read_.reset();
            return;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    data_ = read_.get();
    size_ = got;
}

MappedFile::~MappedFile() {
    Unmap();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : read_(std::move(other.read_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      error_(other.error_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Unmap();
        read_ = std::move(other.read_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        error_ = other.error_;
    }
    return *this;
}

void MappedFile::Unmap() {
    if (read_) {
        read_.reset();
        data_ = nullptr;
        size_ = 0;
    } else if (data_ != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
        data_ = nullptr;
        size_ = 0;
    }
}
