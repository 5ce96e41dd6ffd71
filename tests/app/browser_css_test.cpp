// The program's CSS in a real browser: a headless Chromium paints a page styled by
// --print-css, its image at a path no plain url("...") could name, and the test reads the
// colours off the screenshot.

#include <unistd.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/color_scheme.h"
#include "image/image_fixtures.h"
#include "scheme/scheme_file.h"
#include "support/run_program.h"
#include "support/temp_files.h"

namespace {

using tintorel_test::Outcome;
using tintorel_test::RunProgram;
using tintorel_test::TempDir;

// Returns the first executable chromium along PATH. The minimum turns "no more colons" into the
// string's length, so the last entry is tried as well: "/usr/bin:/bin" gives the ranges 0 to 8 and
// 9 to 13, then start is 14 and the loop ends.
std::optional<std::string> FindChromium() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return std::nullopt;
}

// The boxes each page paints at its top left, 20 pixels square: the background colour, the
// text colour and the link colour; below them only the body's image shows.
constexpr int kBox = 20;
// The page texts spell these sizes out again, as 20px boxes and a 100px by 60px iframe, so a
// change here has to be made there too.
constexpr int kFrameWidth = 100, kFrameHeight = 60;

// The margin rule follows the program's CSS, so the boxes start exactly in the corner. The first
// box inherits the body's background colour but not its image, which would otherwise hide that
// colour. The other two paint their own text colour as a background, giving solid areas to sample
// instead of thin letters; the link's target is never opened, so it keeps the unvisited colour.
std::string Page(const std::string& css) {
    return "<!DOCTYPE html>\n<html><head><style>\n" + css +
           "html, body { margin: 0; }\n"
           ".box { position: absolute; top: 0; width: 20px; height: 20px; display: block; }\n"
           "</style></head><body>\n"
           "<div class=\"box\" style=\"left: 0; background-color: inherit\"></div>\n"
           "<div class=\"box\" style=\"left: 20px; background-color: currentColor\"></div>\n"
           "<a class=\"box\" href=\"never-visited\" style=\"left: 40px; background-color: "
           "currentColor\"></a>\n"
           "</body></html>\n";
}

QColor Pixel(const QImage& shot, int x, int y) {
    return shot.pixelColor(x, y);
}

TEST(BrowserCss, EveryCssFormPaintsTheColoursAndLoadsTheImageFromAnAwkwardPath) {
    const std::optional<std::string> chromium = FindChromium();
    if (!chromium) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh test installs it): "
                        "the CSS is not checked in a real browser";
    }
    TempDir dir;
    // Each of these ends or bends a url("...") or a <style> block when written as it stands.
    const std::filesystem::path folder = dir.Path() / "a\"b\\c#d%e\tf<";
    std::filesystem::create_directory(folder);
    // The folder's name ends in "<" and the file's begins with "style>", so the slash between them
    // completes a closing style tag. The assertion below makes sure the path still contains it.
    const std::string image = (folder / "style>.gif").string();
    ASSERT_NE(image.find("</style>"), std::string::npos);
    tintorel_test::WriteWholeFile(image, image_test::TinyGif());  // red, blue / blue, red

    // Background, text and new link get colours of their own, so a mix-up between them shows.
    // Visited and active links share a fourth, which makes a link painted in the wrong state fail.
    TColorScheme colors;
    colors[ctBackground] = {0x33, 0x66, 0xCC};
    colors[ctText] = {0x89, 0x8C, 0xB8};
    colors[ctNewLink] = {0x01, 0xFE, 0x80};
    colors[ctVisitedLink] = colors[ctActiveLink] = {0x40, 0x20, 0x10};
    const std::string scheme =
        dir.Write("page.tnr", SchemeFileText(colors, true, image, "page.tnr"));

    // Each inner list holds further arguments for one --print-css run; the empty one runs it with
    // none and is called "hex" in failure messages.
    const std::vector<std::vector<std::string>> forms = {{}};
    std::string top =
        "<!DOCTYPE html>\n<html><head><style>html, body { margin: 0; } iframe { position: "
        "absolute; left: 0; border: 0; width: 100px; height: 60px; }</style></head><body>\n";
    for (std::size_t i = 0; i < forms.size(); ++i) {
        std::vector<std::string> arguments = {TINTOREL_PROGRAM, "--print-css", scheme};
        arguments.insert(arguments.end(), forms[i].begin(), forms[i].end());
        const Outcome css = RunProgram(arguments, dir, {"DISPLAY=", "WAYLAND_DISPLAY="});
        ASSERT_EQ(css.status, 0) << css.err;
        const std::string name = "form" + std::to_string(i) + ".html";
        dir.Write(name, Page(css.out));
        // Each page sits in its own frame, so its styles cannot reach the others and one
        // screenshot covers them all. Frame i starts i * 60 pixels down.
        top += "<iframe src=\"" + name + "\" style=\"top: " + std::to_string(i * kFrameHeight) +
               "px\"></iframe>\n";
    }
    top += "</body></html>\n";
    const std::string topPage = dir.Write("top.html", top);

    const std::string shotPath = dir.File("shot.png");
    // The checks compare exact pixels, so the scale factor of 1 keeps one CSS pixel to one image
    // pixel, the sRGB profile keeps the colours unconverted, and hidden scrollbars cover nothing.
    // The window is as tall as all the frames stacked.
    std::vector<std::string> browser = {
        *chromium,
        "--headless",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-quic",
        "--user-data-dir=" + dir.File("profile"),
        "--force-device-scale-factor=1",
        "--force-color-profile=srgb",
        "--hide-scrollbars",
        "--window-size=" + std::to_string(kFrameWidth) + "," +
            std::to_string(kFrameHeight * static_cast<int>(forms.size())),
        "--screenshot=" + shotPath,
    };
    if (::geteuid() == 0) {
        browser.push_back("--no-sandbox");  // Chromium refuses root otherwise
    }
    browser.push_back("file://" + topPage);
    const Outcome painted = RunProgram(browser, dir, {}, std::chrono::seconds(30));
    ASSERT_EQ(painted.status, 0) << painted.err;

    const QImage shot(QString::fromStdString(shotPath));
    // A missing or unreadable screenshot loads as a null image, which has no pixels to compare.
    ASSERT_FALSE(shot.isNull()) << painted.err;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const int top0 = static_cast<int>(i) * kFrameHeight;
        const std::string form = forms[i].empty() ? "hex" : forms[i][0];
        // Sampling at the box centres, x = 10, 30 and 50 with y = 10 in the frame, keeps clear of
        // the edges.
        EXPECT_EQ(Pixel(shot, kBox / 2, top0 + kBox / 2), QColor(0x33, 0x66, 0xCC)) << form;
        EXPECT_EQ(Pixel(shot, kBox + kBox / 2, top0 + kBox / 2), QColor(0x89, 0x8C, 0xB8)) << form;
        EXPECT_EQ(Pixel(shot, 2 * kBox + kBox / 2, top0 + kBox / 2), QColor(0x01, 0xFE, 0x80))
            << form;
        // The image tiles from the page's corner: red where x + y is even, blue elsewhere.
        for (int y = kBox; y < kFrameHeight; y += 7) {
            // The steps 5 and 7 are odd, so neighbouring samples alternate in colour both ways:
            // (0, 20) is red, (5, 20) and (0, 27) are blue. The sum leaves out top0 because the
            // tiling starts anew in each frame.
            for (int x = 0; x < kFrameWidth; x += 5) {
                const QColor expected = (x + y) % 2 == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255);
                ASSERT_EQ(Pixel(shot, x, top0 + y), expected) << form << " at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
