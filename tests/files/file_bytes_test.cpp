// Reading a regular file whole into the program's own memory, also while another program cuts
// or grows it.

#include "files/file_bytes.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>

#include "support/temp_files.h"

namespace {

using tintorel_test::TempDir;

// Larger than a page many times over, and than the size from which files used to be mapped.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The product repeats every 256 bytes, so the second term adds one for each 4096 bytes and
        // makes neighbouring pages differ: byte 0 is 0, byte 4096 is 1. A page read twice or put
        // in the wrong place then fails the comparison.
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    }
    return bytes;
}

std::string AsString(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads at most `piece` bytes at a time and runs `between` once, after the first read.
class PieceReads final : public FileReads {
public:
    PieceReads(std::size_t piece, std::function<void()> between)
        : piece_(piece), between_(std::move(between)) {}

    ssize_t Read(int fd, void* buffer, std::size_t count) override {
        const ssize_t n = ::read(fd, buffer, std::min(count, piece_));
        if (between_) {
            // The exchange empties the member before the call, which keeps the change to one run.
            // It falls after the first read and before its result is returned, so between two
            // reads of the same load.
            std::exchange(between_, nullptr)();
        }
        ++reads;
        return n;
    }

    int reads = 0;

private:
    std::size_t piece_;
    std::function<void()> between_;
};

TEST(FileBytes, BytesStayReadableWhenTheFileIsCutAfterwards) {
    TempDir dir;
    const std::string content = Pattern(1024 * 1024);
    const std::string path = dir.Write("big.gif", content);
    const FileBytes file(path);
    ASSERT_EQ(file.Error(), 0);
    // A mapping would raise SIGBUS on the pages cut away here.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_EQ(AsString(file.Bytes()), content);
}

TEST(FileBytes, FileChangedBetweenTwoReadsGivesWhatItHeld) {
    TempDir dir;
    const std::string content = Pattern(300 * 1024);
    constexpr std::size_t kPiece = 64 * 1024;
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        std::string expected;
    };
    // With 64 KiB read before each change, a cut to 100 KiB leaves 36 KiB for the second read. A
    // cut to 1000 bytes puts the end behind the read position, so the next read gives 0 and the
    // first 64 KiB stay.
    const Case cases[] = {
        {"cut inside the unread part",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 100 * 1024), 0); },
         content.substr(0, 100 * 1024)},
        {"cut inside the part already read",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 1000), 0); },
         content.substr(0, kPiece)},
        {"grown: the size at the open",
         [](const std::string& path) {
             tintorel_test::WriteWholeFile(path, Pattern(300 * 1024) + std::string(5000, 'x'));
         },
         content},
    };
    for (const Case& c : cases) {
        // Written again for each case, since the case before has cut or grown the file.
        const std::string path = dir.Write("changing.gif", content);
        PieceReads reads(kPiece, [&] { c.change(path); });
        const FileBytes file(path, reads);
        EXPECT_EQ(file.Error(), 0) << c.name;
        EXPECT_EQ(AsString(file.Bytes()), c.expected) << c.name;
        // With a single read the change would come after the whole content was in memory, and the
        // case would prove nothing.
        EXPECT_GE(reads.reads, 2) << c.name << ": read in more than one piece";
    }
}

TEST(FileBytes, FailedReadReportsItsError) {
    class FailingReads final : public FileReads {
    public:
        ssize_t Read(int, void*, std::size_t) override {
            // Set before returning -1, as read(2) does; the constructor is expected to keep this
            // value for Error().
            errno = EIO;
            return -1;
        }
    } reads;
    TempDir dir;
    const FileBytes file(dir.Write("f", "abc"), reads);
    EXPECT_EQ(file.Error(), EIO);
    EXPECT_TRUE(file.Bytes().empty());
}

TEST(FileBytes, EmptyMissingAndSpecialFiles) {
    TempDir dir;
    EXPECT_EQ(FileBytes(dir.Write("empty", "")).Error(), 0);
    // Opens the file that the line above wrote, so the two must stay in this order.
    EXPECT_TRUE(FileBytes(dir.File("empty")).Bytes().empty());
    EXPECT_EQ(FileBytes(dir.File("missing")).Error(), ENOENT);
    // No particular error number is required here: the device can be opened, but it is no regular
    // file.
    EXPECT_NE(FileBytes("/dev/null").Error(), 0);
}

}  // namespace
