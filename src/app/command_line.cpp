/*
 * Turns the program's argument list into a CommandLine: what to do, on which file and with which
 * options, or what is wrong with the request. Configure registers one set of option definitions
 * that serves both the parse and the help text, so the two agree. ParseCommandLine hands errors
 * back in its result instead of ending the program, which lets it run before an application object
 * exists. FileArgumentBytes then goes back to the raw arguments for the file's name, because
 * decoding them into a QString can lose bytes.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFile>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "scheme/file_kind.h"

namespace {

// QGuiApplication, QApplication and the xcb platform read these from the same argument list;
// without them here a "-platform offscreen" would be an unknown option.
constexpr std::array kQtValueOptions = {"platform",
                                        "platformpluginpath",
                                        "platformtheme",
                                        "plugin",
                                        "qwindowgeometry",
                                        "geometry",
                                        "qwindowtitle",
                                        "title",
                                        "qwindowicon",
                                        "icon",
                                        "session",
                                        "display",
                                        "name",
                                        "style",
                                        "stylesheet",
                                        "qmljsdebugger"};
// These take no value, so the argument after one stays free: in "-reverse page.tnr" the file is
// still a positional argument. Listed among the value options, "reverse" would swallow it.
constexpr std::array kQtFlagOptions = {"reverse",     "widgetcount", "sync",
                                       "testability", "nograb",      "dograb"};

// Configure registers the options from these rows and ParseCommandLine looks them up in the same
// rows, so a new row is both accepted and shown in the help. The message about clashing commands
// spells the options out by hand and has to be kept in step.
struct SchemeCommand {
    const char* option;
    CommandKind kind;
    const char* description;
};
constexpr std::array<SchemeCommand, 4> kSchemeCommands = {{
    {"print-tag", CommandKind::PrintTag, "Print the BODY tag of the scheme <file> and end."},
    {"print-css", CommandKind::PrintCss, "Print the CSS of the scheme <file> and end."},
    {"check-contrast", CommandKind::CheckContrast,
     "Print the WCAG 2.2 contrast of the scheme <file>'s colours, with APCA's Lc beside it, and "
     "end. Exit status 0 when every counted pair passes AA, 1 when one fails, 2 for a usage "
     "error or a file that cannot be read."},
    {"suggest", CommandKind::Suggest,
     "Print, for each failing row of the scheme <file>, the nearest colours that pass AA and "
     "AAA, and end; exit status as --check-contrast."},
}};

// Holding the options as objects lets ParseCommandLine query the very definitions that Configure
// registered, so a renamed option cannot be registered under one name and looked up under another.
struct Options {
    QCommandLineOption help{{"h", "help"}, "Display this help and end."};
    QCommandLineOption version{{"v", "version"}, "Display the version and end."};
    QCommandLineOption cssFormat{
        "css-format",
        "With --print-css: the colours as hex (the default), rgb, hsl, oklch or properties "
        "(custom properties on :root).",
        "format"};
    QCommandLineOption linksNotUnderlined{
        "links-not-underlined",
        "With --check-contrast or --suggest: links are told from the text by colour alone, so "
        "the links against the text count (3:1)."};
    QCommandLineOption largeText{
        "large-text",
        "With --check-contrast or --suggest: count the thresholds of large text (AA 3:1, AAA "
        "4.5:1)."};
};

void Configure(QCommandLineParser& parser, const Options& options) {
    // Qt's options come with one dash: "-platform" is one option, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        "Pick the five page colours of an HTML document and copy its BODY tag.\n"
        "Qt's standard options, such as -platform and -style, are accepted too.");
    parser.addOption(options.help);
    parser.addOption(options.version);
    for (const SchemeCommand& c : kSchemeCommands) {
        parser.addOption(QCommandLineOption(c.option, c.description, "file"));
    }
    parser.addOption(options.cssFormat);
    parser.addOption(options.linksNotUnderlined);
    parser.addOption(options.largeText);
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(name, {}, "value");
        // Qt's options are accepted but kept out of the option list that --help prints; the
        // application description mentions them in one sentence instead.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(name, {});
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // This only feeds the help text. QCommandLineParser does not enforce how many positional
    // arguments come, so ParseCommandLine counts them itself.
    parser.addPositionalArgument("file",
                                 "A scheme (.tnr) to load or an image (.bmp, .gif) to "
                                 "lay behind the preview once the window shows.",
                                 "[file]");
}

// The fields after the error keep their defaults, and the file stays empty.
CommandLine Usage(QString error) {
    return {CommandKind::UsageError, {}, std::move(error)};
}

// The window opens a file only of a kind it knows: ".tnr", ".bmp" or ".gif", in any case.
bool IsOpenableFile(const QString& path) {
    return FileKindOf(QFile::encodeName(path).toStdString()) != TFileKind::Other;
}

}  // namespace

// The first check that fails decides the message. Help and the version are answered before files
// and combinations are looked at, so "--help a.tnr b.tnr" still shows the help.
CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options;
    Configure(parser, options);
    // parse() reports a failure, where process() would print it and exit. An unknown option or a
    // missing value ends here, even when --help is given as well.
    if (!parser.parse(arguments)) {
        return Usage(parser.errorText());
    }
    if (parser.isSet(options.help)) {
        return {CommandKind::Help, {}, {}};
    }
    if (parser.isSet(options.version)) {
        return {CommandKind::Version, {}, {}};
    }

    // Values that belong to options are not in this list: "--print-tag a.tnr" leaves it empty.
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return Usage(QString("Only one file can be given; '%1' is one too many.").arg(files[1]));
    }
    const SchemeCommand* command = nullptr;
    for (const SchemeCommand& c : kSchemeCommands) {
        if (!parser.isSet(c.option)) {
            continue;
        }
        // The first half catches two different commands, the second the same command given twice,
        // which isSet alone cannot tell from once.
        if (command != nullptr || parser.values(c.option).size() > 1) {
            return Usage(
                "Only one of --print-tag, --print-css, --check-contrast and --suggest can be "
                "given, once.");
        }
        command = &c;
    }
    const CommandKind kind = command != nullptr ? command->kind : CommandKind::Window;
    if (parser.isSet(options.cssFormat) && kind != CommandKind::PrintCss) {
        return Usage("--css-format goes only with --print-css.");
    }
    const bool checks = kind == CommandKind::CheckContrast || kind == CommandKind::Suggest;
    // Both modifiers share one rule, so the message takes its name from the option at hand.
    for (const QCommandLineOption* o : {&options.linksNotUnderlined, &options.largeText}) {
        if (parser.isSet(*o) && !checks) {
            return Usage(QString("--%1 goes only with --check-contrast or --suggest.")
                             .arg(o->names().first()));
        }
    }
    if (command != nullptr) {
        // A command carries its file as its own value, so even one positional argument is too
        // many: "--print-tag a.tnr b.tnr" is refused with b.tnr named.
        if (!files.isEmpty()) {
            return Usage(
                QString("Only one file can be given; '%1' is one too many.").arg(files[0]));
        }
        // Unlike the window's file, this one is not checked by its extension, so a command takes a
        // scheme under any name.
        CommandLine line{command->kind, parser.value(command->option), {}};
        if (parser.isSet(options.cssFormat)) {
            const QString name = parser.value(options.cssFormat);
            const std::optional<CssFormat> format = CssFormatNamed(name.toStdString());
            // A repeated --css-format is refused even when the values agree. The message joins
            // them, so "hex" and "rgb" appear as 'hex rgb'.
            if (!format || parser.values(options.cssFormat).size() > 1) {
                return Usage(QString("'%1' is not a CSS format; the formats are hex, rgb, hsl, "
                                     "oklch and properties.")
                                 .arg(parser.values(options.cssFormat).join(' ')));
            }
            line.cssFormat = *format;
        }
        line.linksNotUnderlined = parser.isSet(options.linksNotUnderlined);
        line.largeText = parser.isSet(options.largeText);
        return line;
    }
    if (files.isEmpty()) {
        return {};
    }
    if (!IsOpenableFile(files[0])) {
        return Usage(
            QString("'%1' is neither a scheme (.tnr) nor an image (.bmp, .gif).").arg(files[0]));
    }
    return {CommandKind::Window, files[0], {}};
}

// Decodes each raw argument and compares it with `file`, then returns the raw bytes of the first
// match. The decoding has to be the one used to build the list given to ParseCommandLine, or a
// name that does not survive the round trip would not be found.
std::string FileArgumentBytes(const QString& file, const std::vector<std::string>& arguments) {
    if (file.isEmpty()) {
        return {};
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (QString::fromLocal8Bit(argument) == file) {
            return std::string(argument);
        }
        // --print-tag=FILE
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string_view::npos &&
            QString::fromLocal8Bit(argument.substr(equals + 1)) == file) {
            // The split is at the first equals sign, so a name may hold others:
            // "--print-tag=a=b.tnr" gives "a=b.tnr".
            return std::string(argument.substr(equals + 1));
        }
    }
    // With no matching argument, the name is encoded as Qt encodes file names, which is right for
    // names that decode without loss.
    return QFile::encodeName(file).toStdString();
}

QString CommandLineHelp() {
    QCommandLineParser parser;
    const Options options;
    Configure(parser, options);
    return parser.helpText() +
           "\nReport bugs to: <https://github.com/tintorel/tintorel/issues>\n"
           "Tintorel home page: <https://github.com/tintorel/tintorel>\n";
}
