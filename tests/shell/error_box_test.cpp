/*
 * Checks how failures become message boxes: ErrorBoxText finishes the wording, GuardHandler runs a
 * handler and turns what it throws into a box, and ShowPlainMessage shows a text as it is. The
 * GuardTest fixture records the boxes, so each test can examine their caption, text and icon.
 */
#include "shell/error_box.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/box_recorder.h"

namespace {

TEST(ErrorBox, PeriodIsAddedAfterCharactersThatSortAfterIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // A period follows when the last byte is greater than '.', as letters, digits, '/' and '?'
    // are; '!', ')', ',', '-' and the space sort before it. The accented letter ends in byte 0xA9,
    // which has to be compared as unsigned to count as greater.
    const Case cases[] = {
        {"File not found", "File not found."},
        {"I/O error 5", "I/O error 5."},
        {"Really?", "Really?."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(x)", "(x)"},
        {"a,", "a,"},
        {"dash -", "dash -"},
        {"trailing ", "trailing "},
        {"/", "/."},
        {"", ""},
        {"Cannot open file /tmp/caf\xC3\xA9", "Cannot open file /tmp/caf\xC3\xA9."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
    }
}

class GuardTest : public ::testing::Test {
protected:
    tintorel_test::TBoxRecorder recorder;
    // Members are initialised in the order they are declared, so the recorder must stay above this
    // reference into it.
    std::vector<MessageBoxRecord>& shown = recorder.shown;
};

TEST_F(GuardTest, ShowsTheFailureWithTheTitleAndErrorIconAndStopsTheHandler) {
    bool reachedEnd = false;
    GuardHandler([&] {
        throw EInOutError("File not found", 2);
        reachedEnd = true;
    });
    EXPECT_FALSE(reachedEnd);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Tintorel");
    EXPECT_EQ(shown[0].text, "File not found.");
    EXPECT_TRUE(shown[0].errorIcon);
}

TEST_F(GuardTest, SilentAbortShowsNothingAndAnEmptyMessageAnEmptyBox) {
    GuardHandler([] { throw EAbort(); });
    // Checked before the second handler runs, so the one box counted later can only come from that
    // one.
    EXPECT_TRUE(shown.empty());
    GuardHandler([] { throw std::runtime_error(""); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "");
}

TEST_F(GuardTest, PlainMessageHasNoIcon) {
    ShowPlainMessage("Cannot read file type");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].errorIcon);
    EXPECT_EQ(shown[0].caption, "Tintorel");
    // ErrorBoxText would have put a period after this final letter; a plain message gets none.
    EXPECT_EQ(shown[0].text, "Cannot read file type");
}

}  // namespace
