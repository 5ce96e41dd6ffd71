// The toggle and the load against a fake window: which steps run, in which order, and what
// state each outcome leaves.

#include "image/background_image.h"

#include <gtest/gtest.h>

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "core/color_editor.h"
#include "image/image_fixtures.h"
#include "support/expect_failure.h"
#include "support/temp_files.h"

namespace {

using image_test::BmpLayout;
using image_test::BuildBmp;
using image_test::TinyGif;
using tintorel_test::TempDir;
using Log = std::vector<std::string>;

// Records every call as a line; the dialog answers with `answer` (nothing: cancelled). The
// editor's working colour (white) differs from its stored background (black), so the store shows
// in the log as "store" before the first call that follows it.
class FakeHost : public BackgroundImageHost {
public:
    TColorEditor editor;
    std::optional<std::string> answer;
    Log log;
    // The last bitmap handed over. Nothing in the fake clears it, so the tests can see that
    // removing an image or failing to load one leaves the earlier wallpaper alone.
    QImage wallpaper;
    bool busy = false;
    // Busy changes are kept out of the log, so this is how a test sees whether the flag was up at
    // the moment of a call.
    std::vector<bool> busyDuring;  // at each wallpaper change and message

    void RefreshColors() override { Record("refresh"); }
    void SetFillVisible(bool visible) override { Record(visible ? "show fill" : "hide fill"); }
    void SetWallpaperBitmap(const QImage& bitmap) override {
        wallpaper = bitmap;
        busyDuring.push_back(busy);
        Record("wallpaper " + std::to_string(bitmap.width()) + "x" +
               std::to_string(bitmap.height()));
    }
    void ShowMessage(const std::string& text) override {
        busyDuring.push_back(busy);
        Record("message " + text);
    }
    std::optional<std::string> ExecuteOpenImgDialog(const std::string& fileName) override {
        Record("dialog '" + fileName + "'");
        return answer;
    }
    void SetBusy(bool value) override {
        // Every call has to change the state. Setting busy twice, or clearing it when it is not
        // set, fails the test that did it.
        EXPECT_NE(busy, value);
        busy = value;
    }

    // Makes the next store show again.
    void ForgetStore() {
        // Puts back a default colour, which has to differ from the working colour, and re-arms the
        // flag. Without this, a second store through the same host would add no line, because
        // stored_ stays true.
        editor.StoredColors()[ctBackground] = {};
        stored_ = false;
    }
    // There is no call to record when the editor stores a colour, so the store is inferred: the
    // first time the stored background equals the working colour, one line is added.
    void NoteStore() {
        if (!stored_ && editor.StoredColors()[ctBackground] == editor.WorkingColor()) {
            stored_ = true;
            log.push_back("store");
        }
    }

private:
    void Record(const std::string& line) {
        // Looking for the store before adding the new line puts "store" ahead of the call that
        // followed it, which is what makes the order in the logs meaningful.
        NoteStore();
        log.push_back(line);
    }
    bool stored_ = false;
};

// Runs the toggle; the failure's message, or empty.
std::string Click(TBackgroundImage& image, FakeHost& host) {
    std::string failure;
    try {
        image.SpeedButton4Click();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A load that throws makes no further host call, so a store just before it would go unrecorded
    // without this last look. The "failed" log below depends on it.
    host.NoteStore();
    return failure;
}

TEST(BackgroundImage, ToggleWithNoImageInUse) {
    TempDir dir;
    const std::string gif = dir.Write("sky.GIF", TinyGif());
    const std::string bmp = dir.Write("wall.Bmp", BuildBmp({.width = 3, .height = 2}));
    const std::string lowerGif = dir.Write("low.gif", TinyGif("gif89a"));
    const std::string jpg = dir.Write("photo.jpg", "\xFF\xD8\xFF\xE0");
    const std::string gifAsBmp = dir.Write("gif.bmp", TinyGif());
    const std::string emptyGif = dir.Write("empty.gif", "");
    const std::string emptyBmp = dir.Write("empty.bmp", "");
    // Swaps the two signature letters for lower case and leaves the rest of a valid bitmap as it
    // was, so only the signature can cause the failure.
    const std::string lowerBm = dir.Write("lower.bmp", "bm" + BuildBmp({}).substr(2));
    const std::string badVersion = dir.Write("v.gif", TinyGif("GIF90a"));
    const std::string missing = dir.File("missing.gif");

    const Log loaded2x2 = {"dialog ''", "store", "wallpaper 2x2", "hide fill", "refresh"};
    // An unknown file type is reported by a message and not an exception. The sequence then runs
    // to its end, and the image counts as set although no wallpaper was handed over.
    const Log unknown = {"dialog ''", "store", "message Cannot read file type", "hide fill",
                         "refresh"};
    // An exception ends the click after the colour is stored: the fill stays as it was, nothing is
    // refreshed and the image is not marked as set.
    const Log failed = {"dialog ''", "store"};
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        Log log;
        bool set;
        std::string failure;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, {"dialog ''", "refresh"}, false, ""},
        {"GIF", gif, loaded2x2, true, ""},
        {"GIF beginning gif89a", lowerGif, loaded2x2, true, ""},
        {"bitmap", bmp, {"dialog ''", "store", "wallpaper 3x2", "hide fill", "refresh"}, true, ""},
        {"JPEG", jpg, unknown, true, ""},
        {"GIF named .bmp", gifAsBmp, unknown, true, ""},
        {"empty .gif", emptyGif, unknown, true, ""},
        {"missing file", missing, failed, false, "File not found"},
        {"empty .bmp", emptyBmp, failed, false, "Read beyond end of file"},
        {"bitmap beginning bm", lowerBm, failed, false, "Bitmap image is not valid"},
        {"GIF version", badVersion, failed, false, "Gif Version must be 87a or 89a"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.answer = c.answer;
        // A new host and editor for each case, so stored colour, path and log start fresh and
        // "dialog ''" holds for every row.
        TBackgroundImage image(host.editor, host);
        EXPECT_EQ(Click(image, host), c.failure) << c.name;
        EXPECT_FALSE(host.busy) << c.name;
        EXPECT_EQ(host.log, c.log) << c.name;
        EXPECT_EQ(host.editor.Page().BackgroundImageSet, c.set) << c.name;
        // The path is set before anything can fail; a cancelled dialog leaves it.
        EXPECT_EQ(host.editor.Page().BackgroundImagePath, c.answer.value_or("")) << c.name;
    }
}

TEST(BackgroundImage, SecondClickRemovesTheImageWithoutADialog) {
    TempDir dir;
    FakeHost host;
    host.answer = dir.Write("sky.gif", TinyGif());
    TBackgroundImage image(host.editor, host);
    image.SpeedButton4Click();
    // Drops the lines of the first click, so the comparison below covers the removal alone and
    // would show a dialog if one opened.
    host.log.clear();

    image.SpeedButton4Click();
    EXPECT_EQ(host.log, (Log{"show fill", "refresh"}));
    EXPECT_FALSE(host.editor.Page().BackgroundImageSet);
    EXPECT_EQ(host.editor.Page().BackgroundImagePath, *host.answer);
    // Removal only brings the fill back. The wallpaper bitmap is not touched, and the path stays
    // for the next dialog.
    EXPECT_EQ(host.wallpaper.size(), QSize(2, 2));
}

TEST(BackgroundImage, DialogOpensWithTheLastPathEvenAfterAFailure) {
    TempDir dir;
    FakeHost host;
    TBackgroundImage image(host.editor, host);
    host.answer = dir.File("typed.bmp");
    EXPECT_EQ(Click(image, host), "File not found");
    host.answer = std::nullopt;
    image.SpeedButton4Click();
    // The failed click leaves two lines, "dialog ''" and "store", so index 2 is the dialog of the
    // second click.
    EXPECT_EQ(host.log.at(2), "dialog '" + dir.File("typed.bmp") + "'");
    EXPECT_EQ(host.editor.Page().BackgroundImagePath, dir.File("typed.bmp"));
}

TEST(BackgroundImage, UnknownFileAfterRemovalKeepsTheEarlierWallpaper) {
    TempDir dir;
    FakeHost host;
    TBackgroundImage image(host.editor, host);
    host.answer = dir.Write("sky.gif", TinyGif());
    image.SpeedButton4Click();
    // The second click removes the image, so that the third one opens the dialog again instead of
    // toggling off. The path of sky.gif survives the removal and is what that dialog starts with.
    image.SpeedButton4Click();
    host.answer = dir.Write("notes.txt", "text");
    host.log.clear();
    host.ForgetStore();
    image.SpeedButton4Click();
    EXPECT_EQ(host.log, (Log{"dialog '" + dir.File("sky.gif") + "'", "store",
                             "message Cannot read file type", "hide fill", "refresh"}));
    EXPECT_EQ(host.wallpaper.size(), QSize(2, 2));
    EXPECT_TRUE(host.editor.Page().BackgroundImageSet);
}

// The scheme load calls these directly: no working colour stored, no refresh.
TEST(BackgroundImage, LoadAndClearFromASchemeLeaveTheRestToTheCaller) {
    TempDir dir;
    const std::string gif = dir.Write("sky.gif", TinyGif());
    struct Case {
        const char* name;
        bool setBefore;
        std::string path;
        Log log;
        bool set;
        std::string failure;
    };
    // In the two failing rows the set flag keeps its earlier value, true or false, and no host
    // call is made. An empty path is not a failure: it takes the unknown type route and ends with
    // the image set.
    const Case cases[] = {
        {"loads", false, gif, {"wallpaper 2x2", "hide fill"}, true, ""},
        {"empty line 17", false, "", {"message Cannot read file type", "hide fill"}, true, ""},
        {"missing file, image was in use", true, dir.File("gone.gif"), {}, true, "File not found"},
        {"missing file, no image", false, dir.File("gone.gif"), {}, false, "File not found"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        TBackgroundImage image(host.editor, host);
        host.editor.Page().BackgroundImageSet = c.setBefore;
        // A path no case uses, so the check at the end shows that the new path replaced it even
        // when the load threw.
        host.editor.Page().BackgroundImagePath = "earlier.gif";
        if (c.failure.empty()) {
            image.LoadBackgroundImage(c.path);
        } else {
            tintorel_test::ExpectFailure<std::exception>([&] { image.LoadBackgroundImage(c.path); },
                                                         c.failure);
        }
        // Here it serves the opposite purpose: a store that no host call followed would add a
        // line, and the expected logs contain none.
        host.NoteStore();
        EXPECT_EQ(host.log, c.log) << c.name;
        EXPECT_EQ(host.editor.Page().BackgroundImageSet, c.set) << c.name;
        EXPECT_EQ(host.editor.Page().BackgroundImagePath, c.path) << c.name;
    }

    FakeHost host;
    TBackgroundImage image(host.editor, host);
    host.editor.Page().BackgroundImagePath = gif;
    host.editor.Page().BackgroundImageSet = true;
    image.ClearBackgroundImage();
    EXPECT_EQ(host.log, Log{"show fill"});
    EXPECT_FALSE(host.editor.Page().BackgroundImageSet);
    EXPECT_EQ(host.editor.Page().BackgroundImagePath, gif);
}

TEST(BackgroundImage, BusyCoversTheDecodingOnly) {
    TempDir dir;
    FakeHost host;
    TBackgroundImage image(host.editor, host);
    image.LoadBackgroundImage(dir.Write("sky.gif", TinyGif()));
    image.LoadBackgroundImage(dir.Write("wall.bmp", BuildBmp({})));
    image.LoadBackgroundImage(dir.Write("notes.txt", "text"));
    // One entry per call above: the two wallpapers arrive while busy is still up, and the message
    // about the unknown type comes with it down.
    EXPECT_EQ(host.busyDuring, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(host.busy);

    // Both failures, a missing file and a version rejected while reading, must leave busy cleared,
    // or the next load would trip the check in SetBusy.
    EXPECT_ANY_THROW(image.LoadBackgroundImage(dir.File("gone.bmp")));
    EXPECT_ANY_THROW(image.LoadBackgroundImage(dir.Write("v.gif", TinyGif("GIF90a"))));
    EXPECT_FALSE(host.busy);
}

// An undo or redo puts back a page whose image the wallpaper may no longer hold.
TEST(BackgroundImage, APagePutBackDecodesItsImageOnlyWhenTheWallpaperHoldsAnother) {
    TempDir dir;
    const std::string gif = dir.Write("sky.gif", TinyGif());
    const std::string bmp = dir.Write("wall.bmp", BuildBmp({.width = 3, .height = 2}));
    FakeHost host;
    TBackgroundImage image(host.editor, host);
    image.LoadBackgroundImage(gif);
    // Loading the bitmap second leaves it as the wallpaper's content, which the first case relies
    // on.
    image.LoadBackgroundImage(bmp);
    host.log.clear();

    auto pageWith = [](bool set, const std::string& path) {
        TPage page;
        page.BackgroundImageSet = set;
        page.BackgroundImagePath = path;
        return page;
    };
    struct Case {
        const char* name;
        TPage page;
        Log log;
    };
    // The rows share one image object and depend on their order. The page with no image in use
    // names sky.gif while the wallpaper still holds wall.bmp, so its empty log shows the flag
    // being respected. The next row decodes sky.gif, and the one after finds it already there.
    const Case cases[] = {
        {"the wallpaper's own image", pageWith(true, bmp), {}},
        {"no image in use", pageWith(false, gif), {}},
        {"another image", pageWith(true, gif), {"wallpaper 2x2"}},
        {"the same again", pageWith(true, gif), {}},
        {"a file of neither kind", pageWith(true, dir.Write("notes.txt", "text")), {}},
    };
    for (const Case& c : cases) {
        image.ShowWallpaperOf(c.page);
        EXPECT_EQ(host.log, c.log) << c.name;
        host.log.clear();
    }
    tintorel_test::ExpectFailure<std::exception>(
        [&] { image.ShowWallpaperOf(pageWith(true, dir.File("gone.gif"))); }, "File not found");
    // The missing file throws but does not disturb the bitmap shown before, the 2x2 picture from
    // sky.gif.
    EXPECT_EQ(host.wallpaper.size(), QSize(2, 2));
    EXPECT_FALSE(host.busy);
}

}  // namespace
