#pragma once
// Undo and redo over the page. A step keeps the page before and after one change and the
// targets current when it began and ended. Changes made while another is open (a slider drag
// from press to release) join it, so the whole drag is one step. A change that leaves the page
// as it found it is no step. Past the bound the oldest step is dropped.

#include <cstddef>
#include <deque>
#include <vector>

#include "core/color_scheme.h"
#include "core/page.h"

struct UndoStep {
    TPage before;
    TPage after;
    TColorTarget targetBefore = ctBackground;  // selected again when the step is undone
    TColorTarget targetAfter = ctBackground;   // selected again when it is redone
};

class UndoStack {
public:
    static constexpr std::size_t kDefaultLimit = 1000;

    // Keeps at most `limit` steps to undo (at least one).
    explicit UndoStack(std::size_t limit = kDefaultLimit);

    // Opens a change on `page`, edited with `target` current. While a change is open, another
    // opened joins it and its arguments are not looked at.
    void Open(const TPage& page, TColorTarget target);
    // Closes the change opened last; a close with none open does nothing. When the outermost
    // change closes on a page other than the one it opened on, it becomes the newest step and
    // nothing undone can be redone any more.
    void Close(const TPage& page, TColorTarget target);
    bool IsOpen() const { return depth_ > 0; }

    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    std::size_t UndoCount() const { return done_.size(); }
    std::size_t RedoCount() const { return undone_.size(); }

    // The newest step, moved to the redo side: the caller puts back its `before` page and
    // selects `targetBefore`. Only when CanUndo() and no change is open. The reference holds
    // until the stack next changes.
    const UndoStep& Undo();
    // The step undone last, moved back: the caller puts back its `after` page and selects
    // `targetAfter`. Only when CanRedo() and no change is open.
    const UndoStep& Redo();

private:
    std::size_t limit_;
    std::deque<UndoStep> done_;     // oldest first
    std::vector<UndoStep> undone_;  // the next to redo last
    int depth_ = 0;
    TPage openPage_;
    TColorTarget openTarget_ = ctBackground;
};
