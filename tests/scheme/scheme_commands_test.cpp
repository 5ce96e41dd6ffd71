/*
 * Tests the commands that save and load colour schemes, and the sorting of paths by extension.
 * FakeWindow joins a real editor and a real background image to scripted dialogs and logs what the
 * commands do to the window. A test queues dialog answers, runs a command, and compares the log,
 * the editor's colours and the file. A scheme file has fifteen channel lines, then a flag line and
 * an image path, and SchemeText builds the expected text in that layout. Since the log also
 * records target selections made by the test itself, some tests clear it before the command.
 */
#include "scheme/scheme_commands.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <vector>

#include "core/color_editor.h"
#include "core/errors.h"
#include "image/background_image.h"
#include "image/image_fixtures.h"
#include "scheme/file_kind.h"
#include "support/expect_failure.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

using tintorel_test::ExpectFailure;
using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

// A window as the commands see it: the real colour editor and background image, dialogs that
// answer from a script, and a log of the targets selected, the refreshes and the image calls.
class FakeWindow : public SchemeHost, public BackgroundImageHost {
public:
    // Registered in the body, when the log already exists. The listener keeps this, so a
    // FakeWindow must stay where it was built.
    FakeWindow() {
        editor.SetTargetListener(
            [this](TColorTarget t) { calls.push_back("select " + std::to_string(t)); });
    }

    // The order of these three matters, since each later one takes references to the earlier ones.
    // They also get the window itself before the log and the answers below are built, so their
    // constructors must not call back into it.
    TColorEditor editor;
    TBackgroundImage image{editor, *this};
    TSchemeCommands commands{editor, image, *this};
    std::string saveName;
    // Answers are used from the front; nullopt means that the user cancels.
    std::deque<std::optional<std::string>> saveAnswers, openAnswers;
    std::vector<std::string> calls;

    // Changes only the working colour of the selected target; the tests check separately when it
    // reaches the stored colours.
    void SetWorking(int r, int g, int b) {
        editor.SetChannel(TChannel::Red, r);
        editor.SetChannel(TChannel::Green, g);
        editor.SetChannel(TChannel::Blue, b);
    }
    std::array<int, 3> Working() const {
        return {editor.Channel(TChannel::Red), editor.Channel(TChannel::Green),
                editor.Channel(TChannel::Blue)};
    }
    int CallCount(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    void RefreshColors() override { calls.push_back("refresh"); }
    std::string SaveDialogFileName() const override { return saveName; }
    // Like a real dialog it remembers an accepted name, which SaveDialogFileName then reports.
    // Cancelling leaves the earlier name in place.
    std::optional<std::string> ExecuteSaveDialog() override {
        calls.push_back("save dialog");
        auto answer = Next(saveAnswers);
        if (answer) {
            saveName = *answer;
        }
        return answer;
    }
    std::optional<std::string> ExecuteOpenDialog() override {
        calls.push_back("open dialog");
        return Next(openAnswers);
    }
    void SetFillVisible(bool visible) override {
        calls.push_back(visible ? "show fill" : "hide fill");
    }
    void SetWallpaperBitmap(const QImage& bitmap) override {
        calls.push_back("wallpaper " + std::to_string(bitmap.width()) + "x" +
                        std::to_string(bitmap.height()));
    }
    void ShowMessage(const std::string& text) override { calls.push_back("message " + text); }
    std::optional<std::string> ExecuteOpenImgDialog(const std::string&) override { return {}; }
    void SetBusy(bool) override {}

private:
    // An empty queue counts as a cancel, so a test that expects no dialog needs no script, and an
    // unexpected one shows up in the log.
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Lines 1 to 15 from the five stored colours, in file order, then `tail`.
std::string SchemeText(const std::array<TStoredColor, 5>& colors, std::string_view tail) {
    std::string text;
    // The file is ordered by channel, not by colour: five reds, five greens, then five blues. For
    // kFileColors it begins 10, 40, 70, 100, 130, 20, 50.
    for (auto channel : {&TStoredColor::Red, &TStoredColor::Green, &TStoredColor::Blue}) {
        for (const TStoredColor& c : colors) {
            text += std::to_string(c.*channel) + "\r\n";
        }
    }
    return text + std::string(tail);
}

// All fifteen values differ, so a swapped channel or target cannot go unnoticed.
constexpr std::array<TStoredColor, 5> kFileColors = {
    TStoredColor{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}};

TColorScheme SchemeOf(const std::array<TStoredColor, 5>& colors) {
    TColorScheme s;
    s.colors = colors;
    return s;
}

TEST(SaveColors, SaveAsCancelledDoesNothing) {
    FakeWindow w;
    w.commands.SaveColorsAs();
    EXPECT_EQ(w.calls, std::vector<std::string>{"save dialog"});
}

TEST(SaveColors, StoresTheWorkingColorBeforeWriting) {
    TempDir dir;
    FakeWindow w;
    w.editor.SelectTarget(ctText);
    w.SetWorking(1, 2, 3);
    w.editor.Page().BackgroundImageSet = true;
    w.editor.Page().BackgroundImagePath = "/pics/bg.gif";
    w.saveAnswers = {dir.File("a.tnr")};
    w.commands.SaveColorsAs();
    // The background keeps its initial white, the text colour is the working colour set above, and
    // the rest are zero, so the file starts 255, 1, 0, 0, 0. The path on the last line has no line
    // end.
    EXPECT_EQ(
        ReadWholeFile(dir.File("a.tnr")),
        SchemeText({TStoredColor{255, 255, 255}, {1, 2, 3}, {}, {}, {}}, "true\r\n/pics/bg.gif"));
}

TEST(SaveColors, WritesWithoutADialogOnceSaveAsHasNamedTheFile) {
    TempDir dir;
    FakeWindow w;
    w.commands.SaveColors();  // no name yet: asks, and the user cancels
    EXPECT_EQ(w.CallCount("save dialog"), 1);
    EXPECT_FALSE(fs::exists(dir.File("a.tnr")));

    w.saveAnswers = {dir.File("a.tnr")};
    w.commands.SaveColorsAs();
    w.SetWorking(9, 9, 9);
    w.commands.SaveColors();
    // One dialog was cancelled and one answered; the save after them found a name and did not ask.
    EXPECT_EQ(w.CallCount("save dialog"), 2);
    EXPECT_EQ(ReadWholeFile(dir.File("a.tnr")), SchemeText({TStoredColor{9, 9, 9}}, "false\r\n"));
}

TEST(SaveColors, AfterOnlyALoadAsksForAName) {
    TempDir dir;
    WriteWholeFile(dir.File("in.tnr"), SchemeText(kFileColors, "false\r\n"));
    FakeWindow w;
    w.openAnswers = {dir.File("in.tnr")};
    w.commands.LoadColors();
    w.saveAnswers = {dir.File("out.tnr")};
    // Loading gives the save dialog no name, so a plain save cannot silently overwrite the file
    // just opened. With nothing edited, the copy equals the original byte for byte.
    w.commands.SaveColors();
    EXPECT_EQ(w.CallCount("save dialog"), 1);
    EXPECT_EQ(ReadWholeFile(dir.File("out.tnr")), ReadWholeFile(dir.File("in.tnr")));
}

TEST(SaveColors, AFileThatCannotBeCreatedFailsAfterStoringTheWorkingColor) {
    TempDir dir;
    fs::create_directory(dir.File("folder.tnr"));
    FakeWindow w;
    w.SetWorking(7, 8, 9);
    w.saveAnswers = {dir.File("folder.tnr")};
    ExpectFailure<EFCreateError>([&] { w.commands.SaveColorsAs(); },
                                 "Cannot create file " + dir.File("folder.tnr"));
    // The working colour is stored before the file is opened and is not taken back when that
    // fails.
    EXPECT_EQ(w.editor.StoredColors()[ctBackground], (TStoredColor{7, 8, 9}));
    EXPECT_TRUE(fs::is_directory(dir.File("folder.tnr")));
}

TEST(SaveColors, AFailedSaveLeavesTheOldFileIntact) {
    TempDir dir;
    FakeWindow w;
    w.saveAnswers = {dir.File("a.tnr")};
    w.commands.SaveColorsAs();
    const std::string before = ReadWholeFile(dir.File("a.tnr"));
    w.SetWorking(1, 1, 1);
    w.editor.Page().BackgroundImageSet = true;
    // A line break in the path would spread it over two lines of the file, so the save is refused.
    w.editor.Page().BackgroundImagePath = "/pics/line\nbreak.gif";
    EXPECT_THROW(w.commands.SaveColors(), Exception);
    EXPECT_EQ(ReadWholeFile(dir.File("a.tnr")), before);
}

TEST(LoadColors, CancelledDoesNothing) {
    FakeWindow w;
    w.commands.LoadColors();
    EXPECT_EQ(w.calls, std::vector<std::string>{"open dialog"});
}

TEST(LoadColors, ShowsEveryTargetAndEndsOnTheBackground) {
    TempDir dir;
    WriteWholeFile(dir.File("in.tnr"), SchemeText(kFileColors, "false\r\n"));
    FakeWindow w;
    // Starting away from the background makes it visible that the load moves the selection there.
    w.editor.SelectTarget(ctVisitedLink);
    w.editor.Page().BackgroundImageSet = true;
    w.editor.Page().BackgroundImagePath = "/kept.gif";
    w.openAnswers = {dir.File("in.tnr")};
    // Drops the entry that SelectTarget has just logged.
    w.calls.clear();
    w.commands.LoadColors();

    // The load walks through targets 1 to 4 and ends on 0, passing each colour through the editor,
    // and refreshes once after the walk rather than at each step.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"open dialog", "show fill", "select 1", "select 2",
                                                 "select 3", "select 4", "select 0", "refresh"}));
    EXPECT_EQ(w.editor.CurrentTarget(), ctBackground);
    EXPECT_EQ(w.editor.StoredColors(), SchemeOf(kFileColors));
    EXPECT_EQ(w.Working(), (std::array<int, 3>{10, 20, 30}));
    // A false flag turns the image off but leaves the remembered path alone.
    EXPECT_FALSE(w.editor.Page().BackgroundImageSet);
    EXPECT_EQ(w.editor.Page().BackgroundImagePath, "/kept.gif");
}

TEST(LoadColors, ClampsEveryChannelOnItsWayThroughTheWorkingColor) {
    TempDir dir;
    std::array<TStoredColor, 5> colors = kFileColors;
    // Values beyond 0 to 255 are accepted as integers while reading and limited later: 300 becomes
    // 255, -5 becomes 0, and the largest 32-bit integer becomes 255.
    colors[ctBackground] = {300, -5, 128};
    colors[ctActiveLink] = {-5, 300, 2147483647};
    WriteWholeFile(dir.File("in.tnr"), SchemeText(colors, "false\r\n"));
    FakeWindow w;
    w.openAnswers = {dir.File("in.tnr")};
    w.commands.LoadColors();

    std::array<TStoredColor, 5> clamped = kFileColors;
    clamped[ctBackground] = {255, 0, 128};
    clamped[ctActiveLink] = {0, 255, 255};
    EXPECT_EQ(w.editor.StoredColors(), SchemeOf(clamped));
    EXPECT_EQ(w.Working(), (std::array<int, 3>{255, 0, 128}));

    w.saveAnswers = {dir.File("out.tnr")};
    // Saving writes the limited values, so a load and save does not reproduce the input file here.
    w.commands.SaveColors();
    EXPECT_EQ(ReadWholeFile(dir.File("out.tnr")), SchemeText(clamped, "false\r\n"));
}

TEST(LoadColors, LoadsTheImageOfLine17OnlyForAnExactTrue) {
    TempDir dir;
    const std::string gif = dir.Write("bg.gif", image_test::TinyGif());
    const struct {
        std::string tail;
        std::string call;
        bool imageSet;
        std::string path;
    } cases[] = {
        {"true\r\n" + gif, "wallpaper 2x2", true, gif},
        {"true\n" + gif + "\nignored", "wallpaper 2x2", true, gif},
        // An empty or missing line 17 is an empty path: no file, no known type.
        {"true\r\n", "message Cannot read file type", true, ""},
        {"true", "message Cannot read file type", true, ""},
        {"True\r\n" + gif, "show fill", false, "/old.gif"},
        {"TRUE\r\n" + gif, "show fill", false, "/old.gif"},
        {"false\r\n", "show fill", false, "/old.gif"},
    };
    for (const auto& c : cases) {
        WriteWholeFile(dir.File("in.tnr"), SchemeText(kFileColors, c.tail));
        FakeWindow w;
        w.editor.Page().BackgroundImagePath = "/old.gif";
        w.openAnswers = {dir.File("in.tnr")};
        w.commands.LoadColors();
        // Entry 0 is the open dialog, so entry 1 is the first thing the load did to the window.
        EXPECT_EQ(w.calls.at(1), c.call) << c.tail;
        EXPECT_EQ(w.editor.Page().BackgroundImageSet, c.imageSet) << c.tail;
        EXPECT_EQ(w.editor.Page().BackgroundImagePath, c.path) << c.tail;
        EXPECT_EQ(w.CallCount("refresh"), 1) << c.tail;
    }
}

TEST(LoadColors, ABadLineStopsWithTheEarlierChannelsRead) {
    TempDir dir;
    std::string text = SchemeText(kFileColors, "false\r\n");
    text.replace(text.find("40\r\n"), 2, "1e3");  // line 2, red of the text colour
    WriteWholeFile(dir.File("in.tnr"), text);
    FakeWindow w;
    w.editor.SelectTarget(ctNewLink);
    w.SetWorking(5, 6, 7);
    w.editor.Page().BackgroundImageSet = true;
    const TColorScheme before = w.editor.StoredColors();
    w.openAnswers = {dir.File("in.tnr")};
    w.calls.clear();
    ExpectFailure<EConvertError>([&] { w.commands.LoadColors(); },
                                 "'1e3' is not a valid integer value");
    TColorScheme expected = before;
    expected[ctBackground].Red = 10;
    EXPECT_EQ(w.editor.StoredColors(), expected);
    // The error comes before the image step and the walk, so the selection, the working colour and
    // the image flag are as they were.
    EXPECT_EQ(w.editor.CurrentTarget(), ctNewLink);
    EXPECT_EQ(w.Working(), (std::array<int, 3>{5, 6, 7}));
    EXPECT_TRUE(w.editor.Page().BackgroundImageSet);
    EXPECT_EQ(w.calls, std::vector<std::string>{"open dialog"});
}

TEST(LoadColors, AnImageFailureKeepsTheColorsReadAndThePath) {
    TempDir dir;
    std::array<TStoredColor, 5> colors = kFileColors;
    // A value out of range shows whether the walk, which would turn 300 into 255, has run.
    colors[ctText] = {300, 0, 0};
    const std::string missing = dir.File("missing.gif");
    WriteWholeFile(dir.File("in.tnr"), SchemeText(colors, "true\r\n" + missing));
    FakeWindow w;
    w.openAnswers = {dir.File("in.tnr")};
    ExpectFailure<EInOutError>([&] { w.commands.LoadColors(); }, "File not found");
    EXPECT_EQ(w.editor.StoredColors(), SchemeOf(colors));  // not yet clamped: the walk never ran
    // The path is taken over before the image is opened, while the flag is set only once that has
    // gone well.
    EXPECT_EQ(w.editor.Page().BackgroundImagePath, missing);
    EXPECT_FALSE(w.editor.Page().BackgroundImageSet);
    EXPECT_EQ(w.Working(), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(w.CallCount("refresh"), 0);
}

TEST(LoadColors, AFileThatCannotBeOpenedChangesNothing) {
    TempDir dir;
    FakeWindow w;
    w.openAnswers = {dir.File("missing.tnr")};
    ExpectFailure<EFOpenError>([&] { w.commands.LoadColors(); },
                               "Cannot open file " + dir.File("missing.tnr"));
    // Opening fails before any line is read, so even the first channel keeps its initial value.
    EXPECT_EQ(w.editor.StoredColors(), TColorScheme{});
    EXPECT_EQ(w.calls, std::vector<std::string>{"open dialog"});
}

}  // namespace

namespace {

TEST(FileKind, TheExtensionDecidesInAnyCase) {
    // Only the last extension counts, so "a.tnr.txt" is no scheme. A .jpg is Other, not Image, and
    // so are a name without an extension and an empty path.
    const std::pair<const char*, TFileKind> cases[] = {
        {"/a/b.tnr", TFileKind::Scheme}, {"B.TNR", TFileKind::Scheme}, {"x.Bmp", TFileKind::Image},
        {"/p/y.GIF", TFileKind::Image},  {"x.jpg", TFileKind::Other},  {"noext", TFileKind::Other},
        {"a.tnr.txt", TFileKind::Other}, {"", TFileKind::Other},
    };
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(FileKindOf(path), kind) << path;
    }
}

}  // namespace
