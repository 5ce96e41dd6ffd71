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

// Writes `content` to a new file beside the real file that `path` names (the kernel follows
// symbolic links, with its protections), flushes it to disk and renames it over the real file,
// keeping the old file's owner and permissions. A kill leaves no temporary file where the file
// system offers unnamed ones. The file is rewritten in place instead when it has more than one
// hard link, when the folder refuses a new file or the rename but the file is writable: room for
// the new content is reserved first, so a full disk leaves the old file as it was, but a kill in
// the middle of that one write can leave it mixed. An existing file the user may not write, or
// one that is no regular file, is not touched. Throws AtomicWriteError on any failure, after
// removing what it made; the old file is then exactly as it was.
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
};
void SetAtomicWriteFaultsForTesting(const AtomicWriteFaults& faults);

// Test seam: how many writes have completed in this process.
std::size_t CompletedAtomicWritesForTesting();
