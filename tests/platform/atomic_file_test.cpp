#include "platform/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "atomic_file_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        SetAtomicWriteFaultsForTesting({});
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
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
    fs::path dir_;
};

TEST_F(AtomicFileTest, CreatesANewFileWithTheUsualPermissions) {
    const fs::path file = dir_ / "new.ini";
    WriteFileAtomically(file, "[a]\nk=v\n");
    EXPECT_EQ(ReadWhole(file), "[a]\nk=v\n");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(file), 0666 & ~mask);
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"});
}

TEST_F(AtomicFileTest, ReplacesTheContentAndKeepsThePermissionBits) {
    const fs::path file = dir_ / "old.ini";
    WriteWhole(file, "a much longer old content than the new one\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    WriteFileAtomically(file, "short\n");
    EXPECT_EQ(ReadWhole(file), "short\n");
    EXPECT_EQ(ModeOf(file), 0640);
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
}

TEST_F(AtomicFileTest, WritesEmptyContent) {
    const fs::path file = dir_ / "old.ini";
    WriteWhole(file, "something");
    WriteFileAtomically(file, "");
    EXPECT_EQ(ReadWhole(file), "");
}

TEST_F(AtomicFileTest, WritesThroughSymbolicLinksAndKeepsThem) {
    fs::create_directory(dir_ / "dotfiles");
    WriteWhole(dir_ / "dotfiles" / "real.ini", "old\n");
    // A relative link to a relative link, as dotfile managers make them.
    fs::create_symlink("dotfiles/real.ini", dir_ / "middle.ini");
    fs::create_symlink("middle.ini", dir_ / "link.ini");

    WriteFileAtomically(dir_ / "link.ini", "new\n");

    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "middle.ini"));
    EXPECT_EQ(ReadWhole(dir_ / "dotfiles" / "real.ini"), "new\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dotfiles", "link.ini", "middle.ini"}));
}

TEST_F(AtomicFileTest, ADanglingLinkCreatesItsTarget) {
    fs::create_symlink(dir_ / "target.ini", dir_ / "link.ini");
    WriteFileAtomically(dir_ / "link.ini", "x");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(ReadWhole(dir_ / "target.ini"), "x");
}

TEST_F(AtomicFileTest, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    // These fail for root too; a fifo stands in for a device, which no test may touch.
    fs::create_directory(dir_ / "folder.ini");
    WriteWhole(dir_ / "folder.ini" / "inside", "kept");
    ASSERT_EQ(::mkfifo((dir_ / "fifo.ini").c_str(), 0600), 0);
    WriteWhole(dir_ / "plain", "plain");

    for (const fs::path& path : {dir_ / "folder.ini", dir_ / "fifo.ini",
                                 dir_ / "plain" / "below.ini", dir_ / "missing" / "x.ini"}) {
        EXPECT_THROW(WriteFileAtomically(path, "new"), AtomicWriteError) << path;
    }
    EXPECT_EQ(ReadWhole(dir_ / "folder.ini" / "inside"), "kept");
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.ini"));
    EXPECT_EQ(ReadWhole(dir_ / "plain"), "plain");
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
        WriteWhole(file, "old content\n");
        ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
        SetAtomicWriteFaultsForTesting(c.faults);
        EXPECT_THROW(WriteFileAtomically(file, "the new content\n"), AtomicWriteError) << c.name;
        EXPECT_EQ(ReadWhole(file), "old content\n") << c.name;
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
        WriteWhole(file, "a longer old content\n");
        SetAtomicWriteFaultsForTesting({.failTempCreation = error});
        WriteFileAtomically(file, "new\n");
        EXPECT_EQ(ReadWhole(file), "new\n") << error;
        EXPECT_EQ(Entries(), std::vector<std::string>{"inplace.ini"});
    }
}

TEST_F(AtomicFileTest, AFolderThatRefusesNewFilesCannotTakeAFirstOne) {
    SetAtomicWriteFaultsForTesting({.failTempCreation = EACCES});
    EXPECT_THROW(WriteFileAtomically(dir_ / "new.ini", "x"), AtomicWriteError);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, whom file permissions do not stop";
    }
    const fs::path file = dir_ / "readonly.ini";
    WriteWhole(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_THROW(WriteFileAtomically(file, "new"), AtomicWriteError);
    EXPECT_EQ(ReadWhole(file), "old");
}

TEST_F(AtomicFileTest, AReadOnlyFolderStillTakesAWritableFileInPlace) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, whom folder permissions do not stop";
    }
    const fs::path file = dir_ / "inplace.ini";
    WriteWhole(file, "old");
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    WriteFileAtomically(file, "new");
    EXPECT_EQ(ReadWhole(file), "new");
}

}  // namespace
