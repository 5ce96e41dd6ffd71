#pragma once
// The helpers the main window's source files share; nothing outside them includes this.

#include <QFile>
#include <QLabel>
#include <QObject>
#include <QString>

#include <algorithm>
#include <array>
#include <string>

#include "core/color_editor.h"
#include "shell/error_box.h"
#include "ui/main_window.h"

namespace form1 {

inline constexpr std::array<TChannel, 3> kChannels = {TChannel::Red, TChannel::Green,
                                                      TChannel::Blue};

inline constexpr const char* kChooseImageHint = "Click here to choose a background image";
inline constexpr const char* kRemoveImageHint = "Click here to remove background image";

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Connects a signal to a handler that runs inside the error guard.
template <typename Sender, typename Signal, typename Handler>
void Guarded(Sender* sender, Signal signal, TForm1* form, Handler handler) {
    QObject::connect(sender, signal, form,
                     [form, handler] { GuardHandler([&] { (form->*handler)(); }); });
}

inline std::string LocalPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

inline QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The width a label needs for its text: a bold glyph's ink can reach past its advance.
inline int TextWidth(const QLabel* label) {
    return std::max(label->sizeHint().width(),
                    label->fontMetrics().boundingRect(label->text()).right() + 1);
}

}  // namespace form1

// One change of the page from construction to destruction, a failure's unwinding included:
// one undo step however many channels it sets. Opened inside another, it joins it.
class TForm1::PageChange {
public:
    explicit PageChange(TForm1& form) : form_(form) { form_.OpenChange(); }
    PageChange(const PageChange&) = delete;
    PageChange& operator=(const PageChange&) = delete;
    ~PageChange() { form_.CloseChange(); }

private:
    TForm1& form_;
};
