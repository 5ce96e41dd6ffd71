/*
 * Moves steps between two stacks whose next step to take sits at the back, while a depth counter
 * lets only the outermost Open and Close record one.
 */
#include "core/undo_stack.h"

#include <algorithm>
#include <utility>

UndoStack::UndoStack(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {}

void UndoStack::Open(const TPage& page, TColorTarget target) {
    if (depth_++ > 0) {
        return;
    }
    openPage_ = page;
    openTarget_ = target;
}

void UndoStack::Close(const TPage& page, TColorTarget target) {
    // Zero is tested before the decrement, so a stray close cannot make the depth negative.
    if (depth_ == 0 || --depth_ > 0 || page == openPage_) {
        return;
    }
    done_.push_back({std::move(openPage_), page, openTarget_, target});
    if (done_.size() > limit_) {
        done_.pop_front();
    }
    undone_.clear();
}

const UndoStep& UndoStack::Undo() {
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return undone_.back();
}

const UndoStep& UndoStack::Redo() {
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return done_.back();
}
