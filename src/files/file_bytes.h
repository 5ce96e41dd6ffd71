#pragma once
// A regular file's bytes, read into memory whole for as long as the object lives. Opening never
// waits on a FIFO or a device: anything but a regular file is refused. The bytes are the
// program's own copy, so another program cutting or growing the file meanwhile changes nothing
// of them (a mapping would fault on pages cut away).

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The reads a load makes of an open file; tests stand in to change the file between two reads.
class FileReads {
public:
    virtual ~FileReads() = default;
    // Up to `count` bytes at the file's position: 0 at its end, -1 with errno on a failure.
    virtual ssize_t Read(int fd, void* buffer, std::size_t count) = 0;
};

// The system's reads, retried when a signal interrupts one.
FileReads& SystemFileReads();

class FileBytes {
public:
    explicit FileBytes(const std::string& path, FileReads& reads = SystemFileReads());
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // errno of the step that failed (EINVAL for a file that is not a regular one); 0 on success.
    int Error() const { return error_; }
    // What the file held up to the size it had when opened: less where it was cut while being
    // read. Empty for an empty file or after a failure.
    std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    int error_ = 0;
};
