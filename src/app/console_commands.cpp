#include "app/console_commands.h"

#include <QCoreApplication>
#include <QImage>

#include <optional>
#include <string>

#include "core/color_editor.h"
#include "core/contrast.h"
#include "core/errors.h"
#include "core/page_css.h"
#include "image/background_image.h"
#include "image/painted_image.h"
#include "scheme/scheme_commands.h"
#include "shell/error_box.h"

namespace {

constexpr const char* kProgram = "tintorel";

// A window that is never shown: no dialog is ever confirmed, messages become warnings, and the
// decoded image is kept for the contrast rows.
class ConsoleHost final : public SchemeHost, public BackgroundImageHost {
public:
    explicit ConsoleHost(std::ostream& err) : err_(err) {}

    void RefreshColors() override {}
    std::string SaveDialogFileName() const override { return {}; }
    std::optional<std::string> ExecuteSaveDialog() override { return std::nullopt; }
    std::optional<std::string> ExecuteOpenDialog() override { return std::nullopt; }

    void SetFillVisible(bool) override {}
    void SetWallpaperBitmap(const QImage& bitmap) override { wallpaper = bitmap; }
    void ShowMessage(const std::string& text) override {
        err_ << kProgram << ": warning: " << text << '\n';
    }
    std::optional<std::string> ExecuteOpenImgDialog(const std::string&) override {
        return std::nullopt;
    }
    void SetBusy(bool) override {}

    QImage wallpaper;

private:
    std::ostream& err_;
};

// The editor, image and scheme commands as a fresh window holds them after its FormCreate.
struct ConsoleWindow {
    explicit ConsoleWindow(std::ostream& err) : host(err) {
        editor.SelectTarget(ctBackground);
        image.BackgroundImageSet = false;
    }

    BodyTagInput TagInput() const {
        return editor.TagInput(image.BackgroundImageSet, image.BackgroundImagePath);
    }

    TColorEditor editor;
    ConsoleHost host;
    TBackgroundImage image{editor, host};
    TSchemeCommands schemes{editor, image, host};
};

int RunSchemeCommand(const CommandLine& line, const std::string& path, std::ostream& out,
                     std::ostream& err) {
    ConsoleWindow window(err);
    try {
        window.schemes.LoadScheme(path);
    } catch (const EAbort&) {
        return kLoadFailedStatus;
    } catch (const std::exception& e) {
        err << kProgram << ": " << ErrorBoxText(e.what()) << '\n';
        return kLoadFailedStatus;
    }
    switch (line.kind) {
        case CommandKind::PrintTag:
            out << window.editor.BodyTag(window.image.BackgroundImageSet,
                                         window.image.BackgroundImagePath)
                << '\n';
            return 0;
        case CommandKind::PrintCss:
            out << BuildPageCss(window.TagInput());
            return 0;
        default:
            break;
    }
    // Only the image in use counts, as in the preview, which tiles it only then.
    ImageContrast image;
    if (window.image.BackgroundImageSet) {
        image = ImageContrast(PaintedLuminances(
            window.image.BackgroundImagePath, window.host.wallpaper, window.image.WallpaperAlpha));
    }
    const ContrastRows rows = CheckContrastAgainst(PageColorsOf(window.TagInput()), image);
    for (const ContrastRow& row : rows) {
        out << FormatContrastLine(row) << '\n';
    }
    return EveryRowPassesAA(rows) ? 0 : kContrastFailsStatus;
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
