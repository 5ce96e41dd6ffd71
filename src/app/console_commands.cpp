#include "app/console_commands.h"

#include <QCoreApplication>
#include <QImage>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/console_text.h"
#include "core/color_editor.h"
#include "core/contrast.h"
#include "core/contrast_suggestion.h"
#include "core/errors.h"
#include "core/page.h"
#include "core/page_css.h"
#include "image/background_image.h"
#include "image/bitmap_reader.h"
#include "image/painted_image.h"
#include "scheme/scheme_file.h"
#include "shell/error_box.h"

namespace {

constexpr const char* kProgram = "tintorel";

constexpr const char* kCopyright =
    "Copyright (C) 2026 The Tintorel authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The page and the picture of its image, read as Load Colors reads them into a window just
// started. A file of neither image kind is a warning; failures are thrown.
struct LoadedScheme {
    TPage page = StartPage();
    TBitmapImage picture;
};

// `reading` names the file being read when a failure is thrown: the scheme, then its image.
LoadedScheme ReadScheme(const std::string& path, std::ostream& err, std::string& reading) {
    LoadedScheme loaded;
    TPage& page = loaded.page;
    reading = path;
    if (const std::optional<std::string> imagePath = ReadSchemeLines(path, page.colors)) {
        page.BackgroundImagePath = *imagePath;
        reading = *imagePath;
        if (std::optional<TBitmapImage> picture = ReadImageFile(*imagePath)) {
            loaded.picture = std::move(*picture);
        } else {
            err << kProgram << ": " << ConsoleEscaped(*imagePath)
                << ": warning: " << kCannotReadFileType << '\n';
        }
        page.BackgroundImageSet = true;
    }
    page = ClampedPage(std::move(page));
    return loaded;
}

int RunSchemeCommand(const CommandLine& line, const std::string& path, std::ostream& out,
                     std::ostream& err) {
    LoadedScheme loaded;
    std::string reading;
    try {
        loaded = ReadScheme(path, err, reading);
    } catch (const EAbort&) {
        return kLoadFailedStatus;
    } catch (const std::exception& e) {
        // Every message names the file it is about, as a build's log needs, and shows its
        // name and text escaped.
        const std::string message = ErrorBoxText(e.what());
        err << kProgram << ": ";
        if (message.find(reading) == std::string::npos) {
            err << ConsoleEscaped(reading) << ": ";
        }
        err << ConsoleEscaped(message) << '\n';
        return kLoadFailedStatus;
    }
    // The background is current once a load has walked through the targets.
    TColorEditor editor;
    editor.RestorePage(loaded.page, ctBackground);
    switch (line.kind) {
        case CommandKind::PrintTag:
            out << editor.BodyTag() << '\n';
            return 0;
        case CommandKind::PrintCss:
            out << BuildPageCss(editor.TagInput(), line.cssFormat);
            return 0;
        default:
            break;
    }
    // Only the image in use counts, as in the preview, which tiles it only then.
    ImageContrast image;
    if (loaded.page.BackgroundImageSet) {
        image = ImageContrast(PaintedLuminances(loaded.page.BackgroundImagePath,
                                                loaded.picture.bitmap, loaded.picture.alpha));
    }
    const ContrastRows rows = CheckContrastAgainst(PageColorsOf(editor.TagInput()), image);
    const ContrastOptions options{.linksUnderlined = !line.linksNotUnderlined,
                                  .largeText = line.largeText};
    if (line.kind == CommandKind::Suggest) {
        const auto suggestions = SuggestColors(rows, image.Image(), options);
        // Rows that fail AAA only are listed too, their AA colour their own.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (suggestions[i]) {
                out << FormatSuggestionLine(rows[i], *suggestions[i]) << '\n';
            }
        }
    } else {
        for (const ContrastRow& row : rows) {
            out << FormatContrastLine(row, options) << '\n';
        }
    }
    return EveryCountedRowPassesAA(rows, options) ? 0 : kContrastFailsStatus;
}

int RunCommand(const CommandLine& line, const std::string& path, std::ostream& out,
               std::ostream& err) {
    switch (line.kind) {
        case CommandKind::Help:
            out << CommandLineHelp().toStdString();
            return 0;
        case CommandKind::Version:
            out << QCoreApplication::applicationName().toStdString() << ' '
                << QCoreApplication::applicationVersion().toStdString() << '\n'
                << kCopyright;
            return 0;
        case CommandKind::UsageError:
            err << kProgram << ": " << ConsoleEscaped(line.error.toStdString()) << '\n'
                << "Try '" << kProgram << " --help' for more information.\n";
            return kUsageErrorStatus;
        case CommandKind::PrintTag:
        case CommandKind::PrintCss:
        case CommandKind::CheckContrast:
        case CommandKind::Suggest:
            return RunSchemeCommand(line, path, out, err);
        case CommandKind::Window:
            break;
    }
    return kUsageErrorStatus;
}

}  // namespace

int RunConsoleCommand(const CommandLine& line, const std::string& path, std::ostream& out,
                      std::ostream& err) {
    const int status = RunCommand(line, path, out, err);
    // A full disk or a reader that has gone (a closed pipe): what was printed did not arrive,
    // and the status must not say it did.
    if (out.flush().fail()) {
        const int error = errno;
        err << kProgram << ": write error";
        if (error != 0) {
            err << ": " << std::strerror(error);
        }
        err << '\n';
        return kWriteErrorStatus;
    }
    return status;
}
