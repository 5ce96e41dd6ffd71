// The edits' events the window takes over, and closing.
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <QWindow>

#include "ui/tag_box.h"
#include "widgets/flat_button.h"

// Undo and Redo keys stay an edit's own while it holds typing of its own since the last
// refresh, which rewrites both edits and clears their histories; otherwise they are the menu's.
// With `run`, the edit undoes or redoes.
bool TForm1::EditTakesHistoryKey(QObject* watched, const QKeySequence& pressed, bool run) {
    const bool undo = undoAction_->shortcuts().contains(pressed);
    if (!undo && !redoAction_->shortcuts().contains(pressed)) {
        return false;
    }
    // Taken where the edit has a step of its own to go; run only on the press.
    const auto take = [run](bool available, const auto& step) {
        if (available && run) {
            step();
        }
        return available;
    };
    if (watched == hexField_) {
        return take(undo ? hexField_->isUndoAvailable() : hexField_->isRedoAvailable(),
                    [&] { undo ? hexField_->undo() : hexField_->redo(); });
    }
    if (watched == tagBox_) {
        const QTextDocument* typing = tagBox_->document();
        return take(undo ? typing->isUndoAvailable() : typing->isRedoAvailable(),
                    [&] { undo ? tagBox_->undo() : tagBox_->redo(); });
    }
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Shortcut && (watched == lighterButton_ || watched == darkerButton_) &&
        QGuiApplication::focusWindow() != windowHandle()) {
        // Qt lets a tool window (the Contrast window) share this window's keys; its keys are
        // its own.
        return true;
    }
    const bool edit = watched == hexField_ || watched == tagBox_ || watched == tagBox_->viewport();
    if (edit && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
        static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
        // Text dragged into an edit stays the edit's; files are the window's.
        TakeFileDrop(static_cast<QDropEvent*>(event));
        return true;
    }
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // Accepting the override keeps the key from the menu; the press then runs the edit's
        // own history here, whichever keys the platform's edits know for it.
        if (EditTakesHistoryKey(watched, pressed, type == QEvent::KeyPress)) {
            event->accept();
            return true;
        }
        if (type == QEvent::ShortcutOverride) {
            // Line and text edits claim Ctrl+C, Ctrl+X and the like before the menu sees them;
            // refusing the override lets the menu's shortcut run instead. X11 line edits also
            // take Ctrl+K (delete to the end of the line).
            for (QAction* action : std::as_const(shortcutActions_)) {
                if (action->shortcuts().contains(pressed)) {
                    event->ignore();
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The close ends the program once the settings are written (see the constructor).
    event->accept();
}
