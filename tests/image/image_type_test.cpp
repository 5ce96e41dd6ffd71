// The type check: extension and signature rules on real files, and the I/O failures.

#include "image/image_type.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "core/errors.h"
#include "image/image_fixtures.h"
#include "support/temp_files.h"

namespace {

using tintorel_test::TempDir;
using namespace std::string_literals;

// The last dot of the whole path counts: "/x/photo.tar.GIF" gives ".GIF" in its own letter case,
// and a dot with nothing after it gives ".".
TEST(ImageType, ExtensionRunsFromTheLastDotUnlessABackslashOrColonFollowsIt) {
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"a.bmp", ".bmp"},
        {"/x/photo.tar.GIF", ".GIF"},
        {"C:\\pics\\sky.gif", ".gif"},
        {"C:\\pics.d\\sky", ""},
        {"pics.d:sky", ""},
        {"noext", ""},
        {"trailing.", "."},
        {"", ""},
        {"/home/a.b/file", ".b/file"},  // only "\" and ":" end the search; this one is no match
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.path), c.expected) << c.path;
    }
}

TEST(ImageType, ExtensionChoosesTheSignatureAndBothIgnoreCase) {
    struct Case {
        std::string name;
        std::string bytes;
        TImageKind expected;
    };
    // A string built from a plain literal stops at the first zero byte, so "BM\x36\x00" writes
    // three bytes. The s suffix on "B\0" keeps the zero: without it the file would hold one byte,
    // and a bitmap that short throws instead of returning ikUnknown.
    const Case cases[] = {
        {"a.bmp", "BM\x36\x00", ikBitmap},
        {"b.BMP", "bm", ikBitmap},
        {"c.BmP", "bM", ikBitmap},
        {"d.bmp", "GIF89a", ikUnknown},  // a GIF named as a bitmap
        {"e.bmp", "B\0"s, ikUnknown},
        {"f.gif", "GIF89a", ikGif},
        {"g.GIF", "gif", ikGif},
        {"h.Gif", "gIf87a", ikGif},
        {"i.gif", "GI", ikUnknown},  // fewer than 3 bytes is no failure for a GIF
        {"j.gif", "", ikUnknown},
        {"k.gif", "BM\x36\x00", ikUnknown},  // a bitmap named as a GIF
        {"l.jpg", "\xFF\xD8\xFF\xE0", ikUnknown},
        {"noext", "BM", ikUnknown},
        {"m.bmp.txt", "BM", ikUnknown},
        {"n.bmp\\o", "BM", ikUnknown},  // a backslash after the dot: no extension
        {"p.gif:1", "GIF89a", ikUnknown},
        {"q.bmpx", "BM", ikUnknown},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // A backslash and a colon are ordinary characters in a Linux file name, which lets the n
        // and p cases exist as real files.
        EXPECT_EQ(DetectImageType(dir.Write(c.name, c.bytes)), c.expected) << c.name;
    }
}

TEST(ImageType, EmptyPathNamesNoFile) {
    EXPECT_EQ(DetectImageType(""), ikUnknown);
}

TEST(ImageType, FailuresCarryTheirMessages) {
    TempDir dir;
    // A regular file in the middle of a path: "plain.txt/x.bmp" has to fail as a bad folder, not
    // as a missing file.
    dir.Write("plain.txt", "text");
    dir.Write("empty.bmp", "");
    dir.Write("one.BMP", "B");
    // Linux lets a folder be opened for reading, but reading from it fails with EISDIR (21). The
    // .jpg folder shows that this is reported even where the extension has no signature to check.
    std::filesystem::create_directory(dir.File("folder.bmp"));
    std::filesystem::create_directory(dir.File("folder.jpg"));
    // A FIFO without a writer would block an ordinary open, and read nothing after it.
    ASSERT_EQ(::mkfifo(dir.File("fifo.bmp").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo.gif").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string message;
        // The errno value, or 0 where the file is merely too short and no system call failed.
        int code;
    };
    // A missing parent folder is told apart from a missing file: the system reports ENOENT for
    // both, yet the parent is expected as ENOTDIR. The zero byte in "nul\0.bmp" would cut the name
    // short at the system call, so it has to be refused as EINVAL.
    const Case cases[] = {
        {dir.File("missing.gif"), "File not found", ENOENT},
        {dir.File("missing.jpg"), "File not found", ENOENT},  // opened whatever the extension
        {dir.File("nofolder/x.bmp"), "Invalid filename", ENOTDIR},
        {dir.File("no/folder/x.bmp"), "Invalid filename", ENOTDIR},
        {dir.File("plain.txt/x.bmp"), "Invalid filename", ENOTDIR},
        {dir.File("empty.bmp"), "Read beyond end of file", 0},
        {dir.File("one.BMP"), "Read beyond end of file", 0},
        {dir.File("folder.bmp"), "I/O error 21", EISDIR},
        {dir.File("folder.jpg"), "I/O error 21", EISDIR},
        {dir.File("nul\0.bmp"s), "I/O error 22", EINVAL},
        {dir.File("fifo.bmp"), "I/O error 22", EINVAL},
        {dir.File("fifo.gif"), "I/O error 22", EINVAL},
        {"/dev/null", "I/O error 22", EINVAL},  // a device: opened for nothing, not even reading
    };
    for (const Case& c : cases) {
        try {
            DetectImageType(c.path);
            ADD_FAILURE() << c.path << ": no failure";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), c.message) << c.path;
            EXPECT_EQ(e.errorCode(), c.code) << c.path;
        }
    }
}

// Too many open files and a denied read cannot be made here (the tests may run as root).
TEST(ImageType, ErrnoValuesMapToTheirMessages) {
    struct Case {
        int error;
        std::string message;
    };
    // EIO, ELOOP and ENAMETOOLONG have no text of their own and show their number, here the Linux
    // values 5, 40 and 36.
    const Case cases[] = {
        {ENOENT, "File not found"},      {ENOTDIR, "Invalid filename"},
        {EMFILE, "Too many open files"}, {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},  {EIO, "I/O error 5"},
        {ELOOP, "I/O error 40"},         {ENAMETOOLONG, "I/O error 36"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IoErrorMessage(c.error), c.message) << c.error;
    }
}

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    // The iterator holds a descriptor of its own, which is listed here too. It adds one to each
    // count, so two counts can still be compared.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

TEST(ImageType, FileIsClosedAfterEveryOutcome) {
    TempDir dir;
    const std::string loads[] = {dir.Write("a.bmp", "BM"), dir.Write("b.gif", "GIF"),
                                 dir.Write("c.jpg", "x")};
    const std::string fails[] = {dir.Write("d.bmp", ""), dir.File("e.gif")};
    std::filesystem::create_directory(dir.File("e.gif"));
    // Five paths in three rounds make 15 calls, so a descriptor lost in each would show as 15 more
    // at the end.
    const std::size_t before = OpenDescriptors();
    for (int round = 0; round < 3; ++round) {
        for (const std::string& path : loads) {
            DetectImageType(path);
        }
        for (const std::string& path : fails) {
            EXPECT_THROW(DetectImageType(path), EInOutError) << path;
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
