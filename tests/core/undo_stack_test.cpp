/*
 * Drives an undo stack through scripted edits and checks the page, the target and both step counts
 * afterwards. Editing holds the live page and target beside the stack: Open hands it the state
 * before an edit, Close the state after, and undoing or redoing copies one side of a step back.
 * Perform turns the table's actions into those calls. Changes may nest, as the moves of a drag do
 * between press and release, and only the outermost pair makes a step, provided the page differs
 * at the end.
 */
#include "core/undo_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A page and a current target edited as the window edits them, the background's red standing
// for the whole page.
struct Editing {
    // Declared first so that Editing{UndoStack(limit)} replaces just the stack, while page and
    // target keep their initial values.
    UndoStack stack;
    TPage page = StartPage();
    TColorTarget target = ctBackground;

    int Red() const { return page.colors[ctBackground].Red; }
    void SetRed(int red) { page.colors[ctBackground].Red = red; }

    void Open() { stack.Open(page, target); }
    void Close() { stack.Close(page, target); }
    // Open must come before the edit, since the stack takes its before state from the page as it
    // stands at that call.
    void Change(int red) {
        Open();
        SetRed(red);
        Close();
    }
    // The target is restored with the page, so undoing a change made on the background selects the
    // background again even if the text was selected since.
    void Undo() {
        const UndoStep& step = stack.Undo();
        page = step.before;
        target = step.targetBefore;
    }
    void Redo() {
        const UndoStep& step = stack.Redo();
        page = step.after;
        target = step.targetAfter;
    }
};

enum class Op { Key, Press, Move, Release, Select, Load, Undo, Redo };
struct Action {
    Op op;
    int value = 0;  // the red a change sets, or the target selected
};

void Perform(Editing& e, const Action& a) {
    switch (a.op) {
        case Op::Key:
            e.Change(a.value);
            break;
        case Op::Press:
            // Leaves the change open: the moves that follow nest inside it and add no steps of
            // their own until the matching release.
            e.Open();
            break;
        case Op::Move:  // each move of a drag opens and closes a change of its own
            e.Change(a.value);
            break;
        case Op::Release:
            e.Close();
            break;
        case Op::Select:
            e.target = static_cast<TColorTarget>(a.value);
            break;
        case Op::Load:  // opens on whatever is current, ends on the background
            e.Open();
            e.SetRed(a.value);
            e.target = ctBackground;
            e.Close();
            break;
        case Op::Undo:
            e.Undo();
            break;
        case Op::Redo:
            e.Redo();
            break;
    }
}

TEST(UndoStack, StepsCoalesceAndRestoreAsTheirRulesSay) {
    struct Case {
        const char* name;
        std::vector<Action> actions;
        int red;
        TColorTarget target;
        std::size_t undo;
        std::size_t redo;
    };
    // The starting red is 255. In the case of undoing a drag, the key step leaves 100 and the drag
    // ends at 20 as a second step; one undo returns to 100 with one step left on each side. Redo
    // is cleared when a step is recorded, not when a change opens, so an empty press and release
    // leave it alone.
    const Case cases[] = {
        {"a key step is one step", {{Op::Key, 10}}, 10, ctBackground, 1, 0},
        {"undoing it puts the page back", {{Op::Key, 10}, {Op::Undo}}, 255, ctBackground, 0, 1},
        {"a drag from press to release is one step",
         {{Op::Press}, {Op::Move, 10}, {Op::Move, 20}, {Op::Move, 30}, {Op::Release}},
         30,
         ctBackground,
         1,
         0},
        {"undoing a drag goes back to where it was pressed",
         {{Op::Key, 100}, {Op::Press}, {Op::Move, 10}, {Op::Move, 20}, {Op::Release}, {Op::Undo}},
         100,
         ctBackground,
         1,
         1},
        {"a press without a change is no step",
         {{Op::Press}, {Op::Release}},
         255,
         ctBackground,
         0,
         0},
        {"a drag back to where it started is no step",
         {{Op::Press}, {Op::Move, 10}, {Op::Move, 255}, {Op::Release}},
         255,
         ctBackground,
         0,
         0},
        {"a new change clears redo",
         {{Op::Key, 10}, {Op::Key, 20}, {Op::Undo}, {Op::Key, 30}},
         30,
         ctBackground,
         2,
         0},
        {"a change that is no step keeps redo",
         {{Op::Key, 10}, {Op::Undo}, {Op::Press}, {Op::Release}},
         255,
         ctBackground,
         0,
         1},
        {"redo puts back what was undone",
         {{Op::Key, 10}, {Op::Key, 20}, {Op::Undo}, {Op::Undo}, {Op::Redo}},
         10,
         ctBackground,
         1,
         1},
        {"selecting a target is no step", {{Op::Select, ctText}}, 255, ctText, 0, 0},
        {"undo selects the target the change was made on",
         {{Op::Key, 10}, {Op::Select, ctText}, {Op::Undo}},
         255,
         ctBackground,
         0,
         1},
        {"undoing a load selects the target current before it",
         {{Op::Select, ctVisitedLink}, {Op::Load, 7}, {Op::Undo}},
         255,
         ctVisitedLink,
         0,
         1},
        {"redoing a load selects the target it ended on",
         {{Op::Select, ctVisitedLink}, {Op::Load, 7}, {Op::Undo}, {Op::Redo}},
         7,
         ctBackground,
         1,
         0},
        {"a release with no press does nothing",
         {{Op::Release}, {Op::Key, 10}},
         10,
         ctBackground,
         1,
         0},
    };
    for (const Case& c : cases) {
        Editing e;
        for (const Action& a : c.actions) {
            Perform(e, a);
        }
        EXPECT_FALSE(e.stack.IsOpen()) << c.name;
        EXPECT_EQ(e.Red(), c.red) << c.name;
        EXPECT_EQ(e.target, c.target) << c.name;
        EXPECT_EQ(e.stack.UndoCount(), c.undo) << c.name;
        EXPECT_EQ(e.stack.RedoCount(), c.redo) << c.name;
        EXPECT_EQ(e.stack.CanUndo(), c.undo > 0) << c.name;
        EXPECT_EQ(e.stack.CanRedo(), c.redo > 0) << c.name;
    }
}

TEST(UndoStack, TheImageStateIsPartOfAStep) {
    Editing e;
    e.Open();
    // The red is untouched here, so the step exists only because the image fields count as a
    // difference.
    e.page.BackgroundImagePath = "/sky.gif";
    e.page.BackgroundImageSet = true;
    e.Close();
    e.Undo();
    EXPECT_EQ(e.page, StartPage());
    e.Redo();
    EXPECT_TRUE(e.page.BackgroundImageSet);
    EXPECT_EQ(e.page.BackgroundImagePath, "/sky.gif");
}

TEST(UndoStack, PastTheBoundTheOldestStepsAreDropped) {
    struct Case {
        std::size_t limit;
        int changes;
    };
    // With a limit of 3 and 5 changes, steps 3 to 5 remain and undoing them all lands on red 2. A
    // limit of 0 still keeps one step. The changes must be at least as many as the kept steps, or
    // the unsigned subtraction below wraps.
    for (const Case c : {Case{UndoStack::kDefaultLimit, 1005}, Case{3, 5}, Case{0, 2}}) {
        Editing e{UndoStack(c.limit)};
        for (int red = 1; red <= c.changes; ++red) {
            // Neighbouring values differ, also where 255 wraps to 0, so each change is a real
            // step.
            e.Change(red % 256);
        }
        const std::size_t kept = std::max<std::size_t>(c.limit, 1);
        EXPECT_EQ(e.stack.UndoCount(), kept) << c.limit;
        while (e.stack.CanUndo()) {
            e.Undo();
        }
        // Back to the page the oldest kept step began on, not to the start.
        EXPECT_EQ(e.Red(), static_cast<int>((c.changes - kept) % 256)) << c.limit;
        EXPECT_EQ(e.stack.RedoCount(), kept) << c.limit;
        while (e.stack.CanRedo()) {
            e.Redo();
        }
        EXPECT_EQ(e.Red(), c.changes % 256) << c.limit;
    }
}

}  // namespace
