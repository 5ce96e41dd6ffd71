/*
 * Turns exceptions and plain messages into application-modal boxes, all through one function that
 * hands the box's contents to a hook, when one is set, instead of opening it.
 */
#include "shell/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "core/errors.h"
#include "desktop/stacking.h"

namespace {

// Constructed on the first call; while it is empty, real boxes open.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

void ShowBox(const QString& text, bool errorIcon) {
    const MessageBoxRecord record{QCoreApplication::applicationName(), text, errorIcon};
    if (Hook()) {
        Hook()(record);
        return;
    }
    // Owned by the window that was active, so it comes back when the box is dismissed.
    QMessageBox box(errorIcon ? QMessageBox::Critical : QMessageBox::NoIcon, record.caption, text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    KeepAboveStayOnTopWindows(&box);
    box.exec();
}

}  // namespace

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Compared unsigned: where char is signed, a UTF-8 ending such as 0xA9 would be negative and
    // gain no full stop. "Done!" stays as it is, "!" (0x21) sorting before "." (0x2E).
    if (!text.empty() &&
        static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text += '.';
    }
    return text;
}

void ShowException(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e) != nullptr) {
        return;
    }
    ShowBox(QString::fromStdString(ErrorBoxText(e.what())), true);
}

void ShowPlainMessage(const QString& text) {
    ShowBox(text, false);
}

void GuardHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        // What is no std::exception has no what() to show; ErrorBoxText makes this "Unknown
        // error."
        ShowException(Exception("Unknown error"));
    }
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}
