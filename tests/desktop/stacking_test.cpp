#include "desktop/stacking.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A box comes up kept on top exactly while a window kept on top is showing.
TEST(Stacking, ABoxIsKeptOnTopWhileAStayOnTopWindowShows) {
    struct Case {
        bool onTop;
        bool shown;
        bool boxOnTop;
    };
    const Case cases[] = {
        {true, true, true},
        {true, false, false},
        {false, true, false},
    };
    for (const Case& c : cases) {
        QWidget window(nullptr, c.onTop ? Qt::Tool | Qt::WindowStaysOnTopHint : Qt::Window);
        window.setVisible(c.shown);
        QDialog box;
        KeepAboveStayOnTopWindows(&box);
        EXPECT_EQ(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.boxOnTop)
            << c.onTop << c.shown;
    }
}

}  // namespace
