#include "app/console_commands.h"

#include <QCoreApplication>
#include <QImage>

#include <optional>
#include <string>
#include <vector>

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
            err << kProgram << ": warning: " << kCannotReadFileType << '\n';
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
        err << kProgram << ": " << ErrorBoxText(e.what()) << '\n';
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

}  // namespace

int RunConsoleCommand(const CommandLine& line, const std::string& path, std::ostream& out,
                      std::ostream& err) {
    switch (line.kind) {
        case CommandKind::Help:
            out << CommandLineHelp().toStdString();
            return 0;
        case CommandKind::Version:
            out << QCoreApplication::applicationName().toStdString() << ' '
                << QCoreApplication::applicationVersion().toStdString() << '\n';
            return 0;
        case CommandKind::UsageError:
            err << kProgram << ": " << line.error.toStdString() << '\n'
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
