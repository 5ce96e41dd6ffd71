/*
 * Drives a TColorEditor without a window and follows it through its listeners. The editor holds a
 * working colour for the current target beside the stored colours of the page; selecting another
 * target stores the one and loads the next. The fixture logs each report as a line of text, so the
 * tests can check the order of changes as well as the final colour.
 */
#include "core/color_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Channels = std::array<int, 3>;

// An editor as the window holds it after start-up, logging what a window would be told: each
// changed channel (as the hex field after the change) and each switch of target.
class ColorEditorTest : public ::testing::Test {
protected:
    // The first target is selected before the listeners are set, so the log is empty when a test
    // begins. The listeners capture `this` and write to the fixture's own log.
    ColorEditorTest() {
        editor.SelectTarget(ctBackground);
        editor.SetChannelListener([this](TChannel) { log.push_back(editor.HexField()); });
        // The target is logged as its number: 0 for the background, 1 for the text, 2 for the new
        // link.
        editor.SetTargetListener(
            [this](TColorTarget t) { log.push_back("target " + std::to_string(t)); });
    }
    Channels Working() const {
        return {editor.Channel(TChannel::Red), editor.Channel(TChannel::Green),
                editor.Channel(TChannel::Blue)};
    }
    // Uses the ordinary setters, which report each change, then clears the log so that a case sees
    // only its own lines. The stored colours are not touched.
    void SetWorking(const Channels& c) {
        editor.SetChannel(TChannel::Red, c[0]);
        editor.SetChannel(TChannel::Green, c[1]);
        editor.SetChannel(TChannel::Blue, c[2]);
        log.clear();
    }
    // Lines of channel changes start with a hash sign, those of a target switch with the word
    // target, so the first character tells them apart.
    int ChannelChanges() const {
        int n = 0;
        for (const std::string& line : log) {
            n += line.starts_with('#') ? 1 : 0;
        }
        return n;
    }

    TColorEditor editor;
    std::vector<std::string> log;
};

TEST_F(ColorEditorTest, StartsWhiteOnTheBackgroundWithTheOtherTargetsBlack) {
    EXPECT_EQ(editor.CurrentTarget(), ctBackground);
    EXPECT_EQ(Working(), (Channels{255, 255, 255}));
    EXPECT_EQ(editor.StoredColors()[ctBackground], (TStoredColor{255, 255, 255}));
    EXPECT_EQ(editor.StoredColors()[ctText], (TStoredColor{0, 0, 0}));
    EXPECT_EQ(editor.HexField(), "#FFFFFF");
    EXPECT_EQ(editor.Page(), StartPage());
}

TEST_F(ColorEditorTest, SelectingTargetsLoadsTheirColourOneChangedChannelAtATime) {
    struct Step {
        TColorTarget target;
        std::vector<std::string> log;
        Channels working;
    };
    // The steps build on each other. The switch is reported first, then red, green and blue in
    // turn, each only if it changes: white to black passes through #00FFFF and #0000FF. Text to
    // new link is black to black and logs the switch alone.
    const Step steps[] = {
        {ctText, {"target 1", "#00FFFF", "#0000FF", "#000000"}, {0, 0, 0}},
        {ctText, {"target 1"}, {0, 0, 0}},     // the current one again
        {ctNewLink, {"target 2"}, {0, 0, 0}},  // equal stored colours
        {ctBackground, {"target 0", "#FF0000", "#FFFF00", "#FFFFFF"}, {255, 255, 255}},
    };
    for (const Step& step : steps) {
        log.clear();
        editor.SelectTarget(step.target);
        EXPECT_EQ(log, step.log) << step.target;
        EXPECT_EQ(Working(), step.working) << step.target;
        EXPECT_EQ(editor.CurrentTarget(), step.target);
    }
}

TEST_F(ColorEditorTest, TheTargetLeftKeepsTheMovedColour) {
    editor.SelectTarget(ctText);
    SetWorking({10, 20, 30});
    // Leaving the text target is what writes 10, 20, 30 into its stored colour; no explicit store
    // is needed.
    editor.SelectTarget(ctBackground);
    EXPECT_EQ(editor.StoredColors()[ctText], (TStoredColor{10, 20, 30}));
    editor.SelectTarget(ctText);
    EXPECT_EQ(Working(), (Channels{10, 20, 30}));
}

TEST_F(ColorEditorTest, ChannelsClampAndReportOnlyARealChange) {
    struct Case {
        int value;
        int held;
        int changes;
    };
    // The rows run in this order on one editor, starting from 255. 300 is clamped to 255 and
    // changes nothing, the second 254 repeats the first, and -1 is clamped to the 0 that -5 has
    // already left.
    const Case cases[] = {{300, 255, 0}, {254, 254, 1}, {254, 254, 0}, {-5, 0, 1}, {-1, 0, 0}};
    for (const Case& c : cases) {
        log.clear();
        editor.SetChannel(TChannel::Green, c.value);
        EXPECT_EQ(editor.Channel(TChannel::Green), c.held) << c.value;
        EXPECT_EQ(ChannelChanges(), c.changes) << c.value;
    }
}

TEST_F(ColorEditorTest, NudgesStepByFourAndStopAtTheClamps) {
    struct Case {
        Channels from;
        void (TColorEditor::*nudge)();
        Channels to;
        int changes;
    };
    // Each channel moves by 4 and is clamped by itself, so the differences between channels can
    // shrink: 253, 0, 255 becomes 255, 4, 255, with two changes reported because blue was already
    // at its limit.
    const Case cases[] = {
        {{250, 100, 0}, &TColorEditor::Lighter, {254, 104, 4}, 3},
        {{254, 104, 4}, &TColorEditor::Lighter, {255, 108, 8}, 3},
        {{255, 255, 255}, &TColorEditor::Lighter, {255, 255, 255}, 0},
        {{253, 0, 255}, &TColorEditor::Lighter, {255, 4, 255}, 2},
        {{2, 3, 200}, &TColorEditor::Darker, {0, 0, 196}, 3},
        {{0, 0, 0}, &TColorEditor::Darker, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SetWorking(c.from);
        (editor.*c.nudge)();
        EXPECT_EQ(Working(), c.to);
        EXPECT_EQ(ChannelChanges(), c.changes);
    }
    // The nudges moved only the working colour. The stored background is still the white from
    // start-up.
    EXPECT_EQ(editor.StoredColors()[ctBackground], (TStoredColor{255, 255, 255}));
}

TEST_F(ColorEditorTest, HexEntrySetsRedGreenBlueInTurn) {
    struct Case {
        const char* text;
        std::vector<std::string> log;  // from white
    };
    // A leading hash sign is skipped and digits after the sixth are ignored. Short text is filled
    // with zeros on the right, so F reads as F00000, not as 00000F. Channels already at their new
    // value log nothing, which is why 00FFFF gives one line.
    const Case cases[] = {
        {"FFFFFF", {}},
        {"00FFFF", {"#00FFFF"}},
        {"000000", {"#00FFFF", "#0000FF", "#000000"}},
        {"FF8000AB", {"#FF80FF", "#FF8000"}},
        {"#ff8000", {"#FF80FF", "#FF8000"}},
        {"F", {"#F0FFFF", "#F000FF", "#F00000"}},  // missing digits read as 0
    };
    for (const Case& c : cases) {
        SetWorking({255, 255, 255});
        editor.ApplyHexEntry(c.text);
        EXPECT_EQ(log, c.log) << c.text;
    }
}

TEST_F(ColorEditorTest, APickedColourSetsBlueGreenRedInTurn) {
    struct Case {
        std::uint32_t color;
        std::vector<std::string> log;  // from white
    };
    // Red is the lowest byte of the number and blue the third, the reverse of hex text: 0x123456
    // has blue 12, green 34 and red 56, and ends as #563412. The lines appear in the order blue,
    // green, red.
    const Case cases[] = {
        {0xFF8000, {"#FF80FF", "#0080FF"}},  // red 0, green 128, blue 255
        {0xFFFFFF, {}},
        {0x000000, {"#FFFF00", "#FF0000", "#000000"}},
        {0x123456, {"#FFFF12", "#FF3412", "#563412"}},
        {0xAB00FFFF, {"#FFFF00"}},  // the top byte is no channel
    };
    for (const Case& c : cases) {
        SetWorking({255, 255, 255});
        editor.ApplyPickedColor(c.color);
        EXPECT_EQ(log, c.log) << std::hex << c.color;
    }
}

TEST_F(ColorEditorTest, ReadOutsAndTheTagFollowTheWorkingColour) {
    editor.SetChannel(TChannel::Red, 254);
    EXPECT_EQ(editor.DecimalReadout(TChannel::Red), "254");
    EXPECT_EQ(editor.HexReadout(TChannel::Red), "FE");
    EXPECT_EQ(editor.HexField(), "#FEFFFF");
    // The same byte order on the way out: red 254 is FE in the lowest byte.
    EXPECT_EQ(editor.WorkingColorValue(), 0xFFFFFEu);
    EXPECT_EQ(
        editor.BodyTag(),
        R"(<BODY BGCOLOR="#FEFFFF" TEXT="#000000" LINK="#000000" VLINK="#000000" ALINK="#000000">)");

    // The current target's value is the working colour before it is stored; the others come
    // from the stored colours, out-of-range values included.
    editor.SelectTarget(ctText);
    // Written straight into the stored colours, past the clamping of SetChannel, so the tag shows
    // the digits of 300 and -1 unclamped.
    editor.StoredColors()[ctActiveLink] = {300, -1, 0};
    // Text becomes #0000FF in the working colour alone; the tag must take it from there, as its
    // stored colour is still black.
    editor.SetChannel(TChannel::Blue, 255);
    editor.Page().BackgroundImageSet = true;
    editor.Page().BackgroundImagePath = "/a b.gif";
    EXPECT_EQ(editor.BodyTag(),
              R"(<BODY BGCOLOR="#FEFFFF" TEXT="#0000FF" LINK="#000000" VLINK="#000000" )"
              R"(ALINK="#12CFFFFFFFF00" Background="/a b.gif">)");
}

TEST_F(ColorEditorTest, LoadingClampsStoredValuesIntoTheWorkingColour) {
    // 300 is clamped to 255, which red already is, so only green and blue are logged. Loading
    // leaves the stored values as they were; the clamped ones replace them when StoreWorkingColor
    // is called.
    editor.StoredColors()[ctBackground] = {300, -5, 128};
    editor.LoadWorkingColor();
    EXPECT_EQ(Working(), (Channels{255, 0, 128}));
    EXPECT_EQ(log, (std::vector<std::string>{"#FF00FF", "#FF0080"}));
    EXPECT_EQ(editor.StoredColors()[ctBackground], (TStoredColor{300, -5, 128}));
    editor.StoreWorkingColor();
    EXPECT_EQ(editor.StoredColors()[ctBackground], (TStoredColor{255, 0, 128}));
}

TEST_F(ColorEditorTest, TheEditedPageHoldsTheWorkingColourBeforeItIsStored) {
    editor.SetChannel(TChannel::Red, 10);
    TPage expected = StartPage();
    expected.colors[ctBackground] = {10, 255, 255};
    // EditedPage returns the page with the working colour filled in for the current target, while
    // the page itself keeps its stored white.
    EXPECT_EQ(editor.EditedPage(), expected);
    EXPECT_EQ(editor.Page(), StartPage());
}

TEST_F(ColorEditorTest, RestoringAPageSelectsItsTargetAndReportsThePageOnce) {
    int pages = 0;
    // The hex field is logged at the moment of the report, which shows that the working colour is
    // complete by then.
    editor.SetPageListener([&] {
        ++pages;
        log.push_back("page " + editor.HexField());
    });
    TPage page;
    page.colors[ctText] = {1, 2, 300};
    page.colors[ctActiveLink] = {9, 9, 9};
    page.BackgroundImageSet = true;
    page.BackgroundImagePath = "/a.gif";
    editor.RestorePage(page, ctText);
    // Although all three channels change from white, no channel line appears: a restore reports
    // the target and then the page as a whole.
    EXPECT_EQ(log, (std::vector<std::string>{"target 1", "page #0102FF"}));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(editor.CurrentTarget(), ctText);
    EXPECT_EQ(Working(), (Channels{1, 2, 255}));
    // The restored page keeps its 300. Only the working colour is clamped, to 255.
    EXPECT_EQ(editor.Page(), page);
    EXPECT_EQ(editor.BodyTag(),
              R"(<BODY BGCOLOR="#000000" TEXT="#0102FF" LINK="#000000" VLINK="#000000" )"
              R"(ALINK="#090909" Background="/a.gif">)");
}

TEST(Page, ClampingKeepsEveryChannelInTheSlidersRange) {
    TPage page;
    page.colors[ctBackground] = {300, -5, 128};
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. It must
    // end at 0 without overflowing on the way.
    page.colors[ctActiveLink] = {256, 255, -2147483647 - 1};
    page.BackgroundImagePath = "/kept.gif";
    // Copied before the two colours are replaced, so the comparison also proves that the image
    // path and the other colours pass through unchanged.
    TPage expected = page;
    expected.colors[ctBackground] = {255, 0, 128};
    expected.colors[ctActiveLink] = {255, 255, 0};
    EXPECT_EQ(ClampedPage(page), expected);
}

}  // namespace
