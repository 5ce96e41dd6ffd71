/*
 * Checks how WriteFileAtomically creates, replaces or refuses a file. The tests work in a
 * temporary folder of their own: they prepare files, links or permissions there, write, and then
 * compare the content, the permission bits and the names left in the folder. Failures that are
 * hard to cause for real are injected with SetAtomicWriteFaultsForTesting before the write; that
 * setting lives outside the fixture, so it is cleared after each test.
 */
#include "platform/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

// stat() follows symbolic links, so for a link this is the mode of its target. The mask drops the
// file type and keeps the permission bits with setuid, setgid and sticky. If stat() fails, the
// failure is recorded and the result is 0.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Without this reset a fault set by one test would still be in force in the next.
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
        // A directory is listed in no particular order, so the names are sorted to make them
        // comparable with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    const TempDir temp_;
    // Taken from temp_, so the order of these two members matters. TearDown() runs before either
    // is destroyed, in time to make the folder writable again for its removal.
    const fs::path dir_ = temp_.Path();
};

TEST_F(AtomicFileTest, CreatesANewFileWithTheUsualPermissions) {
    const fs::path file = dir_ / "new.ini";
    WriteFileAtomically(file, "[a]\nk=v\n");
    EXPECT_EQ(ReadWholeFile(file), "[a]\nk=v\n");
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(file), 0666 & ~mask);
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"});
}

TEST_F(AtomicFileTest, ReplacesTheContentAndKeepsThePermissionBits) {
    const fs::path file = dir_ / "old.ini";
    // The old content is longer than the new one, so a write that failed to cut off the rest would
    // show.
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

    // is_symlink() looks at the link itself, so a write that renamed its new file over the link
    // would fail here, even with the right content.
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "middle.ini"));
    EXPECT_EQ(ReadWholeFile(dir_ / "dotfiles" / "real.ini"), "new\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dotfiles", "link.ini", "middle.ini"}));
}

TEST_F(AtomicFileTest, ADanglingLinkCreatesItsTarget) {
    // The target does not exist yet, so the link has to be resolved by its text and the new file
    // made under the target's name.
    fs::create_symlink(dir_ / "target.ini", dir_ / "link.ini");
    WriteFileAtomically(dir_ / "link.ini", "x");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(ReadWholeFile(dir_ / "target.ini"), "x");
}

TEST_F(AtomicFileTest, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    // These fail for root too; a fifo stands in for a device, which no test may touch.
    fs::create_directory(dir_ / "folder.ini");
    WriteWholeFile(dir_ / "folder.ini" / "inside", "kept");
    // Opening a fifo for writing normally blocks until a reader appears, so a writer that did not
    // check the file type first could hang here.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
    WriteWholeFile(dir_ / "plain", "plain");

    // Four kinds of unusable path: a folder, a fifo, a name below a plain file, and a name in a
    // folder that does not exist. The list of entries below also shows that the missing folder was
    // not created.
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
    // The faults strike at different stages: 5 of the 16 new bytes written, for example, or
    // everything written but the rename refused. ENOSPC must end in an error, unlike the refusals
    // that lead to rewriting in place.
    const Case cases[] = {
        {"nothing written", {.failWriteAfterBytes = 0}},
        {"half written", {.failWriteAfterBytes = 5}},
        {"rename fails", {.failRename = true}},
        {"no temporary file", {.failTempCreation = ENOSPC}},
    };
    const fs::path file = dir_ / "keep.ini";
    for (const auto& c : cases) {
        // File and mode are set up anew for each case, so one case cannot hide or cause a failure
        // in the next.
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
    // These errors mean that the folder takes no new file, though the existing one may still be
    // writable. The old content is longer than the new, so rewriting in place must also shorten
    // the file.
    for (const int error : {EACCES, EPERM, EROFS}) {
        const fs::path file = dir_ / "inplace.ini";
        WriteWholeFile(file, "a longer old content\n");
        SetAtomicWriteFaultsForTesting({.failTempCreation = error});
        WriteFileAtomically(file, "new\n");
        EXPECT_EQ(ReadWholeFile(file), "new\n") << error;
        EXPECT_EQ(Entries(), std::vector<std::string>{"inplace.ini"});
    }
}

// Rewriting in place needs a file that already exists; here there is none, so the refusal becomes
// an error.
TEST_F(AtomicFileTest, AFolderThatRefusesNewFilesCannotTakeAFirstOne) {
    SetAtomicWriteFaultsForTesting({.failTempCreation = EACCES});
    EXPECT_THROW(WriteFileAtomically(dir_ / "new.ini", "x"), AtomicWriteError);
    EXPECT_TRUE(Entries().empty());
}

// A rename needs write permission on the folder, not on the file it replaces, so without a check
// of its own the writer would replace this read-only file.
TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, whom file permissions do not stop";
    }
    const fs::path file = dir_ / "readonly.ini";
    WriteWholeFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_THROW(WriteFileAtomically(file, "new"), AtomicWriteError);
    EXPECT_EQ(ReadWholeFile(file), "old");
}

TEST_F(AtomicFileTest, AReadOnlyFolderStillTakesAWritableFileInPlace) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, whom folder permissions do not stop";
    }
    const fs::path file = dir_ / "inplace.ini";
    WriteWholeFile(file, "old");
    // Mode 0555 still lets the file be reached by name but forbids new names in the folder. This
    // causes for real the refusal that an earlier test injects.
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    WriteFileAtomically(file, "new");
    EXPECT_EQ(ReadWholeFile(file), "new");
}

}  // namespace
