// Start-up: the application's title, then the main window, the "Enter RGB Value" dialog and the
// About box in that order; the event loop runs until the main window closes.

#include <QApplication>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <thread>

#include "platform/termination_signals.h"
#include "shell/about_box.h"
#include "ui/artwork.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    // Reading fontconfig's configuration is the longest step before the first frame and needs
    // nothing from Qt, so it runs while the application connects to the display; the main
    // window's first font request then finds it done.
    std::jthread fontConfig([] { FcInit(); });
    QApplication app(argc, argv);
    // The name, not the display name: Qt would append the display name to every caption.
    QApplication::setApplicationName("Tintorel");
    QApplication::setWindowIcon(AppIcon());
    // Bitmaps get the same ceiling as the GIF decoder's first image (Qt 6.4 defaults to 128 MB).
    QImageReader::setAllocationLimit(256);
    // Only the main window's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    fontConfig.join();
    TForm1 Form1;
    TForm3 Form3;
    TAboutBox AboutBox(AboutLogo, &Form1);
    Form1.SetEnterRgbDialog(&Form3);
    Form1.SetAboutBox(&AboutBox);
    // A shutdown, a closed terminal or Ctrl+C closes the window as its close box does, so the
    // placement is kept.
    TerminationSignals quitSignals({SIGTERM, SIGHUP, SIGINT}, [&Form1](int) { Form1.close(); });

    Form1.show();
    return QApplication::exec();
}
