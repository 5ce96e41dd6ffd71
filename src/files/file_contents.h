#pragma once
// Opening and reading files that may be anything: a FIFO, a device or a socket given as a file
// never blocks the caller and is never read. Errors are the system's codes rather than
// exceptions, so each caller can word its own failure.

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// What opened but is no regular file reports this code (a folder reports EISDIR).
inline constexpr int kNotARegularFile = EINVAL;

// open(2), tried again when a signal interrupts it.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// read(2), tried again when a signal interrupts it.
ssize_t ReadRetrying(int fd, void* buffer, std::size_t count);

// The reads a reader makes of an open file; tests stand in to change the file between two reads.
class FileReads {
public:
    virtual ~FileReads() = default;
    // Up to `count` bytes at the file's position: 0 at its end, -1 with errno on a failure.
    virtual ssize_t Read(int fd, void* buffer, std::size_t count) = 0;
};

// The system's reads, ReadRetrying.
FileReads& SystemFileReads();

// Up to `count` bytes, fewer only at the end of the file; -1 with errno on a failed read.
ssize_t ReadUpTo(int fd, void* buffer, std::size_t count);

// Closes on every path out, so a failure never leaks its descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileDescriptor();
    int get() const { return fd_; }
    // A close can report a late write error (NFS), so it is checked where it matters.
    int release_and_close();

private:
    int fd_;
};

// Whether two stat results are of one file.
bool SameFile(const struct stat& a, const struct stat& b);

// "/proc/self/fd/<fd>": the file a descriptor refers to, as a name.
std::string ProcPath(int fd);

// Opens, with `flags`, the very file that `probe` (an O_PATH descriptor of `path`, whose stat is
// `seen`) refers to: through /proc, or without it the name again, not blocking, and only if it
// is still the same file (else -1 with errno ESTALE).
int ReopenProbed(int probe, const std::string& path, const struct stat& seen, int flags);

// A descriptor for reading `path`, or -1 with errno set. Only a regular file is opened for
// reading at all: the name is first opened without access, so opening a device has no effect.
int OpenRegularFileForReading(const std::string& path);

// The names in the open folder `folder` that `keep` accepts, read before any is acted on; none
// where the folder cannot be listed.
std::vector<std::string> FolderEntries(int folder, const std::function<bool(const char*)>& keep);

struct FileContents {
    std::string bytes;
    int error = 0;  // errno of the open or read that failed; 0 on success
};

// The whole file. A file longer than `maxBytes` fails with EFBIG, without reading it.
FileContents ReadFileContents(const std::string& path,
                              std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
