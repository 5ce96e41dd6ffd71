#pragma once
// Replaces a file's whole content without ever leaving it truncated or half written.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

class AtomicWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `content` to a new file beside the real file that `path` names, flushes it to disk and
// renames it over the real file, keeping the old file's owner, permissions, ACL and extended
// attributes. Symbolic links are followed as the kernel does with fs.protected_symlinks on, also
// where it is off: a link in a sticky world-writable folder that belongs neither to the user nor
// to the folder's owner is refused. The file is rewritten in place instead when it has more than
// one hard link, when the new file could not carry the old one's owner, mode, ACL or attributes,
// or when the folder refuses a new file or the rename but the file is writable: room for the new
// content is reserved first without changing the length, so a full disk or a kill before the
// write leaves the old file as it was, but a kill in the middle of that one write, or between it
// and the setting of the new length, can leave it mixed. An existing file the user may not write,
// or one that is no regular file, is not touched. A kill can leave a temporary file where the
// file system offers no unnamed ones, or between naming it and the rename; the next save of the
// same file removes such leftovers of the same user. Throws AtomicWriteError on any failure,
// after removing what it made; the old file is then exactly as it was.
void WriteFileAtomically(const std::string& path, std::string_view content);

// Test seam: faults the next writes run into, since permissions do not stop root (as in CI).
struct AtomicWriteFaults {
    std::ptrdiff_t failWriteAfterBytes = -1;  // writing the data fails after this many bytes
    bool failRename = false;                  // the rename over the target fails (EIO)
    int failTempCreation = 0;                 // creating the new file fails with this errno
    int passingWrites = 0;                    // whole writes that succeed before the faults apply
    int failRenameWith = 0;                   // the rename over the target fails with this errno
    int failReserve = 0;                      // reserving room in place fails with this errno
    bool noUnnamedTemp = false;               // the file system offers no unnamed files
    bool noReserveKeepingSize = false;        // the file system cannot reserve beyond the end
    bool failChown = false;                   // giving the new file the old owner fails (EPERM)
    bool failXattrCopy = false;               // giving the new file the old xattrs fails (EPERM)
    bool keepTempBeforeRename = false;        // the write stops as a kill would, temp linked
    void (*beforeLink)(const char* path) = nullptr;  // runs before a new file gets its name
};
void SetAtomicWriteFaultsForTesting(const AtomicWriteFaults& faults);

// Test seam: how many writes have completed in this process.
std::size_t CompletedAtomicWritesForTesting();
