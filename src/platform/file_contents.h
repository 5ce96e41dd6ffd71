#pragma once
// Reads a whole file at once, reporting the system's error code rather than throwing, so each
// caller can word its own failure.

#include <string>

struct FileContents {
    std::string bytes;
    int error = 0;  // errno of the open or read that failed; 0 on success
};

// A folder opens on Linux but fails to read, with EISDIR.
FileContents ReadFileContents(const std::string& path);
