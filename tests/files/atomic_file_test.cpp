#include "files/atomic_file.h"

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetAtomicWriteFaultsForTesting({});
        // A test may take the write permission from the folder, which would keep its files.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    }
    // Every name in the folder, so a test sees a temporary file left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    const TempDir temp_;
    const fs::path dir_ = temp_.Path();
};

TEST_F(AtomicFileTest, CreatesANewFileWithTheUsualPermissions) {
    const fs::path file = dir_ / "new.ini";
    WriteFileAtomically(file, "[a]\nk=v\n");
    EXPECT_EQ(ReadWholeFile(file), "[a]\nk=v\n");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(file), 0666 & ~mask);
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"});
}

TEST_F(AtomicFileTest, ReplacesTheContentAndKeepsThePermissionBits) {
    const fs::path file = dir_ / "old.ini";
    WriteWholeFile(file, "a much longer old content than the new one\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    WriteFileAtomically(file, "short\n");
    EXPECT_EQ(ReadWholeFile(file), "short\n");
    EXPECT_EQ(ModeOf(file), 0640);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
}

TEST_F(AtomicFileTest, WritesEmptyContent) {
    const fs::path file = dir_ / "old.ini";
    WriteWholeFile(file, "something");
    WriteFileAtomically(file, "");
    EXPECT_EQ(ReadWholeFile(file), "");
}

TEST_F(AtomicFileTest, WritesThroughSymbolicLinksAndKeepsThem) {
    fs::create_directory(dir_ / "dotfiles");
    WriteWholeFile(dir_ / "dotfiles" / "real.ini", "old\n");
    // A relative link to a relative link, as dotfile managers make them.
    fs::create_symlink("dotfiles/real.ini", dir_ / "middle.ini");
    fs::create_symlink("middle.ini", dir_ / "link.ini");

    WriteFileAtomically(dir_ / "link.ini", "new\n");

    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "middle.ini"));
    EXPECT_EQ(ReadWholeFile(dir_ / "dotfiles" / "real.ini"), "new\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dotfiles", "link.ini", "middle.ini"}));
}

TEST_F(AtomicFileTest, ADanglingLinkCreatesItsTarget) {
    fs::create_symlink(dir_ / "target.ini", dir_ / "link.ini");
    WriteFileAtomically(dir_ / "link.ini", "x");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(ReadWholeFile(dir_ / "target.ini"), "x");
}

TEST_F(AtomicFileTest, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    // These fail for root too; a fifo stands in for a device, which no test may touch.
    fs::create_directory(dir_ / "folder.ini");
    WriteWholeFile(dir_ / "folder.ini" / "inside", "kept");
    ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
    WriteWholeFile(dir_ / "plain", "plain");

    for (const fs::path& path : {dir_ / "folder.ini", dir_ / "fifo.ini",
                                 dir_ / "plain" / "below.ini", dir_ / "missing" / "x.ini"}) {
        EXPECT_THROW(WriteFileAtomically(path, "new"), AtomicWriteError) << path;
    }
    EXPECT_EQ(ReadWholeFile(dir_ / "folder.ini" / "inside"), "kept");
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.ini"));
    EXPECT_EQ(ReadWholeFile(dir_ / "plain"), "plain");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"fifo.ini", "folder.ini", "plain"}));
}

TEST_F(AtomicFileTest, TheMessageNamesTheFileAndTheCause) {
    fs::create_directory(dir_ / "folder.ini");
    try {
        WriteFileAtomically(dir_ / "folder.ini", "new");
        FAIL() << "no error";
    } catch (const AtomicWriteError& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with("Unable to write to " + (dir_ / "folder.ini").string()))
            << message;
        EXPECT_NE(message.find("directory"), std::string::npos) << message;
    }
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileExactlyAsItWas) {
    struct Case {
        const char* name;
        AtomicWriteFaults faults;
    };
    const Case cases[] = {
        {"nothing written", {.failWriteAfterBytes = 0}},
        {"half written", {.failWriteAfterBytes = 5}},
        {"rename fails", {.failRename = true}},
        {"no temporary file", {.failTempCreation = ENOSPC}},
    };
    const fs::path file = dir_ / "keep.ini";
    for (const auto& c : cases) {
        WriteWholeFile(file, "old content\n");
        ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
        SetAtomicWriteFaultsForTesting(c.faults);
        EXPECT_THROW(WriteFileAtomically(file, "the new content\n"), AtomicWriteError) << c.name;
        EXPECT_EQ(ReadWholeFile(file), "old content\n") << c.name;
        EXPECT_EQ(ModeOf(file), 0604) << c.name;
        EXPECT_EQ(Entries(), std::vector<std::string>{"keep.ini"}) << c.name;
    }
}

TEST_F(AtomicFileTest, AFailedFirstWriteCreatesNoFile) {
    SetAtomicWriteFaultsForTesting({.failWriteAfterBytes = 2});
    EXPECT_THROW(WriteFileAtomically(dir_ / "new.ini", "content"), AtomicWriteError);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicFileTest, AFolderThatRefusesNewFilesGetsTheFileRewrittenInPlace) {
    for (const int error : {EACCES, EPERM, EROFS}) {
        const fs::path file = dir_ / "inplace.ini";
        WriteWholeFile(file, "a longer old content\n");
        SetAtomicWriteFaultsForTesting({.failTempCreation = error});
        WriteFileAtomically(file, "new\n");
        EXPECT_EQ(ReadWholeFile(file), "new\n") << error;
        EXPECT_EQ(Entries(), std::vector<std::string>{"inplace.ini"});
    }
}

TEST_F(AtomicFileTest, AFolderThatRefusesNewFilesCannotTakeAFirstOne) {
    SetAtomicWriteFaultsForTesting({.failTempCreation = EACCES});
    EXPECT_THROW(WriteFileAtomically(dir_ / "new.ini", "x"), AtomicWriteError);
    EXPECT_TRUE(Entries().empty());
}

constexpr uid_t kNobody = 65534;

enum class SaveOutcome { Saved, Refused, NoUser };

// Saves as an ordinary user, whom permissions stop: the test's own user, or, where the tests run
// as root, nobody in a child process.
SaveOutcome SaveAsOrdinaryUser(const fs::path& file, std::string_view content) {
    const auto save = [&] {
        try {
            WriteFileAtomically(file, content);
            return SaveOutcome::Saved;
        } catch (const AtomicWriteError&) {
            return SaveOutcome::Refused;
        }
    };
    if (::geteuid() != 0) {
        return save();
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return SaveOutcome::NoUser;
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            ::_exit(static_cast<int>(SaveOutcome::NoUser));
        }
        ::_exit(static_cast<int>(save()));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return SaveOutcome::NoUser;
    }
    return static_cast<SaveOutcome>(WEXITSTATUS(status));
}

// The file belongs to whoever saves as an ordinary user.
void GiveToOrdinaryUser(const fs::path& file) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
}

TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
    const fs::path file = dir_ / "readonly.ini";
    WriteWholeFile(file, "old");
    GiveToOrdinaryUser(file);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);  // the folder would take a new file
    EXPECT_EQ(SaveAsOrdinaryUser(file, "new"), SaveOutcome::Refused);
    EXPECT_EQ(ReadWholeFile(file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"readonly.ini"});
}

TEST_F(AtomicFileTest, AReadOnlyFolderStillTakesAWritableFileInPlace) {
    const fs::path file = dir_ / "inplace.ini";
    WriteWholeFile(file, "old");
    GiveToOrdinaryUser(file);
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    EXPECT_EQ(SaveAsOrdinaryUser(file, "new"), SaveOutcome::Saved);
    EXPECT_EQ(ReadWholeFile(file), "new");
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);  // so that the folder can go
}

}  // namespace

namespace {

ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

TEST_F(AtomicFileTest, AHardLinkedFileKeepsItsIdentityAndEveryNameSeesTheNewContent) {
    const fs::path file = dir_ / "scheme.tnr";
    WriteWholeFile(file, "old, and longer than the new content\n");
    fs::create_hard_link(file, dir_ / "other-name.tnr");
    const ino_t inode = InodeOf(file);
    for (const std::string& content : {std::string("new\n"), std::string(100, 'x') + "\n"}) {
        WriteFileAtomically(file, content);
        EXPECT_EQ(ReadWholeFile(file), content);
        EXPECT_EQ(ReadWholeFile(dir_ / "other-name.tnr"), content);
        EXPECT_EQ(InodeOf(file), inode);
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"other-name.tnr", "scheme.tnr"}));
}

// The paths that write in place, each made to fail before the first byte changes: the old
// file must come out byte for byte as it was, never emptied or cut.
TEST_F(AtomicFileTest, AnInPlaceWriteThatCannotReserveRoomLeavesTheOldFile) {
    struct Case {
        const char* name;
        AtomicWriteFaults faults;
        bool hardLinked;
    };
    const Case cases[] = {
        {"folder refuses new files", {.failTempCreation = EACCES, .failReserve = ENOSPC}, false},
        {"sticky folder refuses the rename",
         {.failRenameWith = EPERM, .failReserve = ENOSPC},
         false},
        {"hard-linked file", {.failReserve = ENOSPC}, true},
        {"reservation unsupported", {.failTempCreation = EROFS, .failReserve = EOPNOTSUPP}, false},
    };
    const fs::path file = dir_ / "keep.ini";
    for (const Case& c : cases) {
        fs::remove(dir_ / "link.ini");
        WriteWholeFile(file, "old content\n");
        if (c.hardLinked) {
            fs::create_hard_link(file, dir_ / "link.ini");
        }
        SetAtomicWriteFaultsForTesting(c.faults);
        EXPECT_THROW(WriteFileAtomically(file, "a new content longer than the old one\n"),
                     AtomicWriteError)
            << c.name;
        EXPECT_EQ(ReadWholeFile(file), "old content\n") << c.name;
        SetAtomicWriteFaultsForTesting({});
    }
}

TEST_F(AtomicFileTest, ASaveTheStickyFolderRefusesToRenameIsWrittenInPlace) {
    // What a rename over another user's file in a 1777 folder gets; root is never refused.
    const fs::path file = dir_ / "shared.tnr";
    WriteWholeFile(file, "old\n");
    for (const int error : {EPERM, EACCES}) {
        SetAtomicWriteFaultsForTesting({.failRenameWith = error});
        WriteFileAtomically(file, "new content\n");
        EXPECT_EQ(ReadWholeFile(file), "new content\n") << error;
        EXPECT_EQ(Entries(), std::vector<std::string>{"shared.tnr"}) << error;
    }
}

TEST_F(AtomicFileTest, AnotherUsersWritableFileInAStickyFolderSaves) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user; the injected rename "
                        "failure covers this path";
    }
    // Root sets the scene, then a child process saves as an ordinary user.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path file = shared / "scheme.tnr";
    WriteWholeFile(file, "old, and longer than the new content\n");
    ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

    EXPECT_EQ(SaveAsOrdinaryUser(file, "new\n"), SaveOutcome::Saved);
    EXPECT_EQ(ReadWholeFile(file), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);  // still the other user's file
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(shared)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"scheme.tnr"});
}

TEST_F(AtomicFileTest, NamesUpToTheLimitSaveWithOrWithoutUnnamedFiles) {
    std::string multibyte;
    while (multibyte.size() + 2 <= 254) {
        multibyte += "\xC3\xA4";  // a two-byte character, so a cut could split one
    }
    for (const bool unnamed : {true, false}) {
        for (const std::string& name : {std::string(245, 'n'), std::string(255, 'n'), multibyte}) {
            SCOPED_TRACE(std::to_string(name.size()) + (unnamed ? " unnamed" : " named"));
            const fs::path file = dir_ / name;
            fs::remove(file);
            SetAtomicWriteFaultsForTesting({.noUnnamedTemp = !unnamed});
            WriteFileAtomically(file, "first\n");
            WriteFileAtomically(file, "second\n");
            EXPECT_EQ(ReadWholeFile(file), "second\n");
            EXPECT_EQ(Entries(), std::vector<std::string>{name});
            fs::remove(file);
        }
    }
}

TEST_F(AtomicFileTest, ANamedTemporaryFileThatFailsIsRemoved) {
    const fs::path file = dir_ / "keep.ini";
    WriteWholeFile(file, "old\n");
    for (const AtomicWriteFaults& faults :
         {AtomicWriteFaults{.failWriteAfterBytes = 1, .noUnnamedTemp = true},
          AtomicWriteFaults{.failRename = true, .noUnnamedTemp = true},
          AtomicWriteFaults{.failRename = true}}) {
        SetAtomicWriteFaultsForTesting(faults);
        EXPECT_THROW(WriteFileAtomically(file, "new\n"), AtomicWriteError);
        EXPECT_EQ(ReadWholeFile(file), "old\n");
        EXPECT_EQ(Entries(), std::vector<std::string>{"keep.ini"});
    }
}

TEST_F(AtomicFileTest, ASetgidFileKeepsItsModeAndOwner) {
    // A write by anyone without CAP_FSETID clears S_ISGID, and so does a chown by anyone, root
    // included: as root the file belongs to another user, so the owner has to be given back.
    const fs::path file = dir_ / "shared.tnr";
    const bool root = ::geteuid() == 0;
    for (const AtomicWriteFaults& faults :
         {AtomicWriteFaults{}, AtomicWriteFaults{.noUnnamedTemp = true},
          AtomicWriteFaults{.failTempCreation = EACCES}}) {
        WriteWholeFile(file, "old\n");
        if (root) {
            ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), 02775), 0);
        ASSERT_EQ(ModeOf(file), 02775u);
        SetAtomicWriteFaultsForTesting(faults);
        WriteFileAtomically(file, "new\n");
        EXPECT_EQ(ReadWholeFile(file), "new\n");
        EXPECT_EQ(ModeOf(file), 02775u) << faults.failTempCreation << faults.noUnnamedTemp;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4321u);
        }
        fs::remove(file);
    }
}

TEST_F(AtomicFileTest, TheKernelFollowsTheLinkWithItsProtections) {
    // fs.protected_symlinks: in a sticky world-writable folder, nobody follows another user's
    // link, root included. A save through it must be refused, not replace the link's target.
    if (!ReadWholeFile("/proc/sys/fs/protected_symlinks").starts_with("1")) {
        GTEST_SKIP() << "fs.protected_symlinks is off on this machine";
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteWholeFile(dir_ / "victim", "precious\n");
    fs::create_symlink(dir_ / "victim", shared / "scheme.tnr");
    ASSERT_EQ(::lchown((shared / "scheme.tnr").c_str(), 4321, 4321), 0);

    EXPECT_THROW(WriteFileAtomically(shared / "scheme.tnr", "new\n"), AtomicWriteError);
    EXPECT_EQ(ReadWholeFile(dir_ / "victim"), "precious\n");
    EXPECT_TRUE(fs::is_symlink(shared / "scheme.tnr"));
}

TEST_F(AtomicFileTest, CountsTheWritesThatCompleted) {
    const std::size_t before = CompletedAtomicWritesForTesting();
    WriteFileAtomically(dir_ / "a.ini", "a");
    SetAtomicWriteFaultsForTesting({.failRename = true});
    EXPECT_THROW(WriteFileAtomically(dir_ / "a.ini", "b"), AtomicWriteError);
    EXPECT_EQ(CompletedAtomicWritesForTesting(), before + 1);
}

// A full disk for real: a tmpfs of a few blocks, where the test may mount one.
class FullDiskTest : public AtomicFileTest {
protected:
    void SetUp() override {
        mount_ = dir_ / "small";
        fs::create_directory(mount_);
        if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                         << "); the injected faults cover this path";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            ::umount2(mount_.c_str(), MNT_DETACH);
        }
        AtomicFileTest::TearDown();
    }
    // Fills the file system up to its last byte.
    void Fill() const {
        const std::string block(4096, 'f');
        std::ofstream filler(mount_ / "filler", std::ios::binary);
        while (filler.write(block.data(), block.size())) {
        }
    }
    fs::path mount_;
    bool mounted_ = false;
};

TEST_F(FullDiskTest, AHardLinkedFileOnAFullDiskKeepsItsOldContent) {
    const fs::path file = mount_ / "scheme.tnr";
    WriteWholeFile(file, "old content\n");
    fs::create_hard_link(file, mount_ / "link.tnr");
    Fill();
    EXPECT_THROW(WriteFileAtomically(file, std::string(32 * 1024, 'n')), AtomicWriteError);
    EXPECT_EQ(ReadWholeFile(file), "old content\n");
    EXPECT_EQ(fs::file_size(file), 12u);
}

TEST_F(FullDiskTest, AFullDiskLeavesTheOldFileAndNoTemporary) {
    const fs::path file = mount_ / "scheme.tnr";
    WriteWholeFile(file, "old content\n");
    Fill();
    for (const bool unnamed : {true, false}) {
        SetAtomicWriteFaultsForTesting({.noUnnamedTemp = !unnamed});
        EXPECT_THROW(WriteFileAtomically(file, std::string(32 * 1024, 'n')), AtomicWriteError);
        EXPECT_EQ(ReadWholeFile(file), "old content\n");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mount_)) {
            ++entries;
        }
        EXPECT_EQ(entries, 2u);  // the file and the filler
    }
}

}  // namespace
