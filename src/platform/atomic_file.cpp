#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

AtomicWriteFaults& InstalledFaults() {
    static AtomicWriteFaults faults;
    return faults;
}

// The faults for this write: none while passing writes remain.
const AtomicWriteFaults& Faults() {
    static const AtomicWriteFaults none;
    return InstalledFaults().passingWrites > 0 ? none : InstalledFaults();
}

// Counts a whole write against the passing ones, however it ended.
class FaultCounter {
public:
    FaultCounter() = default;
    FaultCounter(const FaultCounter&) = delete;
    FaultCounter& operator=(const FaultCounter&) = delete;
    ~FaultCounter() {
        if (InstalledFaults().passingWrites > 0) {
            --InstalledFaults().passingWrites;
        }
    }
};

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
    throw AtomicWriteError("Unable to write to " + path + ": " + what + ": " +
                           std::strerror(error));
}

// Closes on every path out, so a failed write never leaks its descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // A close can report a late write error (NFS), so it is checked where it matters.
    int release_and_close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

// Removes the temporary file unless the rename has consumed it.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    ~TempFileGuard() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    void dismiss() { path_.clear(); }

private:
    std::string path_;
};

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the file they finally name, which need not exist yet:
// the new file goes beside the real one so that the link itself survives.
std::string FinalTarget(const std::string& path) {
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            Fail(path, "cannot read the link", errno);
        }
        std::string link(buffer.data(), static_cast<std::size_t>(length));
        current = link.starts_with('/') ? link : DirectoryOf(current) + "/" + link;
    }
    Fail(path, "cannot follow the link", ELOOP);
}

void WriteAll(int fd, std::string_view content, const std::string& path) {
    std::size_t written = 0;
    const std::ptrdiff_t failAfter = Faults().failWriteAfterBytes;
    while (written < content.size()) {
        std::size_t chunk = content.size() - written;
        if (failAfter >= 0) {
            const auto limit = static_cast<std::size_t>(failAfter);
            if (written >= limit) {
                Fail(path, "write", ENOSPC);
            }
            chunk = std::min(chunk, limit - written);
        }
        const ssize_t n = ::write(fd, content.data() + written, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(path, "write", errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (failAfter >= 0 && static_cast<std::size_t>(failAfter) < content.size()) {
        Fail(path, "write", ENOSPC);
    }
}

void SyncAndClose(FileDescriptor& fd, const std::string& path) {
    if (::fsync(fd.get()) != 0) {
        Fail(path, "flush", errno);
    }
    if (fd.release_and_close() != 0) {
        Fail(path, "close", errno);
    }
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The fallback for a folder that refuses new files: the file is rewritten where it is.
void WriteInPlace(const std::string& target, std::string_view content) {
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) {
        Fail(target, "open", errno);
    }
    WriteAll(fd.get(), content, target);
    SyncAndClose(fd, target);
}

// Best effort: makes the rename itself survive a crash; some file systems refuse this.
void SyncDirectory(const std::string& directory) {
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    const FaultCounter counted;
    const std::string target = FinalTarget(path);

    struct stat old {};
    std::optional<struct stat> existing;
    if (::stat(target.c_str(), &old) == 0) {
        existing = old;
    } else if (errno != ENOENT) {
        Fail(path, "stat", errno);
    }
    if (existing) {
        // Renaming over a folder, a device or a pipe would destroy something that is no file.
        if (!S_ISREG(existing->st_mode)) {
            Fail(path, "not a regular file", S_ISDIR(existing->st_mode) ? EISDIR : EINVAL);
        }
        if (::access(target.c_str(), W_OK) != 0) {
            Fail(path, "not writable", errno);
        }
    }

    const std::string directory = DirectoryOf(target);
    const auto slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tempName = directory + "/." + base + ".tmpXXXXXX";

    int created = -1;
    int createError = Faults().failTempCreation;
    if (createError == 0) {
        created = ::mkostemp(tempName.data(), O_CLOEXEC);
        createError = created < 0 ? errno : 0;
    }
    if (created < 0) {
        const bool folderRefuses =
            createError == EACCES || createError == EPERM || createError == EROFS;
        if (folderRefuses && existing) {
            WriteInPlace(target, content);
            return;
        }
        Fail(path, "cannot create a file beside it", createError);
    }
    FileDescriptor fd(created);
    TempFileGuard guard(tempName);

    const mode_t mode =
        existing ? (existing->st_mode & 07777) : (static_cast<mode_t>(0666) & ~CurrentUmask());
    if (::fchmod(fd.get(), mode) != 0) {
        Fail(path, "chmod", errno);
    }
    if (existing && (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())) {
        // Only root may give the file back to its owner; for anyone else this is allowed to fail.
        [[maybe_unused]] const int ignored = ::fchown(fd.get(), existing->st_uid, existing->st_gid);
    }

    WriteAll(fd.get(), content, path);
    SyncAndClose(fd, path);

    if (Faults().failRename) {
        Fail(path, "rename", EIO);
    }
    if (::rename(tempName.c_str(), target.c_str()) != 0) {
        Fail(path, "rename", errno);
    }
    guard.dismiss();
    SyncDirectory(directory);
}

void SetAtomicWriteFaultsForTesting(const AtomicWriteFaults& faults) {
    InstalledFaults() = faults;
}
