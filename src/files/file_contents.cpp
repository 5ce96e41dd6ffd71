/*
 * Opens files in two steps and reads them whole or in part, reporting failure through errno or an
 * error field. A path is first opened as a bare probe, its type is checked with fstat, and only a
 * regular file is then reopened for reading through that probe. The whole-file reader builds on
 * this and copies the bytes out in chunks under a size limit. Since errno carries the reason back
 * to callers, cleanup on the way out must not disturb it.
 */
#include "files/file_contents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// A close may set errno itself, which would hide the failure the caller is about to report.
void CloseKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

}  // namespace

int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t ReadRetrying(int fd, void* buffer, std::size_t count) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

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

ssize_t ReadUpTo(int fd, void* buffer, std::size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < count) {
        // One read may return less than asked, as a pipe does: with 10 wanted and 4 got, the next
        // asks for 6 at offset 4.
        const ssize_t n = ReadRetrying(fd, bytes + got, count - got);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FileDescriptor::release_and_close() {
    // The member becomes -1 before the close, so the destructor does not close the number again,
    // even when this close fails.
    return ::close(std::exchange(fd_, -1));
}

bool SameFile(const struct stat& a, const struct stat& b) {
    // Inode numbers are unique only within one device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

int ReopenProbed(int probe, const std::string& path, const struct stat& seen, int flags) {
    // Reopening the probe's own inode leaves no moment to swap another file in under the name.
    int fd = OpenRetrying(ProcPath(probe).c_str(), flags | O_CLOEXEC | O_NOCTTY);
    // The probe holds its inode, so ENOENT here points to a missing /proc rather than a deleted
    // file.
    if (fd < 0 && errno == ENOENT) {
        fd = OpenRetrying(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat opened {};
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || !SameFile(seen, opened))) {
            ::close(fd);
            fd = -1;
            errno = ESTALE;
        }
    }
    return fd;
}

int OpenRegularFileForReading(const std::string& path) {
    // O_PATH opens nothing on the device: no FIFO waits for a writer, no tape rewinds.
    const int probe = OpenRetrying(path.c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0) {
        return -1;
    }
    struct stat seen {};
    if (::fstat(probe, &seen) != 0) {
        CloseKeepingErrno(probe);
        return -1;
    }
    if (!S_ISREG(seen.st_mode)) {
        ::close(probe);
        errno = S_ISDIR(seen.st_mode) ? EISDIR : kNotARegularFile;
        return -1;
    }
    const int fd = ReopenProbed(probe, path, seen, O_RDONLY);
    if (fd < 0 && errno == ESTALE) {
        errno = kNotARegularFile;  // another file came under the name: it was not checked
    }
    // The probe stays open until now: /proc names it by number, and its inode cannot be reused
    // while the fallback compares.
    CloseKeepingErrno(probe);
    return fd;
}

FileContents ReadFileContents(const std::string& path, std::size_t maxBytes) {
    FileContents file;
    const FileDescriptor fd(OpenRegularFileForReading(path));
    if (fd.get() < 0) {
        file.error = errno;
        return file;
    }
    struct stat info {};
    // A failed fstat is not fatal, as the loop below enforces the limit too.
    if (::fstat(fd.get(), &info) == 0 && static_cast<std::size_t>(info.st_size) > maxBytes) {
        file.error = EFBIG;
        return file;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ReadRetrying(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            file.error = errno;
            file.bytes.clear();
            break;
        }
        if (n == 0) {
            break;
        }
        // The size held never exceeds maxBytes, so the subtraction cannot wrap, while a sum could.
        // With a limit of 100000 and 65536 held, 34464 more fit.
        if (static_cast<std::size_t>(n) > maxBytes - file.bytes.size()) {
            // It grew while being read.
            file.error = EFBIG;
            file.bytes.clear();
            break;
        }
        file.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return file;
}

std::vector<std::string> FolderEntries(int folder, const std::function<bool(const char*)>& keep) {
    std::vector<std::string> names;
    // The listing takes a descriptor of its own, so the caller's stays open for *at() calls.
    const int listed = folder < 0 ? -1 : ::dup(folder);
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR* const entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (entries == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        // The entries "." and ".." are offered to keep as well.
        if (keep(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(entries);
    return names;
}
