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

// Writes `content` to a temporary file beside `path` (beside a symbolic link's target),
// flushes it to disk and renames it over the target, keeping the old file's permissions.
// Where the folder refuses a new file but the existing file is writable, writes in place.
// An existing file the user may not write is not replaced. Throws AtomicWriteError on any
// failure, after removing the temporary file; the old file is then exactly as it was.
void WriteFileAtomically(const std::string& path, std::string_view content);

// Test seam: faults the next writes run into, since permissions do not stop root (as in CI).
struct AtomicWriteFaults {
    std::ptrdiff_t failWriteAfterBytes = -1;  // writing the data fails after this many bytes
    bool failRename = false;                  // the rename over the target fails
    int failTempCreation = 0;                 // creating the temporary file fails with this errno
    int passingWrites = 0;                    // whole writes that succeed before the faults apply
};
void SetAtomicWriteFaultsForTesting(const AtomicWriteFaults& faults);
