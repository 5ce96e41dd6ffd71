// The page's changes as undo steps, and Undo and Redo putting a page back.
#include "ui/main_window.h"

#include <QAction>

#include <exception>

#include "ui/main_window_parts.h"
#include "ui/preview_area.h"
#include "widgets/channel_slider.h"

using namespace form1;

void TForm1::OpenChange() {
    history_.Open(editor_.EditedPage(), editor_.CurrentTarget());
}

void TForm1::CloseChange() {
    history_.Close(editor_.EditedPage(), editor_.CurrentTarget());
    if (!history_.IsOpen()) {
        ShowUndoState();
    }
}

// A slider's press opens a change that its release closes: a whole drag, or a track press and
// its repeats, is one step.
void TForm1::OpenSliderChange() {
    if (!sliderChangeOpen_) {
        sliderChangeOpen_ = true;
        OpenChange();
    }
}

void TForm1::CloseSliderChange() {
    if (sliderChangeOpen_) {
        sliderChangeOpen_ = false;
        CloseChange();
    }
}

void TForm1::ShowUndoState() {
    if (undoAction_->isEnabled() != history_.CanUndo()) {
        undoAction_->setEnabled(history_.CanUndo());
    }
    if (redoAction_->isEnabled() != history_.CanRedo()) {
        redoAction_->setEnabled(history_.CanRedo());
    }
}

void TForm1::Undo1Click() {
    // Ctrl+Z while a slider is still held ends its change here.
    CloseSliderChange();
    if (history_.IsOpen() || !history_.CanUndo()) {
        return;
    }
    // A copy: putting the page back runs the sliders' handlers, which open changes too.
    const UndoStep step = history_.Undo();
    PutBack(step.before, step.targetBefore);
}

void TForm1::Redo1Click() {
    CloseSliderChange();
    if (history_.IsOpen() || !history_.CanRedo()) {
        return;
    }
    const UndoStep step = history_.Redo();
    PutBack(step.after, step.targetAfter);
}

// The page goes back whole, also when its image can no longer be read: the failure is shown
// once the page is back, and the wallpaper keeps the picture it had.
void TForm1::PutBack(const TPage& page, TColorTarget target) {
    std::exception_ptr failure;
    try {
        image_.ShowWallpaperOf(page);
    } catch (...) {
        failure = std::current_exception();
    }
    editor_.RestorePage(page, target);
    ShowUndoState();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// After RestorePage: every element of the page as it now stands, then the one refresh.
void TForm1::ShowPage() {
    const TPage& page = editor_.Page();
    for (TColorTarget target : kColorTargets) {
        if (target != editor_.CurrentTarget()) {
            const TStoredColor& c = page.colors[target];
            preview_->SetPreviewColor(target, ColorValue(c.Red, c.Green, c.Blue));
        }
    }
    // Each slider reports the value back, which the editor already holds: no refresh.
    for (TChannel channel : kChannels) {
        SliderOf(channel)->setValue(editor_.Channel(channel));
    }
    preview_->SetFillVisible(!page.BackgroundImageSet);
    ShowImageState();
    RefreshColors();
}

void TForm1::SetTargetColor(TColorTarget target, TStoredColor color) {
    SelectTarget(target);
    const PageChange change(*this);
    editor_.SetWorkingColor(color);
}
