#pragma once
// A regular file's bytes, mapped read-only for as long as the object lives (a small file is
// read into a buffer of at most kReadLimit bytes instead, cheaper than a mapping). Opening never
// waits on a FIFO or a device: anything but a regular file is refused.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class MappedFile {
public:
    // Measured, reading beats mapping well past this size; the limit bounds the buffer.
    static constexpr std::size_t kReadLimit = std::size_t{256} * 1024;

    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // errno of the step that failed (EINVAL for a file that is not a regular one); 0 on success.
    int Error() const { return error_; }
    // Empty for an empty file or after a failure.
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

private:
    void ReadSmall(int fd, std::size_t size);

    std::unique_ptr<std::uint8_t[]> read_;  // the bytes of a small file
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    int error_ = 0;
};
