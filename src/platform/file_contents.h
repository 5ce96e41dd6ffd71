#pragma once
// Opening and reading files that may be anything: a FIFO, a device or a socket given as a file
// never blocks the caller and is never read. Errors are the system's codes rather than
// exceptions, so each caller can word its own failure.

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>

// What opened but is no regular file reports this code (a folder reports EISDIR).
inline constexpr int kNotARegularFile = EINVAL;

// open(2), tried again when a signal interrupts it.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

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

struct FileContents {
    std::string bytes;
    int error = 0;  // errno of the open or read that failed; 0 on success
};

// The whole file. A file longer than `maxBytes` fails with EFBIG, without reading it.
FileContents ReadFileContents(const std::string& path,
                              std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
