// The menu bar and the commands that only its items and the buttons reach.
#include "ui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextCursor>

#include "core/page_css.h"
#include "shell/about_box.h"
#include "ui/contrast_window.h"
#include "ui/enter_rgb_dialog.h"
#include "ui/main_window_parts.h"
#include "ui/tag_box.h"

using namespace form1;

// Gives the new action its object name, connects its trigger to the handler, and returns it so
// that callers can keep it for later changes. The default empty shortcut leaves the item without a
// key.
QAction* TForm1::AddMenuItem(QMenu* menu, const char* name, const char* caption,
                             void (TForm1::*handler)(), const QKeySequence& shortcut) {
    QAction* action = Named(menu->addAction(caption), name);
    Guarded(action, &QAction::triggered, this, handler);
    // Listing the action here is what makes its key work while an edit has the focus: eventFilter
    // refuses the edit's claim only for keys of listed actions.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        shortcutActions_.append(action);
    }
    return action;
}

void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    AddMenuItem(file, "loadColors1", "&Load Colors", &TForm1::loadColors1Click,
                Qt::CTRL | Qt::Key_O);
    AddMenuItem(file, "Save1", "&Save Colors", &TForm1::Save1Click, Qt::CTRL | Qt::Key_S);
    AddMenuItem(file, "SaveAs1", "Save Colors &As", &TForm1::SaveAs1Click);
    file->addSeparator();
    AddMenuItem(file, "Exit1", "&Exit", &TForm1::Exit1Click, Qt::CTRL | Qt::Key_X);

    QMenu* edit = menuBar()->addMenu("&Edit");
    AddMenuItem(edit, "CopyBodyTag1", "&Copy Body Tag", &TForm1::CopyBodyTag1Click, Qt::Key_F2);
    AddMenuItem(edit, "Copy1", "C&opy", &TForm1::Copy1Click, Qt::CTRL | Qt::Key_C);
    edit->addSeparator();
    AddMenuItem(edit, "CopyCss1", "Copy C&SS", &TForm1::CopyCss1Click,
                Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    edit->addSeparator();
    undoAction_ = AddMenuItem(edit, "Undo1", "&Undo", &TForm1::Undo1Click, Qt::CTRL | Qt::Key_Z);
    redoAction_ =
        AddMenuItem(edit, "Redo1", "&Redo", &TForm1::Redo1Click, Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // Replaces the single key set by AddMenuItem. The action is already in shortcutActions_, and
    // eventFilter reads its keys at each press, so Ctrl+Y is covered without a second entry.
    redoAction_->setShortcuts({Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y});
    undoAction_->setEnabled(false);
    redoAction_->setEnabled(false);

    QMenu* options = menuBar()->addMenu("&Options");
    auto* targets = new QActionGroup(this);
    targets->setExclusive(true);
    struct TargetItem {
        const char* name;
        const char* caption;
        void (TForm1::*handler)();
    };
    // Rows must stay in target order, as row i becomes targetActions_[i], which is indexed by
    // TColorTarget. The loop runs to the array's size, five, so a new target needs both a row here
    // and a larger array.
    static constexpr TargetItem kTargetItems[] = {
        {"BGColorCheck", "Background Color", &TForm1::BGColorCheckClick},
        {"TextColorcheck", "Text Color", &TForm1::TextColorcheckClick},
        {"NewLinkColorCheck", "New Link Color", &TForm1::NewLinkColorCheckClick},
        {"VisitedLinkColorCheck", "Visited Link Color", &TForm1::VisitedLinkColorCheckClick},
        {"ActiveLinkColorCheck", "Active Link Color", &TForm1::ActiveLinkColorCheckClick},
    };
    for (std::size_t i = 0; i < targetActions_.size(); ++i) {
        QAction* action = AddMenuItem(options, kTargetItems[i].name, kTargetItems[i].caption,
                                      kTargetItems[i].handler);
        action->setCheckable(true);
        targets->addAction(action);
        targetActions_[i] = action;
    }
    // Checking from code emits toggled but not triggered, so SelectTarget does not run here.
    targetActions_[ctBackground]->setChecked(true);

    // Called between Options and Help because the bar shows menus in the order they are added.
    BuildToolsMenu();

    QMenu* help = menuBar()->addMenu("&Help");
    AddMenuItem(help, "About1", "&About", &TForm1::About1Click);
}

// Every command of a button, reachable from the keyboard too.
void TForm1::BuildToolsMenu() {
    QMenu* tools = menuBar()->addMenu("&Tools");
    toolsImageAction_ =
        AddMenuItem(tools, "ToolsImage1", "&Background Image...", &TForm1::SpeedButton4Click);
    AddMenuItem(tools, "ToolsEnterRgb1", "&Enter RGB Value...", &TForm1::SpeedButton5Click);
    AddMenuItem(tools, "ToolsPickColor1", "&Pick Color...", &TForm1::SpeedButton6Click);
    tools->addSeparator();
    AddMenuItem(tools, "CheckContrast1", "&Check Contrast...", &TForm1::CheckContrast1Click,
                Qt::CTRL | Qt::Key_K);
}

// The copy takes only selected text, hence the select-all first. Moving the cursor to the start
// then drops the selection; the cursor is a copy, so the move shows only once it is set back.
void TForm1::CopyBodyTag1Click() {
    tagBox_->selectAll();
    tagBox_->copy();
    QTextCursor cursor = tagBox_->textCursor();
    cursor.movePosition(QTextCursor::Start);
    tagBox_->setTextCursor(cursor);
}

// An edit with nothing selected leaves the clipboard alone. If both have a selection, the hex
// field's text wins, being copied last.
void TForm1::Copy1Click() {
    tagBox_->copy();
    hexField_->copy();
}

// Built from the editor's state, so text typed into the tag box plays no part.
void TForm1::CopyCss1Click() {
    QApplication::clipboard()->setText(FromStd(BuildPageCss(editor_.TagInput())));
}

// The window is made once and then reused. Connecting inside the branch keeps a second opening
// from adding a second refresh per signal.
void TForm1::CheckContrast1Click() {
    if (contrastWindow_ == nullptr) {
        contrastWindow_ = new TContrastWindow(editor_, *preview_, this);
        connect(this, &TForm1::colorsRefreshed, contrastWindow_, &TContrastWindow::ScheduleRefresh);
    }
    contrastWindow_->ShowAndRaise();
}

void TForm1::Exit1Click() {
    close();
}

// Does nothing until SetAboutBox has supplied the box.
void TForm1::About1Click() {
    if (aboutBox_ != nullptr) {
        aboutBox_->Show();
    }
}

void TForm1::SpeedButton5Click() {
    if (enterRgbDialog_ != nullptr) {
        enterRgbDialog_->ShowAndRaise();
    }
}

// The change object comes first and lives until the handler returns, so the edit falls inside its
// scope.
void TForm1::RxSpeedButton1Click() {
    const PageChange change(*this);
    editor_.Lighter();
}

void TForm1::RxSpeedButton2Click() {
    const PageChange change(*this);
    editor_.Darker();
}

// The change spans the dialog as well; on cancel the editor is not touched.
void TForm1::SpeedButton6Click() {
    const PageChange change(*this);
    if (colorDialog_.Execute(this)) {
        editor_.ApplyPickedColor(colorDialog_.Color);
    }
}
