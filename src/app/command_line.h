#pragma once
// The command line, read before any application object exists: the window with at most one
// file to open, or one of the commands that print and end without a window.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "core/css_color.h"

enum class CommandKind {
    Window,         // opens the window, then `file` when one is given
    Help,           // --help
    Version,        // --version
    PrintTag,       // --print-tag FILE
    PrintCss,       // --print-css FILE
    CheckContrast,  // --check-contrast FILE
    Suggest,        // --suggest FILE
    UsageError,     // `error` says what is wrong
};

struct CommandLine {
    CommandKind kind = CommandKind::Window;
    QString file;
    QString error;
    // --css-format, only with --print-css.
    CssFormat cssFormat = CssFormat::Hex;
    // --links-not-underlined and --large-text, only with --check-contrast and --suggest.
    bool linksNotUnderlined = false;
    bool largeText = false;
};

// Also for a file that cannot be read: 1 is for a pair that fails.
inline constexpr int kUsageErrorStatus = 2;

// `arguments` as main receives them, the program first. Qt's own options (-platform, -style,
// -display, ...) are accepted, with their values, and left for the application object to read.
CommandLine ParseCommandLine(const QStringList& arguments);

// The bytes the command line gave for `file`: a name that is not UTF-8 comes out of a QString
// as another name, and must still open. `arguments` as main receives them.
std::string FileArgumentBytes(const QString& file, const std::vector<std::string>& arguments);

// What --help prints; needs the application object for the program's name.
QString CommandLineHelp();
