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
#include "core/errors.h"
#include "core/page.h"
#include "core/page_css.h"
#include "image/background_image.h"
#include "image/bitmap_reader.h"
#include "image/image_pixels.h"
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
    QImage picture;
};

LoadedScheme ReadScheme(const std::string& path, std::ostream& err) {
    LoadedScheme loaded;
    TPage& page = loaded.page;
    if (const std::optional<std::string> imagePath = ReadSchemeLines(path, page.colors)) {
        page.BackgroundImagePath = *imagePath;
        if (std::optional<QImage> picture = ReadImageFile(*imagePath)) {
            loaded.picture = std::move(*picture);
        } else {
            err << kProgram << ": " << ConsoleEscaped(*imagePath)
                << ": warning: " << kCannotReadFileType << '\n';
        }
        page.BackgroundImageSet = true;
    } else {
        page.BackgroundImageSet = false;
    }
    page = ClampedPage(std::move(page));
    return loaded;
}

int RunSchemeCommand(const CommandLine& line, const std::string& path, std::ostream& out,
                     std::ostream& err) {
    LoadedScheme loaded;
    try {
        loaded = ReadScheme(path, err);
    } catch (const EAbort&) {
        return kLoadFailedStatus;
    } catch (const std::exception& e) {
        err << kProgram << ": " << ConsoleEscaped(path) << ": "
            << ConsoleEscaped(ErrorBoxText(e.what())) << '\n';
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
            out << BuildPageCss(editor.TagInput());
            return 0;
        default:
            break;
    }
    // Only the image in use counts, as in the preview, which tiles it only then.
    const std::vector<std::uint32_t> pixels =
        loaded.page.BackgroundImageSet ? ImagePixels(loaded.picture) : std::vector<std::uint32_t>{};
    const ContrastRows rows = CheckContrast(PageColorsOf(editor.TagInput()), pixels);
    for (const ContrastRow& row : rows) {
        out << FormatContrastLine(row) << '\n';
    }
    return EveryCountedRowPassesAA(rows, {.linksUnderlined = false}) ? 0 : kContrastFailsStatus;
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
