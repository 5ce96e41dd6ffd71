#include "files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// What fs.protected_symlinks refuses, also where it is off: in a sticky world-writable folder,
// anyone may plant a link where a save is expected, so only links of the user's own or of the
// folder's owner are followed. Walks the links that the last name leads through.
void RefusePlantedLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit
        struct stat link {};
        if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return;
        }
        const std::string folder = DirectoryOf(at);
        struct stat shared {};
        if (::stat(folder.c_str(), &shared) == 0 && (shared.st_mode & S_ISVTX) &&
            (shared.st_mode & S_IWOTH) && link.st_uid != ::geteuid() &&
            link.st_uid != shared.st_uid) {
            Fail(path, "a link another user put in a shared folder", EACCES);
        }
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), buffer, sizeof buffer);
        if (length <= 0) {
            return;
        }
        const std::string_view next(buffer, static_cast<std::size_t>(length));
        if (next.front() != '/') {
            at = folder;
            at += '/';
        } else {
            at.clear();
        }
        at += next;
    }
}

Target FindTarget(const std::string& path) {
    Target target;
    RefusePlantedLinks(path);
    // O_PATH lets the kernel follow the links with its protections and touches no device.
    FileDescriptor probe(OpenRetrying(path.c_str(), O_PATH | O_CLOEXEC));
    // A link planted between the look and the open is caught by a second look.
    RefusePlantedLinks(path);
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

// Room for `size` bytes without changing the file's length, so that a kill before the write
// leaves the old file as it was. Where the file system cannot, posix_fallocate grows the file
// first: a kill then leaves NUL bytes after the old content until the write.
int Reserve(int fd, off_t size) {
    if (!Faults().noReserveKeepingSize) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            return errno;
        }
    }
    return ::posix_fallocate(fd, 0, size);
}

// The fallback where no new file can take the old one's place: reserve, overwrite from the
// start, then set the new length. Nothing changes before the room is there.
void WriteInPlace(Target& target, std::string_view content, const std::string& path) {
    const int fd = target.writable.get();
    const auto oldSize = target.old ? target.old->st_size : off_t{0};
    const auto newSize = static_cast<off_t>(content.size());
    if (newSize > oldSize) {
        int error = Faults().failReserve;
        if (error == 0) {
            error = Reserve(fd, newSize);
        }
        if (error != 0) {
            // A reservation that grows the file may have done so before it gave up.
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

// A save holds a lock on its temporary file until it is renamed, so that another save of the
// same file, which removes the leftovers of killed ones, can tell it from them.
void MarkInUse(int fd) {
    [[maybe_unused]] const int ignored = ::flock(fd, LOCK_EX | LOCK_NB);
}

bool IsTempNameOf(std::string_view name, std::string_view prefix) {
    constexpr std::size_t kRandom = 6;  // the XXXXXX of the pattern
    return name.size() == prefix.size() + kRandom && name.starts_with(prefix) &&
           std::all_of(name.end() - kRandom, name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Removes what saves of this file that were killed between naming their temporary file and the
// rename left: only the user's own regular files of the temporary pattern with no other link,
// that no save holds. Best effort: a leftover that cannot go stays.
void RemoveLeftovers(const std::string& realPath) {
    const std::string pattern = BaseOf(TempPattern(realPath));
    const std::string_view prefix = std::string_view(pattern).substr(0, pattern.size() - 6);
    const std::string folderName = DirectoryOf(realPath);
    const FileDescriptor folder(
        OpenRetrying(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::vector<std::string> names = FolderEntries(
        folder.get(), [&prefix](const char* name) { return IsTempNameOf(name, prefix); });
    for (const std::string& name : names) {
        struct stat seen {};
        if (::fstatat(folder.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_nlink != 1) {
            continue;
        }
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        FileDescriptor leftover(::openat(folder.get(), name.c_str(), O_RDONLY | flags));
        if (leftover.get() < 0) {
            leftover = FileDescriptor(::openat(folder.get(), name.c_str(), O_WRONLY | flags));
        }
        struct stat opened {};
        if (leftover.get() < 0 || ::fstat(leftover.get(), &opened) != 0 ||
            !SameFile(opened, seen) || ::flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;  // changed meanwhile, or a save in progress holds it
        }
        ::unlinkat(folder.get(), name.c_str(), 0);
    }
}

// The extended attributes of a file (the ACL among them): name and value, in the order listed.
using Xattrs = std::vector<std::pair<std::string, std::string>>;

// Nothing when they cannot be read; none on a file system without them.
std::optional<Xattrs> XattrsOf(int fd) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP ? std::optional(Xattrs{}) : std::nullopt;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return std::nullopt;  // ERANGE: the list grew meanwhile
        }
    }
    Xattrs xattrs;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        std::string value;
        for (;;) {
            const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
            if (size < 0) {
                return std::nullopt;
            }
            value.resize(static_cast<std::size_t>(size));
            const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
            if (got >= 0) {
                value.resize(static_cast<std::size_t>(got));
                break;
            }
            if (errno != ERANGE) {
                return std::nullopt;
            }
        }
        xattrs.emplace_back(name, std::move(value));
    }
    return xattrs;
}

// Makes the new file's attributes the old one's: those it lacks or holds otherwise are set,
// those it has of its own (an ACL from the folder's default one) removed. False where that
// cannot be done.
bool CopyXattrs(int from, int to) {
    const std::optional<Xattrs> wanted = XattrsOf(from);
    const std::optional<Xattrs> present = XattrsOf(to);
    if (!wanted || !present || Faults().failXattrCopy) {
        return false;
    }
    const auto find = [](const Xattrs& xattrs, const std::string& name) {
        return std::find_if(xattrs.begin(), xattrs.end(),
                            [&](const auto& xattr) { return xattr.first == name; });
    };
    for (const auto& [name, value] : *present) {
        if (find(*wanted, name) == wanted->end() && ::fremovexattr(to, name.c_str()) != 0) {
            return false;
        }
    }
    for (const auto& [name, value] : *wanted) {
        const auto there = find(*present, name);
        if ((there == present->end() || there->second != value) &&
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

// Gives the new file the old one's owner, attributes and mode, in that order: a chown clears
// S_ISGID, and the mode, set last, also sets the ACL's mask to the old group bits. False when the
// new file could not carry one of them, so that it would take the old one's place as another
// user's, with other rights or wider ones.
bool CarryOver(const struct stat& old, int oldFd, int newFd) {
    struct stat made {};
    if (::fstat(newFd, &made) != 0) {
        return false;
    }
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        // Only root may give the file to another user; anyone may fail here.
        if (Faults().failChown || ::fchown(newFd, old.st_uid, old.st_gid) != 0) {
            return false;
        }
    }
    if (!CopyXattrs(oldFd, newFd) || ::fchmod(newFd, old.st_mode & 07777) != 0 ||
        ::fstat(newFd, &made) != 0) {
        return false;
    }
    // chmod silently drops S_ISGID for a user outside the file's group.
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
           (made.st_mode & 07777) == (old.st_mode & 07777);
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
            MarkInUse(made.fd.get());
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
    MarkInUse(made.fd.get());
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

    // After the data: a write clears S_ISGID too.
    if (target.old) {
        if (!CarryOver(*target.old, target.writable.get(), made.fd.get())) {
            return Placed::InPlace;
        }
    } else if (::fchmod(made.fd.get(), static_cast<mode_t>(0666) & ~CurrentUmask()) != 0) {
        Fail(path, "chmod", errno);
    }
    if (::fsync(made.fd.get()) != 0) {
        Fail(path, "flush", errno);
    }

    std::string from = made.name;
    if (from.empty()) {
        if (!target.old && !target.createdHere) {
            // A new file appears whole under its name, or not at all.
            if (Faults().beforeLink != nullptr) {
                Faults().beforeLink(target.realPath.c_str());
            }
            const int error = LinkUnnamed(made.fd.get(), target.realPath);
            if (error == 0) {
                return Placed::Done;
            }
            // Another writer (a second instance of the program) made the file meanwhile: this
            // later save replaces it whole, as it would have a moment after.
            if (error != EEXIST) {
                Fail(path, "link", error);
            }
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
    if (Faults().keepTempBeforeRename) {
        guard.dismiss();
        Fail(path, "stopped before the rename", EINTR);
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
    RemoveLeftovers(target.realPath);
    ++CompletedWrites();
}

void SetAtomicWriteFaultsForTesting(const AtomicWriteFaults& faults) {
    InstalledFaults() = faults;
}

std::size_t CompletedAtomicWritesForTesting() {
    return CompletedWrites();
}
