#include "files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "files/file_contents.h"

namespace {

AtomicWriteFaults& InstalledFaults() {
    static AtomicWriteFaults faults;
    return faults;
}

std::size_t& CompletedWrites() {
    static std::size_t count = 0;
    return count;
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

// Removes a file this write made unless it has become the target.
class RemoveGuard {
public:
    RemoveGuard() = default;
    RemoveGuard(const RemoveGuard&) = delete;
    RemoveGuard& operator=(const RemoveGuard&) = delete;
    ~RemoveGuard() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    void arm(std::string path) { path_ = std::move(path); }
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

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.tmpXXXXXX", the name shortened (at a UTF-8 character boundary) so that the
// temporary name stays within the limit even for a name that uses all of it.
std::string TempPattern(const std::string& target) {
    constexpr std::string_view kSuffix = ".tmpXXXXXX";
    constexpr std::size_t kLongestPrefix = NAME_MAX - 1 - kSuffix.size();
    std::string base = BaseOf(target);
    if (base.size() > kLongestPrefix) {
        std::size_t cut = kLongestPrefix;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        base.resize(cut);
    }
    return DirectoryOf(target) + "/." + base + std::string(kSuffix);
}

// mkostemp's "XXXXXX" filled in for a name that linkat is to make.
std::string RandomName(std::string pattern) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::for_each(pattern.end() - 6, pattern.end(), [&](char& c) { c = kLetters[pick(random)]; });
    return pattern;
}

// Writes at `offset` onwards; the injected fault stops it as a full disk would.
void WriteAll(int fd, std::string_view content, off_t offset, const std::string& path) {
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
        const ssize_t n =
            ::pwrite(fd, content.data() + written, chunk, offset + static_cast<off_t>(written));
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

// Best effort: makes the rename itself survive a crash; some file systems refuse this.
void SyncDirectory(const std::string& directory) {
    FileDescriptor fd(OpenRetrying(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

// The file a save goes to, as the kernel found it through `path`.
struct Target {
    std::string realPath;            // where the new file is renamed to
    std::optional<struct stat> old;  // the existing file, if any
    FileDescriptor writable;         // the existing file, opened for writing
    bool knownByName = true;         // false: the real file has no name we can rename over
    bool createdHere = false;        // this write made the (empty) file through a dangling link
};

// The real file's name as the kernel sees the descriptor: the rename must hit that very file.
std::optional<std::string> NameOfDescriptor(int fd, const struct stat& opened) {
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(ProcPath(fd).c_str(), buffer, PATH_MAX);
    if (length <= 0 || buffer[0] != '/') {
        return std::nullopt;
    }
    std::string name(buffer, static_cast<std::size_t>(length));
    struct stat named {};
    if (::lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || !SameFile(named, opened)) {
        return std::nullopt;  // deleted, or renamed meanwhile
    }
    return name;
}

// Opens the existing file for writing as the descriptor `probe` found it.
FileDescriptor OpenForWriting(int probe, const std::string& path, const struct stat& seen) {
    const int fd = ReopenProbed(probe, path, seen, O_WRONLY);
    if (fd < 0 && errno == ESTALE) {
        Fail(path, "the file changed while it was opened", EAGAIN);
    }
    if (fd < 0) {
        Fail(path, "not writable", errno);
    }
    return FileDescriptor(fd);
}

Target FindTarget(const std::string& path) {
    Target target;
    // O_PATH lets the kernel follow the links with its protections and touches no device.
    FileDescriptor probe(OpenRetrying(path.c_str(), O_PATH | O_CLOEXEC));
    if (probe.get() < 0) {
        const int error = errno;
        struct stat link {};
        if (error != ENOENT || ::lstat(path.c_str(), &link) != 0) {
            if (error != ENOENT) {
                Fail(path, "open", error);
            }
            target.realPath = path;  // a new file
            return target;
        }
        if (!S_ISLNK(link.st_mode)) {
            Fail(path, "open", error);
        }
        // A dangling link: the kernel creates the file it names, as any writer's open would.
        probe = FileDescriptor(
            OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
        if (probe.get() < 0) {
            Fail(path, "create", errno);
        }
        target.createdHere = true;
    }
    struct stat seen {};
    if (::fstat(probe.get(), &seen) != 0) {
        Fail(path, "stat", errno);
    }
    // Renaming over a folder, a device or a pipe would destroy something that is no file.
    if (!S_ISREG(seen.st_mode)) {
        Fail(path, "not a regular file", S_ISDIR(seen.st_mode) ? EISDIR : EINVAL);
    }
    const std::optional<std::string> name = NameOfDescriptor(probe.get(), seen);
    target.knownByName = name.has_value();
    target.realPath = name.value_or(path);
    if (target.createdHere) {
        target.writable = std::move(probe);
        if (!name) {
            Fail(path, "cannot find the file the link names", ENOENT);
        }
        return target;  // new: no old content, owner or mode to keep
    }
    target.old = seen;
    target.writable = OpenForWriting(probe.get(), path, seen);
    return target;
}

// The fallback where no new file can take the old one's place: reserve, overwrite from the
// start, cut to the new length. Nothing changes before the room is there.
void WriteInPlace(Target& target, std::string_view content, const std::string& path) {
    const int fd = target.writable.get();
    const auto oldSize = target.old ? target.old->st_size : off_t{0};
    const auto newSize = static_cast<off_t>(content.size());
    if (newSize > oldSize) {
        int error = Faults().failReserve;
        if (error == 0) {
            error = ::posix_fallocate(fd, 0, newSize);
        }
        if (error != 0) {
            // The C library's emulation may have grown the file before it gave up.
            [[maybe_unused]] const int ignored = ::ftruncate(fd, oldSize);
            Fail(path, "reserve space", error);
        }
    }
    WriteAll(fd, content, 0, path);
    if (::ftruncate(fd, newSize) != 0) {
        Fail(path, "truncate", errno);
    }
    // A write by anyone but root clears S_ISGID; only the owner may put it back.
    struct stat now {};
    if (target.old && ::fstat(fd, &now) == 0 &&
        (now.st_mode & 07777) != (target.old->st_mode & 07777)) {
        [[maybe_unused]] const int ignored = ::fchmod(fd, target.old->st_mode & 07777);
    }
    SyncAndClose(target.writable, path);
}

bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// A new file in `directory`, unnamed where the file system allows: a kill then leaves nothing.
struct NewFile {
    FileDescriptor fd;
    std::string name;  // empty while unnamed
    int error = 0;
};

NewFile CreateBeside(const Target& target, RemoveGuard& guard) {
    NewFile made;
    if (const int error = Faults().failTempCreation; error != 0) {
        made.error = error;
        return made;
    }
    const std::string directory = DirectoryOf(target.realPath);
    if (!Faults().noUnnamedTemp) {
        made.fd =
            FileDescriptor(OpenRetrying(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (made.fd.get() >= 0) {
            return made;
        }
        // Old kernels report EISDIR, file systems without the feature EOPNOTSUPP.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            made.error = errno;
            return made;
        }
    }
    made.name = TempPattern(target.realPath);
    made.fd = FileDescriptor(::mkostemp(made.name.data(), O_CLOEXEC));
    if (made.fd.get() < 0) {
        made.error = errno;
        return made;
    }
    guard.arm(made.name);
    return made;
}

// Gives the unnamed file `name`; EEXIST when that name is taken.
int LinkUnnamed(int fd, const std::string& name) {
    if (::linkat(AT_FDCWD, ProcPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    // No /proc: this way needs the right to open any file by its descriptor.
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

int RenameOver(const std::string& from, const std::string& to) {
    if (Faults().failRename) {
        return EIO;
    }
    if (const int error = Faults().failRenameWith; error != 0) {
        return error;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

enum class Placed { Done, InPlace };

// Writes the content into a new file and puts it where the target is.
Placed ReplaceWithNewFile(const Target& target, std::string_view content, const std::string& path,
                          RemoveGuard& guard) {
    NewFile made = CreateBeside(target, guard);
    if (made.fd.get() < 0) {
        if (FolderRefuses(made.error) && target.old) {
            return Placed::InPlace;
        }
        Fail(path, "cannot create a file beside it", made.error);
    }
    WriteAll(made.fd.get(), content, 0, path);

    // Owner first and mode after the data: both a chown and a write clear S_ISGID.
    const mode_t mode =
        target.old ? (target.old->st_mode & 07777) : (static_cast<mode_t>(0666) & ~CurrentUmask());
    if (target.old && (target.old->st_uid != ::geteuid() || target.old->st_gid != ::getegid())) {
        // Only root may give the file back to its owner; for anyone else this is allowed to fail.
        [[maybe_unused]] const int ignored =
            ::fchown(made.fd.get(), target.old->st_uid, target.old->st_gid);
    }
    if (::fchmod(made.fd.get(), mode) != 0) {
        Fail(path, "chmod", errno);
    }
    if (::fsync(made.fd.get()) != 0) {
        Fail(path, "flush", errno);
    }

    std::string from = made.name;
    if (from.empty()) {
        if (!target.old && !target.createdHere) {
            // A new file appears whole under its name, or not at all.
            if (const int error = LinkUnnamed(made.fd.get(), target.realPath); error != 0) {
                Fail(path, "link", error);
            }
            return Placed::Done;
        }
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            from = RandomName(TempPattern(target.realPath));
            error = LinkUnnamed(made.fd.get(), from);
        }
        if (error != 0) {
            Fail(path, "link", error);
        }
        guard.arm(from);
    }
    if (const int error = RenameOver(from, target.realPath); error != 0) {
        // A sticky folder refuses to replace another user's file, who may still let us write it.
        if ((error == EPERM || error == EACCES) && target.old) {
            return Placed::InPlace;
        }
        Fail(path, "rename", error);
    }
    guard.dismiss();
    return Placed::Done;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    const FaultCounter counted;
    Target target = FindTarget(path);
    RemoveGuard created;
    if (target.createdHere) {
        created.arm(target.realPath);
    }
    // Every name of a hard-linked file must see the new content, so it keeps its inode.
    const bool inPlace = !target.knownByName || (target.old && target.old->st_nlink > 1);
    if (inPlace) {
        WriteInPlace(target, content, path);
    } else {
        RemoveGuard temporary;
        if (ReplaceWithNewFile(target, content, path, temporary) == Placed::InPlace) {
            WriteInPlace(target, content, path);
        }
    }
    created.dismiss();
    SyncDirectory(DirectoryOf(target.realPath));
    ++CompletedWrites();
}

void SetAtomicWriteFaultsForTesting(const AtomicWriteFaults& faults) {
    InstalledFaults() = faults;
}

std::size_t CompletedAtomicWritesForTesting() {
    return CompletedWrites();
}
