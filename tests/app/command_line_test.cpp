/*
 * Checks how ParseCommandLine reads an argument list, and how the file's original bytes are found
 * again afterwards. A table compares the kind, file and error text of each result, so a usage
 * error must come with an empty file and an accepted command with an empty error. A second test
 * reads the contrast flags and the CSS format. The last one decodes raw arguments to QStrings,
 * parses them, and hands the parsed file to FileArgumentBytes together with the raw list.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table below. A row that leaves out the error expects an empty one.
struct Case {
    std::vector<const char*> arguments;  // after the program's name
    CommandKind kind;
    const char* file;
    const char* error = "";
};

// Gives the kinds readable names, so a failed comparison prints words instead of numbers.
const char* KindName(CommandKind kind) {
    switch (kind) {
        case CommandKind::Window:
            return "Window";
        case CommandKind::Help:
            return "Help";
        case CommandKind::Version:
            return "Version";
        case CommandKind::PrintTag:
            return "PrintTag";
        case CommandKind::PrintCss:
            return "PrintCss";
        case CommandKind::CheckContrast:
            return "CheckContrast";
        case CommandKind::Suggest:
            return "Suggest";
        case CommandKind::UsageError:
            return "UsageError";
    }
    // A kind without a case above ends here. Two such kinds would compare equal in the table test,
    // so a new kind needs its own case.
    return "?";
}

TEST(CommandLine, ArgumentListsReadAsOneCommandOrAUsageError) {
    using enum CommandKind;
    // The rows also settle which rule wins. Help accepts surplus files, but an unknown option
    // beside it is still an error. A bare file is judged by the ending of its last path component,
    // in either case, so "dir.tnr/file" is refused; a file given to --print-css needs no ending,
    // as "saved" shows. A repeated --css-format is reported with its values joined, as 'rgb hsl'.
    // Error texts are compared whole, so rewording a message means changing its rows.
    const Case cases[] = {
        {{}, Window, ""},
        {{"scheme.tnr"}, Window, "scheme.tnr"},
        {{"TILE.GIF"}, Window, "TILE.GIF"},
        {{"dir.v2/tile.Bmp"}, Window, "dir.v2/tile.Bmp"},
        {{"--", "-odd.tnr"}, Window, "-odd.tnr"},
        // Qt's own options, with their values, are left to the application object.
        {{"-platform", "offscreen", "a.tnr"}, Window, "a.tnr"},
        {{"--platform=offscreen", "-style", "fusion", "-reverse"}, Window, ""},
        {{"-display", ":1", "-qwindowgeometry", "100x100", "a.gif"}, Window, "a.gif"},
        {{"notes.txt"},
         UsageError,
         "",
         "'notes.txt' is neither a scheme (.tnr) nor an image (.bmp, .gif)."},
        {{"tnr"}, UsageError, "", "'tnr' is neither a scheme (.tnr) nor an image (.bmp, .gif)."},
        {{"dir.tnr/file"},
         UsageError,
         "",
         "'dir.tnr/file' is neither a scheme (.tnr) nor an image (.bmp, .gif)."},
        {{"a.tnr", "b.tnr"},
         UsageError,
         "",
         "Only one file can be given; 'b.tnr' is one too many."},
        {{"--bogus", "a.tnr"}, UsageError, "", "Unknown option 'bogus'."},
        {{"-x"}, UsageError, "", "Unknown option 'x'."},
        {{"--help"}, Help, ""},
        {{"-h", "a.tnr", "b.tnr"}, Help, ""},
        {{"--version"}, Version, ""},
        {{"-v"}, Version, ""},
        {{"--print-tag", "s.tnr"}, PrintTag, "s.tnr"},
        {{"--print-tag=s.tnr"}, PrintTag, "s.tnr"},
        {{"-platform", "offscreen", "--print-css", "saved"}, PrintCss, "saved"},
        {{"--check-contrast", "s.tnr"}, CheckContrast, "s.tnr"},
        {{"--print-tag"}, UsageError, "", "Missing value after '--print-tag'."},
        {{"--print-tag", "a.tnr", "b.tnr"},
         UsageError,
         "",
         "Only one file can be given; 'b.tnr' is one too many."},
        {{"--print-tag", "a.tnr", "--print-css", "a.tnr"},
         UsageError,
         "",
         "Only one of --print-tag, --print-css, --check-contrast and --suggest can be given, "
         "once."},
        {{"--check-contrast", "a.tnr", "--check-contrast", "b.tnr"},
         UsageError,
         "",
         "Only one of --print-tag, --print-css, --check-contrast and --suggest can be given, "
         "once."},
        {{"--bogus", "--help"}, UsageError, "", "Unknown option 'bogus'."},
        {{"--suggest", "s.tnr"}, Suggest, "s.tnr"},
        {{"--suggest", "a.tnr", "--check-contrast", "a.tnr"},
         UsageError,
         "",
         "Only one of --print-tag, --print-css, --check-contrast and --suggest can be given, "
         "once."},
        {{"--check-contrast", "s.tnr", "--links-not-underlined", "--large-text"},
         CheckContrast,
         "s.tnr"},
        {{"--print-css", "s.tnr", "--css-format=oklch"}, PrintCss, "s.tnr"},
        {{"--print-css", "s.tnr", "--css-format", "lab"},
         UsageError,
         "",
         "'lab' is not a CSS format; the formats are hex, rgb, hsl, oklch and properties."},
        {{"--print-css", "s.tnr", "--css-format=rgb", "--css-format=hsl"},
         UsageError,
         "",
         "'rgb hsl' is not a CSS format; the formats are hex, rgb, hsl, oklch and properties."},
        {{"--print-tag", "s.tnr", "--css-format=rgb"},
         UsageError,
         "",
         "--css-format goes only with --print-css."},
        {{"--css-format=rgb"}, UsageError, "", "--css-format goes only with --print-css."},
        {{"--print-css", "s.tnr", "--large-text"},
         UsageError,
         "",
         "--large-text goes only with --check-contrast or --suggest."},
        {{"a.tnr", "--links-not-underlined"},
         UsageError,
         "",
         "--links-not-underlined goes only with --check-contrast or --suggest."},
    };
    // The row's arguments, joined with spaces, label each failure. These are expectations and not
    // assertions, so one wrong row does not hide the rest.
    for (const Case& c : cases) {
        QStringList arguments{"tintorel"};
        std::string shown;
        for (const char* a : c.arguments) {
            arguments << a;
            shown += std::string(a) + " ";
        }
        const CommandLine line = ParseCommandLine(arguments);
        EXPECT_STREQ(KindName(line.kind), KindName(c.kind)) << shown;
        EXPECT_EQ(line.file.toStdString(), c.file) << shown;
        EXPECT_EQ(line.error.toStdString(), c.error) << shown;
    }
}

TEST(CommandLine, TheContrastAndCssOptionsReachTheCommand) {
    // One flag stands before the command and the other after its file, so their place must not
    // matter. The parse after it shows that both are off unless given.
    CommandLine line = ParseCommandLine(
        {"tintorel", "--links-not-underlined", "--suggest", "s.tnr", "--large-text"});
    EXPECT_TRUE(line.linksNotUnderlined);
    EXPECT_TRUE(line.largeText);
    line = ParseCommandLine({"tintorel", "--check-contrast", "s.tnr"});
    EXPECT_FALSE(line.linksNotUnderlined);
    EXPECT_FALSE(line.largeText);
    struct FormatCase {
        const char* argument;
        CssFormat format;
    };
    // One row for each format the option's error message lists.
    const FormatCase formats[] = {
        {"--css-format=hex", CssFormat::Hex},
        {"--css-format=rgb", CssFormat::Rgb},
        {"--css-format=hsl", CssFormat::Hsl},
        {"--css-format=oklch", CssFormat::Oklch},
        {"--css-format=properties", CssFormat::Properties},
    };
    for (const auto& f : formats) {
        EXPECT_EQ(ParseCommandLine({"tintorel", "--print-css", "s.tnr", f.argument}).cssFormat,
                  f.format)
            << f.argument;
    }
    // Without the option, the format is hex.
    EXPECT_EQ(ParseCommandLine({"tintorel", "--print-css", "s.tnr"}).cssFormat, CssFormat::Hex);
}

}  // namespace

TEST(CommandLine, AFileKeepsTheBytesItWasGivenIn) {
    // Not UTF-8: the QString holds a replacement character, the bytes still name the file.
    struct BytesCase {
        std::vector<std::string> arguments;  // after the program's name
        // What FileArgumentBytes must return: the file's bytes alone, without an option name
        // joined to them by an equals sign.
        std::string bytes;
    };
    // The odd bytes are invalid UTF-8 in different ways: 0xFF and 0xFE never occur in it, and 0xC3
    // opens a two-byte sequence that the dot after it cannot complete. They come as an option's
    // separate value, joined to an option, and as a bare file after a Qt option with its value.
    // The last row has no file and expects no bytes.
    const BytesCase cases[] = {
        {{"--print-tag", "a\xFF.tnr"}, "a\xFF.tnr"},
        {{"--print-css=b\xFE\xFD.tnr"}, "b\xFE\xFD.tnr"},
        {{"-style", "fusion", "c\xC3.gif"}, "c\xC3.gif"},
        {{"plain.tnr"}, "plain.tnr"},
        {{}, ""},
    };
    for (const BytesCase& c : cases) {
        // Both lists start with the program's name and keep the same order, so an argument has the
        // same index in each.
        std::vector<std::string> raw{"tintorel"};
        raw.insert(raw.end(), c.arguments.begin(), c.arguments.end());
        QStringList arguments;
        for (const std::string& a : raw) {
            arguments << QString::fromLocal8Bit(a);
        }
        const CommandLine line = ParseCommandLine(arguments);
        // The decoded name cannot give back bytes that were replaced, so the raw list is passed
        // along with it.
        EXPECT_EQ(FileArgumentBytes(line.file, raw), c.bytes) << c.bytes;
    }
}
