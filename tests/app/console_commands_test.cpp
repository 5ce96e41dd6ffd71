// The built program run as a site's build script would run it: no display, no platform chosen.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "image/image_fixtures.h"
#include "scheme/scheme_file.h"
#include "support/temp_files.h"

// POSIX leaves this declaration to the program itself. RunProgram walks the array behind it, which
// ends in a null pointer, to build the environment of the child.
extern char** environ;

namespace {

using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;

// What one run left behind. The status stays -1 when the program could not be started; exit codes
// are 0 to 255 and a death by signal is reported above 128, so -1 cannot be mistaken for either.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with `arguments`, DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed.
Outcome RunProgram(const TempDir& dir, const std::vector<std::string>& arguments) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // A match at position 0 makes rfind a test for a prefix. The equals sign is part of each
        // prefix, so DISPLAY=:0 is dropped while a longer name such as DISPLAY_MODE=1 would be
        // kept.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(entry);
        }
    }
    // The pointers are taken once `environment` is complete, because a later push_back could move
    // the strings and leave them dangling. The strings stay the owners and have to live until
    // posix_spawn has returned.
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // The program's path is also its argv[0]. posix_spawn does not search PATH, so
    // TINTOREL_PROGRAM has to be a path that can be opened as it stands.
    std::vector<std::string> args{TINTOREL_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The loop must bind by reference: with a copy, each pointer would refer to a string that is
    // gone after its turn.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    // Both arrays end in a null pointer, since posix_spawn is given no lengths.
    argv.push_back(nullptr);

    const std::string out = dir.File("stdout"), err = dir.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files take the output instead of pipes, so the parent can wait first and read later without
    // the child blocking on a full pipe. O_TRUNC lets several runs share one TempDir, each
    // starting with empty files; a test must not keep its own data there under the names stdout or
    // stderr.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // The result is an error number, with 0 for success; errno is not the place to look.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        // ADD_FAILURE records the failure and goes on, whereas a fatal ASSERT can be used only in
        // a function returning void. The early return also keeps waitpid from running with a pid
        // of 0, which would mean any child of the process group.
        ADD_FAILURE() << "cannot start " << argv[0];
        return outcome;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus the signal's number, as shells report it: signal 11 gives
    // 139. A crash thus cannot pass for the 0, 1 or 2 the tests expect.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The files are read after the wait, when the child has finished writing. The contents are
    // kept as strings, so the next run may overwrite the files.
    outcome.out = ReadWholeFile(out);
    outcome.err = ReadWholeFile(err);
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

// Writes a scheme file into `dir` and returns the path to hand to the program. `imagePath` decides
// two things at once: when empty, the scheme says that no image is in use; otherwise the image is
// switched on and named.
std::string WriteScheme(const TempDir& dir, const char* name, const TColorScheme& colors,
                        const std::string& imagePath = {}) {
    return dir.Write(name, SchemeFileText(colors, !imagePath.empty(), imagePath, name));
}

// Links in this colour equal the text, which makes their contrast against it 1.00:1, the lowest
// there is.
constexpr TStoredColor kBlack{0, 0, 0};
// Both ratios lie just above the 4.5:1 of AA and well below the 7:1 of AAA, so links in this grey
// pass the one and fail the other on white and on black alike.
constexpr TStoredColor kGrey{0x76, 0x76, 0x76};  // 4.54:1 on white, 4.62:1 on black

TEST(ConsoleCommands, ASchemeWhoseNameIsNotUtf8IsRead) {
    TempDir dir;
    // The byte E9 is an accented e in Latin-1. In UTF-8 it would open a sequence of three bytes,
    // which the following t breaks, so the name is no valid UTF-8 and must reach the file system
    // byte for byte.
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
    // The whole output is compared, final newline included, because a script may paste it into a
    // page as it comes.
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

    const Outcome contrast = RunProgram(dir, {"--check-contrast", start});
    // All four rows on the background pass, yet the status is 2. The grey scheme in the next test
    // differs only in its links, which stand at 4.62:1 against the text instead of 1.00:1, and it
    // exits with 0.
    EXPECT_EQ(contrast.status, 2);
    EXPECT_EQ(contrast.out,
              "Text on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc "
              "106.0 body text\n"
              "New link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; "
              "Lc 106.0 body text\n"
              "Visited link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA "
              "pass; Lc 106.0 body text\n"
              "Active link on background: 21.00:1 AA pass AAA pass; large text AA pass AAA "
              "pass; Lc 106.0 body text\n"
              "New link against text: 1.00:1 not needed: links are underlined\n"
              "Visited link against text: 1.00:1 not needed: links are underlined\n"
              "Active link against text: 1.00:1 not needed: links are underlined\n");
    EXPECT_EQ(contrast.err, "");
}

TEST(ConsoleCommands, ContrastPassesOnlyWhenEveryRowPassesAA) {
    TempDir dir;
    const std::string grey = WriteScheme(dir, "grey.tnr", Scheme(kGrey));
    const Outcome passing = RunProgram(dir, {"--check-contrast", grey});
    // AAA fails in the link rows, but the status is still 0: AA alone decides it.
    EXPECT_EQ(passing.status, 0);
    EXPECT_NE(passing.out.find("New link on background: 4.54:1 AA pass AAA fail;"),
              std::string::npos)
        << passing.out;

    // The same colours on a black and white image: the text fails on its black half, the grey
    // links reach 4.5:1 on both halves.
    const std::string gif = dir.Write("tile.gif", image_test::BlackWhiteGif());
    const std::string onImage = WriteScheme(dir, "image.tnr", Scheme(kGrey), gif);
    const Outcome failing = RunProgram(dir, {"--check-contrast", onImage});
    EXPECT_EQ(failing.status, 2);
    // On an image a row gives the lowest ratio found and the share of the image below 4.5:1. Black
    // text has 21:1 on the white half and 1:1 on the black one, hence 1.00:1 and 50 %. Grey has
    // 4.54:1 and 4.62:1, hence 4.54:1 and 0 %. These rows carry no Lc value, and the last three
    // compare two plain colours, so the image does not enter into them.
    EXPECT_EQ(failing.out,
              "Text on background: 1.00:1 lowest, 50 % of the image below 4.5:1 AA fail AAA fail; "
              "large text AA fail AAA fail\n"
              "New link on background: 4.54:1 lowest, 0 % of the image below 4.5:1 AA pass AAA "
              "fail; large text AA pass AAA pass\n"
              "Visited link on background: 4.54:1 lowest, 0 % of the image below 4.5:1 AA pass "
              "AAA fail; large text AA pass AAA pass\n"
              "Active link on background: 4.54:1 lowest, 0 % of the image below 4.5:1 AA pass "
              "AAA fail; large text AA pass AAA pass\n"
              "New link against text: 4.62:1 not needed: links are underlined\n"
              "Visited link against text: 4.62:1 not needed: links are underlined\n"
              "Active link against text: 4.62:1 not needed: links are underlined\n");
}

TEST(ConsoleCommands, ASchemeWithAnImageNamesItInTagAndCss) {
    TempDir dir;
    const std::string gif = dir.Write("tile.gif", image_test::BlackWhiteGif());
    const std::string scheme = WriteScheme(dir, "image.tnr", Scheme(kGrey), gif);

    const Outcome tag = RunProgram(dir, {"--print-tag", scheme});
    EXPECT_EQ(tag.status, 0);
    // The scheme still writes its background colour; the image is added as the last attribute.
    EXPECT_EQ(tag.out,
              "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#767676\" VLINK=\"#767676\" "
              "ALINK=\"#767676\" Background=\"" +
                  gif + "\">\n");
    const Outcome css = RunProgram(dir, {"--print-css", scheme});
    EXPECT_EQ(css.status, 0);
    // Cuts the output after its first closing brace, leaving the body rule alone. Were there no
    // brace, npos + 2 would wrap round to 1 and the comparison would fail on a single character
    // instead of throwing.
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
    // The warning goes to stderr, so the tag on stdout stays usable, and the status remains 0. An
    // image file that does not exist is an error instead, as the next test shows.
    EXPECT_EQ(tag.err, "tintorel: warning: Cannot read file type\n");
    EXPECT_NE(tag.out.find(" Background=\"" + notes + "\">\n"), std::string::npos) << tag.out;
    // No pixels to measure: the background colour stands.
    const Outcome contrast = RunProgram(dir, {"--check-contrast", scheme});
    EXPECT_EQ(contrast.status, 0);
    EXPECT_EQ(contrast.out.substr(0, contrast.out.find('\n')),
              "Text on background: 21.00:1 AA pass AAA pass; large text AA pass AAA pass; Lc 106.0 "
              "body text");
}

TEST(ConsoleCommands, ALoadFailurePrintsTheMessageAndExitsOne) {
    TempDir dir;
    const std::string missing = dir.File("missing.tnr");
    // The message quotes abc without the carriage return, so CRLF line ends have to be taken off
    // before the number is read.
    const std::string badLine = dir.Write("bad.tnr", "255\r\nabc\r\n");
    // The scheme file itself is sound; gone.gif is named in it but not created, so the load fails
    // at the image.
    const std::string noImage = WriteScheme(dir, "gone.tnr", Scheme(kGrey), dir.File("gone.gif"));
    struct Case {
        std::string scheme;
        std::string err;
    };
    const Case cases[] = {
        {missing, "tintorel: Cannot open file " + missing + ".\n"},
        {badLine, "tintorel: 'abc' is not a valid integer value.\n"},
        {noImage, "tintorel: File not found.\n"},
    };
    for (const Case& c : cases) {
        // The three commands must fail alike, with the message on stderr and nothing on stdout, so
        // that a script redirecting the output gets no partial result.
        for (const char* command : {"--print-tag", "--print-css", "--check-contrast"}) {
            const Outcome o = RunProgram(dir, {command, c.scheme});
            // Status 1 stands for a failed load. Status 2 is used for a contrast that fails and
            // for wrong usage.
            EXPECT_EQ(o.status, 1) << command << " " << c.scheme;
            EXPECT_EQ(o.out, "") << command;
            EXPECT_EQ(o.err, c.err) << command;
        }
    }
}

TEST(ConsoleCommands, HelpVersionAndUsageErrorsNeedNoDisplay) {
    TempDir dir;
    const Outcome version = RunProgram(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Tintorel 1.0\n");

    const Outcome help = RunProgram(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    // Help was asked for, so it belongs on stdout with status 0; the usage errors below leave
    // stdout empty.
    EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
    for (const char* option : {"--print-tag <file>", "--print-css <file>",
                               "--check-contrast <file>", "--version", "--help"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }

    // Without a display a window could not even start: exit status 2 shows none was tried.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"a.tnr", "b.tnr"}, {"--bogus"}, {"notes.txt"}}) {
        const Outcome usage = RunProgram(dir, arguments);
        EXPECT_EQ(usage.status, 2) << arguments[0];
        EXPECT_EQ(usage.out, "");
        EXPECT_EQ(usage.err.rfind("tintorel: ", 0), 0u) << usage.err;
        EXPECT_NE(usage.err.find("Try 'tintorel --help' for more information.\n"),
                  std::string::npos);
    }
}

TEST(ConsoleCommands, QtsOwnOptionsStillWork) {
    TempDir dir;
    const std::string start = WriteScheme(dir, "start.tnr", Scheme(kBlack));
    // RunProgram has removed QT_QPA_PLATFORM, so the platform comes from this option alone. Qt's
    // option and its value must be taken out before the program reads its own arguments, or
    // offscreen would count as a file.
    const Outcome tag = RunProgram(dir, {"-platform", "offscreen", "--print-tag", start});
    EXPECT_EQ(tag.status, 0);
    EXPECT_EQ(tag.out.rfind("<BODY BGCOLOR=\"#FFFFFF\"", 0), 0u) << tag.out << tag.err;
}

}  // namespace
