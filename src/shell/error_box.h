#pragma once
// The default error box and the guard every event handler runs in, so that no exception ever
// reaches Qt's event loop.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <QString>

// The message as the box shows it: "." appended when the message is not empty and its last
// byte sorts after "." (so letters, digits, "?" and non-ASCII endings gain one).
std::string ErrorBoxText(std::string_view message);

// Shows the exception in the default error box (caption: the application's name, error icon,
// one OK button); a silent abort shows nothing.
void ShowException(const std::exception& e);

// A plain message box with an OK button and no icon, captioned with the application's name.
void ShowPlainMessage(const QString& text);

// Runs `handler`; whatever it throws ends it there and goes to the default error box.
void GuardHandler(const std::function<void()>& handler);

// What a box would have shown; tests install a hook instead of real boxes.
struct MessageBoxRecord {
    QString caption;
    QString text;
    bool errorIcon = false;
};
using MessageBoxHook = std::function<void(const MessageBoxRecord&)>;
void SetMessageBoxHook(MessageBoxHook hook);
