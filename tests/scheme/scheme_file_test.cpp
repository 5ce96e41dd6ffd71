#include "scheme/scheme_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/errors.h"
#include "platform/atomic_file.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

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

constexpr std::string_view kWebColorLines =
    "255\r\n0\r\n0\r\n128\r\n255\r\n"
    "255\r\n0\r\n0\r\n0\r\n0\r\n"
    "255\r\n0\r\n255\r\n128\r\n0\r\n";

// Fifteen distinct values, so a line read into the wrong channel shows.
TColorScheme DistinctColors() {
    TColorScheme s;
    for (int i = 0; i < 5; ++i) {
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
    s[ctBackground] = {-5, 300, -2147483647 - 1};
    const std::string text = SchemeFileText(s, false, "", "x.tnr");
    EXPECT_EQ(text.substr(0, 5), "-5\r\n0");
    EXPECT_NE(text.find("\r\n300\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n-2147483648\r\n"), std::string::npos);
}

TEST(SchemeFileText, RefusesAPathThatLine17CannotHold) {
    for (const char* path : {"/tmp/a\nb.gif", "/tmp/a\rb.gif", "/tmp/a.gif\r\n"}) {
        try {
            SchemeFileText(WebColors(), true, path, "/tmp/s.tnr");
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
    for (const char* text :
         {"12 ",         "",          " ",         "1e3", "99999999999", "2147483648",
          "-2147483649", "$80000000", "$FFFFFFFF", "$",   "-",           "+",
          "+-1",         "--1",       "- 1",       "$-1", "$G",          "0x10",
          "\t5",         "1 2",       "12\t",      "１"}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "read \"" << text << "\" as an integer";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(SplitSchemeLines, TreatsCrLfLoneCrAndLoneLfAsLineBreaks) {
    const struct {
        const char* text;
        std::vector<std::string> lines;  // the rest read empty
    } cases[] = {
        // clang-format off
        {"a\r\nb\r\nc",    {"a", "b", "c"}},
        {"a\nb\nc\n",       {"a", "b", "c"}},
        {"a\rb\rc\r",       {"a", "b", "c"}},
        {"a\r\nb\nc\rd",   {"a", "b", "c", "d"}},
        {"a\n\nb",         {"a", "", "b"}},
        {"a\r\rb",         {"a", "", "b"}},
        {"a\n\rb",         {"a", "", "b"}},  // LF then CR: two breaks
        {"a\r\r\nb",       {"a", "", "b"}},  // CR, then CR LF
        {"\r\n\r\nc",      {"", "", "c"}},
        {"",               {}},
        // clang-format on
    };
    for (const auto& c : cases) {
        const TSchemeLines lines = SplitSchemeLines(c.text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string expected = i < c.lines.size() ? c.lines[i] : "";
            EXPECT_EQ(lines[i], expected) << "line " << i + 1 << " of \"" << c.text << '"';
        }
    }
}

TEST(SplitSchemeLines, DropsLinesAfterTheSeventeenth) {
    std::string text;
    for (int i = 1; i <= 20; ++i) {
        text += std::to_string(i) + "\n";
    }
    const TSchemeLines lines = SplitSchemeLines(text);
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(lines.back(), "17");
}

TEST(ReadSchemeText, ReadsWhatWasWrittenWhateverTheLineEnds) {
    const std::string crlf = SchemeFileText(DistinctColors(), true, "/img/ä b.gif", "x.tnr");
    std::string lf = crlf, cr = crlf;
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) {
        lf.erase(p, 1);
    }
    for (std::size_t p; (p = cr.find("\r\n")) != std::string::npos;) {
        cr.erase(p + 1, 1);
    }
    for (const std::string& text : {crlf, lf, cr, lf + "\nmore\nlines"}) {
        TColorScheme read;
        EXPECT_EQ(ReadSchemeText(text, read), "/img/ä b.gif");
        EXPECT_EQ(read, DistinctColors());
    }
}

TEST(ReadSchemeText, OnlyAnExactTrueLineMeansAnImage) {
    const struct {
        const char* tail;  // lines 16 and 17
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
    for (const std::string& file :
         {dir.File("folder.tnr"), dir.File("plain/s.tnr"), dir.File("no/such/s.tnr")}) {
        try {
            WriteSchemeLines(file, WebColors(), false, "");
            ADD_FAILURE() << "no failure for " << file;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.what(), "Cannot create file " + file);
        }
    }
    EXPECT_TRUE(fs::is_directory(dir.File("folder.tnr")));
    EXPECT_EQ(ReadWholeFile(dir.File("plain")), "x");
}

// Permissions do not stop root, so the disk filling up and a failing rename are injected.
class InjectedFaults {
public:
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
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.File(""))) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"scheme.tnr"});
}

}  // namespace
