/*
 * Pins down the colour scheme format: fifteen decimal lines, then a true or false line, then the
 * background image path if there is one. SchemeFileText and ReadSchemeText are tried on strings
 * first, and WriteSchemeLines and ReadSchemeLines then take the same data through files in a
 * temporary folder. WebColors and kWebColorLines are two forms of one scheme and serve as expected
 * values throughout, so they must change together. Failures are checked by exception type and
 * message, and also by what they leave behind: colours assigned before the bad line stay, and an
 * earlier file survives a failed save.
 */
#include "scheme/scheme_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "core/errors.h"
#include "files/atomic_file.h"
#include "support/expect_failure.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

using tintorel_test::ExpectFailure;
using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

// White background, black text, blue links, purple visited links, red active links.
TColorScheme WebColors() {
    TColorScheme s;
    s[ctBackground] = {255, 255, 255};
    s[ctText] = {0, 0, 0};
    s[ctNewLink] = {0, 0, 255};
    s[ctVisitedLink] = {128, 0, 128};
    s[ctActiveLink] = {255, 0, 0};
    return s;
}

// Five reds, then five greens, then five blues, each group in the order background, text, new
// link, visited link, active link. The visited link {128, 0, 128} is thus the fourth number of
// each row: 128, 0, 128.
constexpr std::string_view kWebColorLines =
    "255\r\n0\r\n0\r\n128\r\n255\r\n"
    "255\r\n0\r\n0\r\n0\r\n0\r\n"
    "255\r\n0\r\n255\r\n128\r\n0\r\n";

// Fifteen distinct values, so a line read into the wrong channel shows.
TColorScheme DistinctColors() {
    TColorScheme s;
    for (int i = 0; i < 5; ++i) {
        // The first target gets {1, 11, 21} and the last {5, 15, 25}, so the three channel ranges
        // never overlap.
        s[kColorTargets[i]] = {1 + i, 11 + i, 21 + i};
    }
    return s;
}

TEST(SchemeFileText, IsGroupedByChannelAndEndsWithTheFlagLine) {
    EXPECT_EQ(SchemeFileText(WebColors(), false, "ignored.gif", "x.tnr"),
              std::string(kWebColorLines) + "false\r\n");
}

TEST(SchemeFileText, EndsWithThePathAndNoLineBreakWhenAnImageIsInUse) {
    EXPECT_EQ(SchemeFileText(WebColors(), true, "/home/ann/bg.gif", "x.tnr"),
              std::string(kWebColorLines) + "true\r\n/home/ann/bg.gif");
    EXPECT_EQ(SchemeFileText(WebColors(), true, "", "x.tnr"),
              std::string(kWebColorLines) + "true\r\n");
}

TEST(SchemeFileText, WritesUncheckedValuesAsPlainDecimals) {
    TColorScheme s;
    // The minimum is written as a subtraction because 2147483648 itself does not fit an int.
    s[ctBackground] = {-5, 300, -2147483647 - 1};
    const std::string text = SchemeFileText(s, false, "", "x.tnr");
    // Five characters cover the background's red, its CR LF and the first digit of the text's red,
    // which was not set here and comes out as 0.
    EXPECT_EQ(text.substr(0, 5), "-5\r\n0");
    // The line breaks on both sides make the search match a whole line, not digits inside a longer
    // number.
    EXPECT_NE(text.find("\r\n300\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n-2147483648\r\n"), std::string::npos);
}

TEST(SchemeFileText, RefusesAPathThatLine17CannotHold) {
    for (const char* path : {"/tmp/a\nb.gif", "/tmp/a\rb.gif", "/tmp/a.gif\r\n"}) {
        try {
            SchemeFileText(WebColors(), true, path, "/tmp/s.tnr");
            // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no failure for " << path;
        } catch (const Exception& e) {
            EXPECT_STREQ(
                e.what(),
                "Cannot save file /tmp/s.tnr: the background image path holds a line break");
        }
    }
    // Without an image the path is not written, so it does not matter.
    EXPECT_NO_THROW(SchemeFileText(WebColors(), false, "a\nb", "/tmp/s.tnr"));
}

TEST(StrToInt, ReadsSpacesSignsDecimalsAndDollarHex) {
    // Leading spaces and zeros are skipped, and one sign may stand before the number or before the
    // $. The range applies to the signed result: -$80000000 is the smallest 32-bit integer and is
    // read, while $80000000 without the sign is one too large.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {" 12", 12},
        {"   12", 12},
        {"+7", 7},
        {"-5", -5},
        {"$FF", 255},
        {"$ff", 255},
        {"$Ab", 171},
        {"-$10", -16},
        {"+$10", 16},
        {"007", 7},
        {"00000000000000000300", 300},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"-$80000000", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(StrToInt, RejectsAnythingElseWithTheLinesText) {
    // Spaces may lead but not trail, a tab is no space, and the sign has to come before the $. Hex
    // does not wrap round, so $FFFFFFFF is refused and not read as -1. The last entry is a
    // full-width digit one, which is not an ASCII digit.
    for (const char* text :
         {"12 ",         "",          " ",         "1e3", "99999999999", "2147483648",
          "-2147483649", "$80000000", "$FFFFFFFF", "$",   "-",           "+",
          "+-1",         "--1",       "- 1",       "$-1", "$G",          "0x10",
          "\t5",         "1 2",       "12\t",      "１"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "read \"" << text << "\" as an integer";
        } catch (const EConvertError& e) {
            // The std::string on the right makes this compare characters; two char pointers would
            // be compared by address.
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(ReadSchemeText, CrLfLoneCrAndLoneLfEachEndOneLine) {
    const struct {
        const char* between;  // what stands between lines 1 and 2
        bool emptyLine;       // whether it ends two lines, leaving an empty line 2
    } cases[] = {
        {"\r\n", false}, {"\n", false},    {"\r", false},  {"\n\r", true},
        {"\r\r", true},  {"\r\r\n", true}, {"\n\n", true}, {"\r\n\r\n", true},
    };
    std::string rest;  // lines 2 to 16
    for (int line = 2; line <= 15; ++line) {
        // Each line holds its own number, so a shifted line shows up as a wrong value.
        rest += std::to_string(line) + "\r\n";
    }
    rest += "false\r\n";
    for (const auto& c : cases) {
        TColorScheme colors;
        const std::string text = "1" + std::string(c.between) + rest;
        if (c.emptyLine) {
            ExpectFailure<EConvertError>([&] { ReadSchemeText(text, colors); },
                                         "'' is not a valid integer value");
        } else {
            EXPECT_EQ(ReadSchemeText(text, colors), std::nullopt);
            EXPECT_EQ(colors[ctText].Red, 2);
        }
        EXPECT_EQ(colors[ctBackground].Red, 1);
    }
}

TEST(ReadSchemeText, ReadsWhatWasWrittenWhateverTheLineEnds) {
    const std::string crlf = SchemeFileText(DistinctColors(), true, "/img/ä b.gif", "x.tnr");
    std::string lf = crlf, cr = crlf;
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) {
        // Erasing at p drops the CR and keeps the LF; the loop below erases at p + 1 to keep the
        // CR instead.
        lf.erase(p, 1);
    }
    for (std::size_t p; (p = cr.find("\r\n")) != std::string::npos;) {
        cr.erase(p + 1, 1);
    }
    // The last variant ends the path line and adds two more lines, which the reader has to ignore.
    for (const std::string& text : {crlf, lf, cr, lf + "\nmore\nlines"}) {
        TColorScheme read;
        EXPECT_EQ(ReadSchemeText(text, read), "/img/ä b.gif");
        EXPECT_EQ(read, DistinctColors());
    }
}

TEST(ReadSchemeText, OnlyAnExactTrueLineMeansAnImage) {
    const struct {
        const char* tail;  // lines 16 and 17
        // nullopt means no image is in use; an empty string means one is in use but its path is
        // empty or missing.
        std::optional<std::string> image;
    } cases[] = {
        {"true\r\n/a.gif", "/a.gif"},
        {"true\r\n/a.gif\r\nextra", "/a.gif"},
        {"true\r\n", ""},  // empty line 17
        {"true", ""},      // missing line 17
        {"True\r\n/a.gif", std::nullopt},
        {"TRUE\r\n/a.gif", std::nullopt},
        {" true\r\n/a.gif", std::nullopt},
        {"true \r\n/a.gif", std::nullopt},
        {"false\r\n/a.gif", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        TColorScheme read;
        EXPECT_EQ(ReadSchemeText(std::string(kWebColorLines) + c.tail, read), c.image) << c.tail;
        // The flag line comes after the colours, so whatever it holds, all fifteen values have
        // been read.
        EXPECT_EQ(read, WebColors());
    }
}

TEST(ReadSchemeText, StopsAtABadLineKeepingTheChannelsReadBefore) {
    // Line 7 (green of the text colour) is bad; lines 1 to 6 are already assigned.
    const std::string text =
        "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n12 \r\n8\r\n9\r\n10\r\n"
        "11\r\n12\r\n13\r\n14\r\n15\r\nfalse\r\n";
    TColorScheme colors = DistinctColors();
    try {
        ReadSchemeText(text, colors);
        FAIL() << "no failure";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12 ' is not a valid integer value");
    }
    TColorScheme expected = DistinctColors();
    for (int i = 0; i < 5; ++i) {
        expected[kColorTargets[i]].Red = 1 + i;
    }
    expected[ctBackground].Green = 6;
    EXPECT_EQ(colors, expected);
}

TEST(ReadSchemeText, AMissingChannelLineIsAnEmptyValue) {
    TColorScheme colors;
    try {
        ReadSchemeText("1\r\n2\r\n3", colors);
        FAIL() << "no failure";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
    EXPECT_EQ(colors[ctNewLink].Red, 3);
}

TEST(SchemeFile, RoundTripsByteExactWithAndWithoutImage) {
    TempDir dir;
    const std::string file = dir.File("scheme.tnr");
    // The second pass saves over the file of the first, so replacing an existing file is covered
    // as well.
    for (const bool image : {false, true}) {
        WriteSchemeLines(file, WebColors(), image, "/home/ann/tiles/bg.gif");
        EXPECT_EQ(
            ReadWholeFile(file),
            std::string(kWebColorLines) + (image ? "true\r\n/home/ann/tiles/bg.gif" : "false\r\n"));
        TColorScheme read;
        EXPECT_EQ(ReadSchemeLines(file, read),
                  image ? std::optional<std::string>("/home/ann/tiles/bg.gif") : std::nullopt);
        EXPECT_EQ(read, WebColors());
    }
}

TEST(SchemeFile, ReadingWhatCannotBeOpenedChangesNothing) {
    TempDir dir;
    // The empty name gives the temporary folder itself, which exists but cannot be read as a file.
    for (const std::string& file : {dir.File("missing.tnr"), dir.File("")}) {
        TColorScheme colors = DistinctColors();
        try {
            ReadSchemeLines(file, colors);
            ADD_FAILURE() << "no failure for " << file;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), "Cannot open file " + file);
        }
        EXPECT_EQ(colors, DistinctColors());
    }
}

TEST(SchemeFile, SavingWhereNoFileCanBeCreatedNamesTheFile) {
    TempDir dir;
    fs::create_directory(dir.File("folder.tnr"));
    WriteWholeFile(dir.File("plain"), "x");
    // Three different obstacles: the target is a folder, a parent in the path is a plain file, and
    // the parent folders do not exist.
    for (const std::string& file :
         {dir.File("folder.tnr"), dir.File("plain/s.tnr"), dir.File("no/such/s.tnr")}) {
        try {
            WriteSchemeLines(file, WebColors(), false, "");
            ADD_FAILURE() << "no failure for " << file;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.what(), "Cannot create file " + file);
        }
    }
    // The failed saves must not have replaced the folder or the file that stood in the way.
    EXPECT_TRUE(fs::is_directory(dir.File("folder.tnr")));
    EXPECT_EQ(ReadWholeFile(dir.File("plain")), "x");
}

// Permissions do not stop root, so the disk filling up and a failing rename are injected.
class InjectedFaults {
public:
    // The faults last as long as this object, even if the scope is left by an exception. The
    // destructor sets an empty value and does not restore an earlier one, so these objects must
    // not be nested.
    explicit InjectedFaults(const AtomicWriteFaults& faults) {
        SetAtomicWriteFaultsForTesting(faults);
    }
    ~InjectedFaults() { SetAtomicWriteFaultsForTesting({}); }
};

TEST(SchemeFile, AFailedSaveLeavesTheEarlierFileAsItWas) {
    TempDir dir;
    const std::string file = dir.File("scheme.tnr");
    WriteSchemeLines(file, WebColors(), true, "/a.gif");
    const std::string before = ReadWholeFile(file);

    EXPECT_THROW(WriteSchemeLines(file, DistinctColors(), true, "/a\nb.gif"), Exception);
    EXPECT_EQ(ReadWholeFile(file), before);
    // Ten bytes of the new text reach as far as "1\r\n2\r\n3\r\n4", so the first fault strikes in
    // the middle of the colours. The second strikes when the new file is to take the old one's
    // place.
    for (const AtomicWriteFaults& fault :
         {AtomicWriteFaults{.failWriteAfterBytes = 10}, AtomicWriteFaults{.failRename = true}}) {
        InjectedFaults injected(fault);
        try {
            WriteSchemeLines(file, DistinctColors(), false, "");
            ADD_FAILURE() << "no failure";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.what(), "Cannot create file " + file);
        }
        EXPECT_EQ(ReadWholeFile(file), before);
    }
    // A full listing of the folder shows that no failed save left a temporary file behind.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.File(""))) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"scheme.tnr"});
}

TEST(StrToInt, QuotesAtMost64CharactersOfTheText) {
    const std::string sixtyFour(64, 'z');
    const struct {
        // At 64 characters the text is quoted whole; at 65 the last one gives way to "...".
        // Leading spaces count towards the 64, and ten mebibytes of input still give a short
        // message.
        std::string text;
        std::string quoted;
    } cases[] = {
        {sixtyFour, sixtyFour},
        {sixtyFour + "y", sixtyFour + "..."},
        {std::string(10 << 20, 'q'), std::string(64, 'q') + "..."},
        {std::string(100, ' ') + "x", std::string(64, ' ') + "..."},
    };
    for (const auto& c : cases) {
        tintorel_test::ExpectFailure<EConvertError>(
            [&] { StrToInt(c.text); }, "'" + c.quoted + "' is not a valid integer value");
    }
    // What only looks long is still a number.
    EXPECT_EQ(StrToInt(std::string(100000, ' ') + std::string(100000, '0') + "42"), 42);
}

// The peak memory of this process in kilobytes: a read that held a whole line shows in it.
long PeakKilobytes() {
    // ru_maxrss is a high-water mark that does not fall when memory is freed, so the difference of
    // two readings shows how far the peak rose between them.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(SchemeFile, ReadsOnlyTheLinesItNeedsOfAHugeFile) {
    TempDir dir;
    const std::string file = dir.File("huge.tnr");
    constexpr off_t kGigabyte = off_t{1} << 30;
    const auto huge = [&](const std::string& start) {
        WriteWholeFile(file, start);
        // Sparse: the rest reads as NUL bytes the disk does not hold.
        EXPECT_EQ(::truncate(file.c_str(), kGigabyte), 0);
    };
    const long before = PeakKilobytes();

    // The flag line is complete, so the reader has no need to look at the gigabyte behind it.
    huge(std::string(kWebColorLines) + "false\r\n");
    TColorScheme colors;
    EXPECT_EQ(ReadSchemeLines(file, colors), std::nullopt);
    EXPECT_EQ(colors, WebColors());

    huge(std::string(kWebColorLines) + "true\r\n/a.gif\r\n");
    EXPECT_EQ(ReadSchemeLines(file, colors), "/a.gif");

    // Line 17 runs on for a gigabyte: no path that long can name a file.
    huge(std::string(kWebColorLines) + "true\r\n/a");
    // The colours are reset so that the check after the failure proves all fifteen were read again
    // before the path was refused. On Linux, error 36 is ENAMETOOLONG.
    colors = DistinctColors();
    tintorel_test::ExpectFailure<EInOutError>([&] { ReadSchemeLines(file, colors); },
                                              "I/O error 36");
    EXPECT_EQ(colors, WebColors());

    huge("1\r\n2" + std::string(100, 'x'));
    tintorel_test::ExpectFailure<EConvertError>(
        [&] { ReadSchemeLines(file, colors); },
        "'2" + std::string(63, 'x') + "...' is not a valid integer value");

    // The limit is 64 MiB, a sixteenth of the gigabyte that a whole line would take.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "a line was kept whole";
}

TEST(SchemeFile, APathLineUpToThePathLimitIsKept) {
    // PATH_MAX counts the terminating NUL, so the longest usable path has PATH_MAX - 1 characters.
    // Where it is 4096, a path of 4095 is kept and one of 4096 fails.
    for (const std::size_t length : {std::size_t{PATH_MAX - 1}, std::size_t{PATH_MAX}}) {
        const std::string path = "/" + std::string(length - 1, 'p');
        TColorScheme colors;
        const std::string text = std::string(kWebColorLines) + "true\r\n" + path;
        if (length < PATH_MAX) {
            EXPECT_EQ(ReadSchemeText(text, colors), path);
        } else {
            tintorel_test::ExpectFailure<EInOutError>([&] { ReadSchemeText(text, colors); },
                                                      "I/O error 36");
        }
        EXPECT_EQ(colors, WebColors()) << length;
    }
}

TEST(SchemeFile, WhatIsNoRegularFileCannotBeOpened) {
    TempDir dir;
    // Without a writer, an ordinary open of the FIFO would wait for ever.
    const std::string fifo = dir.File("fifo.tnr");
    // Without the FIFO the first case would merely test a missing file, which fails with the same
    // message.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero never reaches an end, so a reader that accepted it could wait for a line break
    // that never comes.
    for (const std::string& file : {fifo, std::string("/dev/zero"), dir.File("")}) {
        TColorScheme colors = DistinctColors();
        tintorel_test::ExpectFailure<EFOpenError>([&] { ReadSchemeLines(file, colors); },
                                                  "Cannot open file " + file);
        EXPECT_EQ(colors, DistinctColors());
    }
}

TEST(ReadSchemeText, LineBreaksSplitAcrossReadsStillCountOnce) {
    // The CR LF of every line falls on the boundary of some 16 KiB read.
    TempDir dir;
    const std::string file = dir.File("padded.tnr");
    std::string text;
    for (std::size_t line = 0; line < 15; ++line) {
        // For the first line the boundary is 16383: 16382 spaces, the 7 at offset 16382, the CR at
        // 16383 as the last byte of one block, and the LF at 16384 as the first of the next. Later
        // lines subtract what is already in the text and so land the same way.
        const std::size_t boundary = (line + 1) * 16384 - 1;
        text += std::string(boundary - text.size() - 1, ' ') + "7\r\n";
    }
    text += "false\r\n";
    WriteWholeFile(file, text);
    TColorScheme colors;
    EXPECT_EQ(ReadSchemeLines(file, colors), std::nullopt);
    for (TColorTarget target : kColorTargets) {
        // Had a split pair counted twice, an empty line would have followed and failed as a
        // number. The parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ(colors[target], (TStoredColor{7, 7, 7}));
    }
}

}  // namespace
