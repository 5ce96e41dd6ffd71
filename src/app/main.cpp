// Start-up: the command line first, so that the commands that only print never open a display;
// then the application's title, the main window, the "Enter RGB Value" dialog and the About box
// in that order; the event loop runs until the main window closes.

#include <QApplication>
#include <QImageReader>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/console_commands.h"
#include "artwork/artwork.h"
#include "desktop/font_config_warmup.h"
#include "desktop/termination_signals.h"
#include "shell/about_box.h"
#include "shell/error_box.h"
#include "shell/version.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/first_paint.h"
#include "ui/main_window.h"

namespace {

QStringList ArgumentsOf(const std::vector<std::string>& raw) {
    QStringList arguments;
    for (const std::string& argument : raw) {
        arguments << QString::fromLocal8Bit(argument);
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // The name, not the display name: Qt would append the display name to every caption.
    QCoreApplication::setApplicationName("Tintorel");
    QCoreApplication::setApplicationVersion(kProgramVersion);
    QGuiApplication::setDesktopFileName("io.github.tintorel.Tintorel");
    // Bitmaps get the same ceiling as the GIF decoder's first image (Qt 6.4 defaults to 128 MB).
    QImageReader::setAllocationLimit(256);

    const std::vector<std::string> raw(argv, argv + argc);
    const CommandLine line = ParseCommandLine(ArgumentsOf(raw));
    const std::string path = FileArgumentBytes(line.file, raw);
    if (line.kind != CommandKind::Window) {
        // Bitmaps and GIF files decode without a platform, so no display is needed.
        QCoreApplication app(argc, argv);
        // A reader that closes the pipe early (`| head -1`) makes the write fail, which is
        // reported, instead of ending the program with no word and no status of its own.
        std::signal(SIGPIPE, SIG_IGN);
        return RunConsoleCommand(line, path, std::cout, std::cerr);
    }

    // Read while the application connects to the display.
    TFontConfigWarmup fontConfig;
    QApplication app(argc, argv);
    QApplication::setWindowIcon(AppIcon());
    // Only the main window's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    fontConfig.Wait();
    TForm1 Form1;
    TForm3 Form3;
    TAboutBox AboutBox(AboutLogo, &Form1);
    Form1.SetEnterRgbDialog(&Form3);
    Form1.SetAboutBox(&AboutBox);
    // A shutdown, a closed terminal or Ctrl+C closes the window as its close box does, so the
    // placement is kept.
    TerminationSignals quitSignals({SIGTERM, SIGHUP, SIGINT}, [&Form1](int) { Form1.close(); });

    Form1.show();
    if (!path.empty()) {
        // Once the window has been painted: a photo's decode would hold up the first frame, and
        // a failure's box gets the window as its owner.
        RunAfterFirstPaint(&Form1, [&Form1, path] { GuardHandler([&] { Form1.OpenFile(path); }); });
    }
    return QApplication::exec();
}
