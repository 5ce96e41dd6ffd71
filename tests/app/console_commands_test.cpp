// The built program run as a site's build script would run it: no display, no platform chosen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "image/image_fixtures.h"
#include "scheme/scheme_file.h"
#include "support/run_program.h"
#include "support/temp_files.h"

namespace {

using tintorel_test::Outcome;
using tintorel_test::TempDir;

// Runs the program with `arguments`, DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed;
// its standard output goes to `stdoutFd` where one is given.
Outcome RunProgram(const TempDir& dir, const std::vector<std::string>& arguments,
                   int stdoutFd = -1) {
    std::vector<std::string> line{TINTOREL_PROGRAM};
    line.insert(line.end(), arguments.begin(), arguments.end());
    Outcome outcome =
        tintorel_test::RunProgram(line, dir, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
                                  std::chrono::seconds(60), stdoutFd);
    EXPECT_NE(outcome.status, -1) << outcome.err;
    return outcome;
}

// White background, black text, the given colour for the three links.
TColorScheme Scheme(TStoredColor links) {
    TColorScheme colors;
    colors[ctBackground] = {255, 255, 255};
    colors[ctText] = {0, 0, 0};
    colors[ctNewLink] = colors[ctVisitedLink] = colors[ctActiveLink] = links;
    return colors;
}

std::string WriteScheme(const TempDir& dir, const char* name, const TColorScheme& colors,
                        const std::string& imagePath = {}) {
    return dir.Write(name, SchemeFileText(colors, !imagePath.empty(), imagePath, name));
}

constexpr TStoredColor kBlack{0, 0, 0};
constexpr TStoredColor kGrey{0x76, 0x76, 0x76};  // 4.54:1 on white, 4.62:1 on black

TEST(ConsoleCommands, ASchemeWhoseNameIsNotUtf8IsRead) {
    TempDir dir;
    const std::string scheme = WriteScheme(dir, "latin1-\xE9t\xE9.tnr", Scheme(kBlack));
    const Outcome tag = RunProgram(dir, {"--print-tag", scheme});
    EXPECT_EQ(tag.status, 0) << tag.err;
    EXPECT_EQ(tag.out.rfind("<BODY BGCOLOR=\"#FFFFFF\"", 0), 0u) << tag.out;
}

TEST(ConsoleCommands, TheStartSchemePrintsItsTagCssAndFailingLinkRows) {
    TempDir dir;
    const std::string start = WriteScheme(dir, "start.tnr", Scheme(kBlack));

    const Outcome tag = RunProgram(dir, {"--print-tag", start});
    EXPECT_EQ(tag.status, 0);
    EXPECT_EQ(tag.out,
              "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#000000\" VLINK=\"#000000\" "
              "ALINK=\"#000000\">\n");
    EXPECT_EQ(tag.err, "");

    const Outcome css = RunProgram(dir, {"--print-css", start});
    EXPECT_EQ(css.status, 0);
    EXPECT_EQ(css.out,
              "body {\n  background-color: #FFFFFF;\n  color: #000000;\n}\n"
              "a:link {\n  color: #000000;\n}\n"
              "a:visited {\n  color: #000000;\n}\n"
              "a:active {\n  color: #000000;\n}\n");

    // Browsers underline links: the start scheme passes as they draw it.
    const std::string onBackground =
        "Text on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc 106.0 "
        "body text\n"
        "New link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc "
        "106.0 body text\n"
        "Visited link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc "
        "106.0 body text\n"
        "Active link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc "
        "106.0 body text\n";
    const Outcome contrast = RunProgram(dir, {"--check-contrast", start});
    EXPECT_EQ(contrast.status, 0);
    EXPECT_EQ(contrast.out, onBackground +
                                "New link against text: 1.00:1 not needed: links are underlined\n"
                                "Visited link against text: 1.00:1 not needed: links are "
                                "underlined\n"
                                "Active link against text: 1.00:1 not needed: links are "
                                "underlined\n");
    EXPECT_EQ(contrast.err, "");
    const Outcome suggest = RunProgram(dir, {"--suggest", start});
    EXPECT_EQ(suggest.status, 0);
    EXPECT_EQ(suggest.out, "");

    // Links told from the text by colour alone: black links in black text fail; #595959 is
    // 2.998:1 against black, #5A5A5A the nearest that passes.
    const Outcome plain = RunProgram(dir, {"--check-contrast", start, "--links-not-underlined"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out, onBackground +
                             "New link against text: 1.00:1 3:1 fail; large text 3:1 fail\n"
                             "Visited link against text: 1.00:1 3:1 fail; large text 3:1 fail\n"
                             "Active link against text: 1.00:1 3:1 fail; large text 3:1 fail\n");
    const Outcome fix = RunProgram(dir, {"--links-not-underlined", "--suggest", start});
    EXPECT_EQ(fix.status, 1);
    EXPECT_EQ(fix.out,
              "New link against text: #5A5A5A (AA) #5A5A5A (AAA)\n"
              "Visited link against text: #5A5A5A (AA) #5A5A5A (AAA)\n"
              "Active link against text: #5A5A5A (AA) #5A5A5A (AAA)\n");
}

TEST(ConsoleCommands, SuggestPrintsTheNearestPassingColoursOfEachFailingRow) {
    TempDir dir;
    // #898CB8 text on #3E2217 is 4.4999999999996:1, #777777 links on it 3.24:1, and a #3E2217
    // active link is invisible.
    TColorScheme colors;
    colors[ctBackground] = {0x3E, 0x22, 0x17};
    colors[ctText] = {0x89, 0x8C, 0xB8};
    colors[ctNewLink] = colors[ctVisitedLink] = {0x77, 0x77, 0x77};
    colors[ctActiveLink] = {0x3E, 0x22, 0x17};
    const std::string scheme = WriteScheme(dir, "dusk.tnr", colors);
    const Outcome contrast = RunProgram(dir, {"--check-contrast", scheme});
    EXPECT_EQ(contrast.status, 1);
    EXPECT_EQ(contrast.out.substr(0, contrast.out.find('\n')),
              "Text on background: 4.49:1 AA fail AAA fail; large text AA pass AAA fail; Lc "
              "-38.4 other text");
    const Outcome suggest = RunProgram(dir, {"--suggest", scheme});
    EXPECT_EQ(suggest.status, 1);
    EXPECT_EQ(suggest.out,
              "Text on background: #898CB9 (AA) #ADB1DF (AAA)\n"
              "New link on background: #909090 (AA) #B4B4B4 (AAA)\n"
              "Visited link on background: #909090 (AA) #B4B4B4 (AAA)\n"
              "Active link on background: #AA887A (AA) #D1AD9E (AAA)\n");
    // Large text: the text passes AA at 3:1 and needs 4.5:1 for AAA.
    const Outcome large = RunProgram(dir, {"--large-text", "--suggest", scheme});
    EXPECT_EQ(large.status, 1);
    EXPECT_EQ(large.out.substr(0, large.out.find('\n')),
              "Text on background: #898CB8 (AA) #898CB9 (AAA)");
}

TEST(ConsoleCommands, LargeTextCountsItsOwnThresholds) {
    TempDir dir;
    TColorScheme colors = Scheme(kBlack);
    colors[ctText] = {0x77, 0x77, 0x77};  // 4.47:1 on white
    const std::string scheme = WriteScheme(dir, "grey-text.tnr", colors);
    EXPECT_EQ(RunProgram(dir, {"--check-contrast", scheme}).status, 1);
    const Outcome large = RunProgram(dir, {"--check-contrast", scheme, "--large-text"});
    EXPECT_EQ(large.status, 0);
    EXPECT_EQ(large.out.substr(0, large.out.find('\n')),
              "Text on background: 4.47:1 AA fail AAA fail; large text AA pass AAA fail; Lc 71.1 "
              "content text");
}

TEST(ConsoleCommands, TheCssComesInEachForm) {
    TempDir dir;
    TColorScheme colors = Scheme({0x33, 0x66, 0x99});
    const std::string scheme = WriteScheme(dir, "blue.tnr", colors);
    struct Case {
        const char* format;
        const char* link;
    };
    const Case cases[] = {
        {"hex", "a:link {\n  color: #336699;\n}\n"},
        {"rgb", "a:link {\n  color: rgb(51, 102, 153);\n}\n"},
        {"hsl", "a:link {\n  color: hsl(210, 50%, 40%);\n}\n"},
        {"oklch", "a:link {\n  color: oklch(49.93% 0.0987 250.43);\n}\n"},
        {"properties", "a:link {\n  color: var(--page-link);\n}\n"},
    };
    for (const auto& c : cases) {
        const Outcome css =
            RunProgram(dir, {"--print-css", scheme, std::string("--css-format=") + c.format});
        EXPECT_EQ(css.status, 0) << css.err;
        EXPECT_NE(css.out.find(c.link), std::string::npos) << c.format << "\n" << css.out;
    }
    const Outcome properties = RunProgram(dir, {"--print-css", scheme, "--css-format=properties"});
    EXPECT_EQ(properties.out.rfind(":root {\n  --page-background: #FFFFFF;\n", 0), 0u)
        << properties.out;
    const Outcome unknown = RunProgram(dir, {"--print-css", scheme, "--css-format=lab"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
}

TEST(ConsoleCommands, ContrastPassesOnlyWhenEveryRowPassesAA) {
    TempDir dir;
    const std::string grey = WriteScheme(dir, "grey.tnr", Scheme(kGrey));
    const Outcome passing = RunProgram(dir, {"--check-contrast", grey});
    EXPECT_EQ(passing.status, 0);
    EXPECT_NE(passing.out.find("New link on background: 4.54:1 AA pass AAA fail; large text AA "
                               "pass AAA pass; Lc 71.6 content text\n"),
              std::string::npos)
        << passing.out;

    // The same colours on a black and white image: the text fails on its black half, the grey
    // links reach 4.5:1 on both halves.
    const std::string gif = dir.Write("tile.gif", image_test::BlackWhiteGif());
    const std::string onImage = WriteScheme(dir, "image.tnr", Scheme(kGrey), gif);
    const Outcome failing =
        RunProgram(dir, {"--check-contrast", onImage, "--links-not-underlined"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.out,
              "Text on background: 1.00:1 lowest, 50 % of the image below 4.5:1 AA fail AAA "
              "fail; large text AA fail AAA fail\n"
              "New link on background: 4.54:1 lowest, 0 % of the image below 4.5:1 AA pass AAA "
              "fail; large text AA pass AAA pass\n"
              "Visited link on background: 4.54:1 lowest, 0 % of the image below 4.5:1 AA pass "
              "AAA fail; large text AA pass AAA pass\n"
              "Active link on background: 4.54:1 lowest, 0 % of the image below 4.5:1 AA pass "
              "AAA fail; large text AA pass AAA pass\n"
              "New link against text: 4.62:1 3:1 pass; large text 3:1 pass\n"
              "Visited link against text: 4.62:1 3:1 pass; large text 3:1 pass\n"
              "Active link against text: 4.62:1 3:1 pass; large text 3:1 pass\n");
}

TEST(ConsoleCommands, AnImageIsMeasuredAsABrowserPaintsIt) {
    // Black text on a black page over a GIF whose transparent colour is stored as white: the
    // page shows black through it.
    TempDir dir;
    TColorScheme black = Scheme(kBlack);
    black[ctBackground] = kBlack;
    const std::string gif = dir.Write("clear.gif", image_test::TransparentWhiteGif());
    const Outcome out =
        RunProgram(dir, {"--check-contrast", WriteScheme(dir, "b.tnr", black, gif)});
    EXPECT_EQ(out.out.substr(0, out.out.find('\n')),
              "Text on background: 1.00:1 lowest, 100 % of the image below 4.5:1 AA fail AAA fail; "
              "large text AA fail AAA fail");
}

TEST(ConsoleCommands, ASchemeWithAnImageNamesItInTagAndCss) {
    TempDir dir;
    const std::string gif = dir.Write("tile.gif", image_test::BlackWhiteGif());
    const std::string scheme = WriteScheme(dir, "image.tnr", Scheme(kGrey), gif);

    const Outcome tag = RunProgram(dir, {"--print-tag", scheme});
    EXPECT_EQ(tag.status, 0);
    EXPECT_EQ(tag.out,
              "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#767676\" VLINK=\"#767676\" "
              "ALINK=\"#767676\" Background=\"" +
                  gif + "\">\n");
    const Outcome css = RunProgram(dir, {"--print-css", scheme});
    EXPECT_EQ(css.status, 0);
    EXPECT_EQ(css.out.substr(0, css.out.find("}\n") + 2),
              "body {\n  background-color: #FFFFFF;\n  color: #000000;\n"
              "  background-image: url(\"file://" +
                  gif + "\");\n}\n");
}

// As Load Colors leaves the page: every channel clamped into 0..255, "$FF" and " 12" read, and
// a line 16 other than "true" names no image, whatever line 17 holds.
TEST(ConsoleCommands, TheTagShowsTheSchemeAsALoadLeavesIt) {
    TempDir dir;
    const std::string scheme = dir.Write(
        "odd.tnr", "300\n-5\n$FF\n 12\n255\n255\n0\n0\n0\n0\n255\n0\n255\n128\n0\nTrue\n/x.gif");
    const Outcome tag = RunProgram(dir, {"--print-tag", scheme});
    EXPECT_EQ(tag.status, 0) << tag.err;
    EXPECT_EQ(tag.out,
              "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#FF00FF\" VLINK=\"#0C0080\" "
              "ALINK=\"#FF0000\">\n");
}

TEST(ConsoleCommands, AnImageOfNeitherKindWarnsAndTheCommandGoesOn) {
    TempDir dir;
    const std::string notes = dir.Write("notes.txt", "hello");
    const std::string scheme = WriteScheme(dir, "notes.tnr", Scheme(kGrey), notes);
    const Outcome tag = RunProgram(dir, {"--print-tag", scheme});
    EXPECT_EQ(tag.status, 0);
    EXPECT_EQ(tag.err, "tintorel: " + notes + ": warning: Cannot read file type\n");
    EXPECT_NE(tag.out.find(" Background=\"" + notes + "\">\n"), std::string::npos) << tag.out;
    // No pixels to measure: the background colour stands.
    const Outcome contrast = RunProgram(dir, {"--check-contrast", scheme});
    EXPECT_EQ(contrast.status, 0);
    EXPECT_EQ(contrast.out.substr(0, contrast.out.find('\n')),
              "Text on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc "
              "106.0 body text");
}

TEST(ConsoleCommands, AFileThatCannotBeReadIsNamedAndExitsTwo) {
    TempDir dir;
    const std::string missing = dir.File("missing.tnr");
    const std::string badLine = dir.Write("bad.tnr", "255\r\nabc\r\n");
    const std::string noImage = WriteScheme(dir, "gone.tnr", Scheme(kGrey), dir.File("gone.gif"));
    struct Case {
        std::string scheme;
        std::string err;
    };
    const Case cases[] = {
        {missing, "tintorel: Cannot open file " + missing + ".\n"},
        {badLine, "tintorel: " + badLine + ": 'abc' is not a valid integer value.\n"},
        {noImage, "tintorel: " + dir.File("gone.gif") + ": File not found.\n"},
    };
    for (const Case& c : cases) {
        for (const char* command :
             {"--print-tag", "--print-css", "--check-contrast", "--suggest"}) {
            const Outcome o = RunProgram(dir, {command, c.scheme});
            EXPECT_EQ(o.status, 2) << command << " " << c.scheme;
            EXPECT_EQ(o.out, "") << command;
            EXPECT_EQ(o.err, c.err) << command;
        }
    }
}

TEST(ConsoleCommands, HelpVersionAndUsageErrorsNeedNoDisplay) {
    TempDir dir;
    const Outcome version = RunProgram(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              "Tintorel 1.0\n"
              "Copyright (C) 2026 The Tintorel authors.\n"
              "License MIT: <https://opensource.org/licenses/MIT>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");

    const Outcome help = RunProgram(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
    for (const char* option :
         {"--print-tag <file>", "--print-css <file>", "--check-contrast <file>", "--suggest <file>",
          "--css-format <format>", "--links-not-underlined", "--large-text", "exit status",
          "--version", "--help"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const std::string reportBugs =
        "\nReport bugs to: <https://github.com/tintorel/tintorel/issues>\n"
        "Tintorel home page: <https://github.com/tintorel/tintorel>\n";
    EXPECT_TRUE(help.out.ends_with(reportBugs)) << help.out;

    // Without a display a window could not even start: exit status 2 shows none was tried.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"a.tnr", "b.tnr"},
                                                      {"--bogus"},
                                                      {"notes.txt"},
                                                      {"--check-contrast"},
                                                      {"--print-tag", "a.tnr", "--large-text"}}) {
        const Outcome usage = RunProgram(dir, arguments);
        EXPECT_EQ(usage.status, 2) << arguments[0];
        EXPECT_EQ(usage.out, "");
        EXPECT_EQ(usage.err.rfind("tintorel: ", 0), 0u) << usage.err;
        EXPECT_NE(usage.err.find("Try 'tintorel --help' for more information.\n"),
                  std::string::npos);
    }
}

// A file's name and text reach the terminal escaped: a PNG read as a scheme, a name with a tab
// and an escape character in it.
TEST(ConsoleCommands, MessagesNameTheFileAndEscapeItsControlCharacters) {
    TempDir dir;
    const std::string png = dir.Write("tile.png", "\x89PNG\r\n\x1A\n");
    const std::string odd = dir.Write("we\tird\x1B[2J.tnr", "255\r\n\x1B]0;x\a\r\n");
    const std::string oddShown = dir.File("we\\tird\\x1B[2J.tnr");
    struct Case {
        std::string scheme;
        std::string err;
    };
    const Case cases[] = {
        {png, "tintorel: " + png + ": '\\x89PNG' is not a valid integer value.\n"},
        {odd, "tintorel: " + oddShown + ": '\\x1B]0;x\\a' is not a valid integer value.\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunProgram(dir, {"--print-tag", c.scheme});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.err);
    }
    const Outcome usage = RunProgram(dir, {"a.tnr", "b\x07.tnr"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')),
              "tintorel: Only one file can be given; 'b\\a.tnr' is one too many.");
}

// Output that cannot be written (a full disk, a reader that has gone) is an error, never a
// success.
TEST(ConsoleCommands, AFailedWriteOnStandardOutputEndsWithAMessageAndStatusTwo) {
    TempDir dir;
    const std::string start = WriteScheme(dir, "start.tnr", Scheme(kBlack));
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);  // nobody reads
    struct Case {
        int fd;
        std::vector<std::string> arguments;
        const char* reason;
    };
    const Case cases[] = {
        {full, {"--print-css", start}, "No space left on device"},
        {full, {"--help"}, "No space left on device"},
        {full, {"--version"}, "No space left on device"},
        {pipeEnds[1], {"--print-tag", start}, "Broken pipe"},
        {pipeEnds[1], {"--check-contrast", start}, "Broken pipe"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunProgram(dir, c.arguments, c.fd);
        EXPECT_EQ(o.status, 2) << c.arguments[0];
        EXPECT_EQ(o.err, std::string("tintorel: write error: ") + c.reason + "\n")
            << c.arguments[0];
    }
    close(full);
    close(pipeEnds[1]);
}

TEST(ConsoleCommands, QtsOwnOptionsStillWork) {
    TempDir dir;
    const std::string start = WriteScheme(dir, "start.tnr", Scheme(kBlack));
    const Outcome tag = RunProgram(dir, {"-platform", "offscreen", "--print-tag", start});
    EXPECT_EQ(tag.status, 0);
    EXPECT_EQ(tag.out.rfind("<BODY BGCOLOR=\"#FFFFFF\"", 0), 0u) << tag.out << tag.err;
}

}  // namespace
