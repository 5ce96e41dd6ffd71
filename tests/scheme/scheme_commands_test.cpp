#include "scheme/scheme_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <vector>

#include "core/errors.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

using tintorel_test::ReadWholeFile;
using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

// The main window as the commands see it: clamping sliders, one current target, the stored
// colours and the image state, and a log of the calls.
class FakeHost : public SchemeHost {
public:
    std::array<int, 3> sliders{255, 255, 255};
    TColorTarget current = ctBackground;
    TColorScheme stored;
    bool imageSet = false;
    std::string imagePath;
    std::set<std::string> unreadableImages;  // LoadBackgroundImage fails for these
    std::string saveName;
    std::deque<std::optional<std::string>> saveAnswers, openAnswers;
    std::vector<std::string> calls;

    TColorScheme& StoredColors() override { return stored; }
    bool BackgroundImageSet() const override { return imageSet; }
    std::string BackgroundImagePath() const override { return imagePath; }
    void StoreWorkingColor() override {
        calls.push_back("StoreWorkingColor");
        stored[current] = {sliders[0], sliders[1], sliders[2]};
    }
    void LoadWorkingColor() override {
        calls.push_back("LoadWorkingColor");
        const TStoredColor& c = stored[current];
        sliders = {std::clamp(c.Red, 0, 255), std::clamp(c.Green, 0, 255),
                   std::clamp(c.Blue, 0, 255)};
    }
    void SelectTarget(TColorTarget target) override {
        calls.push_back("SelectTarget " + std::to_string(target));
        StoreWorkingColor();
        current = target;
        LoadWorkingColor();
    }
    void RefreshColors() override { calls.push_back("RefreshColors"); }
    void LoadBackgroundImage(const std::string& path) override {
        calls.push_back("LoadBackgroundImage " + path);
        imagePath = path;
        if (unreadableImages.count(path) != 0) {
            throw EInOutError("File not found", 2);
        }
        imageSet = true;
    }
    void ClearBackgroundImage() override {
        calls.push_back("ClearBackgroundImage");
        imageSet = false;
    }
    std::string SaveDialogFileName() const override { return saveName; }
    std::optional<std::string> ExecuteSaveDialog() override {
        calls.push_back("ExecuteSaveDialog");
        auto answer = Next(saveAnswers);
        if (answer) {
            saveName = *answer;
        }
        return answer;
    }
    std::optional<std::string> ExecuteOpenDialog() override {
        calls.push_back("ExecuteOpenDialog");
        return Next(openAnswers);
    }

    int CallCount(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

private:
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
    for (auto channel : {&TStoredColor::Red, &TStoredColor::Green, &TStoredColor::Blue}) {
        for (const TStoredColor& c : colors) {
            text += std::to_string(c.*channel) + "\r\n";
        }
    }
    return text + std::string(tail);
}

constexpr std::array<TStoredColor, 5> kFileColors = {
    TStoredColor{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}};

TColorScheme SchemeOf(const std::array<TStoredColor, 5>& colors) {
    TColorScheme s;
    s.colors = colors;
    return s;
}

TEST(SaveColors, SaveAsCancelledDoesNothing) {
    FakeHost host;
    SaveColorsAs(host);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ExecuteSaveDialog"});
}

TEST(SaveColors, StoresTheWorkingColorBeforeWriting) {
    TempDir dir;
    FakeHost host;
    host.current = ctText;
    host.sliders = {1, 2, 3};
    host.imageSet = true;
    host.imagePath = "/pics/bg.gif";
    host.saveAnswers = {dir.File("a.tnr")};
    SaveColorsAs(host);
    EXPECT_EQ(ReadWholeFile(dir.File("a.tnr")),
              SchemeText({TStoredColor{}, {1, 2, 3}, {}, {}, {}}, "true\r\n/pics/bg.gif"));
}

TEST(SaveColors, WritesWithoutADialogOnceSaveAsHasNamedTheFile) {
    TempDir dir;
    FakeHost host;
    SaveColors(host);  // no name yet: asks, and the user cancels
    EXPECT_EQ(host.CallCount("ExecuteSaveDialog"), 1);
    EXPECT_FALSE(fs::exists(dir.File("a.tnr")));

    host.saveAnswers = {dir.File("a.tnr")};
    SaveColorsAs(host);
    host.sliders = {9, 9, 9};
    SaveColors(host);
    EXPECT_EQ(host.CallCount("ExecuteSaveDialog"), 2);
    EXPECT_EQ(ReadWholeFile(dir.File("a.tnr")), SchemeText({TStoredColor{9, 9, 9}}, "false\r\n"));
}

TEST(SaveColors, AfterOnlyALoadAsksForAName) {
    TempDir dir;
    WriteWholeFile(dir.File("in.tnr"), SchemeText(kFileColors, "false\r\n"));
    FakeHost host;
    host.openAnswers = {dir.File("in.tnr")};
    LoadColors(host);
    host.saveAnswers = {dir.File("out.tnr")};
    SaveColors(host);
    EXPECT_EQ(host.CallCount("ExecuteSaveDialog"), 1);
    EXPECT_EQ(ReadWholeFile(dir.File("out.tnr")), ReadWholeFile(dir.File("in.tnr")));
}

TEST(SaveColors, AFileThatCannotBeCreatedFailsAfterStoringTheWorkingColor) {
    TempDir dir;
    fs::create_directory(dir.File("folder.tnr"));
    FakeHost host;
    host.sliders = {7, 8, 9};
    host.saveAnswers = {dir.File("folder.tnr")};
    try {
        SaveColorsAs(host);
        FAIL() << "no failure";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + dir.File("folder.tnr"));
    }
    EXPECT_EQ(host.stored[ctBackground], (TStoredColor{7, 8, 9}));
    EXPECT_TRUE(fs::is_directory(dir.File("folder.tnr")));
}

TEST(SaveColors, AFailedSaveLeavesTheOldFileIntact) {
    TempDir dir;
    FakeHost host;
    host.saveAnswers = {dir.File("a.tnr")};
    SaveColorsAs(host);
    const std::string before = ReadWholeFile(dir.File("a.tnr"));
    host.sliders = {1, 1, 1};
    host.imageSet = true;
    host.imagePath = "/pics/line\nbreak.gif";
    EXPECT_THROW(SaveColors(host), Exception);
    EXPECT_EQ(ReadWholeFile(dir.File("a.tnr")), before);
}

TEST(LoadColors, CancelledDoesNothing) {
    FakeHost host;
    LoadColors(host);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ExecuteOpenDialog"});
}

TEST(LoadColors, ShowsEveryTargetAndEndsOnTheBackground) {
    TempDir dir;
    WriteWholeFile(dir.File("in.tnr"), SchemeText(kFileColors, "false\r\n"));
    FakeHost host;
    host.current = ctVisitedLink;
    host.imageSet = true;
    host.imagePath = "/kept.gif";
    host.openAnswers = {dir.File("in.tnr")};
    LoadColors(host);

    std::vector<std::string> expected = {"ExecuteOpenDialog", "ClearBackgroundImage",
                                         "LoadWorkingColor"};
    for (const char* target : {"1", "2", "3", "4", "0"}) {
        expected.insert(expected.end(), {std::string("SelectTarget ") + target, "StoreWorkingColor",
                                         "LoadWorkingColor"});
    }
    expected.push_back("RefreshColors");
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(host.current, ctBackground);
    EXPECT_EQ(host.stored, SchemeOf(kFileColors));
    EXPECT_EQ(host.sliders, (std::array<int, 3>{10, 20, 30}));
    EXPECT_FALSE(host.imageSet);
    EXPECT_EQ(host.imagePath, "/kept.gif");
}

TEST(LoadColors, ClampsEveryChannelThroughTheSliders) {
    TempDir dir;
    std::array<TStoredColor, 5> colors = kFileColors;
    colors[ctBackground] = {300, -5, 128};
    colors[ctActiveLink] = {-5, 300, 2147483647};
    WriteWholeFile(dir.File("in.tnr"), SchemeText(colors, "false\r\n"));
    FakeHost host;
    host.openAnswers = {dir.File("in.tnr")};
    LoadColors(host);

    std::array<TStoredColor, 5> clamped = kFileColors;
    clamped[ctBackground] = {255, 0, 128};
    clamped[ctActiveLink] = {0, 255, 255};
    EXPECT_EQ(host.stored, SchemeOf(clamped));
    EXPECT_EQ(host.sliders, (std::array<int, 3>{255, 0, 128}));

    host.saveAnswers = {dir.File("out.tnr")};
    SaveColors(host);
    EXPECT_EQ(ReadWholeFile(dir.File("out.tnr")), SchemeText(clamped, "false\r\n"));
}

TEST(LoadColors, LoadsTheImageOfLine17OnlyForAnExactTrue) {
    const struct {
        const char* tail;
        const char* call;
        bool imageSet;
    } cases[] = {
        {"true\r\n/pics/bg.gif", "LoadBackgroundImage /pics/bg.gif", true},
        {"true\n/pics/bg.gif\nignored", "LoadBackgroundImage /pics/bg.gif", true},
        {"true\r\n", "LoadBackgroundImage ", true},  // empty line 17: an empty path
        {"true", "LoadBackgroundImage ", true},      // missing line 17 alike
        {"True\r\n/pics/bg.gif", "ClearBackgroundImage", false},
        {"TRUE\r\n/pics/bg.gif", "ClearBackgroundImage", false},
        {"false\r\n", "ClearBackgroundImage", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteWholeFile(dir.File("in.tnr"), SchemeText(kFileColors, c.tail));
        FakeHost host;
        host.imagePath = "/old.gif";
        host.openAnswers = {dir.File("in.tnr")};
        LoadColors(host);
        EXPECT_EQ(host.calls.at(1), c.call) << c.tail;
        EXPECT_EQ(host.imageSet, c.imageSet) << c.tail;
        EXPECT_EQ(host.CallCount("RefreshColors"), 1) << c.tail;
    }
}

TEST(LoadColors, ABadLineStopsWithTheEarlierChannelsRead) {
    TempDir dir;
    std::string text = SchemeText(kFileColors, "false\r\n");
    text.replace(text.find("40\r\n"), 2, "1e3");  // line 2, red of the text colour
    WriteWholeFile(dir.File("in.tnr"), text);
    FakeHost host;
    host.current = ctNewLink;
    host.sliders = {5, 6, 7};
    host.imageSet = true;
    host.openAnswers = {dir.File("in.tnr")};
    try {
        LoadColors(host);
        FAIL() << "no failure";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1e3' is not a valid integer value");
    }
    TColorScheme expected;
    expected[ctBackground].Red = 10;
    EXPECT_EQ(host.stored, expected);
    EXPECT_EQ(host.current, ctNewLink);
    EXPECT_EQ(host.sliders, (std::array<int, 3>{5, 6, 7}));
    EXPECT_TRUE(host.imageSet);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ExecuteOpenDialog"});
}

TEST(LoadColors, AnImageFailureKeepsTheColorsReadAndThePath) {
    TempDir dir;
    std::array<TStoredColor, 5> colors = kFileColors;
    colors[ctText] = {300, 0, 0};
    WriteWholeFile(dir.File("in.tnr"), SchemeText(colors, "true\r\n/missing.gif"));
    FakeHost host;
    host.unreadableImages = {"/missing.gif"};
    host.openAnswers = {dir.File("in.tnr")};
    EXPECT_THROW(LoadColors(host), EInOutError);
    EXPECT_EQ(host.stored, SchemeOf(colors));  // not yet clamped: the walk never ran
    EXPECT_EQ(host.imagePath, "/missing.gif");
    EXPECT_FALSE(host.imageSet);
    EXPECT_EQ(host.sliders, (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(host.CallCount("RefreshColors"), 0);
}

TEST(LoadColors, AFileThatCannotBeOpenedChangesNothing) {
    TempDir dir;
    FakeHost host;
    host.openAnswers = {dir.File("missing.tnr")};
    try {
        LoadColors(host);
        FAIL() << "no failure";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + dir.File("missing.tnr"));
    }
    EXPECT_EQ(host.stored, TColorScheme{});
    EXPECT_EQ(host.calls, std::vector<std::string>{"ExecuteOpenDialog"});
}

}  // namespace
