/*
 * Reads a whole file into memory in chunks, handing a failed open or read back as its errno.
 */
#include "platform/file_contents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

FileContents ReadFileContents(const std::string& path) {
    FileContents file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            file.error = errno;
            // Bytes read before the failure are dropped, so an error never comes with partial
            // content.
            file.bytes.clear();
            break;
        }
        // Short reads are normal; only zero means the end.
        if (n == 0) {
            break;
        }
        file.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return file;
}
