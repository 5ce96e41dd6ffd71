/*
 * Checks reading and writing of ini files by comparing whole files byte for byte, including line
 * ends, comments and spelling that a write must leave alone. Most tests are tables: each row
 * prepares one file, makes one call and compares. Failure cases use directories, a FIFO, oversized
 * files and injected write faults, and then check that the old content is still there. A global
 * counter of completed writes shows when a call wrote once or not at all. The last test runs two
 * processes against the same missing file.
 */
#include "profile/private_profile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/atomic_file.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace {

using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

// A fixture is made for each test, so every one starts in a directory of its own.
class PrivateProfileTest : public ::testing::Test {
protected:
    // Injected faults are global and would otherwise hit the writes of later tests.
    void TearDown() override { SetAtomicWriteFaultsForTesting({}); }
    // Must stay first: members are initialised in order of declaration, and the two paths below
    // are taken from it.
    const TempDir temp_;
    const fs::path dir_ = temp_.Path();
    const std::string file_ = temp_.File("Test.ini");
};

struct WriteCase {
    const char* name;
    // An optional keeps "no file" apart from an empty file, which has a row of its own.
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(PrivateProfileTest, WritesOneKeyAndLeavesEveryOtherLineAsItWas) {
    // A new key goes after the last key of its section, not at the section's end: with "[a] x=1 ;
    // about b [b]", z=3 lands before the comment. With no key there, it goes directly under the
    // header. A replaced line keeps the file's spelling of the key but loses the blanks around the
    // equals sign. A new section is set off by exactly one blank line, and added lines take the
    // file's line ends.
    const WriteCase cases[] = {
        {"missing file", std::nullopt, "Placement", "Flags", "0", "[Placement]\nFlags=0\n"},
        {"empty file", "", "Placement", "Flags", "0", "[Placement]\nFlags=0\n"},
        {"replace in place", "[a]\nx=1\nk=old value\ny=2\n", "a", "k", "new",
         "[a]\nx=1\nk=new\ny=2\n"},
        {"replace keeps the file's spelling", "[A]\nNormPos = 1,2,3,4\n", "a", "NORMPOS", "5",
         "[A]\nNormPos=5\n"},
        {"append to its section", "[a]\nx=1\n\n[b]\ny=2\n", "A", "z", "3",
         "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        {"append after the header of an empty section", "[a]\n[b]\ny=2\n", "a", "z", "3",
         "[a]\nz=3\n[b]\ny=2\n"},
        {"append before a trailing comment", "[a]\nx=1\n; about b\n[b]\n", "a", "z", "3",
         "[a]\nx=1\nz=3\n; about b\n[b]\n"},
        {"new section at the end", "; top\n[a]\nx=1\n", "b", "k", "v",
         "; top\n[a]\nx=1\n\n[b]\nk=v\n"},
        {"new section after a blank line", "[a]\nx=1\n\n", "b", "k", "v", "[a]\nx=1\n\n[b]\nk=v\n"},
        {"last line without an end", "[a]\nx=1", "a", "z", "3", "[a]\nx=1\nz=3\n"},
        {"new section after a last line without an end", "[a]\nx=1", "b", "z", "3",
         "[a]\nx=1\n\n[b]\nz=3\n"},
        {"replace a last line without an end", "[a]\nx=1", "a", "x", "2", "[a]\nx=2"},
        {"same key in another section untouched", "[b]\nk=1\n[a]\nk=2\n", "a", "k", "9",
         "[b]\nk=1\n[a]\nk=9\n"},
        {"comment that looks like the key untouched", "[a]\n;k=1\n", "a", "k", "2",
         "[a]\nk=2\n;k=1\n"},
        {"keys before any section are no section's", "k=1\n", "a", "k", "2", "k=1\n\n[a]\nk=2\n"},
        {"CR LF file stays CR LF", "[a]\r\nx=1\r\n", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
        {"CR LF file gains a CR LF section", "[a]\r\nx=1\r\n", "b", "y", "2",
         "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        {"empty value", "[a]\nx=1\n", "a", "x", "", "[a]\nx=\n"},
        {"blanks around names are dropped", std::nullopt, " a ", " k ", "v", "[a]\nk=v\n"},
    };
    for (const auto& c : cases) {
        // Needed for the rows without a file, which would otherwise start from the result of the
        // row before.
        fs::remove(file_);
        if (c.before) {
            WriteWholeFile(file_, *c.before);
        }
        WritePrivateProfileString(c.section, c.key, c.value, file_);
        EXPECT_EQ(ReadWholeFile(file_), c.after) << c.name;
    }
}

struct ReadCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    std::string expected;
};

TEST_F(PrivateProfileTest, ReadsAKeyOrGivesTheDefault) {
    // The default is a visible word so that a missing key can be told from an empty value, which
    // must come back as "". A header without its closing bracket opens no section, so the key
    // below it is not found. Of two equal keys the first counts, and only the first equals sign
    // splits a line.
    const ReadCase cases[] = {
        {"plain", "[a]\nk=v\n", "a", "k", "v"},
        {"case of section and key", "[Placement]\nNormPos=1\n", "PLACEMENT", "normpos", "1"},
        {"blanks around", "  [ a ]  \n  k  =  v w  \n", "a", "k", "v w"},
        {"CR LF", "[a]\r\nk=v\r\n", "a", "k", "v"},
        {"missing key", "[a]\nj=v\n", "a", "k", "default"},
        {"missing section", "[b]\nk=v\n", "a", "k", "default"},
        {"key of another section", "[a]\n[b]\nk=v\n", "a", "k", "default"},
        {"commented out", "[a]\n;k=v\n", "a", "k", "default"},
        {"no equals sign", "[a]\nk\n", "a", "k", "default"},
        {"empty value is a value", "[a]\nk=\n", "a", "k", ""},
        {"first of two", "[a]\nk=1\nk=2\n", "a", "k", "1"},
        {"equals inside the value", "[a]\nk=x=y\n", "a", "k", "x=y"},
        {"section without closing bracket", "[a\nk=v\n", "a", "k", "default"},
        {"last line without an end", "[a]\nk=v", "a", "k", "v"},
    };
    for (const auto& c : cases) {
        WriteWholeFile(file_, c.content);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "default", file_), c.expected)
            << c.name;
    }
}

TEST_F(PrivateProfileTest, NulBytesAreKeptAsBytes) {
    // The length is given because the literal holds a NUL, at which a plain C string would end: 4
    // bytes for the header line and 6 for the key line.
    WriteWholeFile(file_, std::string("[a]\nk=x\0y\n", 10));
    EXPECT_EQ(GetPrivateProfileString("a", "k", "", file_), std::string("x\0y", 3));
}

TEST_F(PrivateProfileTest, ValuesReadUpTo1023Characters) {
    // The lengths stand around the limit: 1022 and 1023 come back whole, 1024 loses one character
    // and 5000 is cut to 1023. The write accepts all of them.
    for (const std::size_t length : {1022u, 1023u, 1024u, 5000u}) {
        const std::string value(length, 'v');
        WritePrivateProfileString("a", "k", value, file_);
        EXPECT_EQ(GetPrivateProfileString("a", "k", "", file_), value.substr(0, 1023)) << length;
    }
}

TEST_F(PrivateProfileTest, AFileThatCannotBeReadReadsAsMissing) {
    fs::create_directory(file_);  // a folder where the file should be: fails for root too
    EXPECT_EQ(GetPrivateProfileString("a", "k", "default", file_), "default");
    EXPECT_EQ(GetPrivateProfileString("a", "k", "default", (dir_ / "none.ini").string()),
              "default");
}

TEST_F(PrivateProfileTest, NothingIsCachedBetweenCalls) {
    WritePrivateProfileString("a", "k", "1", file_);
    EXPECT_EQ(GetPrivateProfileString("a", "k", "", file_), "1");
    // The file changes without the profile functions knowing, so a remembered copy would still
    // answer "1".
    WriteWholeFile(file_, "[a]\nk=2\n");
    EXPECT_EQ(GetPrivateProfileString("a", "k", "", file_), "2");
}

TEST_F(PrivateProfileTest, AFailedWriteThrowsAndLeavesTheFile) {
    // A directory under the target's name makes the write fail without any injected fault.
    fs::create_directory(dir_ / "folder.ini");
    EXPECT_THROW(WritePrivateProfileString("a", "k", "v", (dir_ / "folder.ini").string()),
                 AtomicWriteError);

    WriteWholeFile(file_, "[a]\nk=old\n");
    // The new content would be 10 bytes, so the write breaks off after the header line. Readers
    // must still find the old file, not those 4 bytes.
    SetAtomicWriteFaultsForTesting({.failWriteAfterBytes = 4});
    EXPECT_THROW(WritePrivateProfileString("a", "k", "new", file_), AtomicWriteError);
    EXPECT_EQ(ReadWholeFile(file_), "[a]\nk=old\n");
}

TEST_F(PrivateProfileTest, NamesAndValuesThatWouldBreakTheLineAreRefused) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row would change how the file reads back: a line end starts a new line, "]" ends the
    // section name early, "=" in a key moves the split, and a leading "[" or ";" turns the key
    // into a header or a comment. A key of blanks is empty once trimmed. The value "1\n[b]" would
    // open a section.
    const Case cases[] = {
        {"a\nb", "k", "v"}, {"a]b", "k", "v"},    {"a", "k\n", "v"}, {"a", "k=j", "v"},
        {"a", "", "v"},     {"a", "  ", "v"},     {"a", "[k]", "v"}, {"a", ";k", "v"},
        {"a", "k", "v\r"},  {"a", "k", "1\n[b]"},
    };
    // One file serves all rows, since a refused call must not touch it.
    WriteWholeFile(file_, "[a]\nk=old\n");
    for (const auto& c : cases) {
        EXPECT_THROW(WritePrivateProfileString(c.section, c.key, c.value, file_),
                     std::invalid_argument)
            << c.section << "|" << c.key << "|" << c.value;
    }
    EXPECT_EQ(ReadWholeFile(file_), "[a]\nk=old\n");
}

TEST_F(PrivateProfileTest, SeveralKeysInOneRewriteGiveTheBytesOfOneWriteEach) {
    // Covers trimming and repetition: " Visible " is stored as Visible, and the later "flags"
    // replaces the value of the first entry, so the section ends with Flags=2 and no second line
    // for it.
    const std::vector<ProfileEntry> record = {
        {"Flags", "0"},         {"ShowCmd", "1"},   {"NormPos(800x600)", "1,2,3,4"},
        {"NormPos", "5,6,7,8"}, {" Visible ", "0"}, {"flags", "2"},  // the same key again
    };
    // The starts include CR LF line ends, an old key in other spelling, a last line without an
    // end, a section that appears twice and a header that is the whole file.
    const std::optional<std::string> starts[] = {
        std::nullopt,
        "",
        "[other]\nFlags=7\nShowCmd=9\n",
        "[Placement]\r\nNORMPOS=old\r\n\r\n[other]\r\nkept=1\r\n",
        "; top\n[b]\nx=1",
        "[other]\nVisible=1\n[b]\n[other]\nShowCmd=3\n",
        "[other]",
    };
    for (const auto& start : starts) {
        // Both ways of writing must begin from the same bytes, so it runs before each of them.
        const auto prepare = [&] {
            fs::remove(file_);
            if (start) {
                WriteWholeFile(file_, *start);
            }
        };
        prepare();
        for (const ProfileEntry& entry : record) {
            WritePrivateProfileString("other", entry.key, entry.value, file_);
        }
        // The result of the single writes is the expected text; the test asserts only that both
        // ways agree.
        const std::string oneByOne = ReadWholeFile(file_);
        prepare();
        // The counter runs on through the whole program, so only its difference means anything.
        const std::size_t writes = CompletedAtomicWritesForTesting();
        WritePrivateProfileStrings("other", record, file_);
        EXPECT_EQ(ReadWholeFile(file_), oneByOne) << start.value_or("(no file)");
        EXPECT_EQ(CompletedAtomicWritesForTesting(), writes + 1);
    }
}

TEST_F(PrivateProfileTest, AFileTheWriteWouldLeaveAsItIsIsNotRewritten) {
    const std::vector<ProfileEntry> record = {{"Flags", "0"}, {"NormPos", "1,2,3,4"}};
    WriteWholeFile(file_, "; kept\n[other]\nFlags=0\nNormPos=1,2,3,4\n");
    std::size_t writes = CompletedAtomicWritesForTesting();
    WritePrivateProfileStrings("other", record, file_);
    // Section and key match in any case, so this too asks for what the file already says and
    // causes no write.
    WritePrivateProfileString("OTHER", "flags", "0", file_);
    EXPECT_EQ(CompletedAtomicWritesForTesting(), writes);
    EXPECT_EQ(ReadWholeFile(file_), "; kept\n[other]\nFlags=0\nNormPos=1,2,3,4\n");

    // One value changed, or the same values in another section: a rewrite.
    const std::vector<ProfileEntry> moved = {{"Flags", "0"}, {"NormPos", "5,2,7,4"}};
    WritePrivateProfileStrings("other", moved, file_);
    // The values exist already, but under "other"; this section is new and has to be added.
    WritePrivateProfileStrings("Placement", moved, file_);
    EXPECT_EQ(CompletedAtomicWritesForTesting(), writes + 2);
    EXPECT_EQ(
        ReadWholeFile(file_),
        "; kept\n[other]\nFlags=0\nNormPos=5,2,7,4\n\n[Placement]\nFlags=0\nNormPos=5,2,7,4\n");
}

TEST_F(PrivateProfileTest, SeveralKeysAreWrittenAllOrNone) {
    WriteWholeFile(file_, "[a]\nk=old\n");
    // The first entry is valid and the second is not, so a function that checked entries while
    // writing would leave k=new behind.
    const std::vector<ProfileEntry> refused = {{"k", "new"}, {"j", "1\n[b]"}};
    EXPECT_THROW(WritePrivateProfileStrings("a", refused, file_), std::invalid_argument);
    // Here the entries are accepted and the fault strikes at the rename instead; the old file must
    // survive that as well.
    SetAtomicWriteFaultsForTesting({.failRename = true});
    const std::vector<ProfileEntry> fine = {{"k", "new"}, {"j", "1"}};
    EXPECT_THROW(WritePrivateProfileStrings("a", fine, file_), AtomicWriteError);
    EXPECT_EQ(ReadWholeFile(file_), "[a]\nk=old\n");
}

TEST_F(PrivateProfileTest, LinesOfMegabytesGiveTheFirst1023CharactersOfAValue) {
    const std::string blanks(70000, ' ');
    struct Case {
        const char* name;
        std::string content;
        std::string expected;
    };
    // The limit applies to the value, not to the line. In the row ending in "w" the blanks are
    // inside the value, so one "v" and 1022 blanks are returned. Where nothing follows them they
    // are trailing blanks and are dropped, even though there are far more than 1023. An overlong
    // line before the key must not hide the key.
    const Case cases[] = {
        {"a value of megabytes", "[a]\nk=" + std::string(4 << 20, 'v') + "\n",
         std::string(1023, 'v')},
        {"a megabyte line before it", "[a]\nx=" + std::string(2 << 20, 'x') + "\nk=v\n", "v"},
        {"blanks inside a cut line", "[a]\nk=v" + blanks + "w\n", "v" + std::string(1022, ' ')},
        {"blanks ending a cut line", "[a]\nk=v" + blanks + "\r\n", "v"},
        {"leading blanks of any length", "[a]\n" + blanks + blanks + "k=v\n", "v"},
        {"a value after a cut key", "[a]\n" + std::string(70000, 'j') + "=1\nk=v\n", "v"},
    };
    for (const Case& c : cases) {
        WriteWholeFile(file_, c.content);
        EXPECT_EQ(GetPrivateProfileString("a", "k", "default", file_), c.expected) << c.name;
    }
}

TEST_F(PrivateProfileTest, WhatIsNoRegularFileReadsAsMissingAndIsNotWritten) {
    // A FIFO without a writer would block an ordinary open; it is never opened for reading.
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(GetPrivateProfileString("a", "k", "default", file_), "default");
    EXPECT_THROW(WritePrivateProfileString("a", "k", "v", file_), AtomicWriteError);
    // The failed write must not have replaced the FIFO with a regular file.
    EXPECT_TRUE(fs::is_fifo(file_));
    // This device never reaches an end, so reading it like a file would not finish.
    EXPECT_EQ(GetPrivateProfileString("a", "k", "default", "/dev/zero"), "default");
}

TEST_F(PrivateProfileTest, AFileTooLargeToHoldReadsAsMissingAndIsNotRewritten) {
    WriteWholeFile(file_, "[a]\nk=v\n");
    // Sparse: the file system holds no bytes for the rest.
    ASSERT_EQ(::truncate(file_.c_str(), kMaxProfileFileSize + 1), 0);
    EXPECT_EQ(GetPrivateProfileString("a", "k", "default", file_), "default");
    EXPECT_THROW(WritePrivateProfileString("a", "k", "w", file_), AtomicWriteError);
    // The size is unchanged, so the refused write did not shorten the file to its one small
    // section.
    EXPECT_EQ(fs::file_size(file_), kMaxProfileFileSize + 1);

    // The limit itself is still allowed. The bytes that truncate added are NULs after the line
    // "k=v", so they do not become part of the value.
    ASSERT_EQ(::truncate(file_.c_str(), kMaxProfileFileSize), 0);
    EXPECT_EQ(GetPrivateProfileString("a", "k", "default", file_), "v");
}

// Two instances closing on a first run, when no settings file exists yet: both writes succeed,
// and the file is the whole record of the later one. Each round starts them at once.
TEST_F(PrivateProfileTest, TwoWritersOfAFirstFileBothSucceedAndTheLaterWinsWhole) {
    // The value goes into the first and the last key, so a file mixed from both writers would show
    // two different numbers.
    const auto record = [](const char* value) {
        return std::vector<ProfileEntry>{{"Flags", value}, {"ShowCmd", "1"}, {"NormPos", value}};
    };
    // Gives the exact bytes one writer leaves when it runs by itself, for comparison with the
    // contested rounds.
    const auto alone = [&](const char* value) {
        fs::remove(file_);
        WritePrivateProfileStrings("Placement", record(value), file_);
        return ReadWholeFile(file_);
    };
    const std::string first = alone("1");
    const std::string second = alone("2");
    // Whether the two writes overlap depends on timing, so the race is repeated.
    for (int round = 0; round < 40; ++round) {
        fs::remove(file_);
        // The pipe is a starting gate: nobody writes to it, and a child's read returns only when
        // all copies of the write end are closed.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t writers[2];
        // Each child closes its own copy of the write end first; if it kept one, its read would
        // never return.
        for (int i = 0; i < 2; ++i) {
            writers[i] = ::fork();
            ASSERT_GE(writers[i], 0);
            if (writers[i] == 0) {
                ::close(start[1]);
                char go;
                [[maybe_unused]] const ssize_t heard = ::read(start[0], &go, 1);  // the close
                // An exception leaving this block would take the child back into the test runner
                // as a second copy of it, so it becomes exit status 1. Leaving by _exit also skips
                // the destructors and exit handlers inherited from the parent.
                try {
                    WritePrivateProfileStrings("Placement", record(i == 0 ? "1" : "2"), file_);
                } catch (const std::exception&) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
        }
        ::close(start[0]);
        ::close(start[1]);  // both go
        // Waiting for both children reaps them and makes sure that no write is still running when
        // the file is read.
        for (const pid_t writer : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        // Which writer comes last is not fixed, so either whole record is right.
        const std::string left = ReadWholeFile(file_);
        EXPECT_TRUE(left == first || left == second) << "round " << round << ": " << left;
    }
}

}  // namespace
