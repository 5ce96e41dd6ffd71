#include "files/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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

// What fs.protected_symlinks refuses is refused also where it is off (as on this machine): in a
// sticky world-writable folder, a link is followed only when it belongs to the user or to the
// folder's owner. A save through another one must not replace the link's target.
TEST_F(AtomicFileTest, ALinkAnotherUserPlantedInAStickyFolderIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    constexpr uid_t kFolderOwner = 4322;
    constexpr uid_t kPlanter = 4321;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link", 01777, kPlanter, false},
        {"the folder owner's link", 01777, kFolderOwner, true},
        {"the user's own link", 01777, 0, true},
        {"a folder without the sticky bit", 0777, kPlanter, true},
        {"a sticky folder others cannot write", 01775, kPlanter, true},
    };
    for (const Case& c : cases) {
        const fs::path shared = dir_ / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        WriteWholeFile(dir_ / "victim", "precious\n");
        // A chain: the planted link leads through one of the user's own.
        fs::create_symlink(dir_ / "victim", dir_ / "own-link");
        fs::create_symlink(dir_ / "own-link", shared / "scheme.tnr");
        ASSERT_EQ(::lchown((shared / "scheme.tnr").c_str(), c.linkOwner, c.linkOwner), 0);

        if (c.followed) {
            WriteFileAtomically(shared / "scheme.tnr", "new\n");
            EXPECT_EQ(ReadWholeFile(dir_ / "victim"), "new\n") << c.name;
        } else {
            try {
                WriteFileAtomically(shared / "scheme.tnr", "new\n");
                ADD_FAILURE() << c.name << ": saved through the link";
            } catch (const AtomicWriteError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Unable to write to " + (shared / "scheme.tnr").string() +
                              ": a link another user put in a shared folder: Permission denied");
            }
            EXPECT_EQ(ReadWholeFile(dir_ / "victim"), "precious\n") << c.name;
        }
        EXPECT_TRUE(fs::is_symlink(shared / "scheme.tnr")) << c.name;
        fs::remove(dir_ / "own-link");
    }
    // A dangling link would have the save create the file it names.
    const fs::path shared = dir_ / "shared";
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_symlink(dir_ / "created-by-the-save", shared / "dangling.tnr");
    ASSERT_EQ(::lchown((shared / "dangling.tnr").c_str(), kPlanter, kPlanter), 0);
    EXPECT_THROW(WriteFileAtomically(shared / "dangling.tnr", "new\n"), AtomicWriteError);
    EXPECT_FALSE(fs::exists(dir_ / "created-by-the-save"));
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

// A kill after the room is reserved and before the one write: the file keeps its length, so it
// holds the old content byte for byte, never the old content followed by NUL bytes.
TEST_F(AtomicFileTest, AnInPlaceWriteStoppedBeforeItsWriteLeavesTheOldFileByteForByte) {
    const fs::path file = dir_ / "scheme.tnr";
    const std::string old = "old content\n";
    const std::string longer(300, 'n');
    for (const bool hardLinked : {true, false}) {
        fs::remove(dir_ / "link.tnr");
        WriteWholeFile(file, old);
        if (hardLinked) {
            fs::create_hard_link(file, dir_ / "link.tnr");
        }
        SetAtomicWriteFaultsForTesting(
            {.failWriteAfterBytes = 0, .failTempCreation = hardLinked ? 0 : EACCES});
        EXPECT_THROW(WriteFileAtomically(file, longer), AtomicWriteError);
        EXPECT_EQ(ReadWholeFile(file), old) << hardLinked;
        EXPECT_EQ(fs::file_size(file), old.size()) << hardLinked;
        // The length is set after the write, also where the reservation has to grow the file.
        for (const bool keepingSize : {true, false}) {
            SetAtomicWriteFaultsForTesting({.noReserveKeepingSize = !keepingSize});
            WriteFileAtomically(file, longer);
            EXPECT_EQ(ReadWholeFile(file), longer);
            WriteFileAtomically(file, old);
            EXPECT_EQ(ReadWholeFile(file), old);
        }
    }
}

// A kill between naming the temporary file and the rename leaves it; the next save of the same
// file removes it, and nothing that is not such a leftover of the same user.
TEST_F(AtomicFileTest, TheNextSaveRemovesTheLeftoversOfKilledOnes) {
    const fs::path file = dir_ / "scheme.tnr";
    for (const bool unnamed : {true, false}) {
        WriteWholeFile(file, "old\n");
        SetAtomicWriteFaultsForTesting({.noUnnamedTemp = !unnamed, .keepTempBeforeRename = true});
        EXPECT_THROW(WriteFileAtomically(file, "killed\n"), AtomicWriteError);
        SetAtomicWriteFaultsForTesting({});
        ASSERT_EQ(Entries().size(), 2u) << unnamed;
        EXPECT_TRUE(Entries()[0].starts_with(".scheme.tnr.tmp")) << Entries()[0];
        EXPECT_EQ(ReadWholeFile(file), "old\n");
        WriteFileAtomically(file, "next\n");
        EXPECT_EQ(Entries(), std::vector<std::string>{"scheme.tnr"}) << unnamed;
    }

    const std::vector<std::string> kept = {
        ".scheme.tnr.tmpShort",  ".scheme.tnr.tmpToLong1", ".other.tnr.tmpAbCd12",
        ".scheme.tnr.tmpLinked", ".scheme.tnr.tmpSymlnk",  ".scheme.tnr.tmpFolder",
        ".scheme.tnr.tmpLocked", ".scheme.tnr.tmp-_+=.,",  "keep"};
    for (const char* name : {".scheme.tnr.tmpShort", ".scheme.tnr.tmpToLong1",
                             ".other.tnr.tmpAbCd12", ".scheme.tnr.tmp-_+=.,", "keep"}) {
        WriteWholeFile(dir_ / name, "not a leftover\n");
    }
    WriteWholeFile(dir_ / ".scheme.tnr.tmpLocked", "a save in progress holds it\n");
    fs::create_hard_link(dir_ / "keep", dir_ / ".scheme.tnr.tmpLinked");
    fs::create_symlink(dir_ / "keep", dir_ / ".scheme.tnr.tmpSymlnk");
    fs::create_directory(dir_ / ".scheme.tnr.tmpFolder");
    std::vector<std::string> expected = kept;
    if (::geteuid() == 0) {
        WriteWholeFile(dir_ / ".scheme.tnr.tmpOthers", "another user's\n");
        ASSERT_EQ(::chown((dir_ / ".scheme.tnr.tmpOthers").c_str(), 4321, 4321), 0);
        expected.push_back(".scheme.tnr.tmpOthers");
    }
    WriteWholeFile(dir_ / ".scheme.tnr.tmpGoes12", "a leftover\n");
    const int held = ::open((dir_ / ".scheme.tnr.tmpLocked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    WriteFileAtomically(file, "again\n");
    ::close(held);
    expected.push_back("scheme.tnr");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(ReadWholeFile(dir_ / "keep"), "not a leftover\n");
}

// The POSIX ACL as the kernel keeps it in system.posix_acl_access: a version, then entries of a
// tag, the rights and an id.
std::string AclValue(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
    std::string value;
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            value += static_cast<char>(v >> (8 * i));
        }
    };
    put(2, 4);
    for (const auto& [tag, rights, id] : entries) {
        put(tag, 2);
        put(rights, 2);
        put(id, 4);
    }
    return value;
}

constexpr std::uint32_t kNoId = 0xFFFFFFFF;
constexpr const char* kAccessAcl = "system.posix_acl_access";

std::string XattrOf(const fs::path& file, const char* name) {
    char value[256];
    const ssize_t got = ::getxattr(file.c_str(), name, value, sizeof value);
    return got < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(got));
}

// Owner rw, another user rw through the ACL, the owning group r only, others nothing; the mask
// (rw) stands where the group bits would.
void GiveAclAndAttribute(const fs::path& file) {
    const std::string acl = AclValue(
        {{0x01, 6, kNoId}, {0x02, 6, 4322}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 0, kNoId}});
    ASSERT_EQ(::setxattr(file.c_str(), kAccessAcl, acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
    ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "site", 4, 0), 0) << std::strerror(errno);
}

bool XattrsWork(const fs::path& dir) {
    const fs::path probe = dir / "probe";
    WriteWholeFile(probe, "");
    const bool work = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return work;
}

// Saved as another user's file with a new file in its place, then with the new file unable to
// carry the owner or the attributes (it is then written in place): the file keeps its owner,
// group, mode, ACL and attributes either way.
TEST_F(AtomicFileTest, ASaveKeepsTheOwnerAclAndAttributesOfWhatItReplaces) {
    if (!XattrsWork(dir_)) {
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    }
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        AtomicWriteFaults faults;
        bool inPlace;
    };
    const Case cases[] = {
        {"a new file carries them", {}, false},
        {"a new named file carries them", {.noUnnamedTemp = true}, false},
        {"the owner cannot be given", {.failChown = true}, true},
        {"the attributes cannot be given", {.failXattrCopy = true}, true},
    };
    const fs::path file = dir_ / "shared.tnr";
    for (const Case& c : cases) {
        WriteWholeFile(file, "old\n");
        if (root) {
            ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        GiveAclAndAttribute(file);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        ASSERT_EQ(before.st_mode & 07777, 0660u);  // the mask shows as the group bits
        const std::string acl = XattrOf(file, kAccessAcl);

        SetAtomicWriteFaultsForTesting(c.faults);
        WriteFileAtomically(file, "new\n");
        SetAtomicWriteFaultsForTesting({});
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(ReadWholeFile(file), "new\n") << c.name;
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << c.name;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
        EXPECT_EQ(after.st_gid, before.st_gid) << c.name;
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << c.name;
        // Without the ACL the group bits would give the owning group rw.
        EXPECT_EQ(XattrOf(file, kAccessAcl), acl) << c.name;
        EXPECT_EQ(XattrOf(file, "user.origin"), "site") << c.name;
        EXPECT_EQ(Entries(), std::vector<std::string>{"shared.tnr"}) << c.name;
        fs::remove(file);
    }
}

// In a shared folder without the sticky bit an ordinary user may rename over another user's
// file, but could not give the new one its owner: the file is written in place and stays theirs.
TEST_F(AtomicFileTest, AnotherUsersFileInAnOpenFolderStaysTheirs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user; the injected chown "
                        "failure covers this path";
    }
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    const fs::path file = dir_ / "scheme.tnr";
    WriteWholeFile(file, "old, and longer than the new content\n");
    ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(file.c_str(), 02666), 0);
    const ino_t inode = InodeOf(file);

    EXPECT_EQ(SaveAsOrdinaryUser(file, "new\n"), SaveOutcome::Saved);
    EXPECT_EQ(ReadWholeFile(file), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_ino, inode);
    // Never wider than before: the ordinary user's write drops the setgid bit, which only the
    // owner could put back.
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"scheme.tnr"});
}

// A second instance creates the file between this save's look for it and the naming of the new
// one, as two instances closing on a first run do: the later save replaces it whole.
TEST_F(AtomicFileTest, AFileThatAppearsMeanwhileIsReplacedWhole) {
    const fs::path file = dir_ / "Tintorel.ini";
    SetAtomicWriteFaultsForTesting(
        {.beforeLink = [](const char* path) { WriteWholeFile(path, "[other]\nFlags=0\n"); }});
    WriteFileAtomically(file, "[Placement]\nFlags=1\n");
    EXPECT_EQ(ReadWholeFile(file), "[Placement]\nFlags=1\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Tintorel.ini"});
}

}  // namespace
