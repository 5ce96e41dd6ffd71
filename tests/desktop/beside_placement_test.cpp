#include "desktop/beside_placement.h"

#include <gtest/gtest.h>

namespace {

// A 1280 by 800 work area below a 32-pixel panel; the main window at the layout's place.
constexpr QRect kWork(0, 32, 1280, 768);
constexpr QRect kMain(194, 112, 574, 316);

TEST(BesidePlacement, OpensBesideTheMainWindowWhereThereIsRoom) {
    struct Case {
        const char* where;
        QRect main;
        QSize size;
        QRect expected;
    };
    const Case cases[] = {
        {"right, level with the top", kMain, {360, 348}, {776, 112, 360, 348}},
        {"left when the right is short", {600, 112, 574, 316}, {360, 348}, {232, 112, 360, 348}},
        {"below when neither side has room", {300, 40, 700, 300}, {360, 348}, {300, 348, 360, 348}},
        {"above when only the top has room", {300, 440, 700, 300}, {360, 348}, {300, 84, 360, 348}},
        {"right, moved up to stay on the work area",
         {194, 500, 574, 316},
         {360, 348},
         {776, 452, 360, 348}},
    };
    for (const Case& c : cases) {
        const QRect placed = BesidePlacement(c.main, c.size, kWork, 8);
        EXPECT_EQ(placed, c.expected) << c.where;
        EXPECT_TRUE(kWork.contains(placed)) << c.where;
        EXPECT_FALSE(placed.intersects(c.main)) << c.where;
    }
}

TEST(BesidePlacement, WithoutRoomItCoversAsLittleOfTheMainWindowAsItCan) {
    // 1024 by 768: no side has room for a window 585 pixels high.
    const QRect work(0, 0, 1024, 768);
    const QRect placed = BesidePlacement(kMain, {360, 585}, work, 8);
    EXPECT_TRUE(work.contains(placed));
    EXPECT_EQ(placed, QRect(664, 112, 360, 585));  // right: 104 pixels of the main window
}

TEST(BesidePlacement, AGrownWindowIsKeptInsideTheWorkArea) {
    struct Case {
        QRect outer;
        QRect expected;
    };
    const Case cases[] = {
        {{776, 112, 360, 348}, {776, 112, 360, 348}},   // inside already
        {{776, 300, 360, 585}, {776, 215, 360, 585}},   // grown past the bottom
        {{1100, 112, 360, 348}, {920, 112, 360, 348}},  // past the right
        {{-20, 10, 360, 348}, {0, 32, 360, 348}},       // above and left
        {{100, 100, 2000, 1000}, {0, 32, 2000, 1000}},  // larger: top-left on the area
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeptInside(c.outer, kWork), c.expected);
    }
}

}  // namespace
