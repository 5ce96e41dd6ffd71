// The edits' events the window takes over, and closing.
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "ui/tag_box.h"

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool edit = watched == hexField_ || watched == tagBox_ || watched == tagBox_->viewport();
    if (edit && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) &&
        static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
        // Text dragged into an edit stays the edit's; files are the window's.
        TakeFileDrop(static_cast<QDropEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Line and text edits claim Ctrl+C, Ctrl+X and the like before the menu sees them;
        // refusing the override lets the menu's shortcut run instead.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // X11 line edits also take Ctrl+K (delete to the end of the line).
        for (QAction* action : std::as_const(shortcutActions_)) {
            if (action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    // The main window's close ends the program, whatever other windows are still up.
    QCoreApplication::quit();
}
