#include "placement/form_placement.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "desktop/window_frame.h"
#include "profile/private_profile.h"

namespace placement {

namespace {

struct ShowCmdEntry {
    int showCmd;
    ShowState state;
};
// The show commands that mean something else than normal; every other one opens normal.
constexpr ShowCmdEntry kShowCmds[] = {
    {2, ShowState::Minimized},
    {6, ShowState::Minimized},
    {7, ShowState::Minimized},
    {3, ShowState::Maximized},
};

std::optional<int> ParseDecimal(std::string_view text) {
    // A leading "+" is a sign, as "-" is; from_chars takes only the "-".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty() || text == "-") {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseHex(std::string_view digits) {
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // Up to eight digits, wrapping into the signed range as a 32-bit integer does.
    return static_cast<int>(static_cast<std::int32_t>(value));
}

}  // namespace

ShowState ShowStateFromShowCmd(int showCmd) {
    for (const auto& entry : kShowCmds) {
        if (entry.showCmd == showCmd) {
            return entry.state;
        }
    }
    return ShowState::Normal;
}

int ShowCmdFromState(ShowState state) {
    switch (state) {
        case ShowState::Minimized:
            return 2;
        case ShowState::Maximized:
            return 3;
        case ShowState::Normal:
            break;
    }
    return 1;
}

int ReadInteger(std::string_view text, int defaultValue) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return ParseHex(text.substr(2)).value_or(defaultValue);
    }
    return ParseDecimal(text).value_or(defaultValue);
}

std::array<int, 4> ReadFourWords(std::string_view text, const std::array<int, 4>& defaults) {
    constexpr std::string_view kDelimiters = " ,";
    std::array<int, 4> values = defaults;
    std::size_t word = 0;
    std::size_t pos = text.find_first_not_of(kDelimiters);
    while (pos != std::string_view::npos && word < values.size()) {
        const std::size_t end = std::min(text.find_first_of(kDelimiters, pos), text.size());
        values[word] = ParseDecimal(text.substr(pos, end - pos)).value_or(defaults[word]);
        ++word;
        pos = text.find_first_not_of(kDelimiters, end);
    }
    return values;
}

std::string FormatFour(const std::array<int, 4>& values) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", values[0], values[1], values[2], values[3]);
    return text;
}

std::string ScreenSizeKey(std::string_view key, int width, int height) {
    char size[32];
    std::snprintf(size, sizeof size, "(%dx%d)", width, height);
    return std::string(key) + size;
}

std::optional<QRect> NormalRectangle(const std::array<int, 4>& normPos, const QSize& maxSize) {
    const auto [left, top, right, bottom] = normPos;
    std::int64_t width = std::int64_t{right} - left;
    std::int64_t height = std::int64_t{bottom} - top;
    if (width <= 0) {
        return std::nullopt;
    }
    if (!maxSize.isEmpty()) {
        width = std::min<std::int64_t>(width, maxSize.width());
        height = std::min<std::int64_t>(height, maxSize.height());
    }
    // Far beyond any screen, yet with room for every size and offset added later.
    constexpr int kFar = 1 << 24;
    const auto bounded = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -kFar, kFar));
    };
    return QRect(bounded(left), bounded(top), bounded(width), bounded(height));
}

QRect KeepOnScreen(const QRect& rect, const std::vector<QRect>& screens, const QRect& workArea) {
    const bool visible = std::any_of(screens.begin(), screens.end(), [&rect](const QRect& screen) {
        return screen.intersects(rect);
    });
    if (visible || workArea.isEmpty()) {
        return rect;
    }
    const int width = std::min(rect.width(), workArea.width());
    const int height = std::min(rect.height(), workArea.height());
    const int left =
        std::clamp(rect.left(), workArea.left(), workArea.left() + workArea.width() - width);
    const int top =
        std::clamp(rect.top(), workArea.top(), workArea.top() + workArea.height() - height);
    return QRect(left, top, width, height);
}

}  // namespace placement

namespace {

using placement::ShowState;

// The record's keys in the order they are written; the sized ones gain "(WxH)".
constexpr const char* kFlags = "Flags";
constexpr const char* kShowCmd = "ShowCmd";
constexpr const char* kMinMaxPos = "MinMaxPos";
constexpr const char* kNormPos = "NormPos";
constexpr const char* kVisible = "Visible";

// Windows' "restore to maximised" flag: the only placement flag that has a Qt counterpart.
constexpr int kRestoreToMaximized = 2;

// Qt offers no icon or maximised position of its own: the record holds the values that
// mean "none set".
constexpr std::array<int, 4> kNoMinMaxPosition = {-1, -1, -1, -1};

// Positions are kept relative to the primary screen's work area, so a panel at the top or
// left does not shift the window at every start; the size keys name the primary screen.
struct ScreenFrame {
    QPoint workOrigin;
    QSize size;
};

ScreenFrame PrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    return {screen->availableGeometry().topLeft(), screen->geometry().size()};
}

ShowState CurrentState(const QWidget* form) {
    if (form->isMinimized()) {
        return ShowState::Minimized;
    }
    return form->isMaximized() ? ShowState::Maximized : ShowState::Normal;
}

// The component that leads on a form, kept on the form itself so that components attach
// without the form's help.
constexpr const char* kLeadingPlacement = "leadingFormPlacement";

TFormPlacement* LeadingPlacement(const QWidget* form) {
    return qobject_cast<TFormPlacement*>(form->property(kLeadingPlacement).value<QObject*>());
}

void SetLeadingPlacement(QWidget* form, TFormPlacement* placement) {
    form->setProperty(kLeadingPlacement, QVariant::fromValue<QObject*>(placement));
}

}  // namespace

TFormPlacement::TFormPlacement(QWidget* form, std::string iniFileName, std::string displayName,
                               std::string iniSection, ErrorHandler onError)
    : form_(form),
      inner_(LeadingPlacement(form)),
      iniFileName_(std::move(iniFileName)),
      displayName_(std::move(displayName)),
      iniSection_(std::move(iniSection)),
      onError_(std::move(onError)) {
    SetLeadingPlacement(form, this);
    form->installEventFilter(this);
    // A logout or shutdown asks the same question as a close, and the settings get written.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session manager the signal carries is not looked at.
        connect(app, &QGuiApplication::commitDataRequest, this, [this] {
            if (Leads()) {
                FormCloseQuery();
            }
        });
    }
}

// The components go in the reverse order of their attaching, so the leader writes first.
TFormPlacement::~TFormPlacement() {
    if (form_ == nullptr) {
        return;
    }
    if (active_ && restored_ && !saved_) {
        Report([this] { SaveFormPlacement(true); });
    }
    form_->removeEventFilter(this);
    SetLeadingPlacement(form_, inner_);
}

bool TFormPlacement::Leads() const {
    return form_ != nullptr && LeadingPlacement(form_) == this;
}

bool TFormPlacement::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the form passes here, its repaints too: the type is the cheap test.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Close) && watched == form_ && Leads()) {
        if (type == QEvent::Show) {
            FormShow();
        } else {
            return FormClose(event);
        }
    }
    return QObject::eventFilter(watched, event);
}

// The form's own answer comes first, as the handler found on it would; the event is then done
// with. Writing the file takes longer than a frame, so the window goes first.
bool TFormPlacement::FormClose(QEvent* event) {
    static_cast<QObject*>(form_.data())->event(event);
    if (!event->isAccepted() || form_ == nullptr) {
        return true;
    }
    // The window manager may queue a second close behind the first (a close box clicked
    // again, a key repeated) before the form is gone: asked again, a component would report a
    // failed write twice more.
    std::vector<std::pair<TFormPlacement*, std::vector<ProfileEntry>>> records;
    for (TFormPlacement* p = this; p != nullptr; p = p->inner_) {
        if (p->active_ && p->restored_ && !p->closeAsked_) {
            p->closeAsked_ = true;
            records.emplace_back(p, p->Record(false));
        }
    }
    form_->hide();
    // The earlier components write first.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        TFormPlacement* p = it->first;
        const std::vector<ProfileEntry>& record = it->second;
        p->Report([p, &record] { p->WriteRecord(record); });
    }
    return true;
}

void TFormPlacement::Report(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        if (!onError_) {
            throw;
        }
        onError_(e);
    }
}

// Qt sends show events again when a minimised window comes back; only the first one places
// the window, or restoring it from the taskbar would undo the user's moves.
void TFormPlacement::FormShow() {
    closeAsked_ = false;
    if (active_ && !restored_) {
        Report([this] { RestoreFormPlacement(); });
    }
    if (inner_ != nullptr) {
        inner_->FormShow();
    }
}

void TFormPlacement::FormCloseQuery() {
    if (inner_ != nullptr) {
        inner_->FormCloseQuery();
    }
    // A session's question leaves the window open: the close that may follow asks again.
    if (active_ && restored_) {
        Report([this] { SaveFormPlacement(false); });
    }
}

std::string TFormPlacement::Read(const std::string& key) const {
    return GetPrivateProfileString(iniSection_, key, "", iniFileName_);
}

void TFormPlacement::RestoreFormPlacement() {
    saved_ = false;
    RestorePosition();
    RestoreState();
    restored_ = true;
}

void TFormPlacement::RestorePosition() {
    const ScreenFrame screen = PrimaryScreen();
    const auto readSized = [&](const char* key) {
        std::string value =
            Read(placement::ScreenSizeKey(key, screen.size.width(), screen.size.height()));
        return value.empty() ? Read(key) : value;
    };
    // Flags have no Qt counterpart to apply, so they are not read.
    const std::string minMaxPos = readSized(kMinMaxPos);
    const std::string normPos = readSized(kNormPos);
    if (minMaxPos.empty() && normPos.empty()) {
        return;
    }
    const QRect current = OuterNormalGeometry(form_).translated(-screen.workOrigin);
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect workArea = primary != nullptr ? primary->availableGeometry() : QRect();
    // A hand-edited record may ask for any size: no larger than the work area.
    const std::optional<QRect> rect = placement::NormalRectangle(
        placement::ReadFourWords(normPos,
                                 {current.left(), current.top(), current.left() + current.width(),
                                  current.top() + current.height()}),
        workArea.size());
    if (!rect) {
        return;
    }
    std::vector<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) {
        screens.push_back(s->geometry());
    }
    const QRect outer =
        placement::KeepOnScreen(rect->translated(screen.workOrigin), screens, workArea);
    if (form_->isMaximized() || form_->isMinimized() || form_->isFullScreen()) {
        form_->setWindowState(form_->windowState() &
                              ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    }
    if (form_->minimumSize() == form_->maximumSize()) {
        // A fixed frame takes the position only.
        SetOuterGeometry(form_, QRect(outer.topLeft(), OuterNormalGeometry(form_).size()));
    } else {
        SetOuterGeometry(form_, outer);
    }
}

void TFormPlacement::RestoreState() {
    const ShowState state =
        placement::ShowStateFromShowCmd(placement::ReadInteger(Read(kShowCmd), 0));
    const Qt::WindowStates others =
        form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == ShowState::Minimized) {
        // Placed normal now; minimised once it is on the screen, as a minimised start does.
        form_->setWindowState(others);
        QTimer::singleShot(0, form_, [form = form_] { form->showMinimized(); });
        return;
    }
    form_->setWindowState(state == ShowState::Maximized ? others | Qt::WindowMaximized : others);
    form_->update();
}

void TFormPlacement::SaveFormPlacement(bool destroying) {
    WriteRecord(Record(destroying));
}

std::vector<ProfileEntry> TFormPlacement::Record(bool destroying) const {
    const ScreenFrame screen = PrimaryScreen();
    const ShowState state = CurrentState(form_);
    const int flags = form_->isMinimized() && form_->isMaximized() ? kRestoreToMaximized : 0;
    const QRect normal = OuterNormalGeometry(form_).translated(-screen.workOrigin);
    const std::string minMaxPos = placement::FormatFour(kNoMinMaxPosition);
    const std::string normPos =
        placement::FormatFour({normal.left(), normal.top(), normal.left() + normal.width(),
                               normal.top() + normal.height()});
    const auto sized = [&](const char* key) {
        return placement::ScreenSizeKey(key, screen.size.width(), screen.size.height());
    };
    return {
        {kFlags, std::to_string(flags)},
        {kShowCmd, std::to_string(placement::ShowCmdFromState(state))},
        {sized(kMinMaxPos), minMaxPos},
        {kMinMaxPos, minMaxPos},
        {sized(kNormPos), normPos},
        {kNormPos, normPos},
        {kVisible, destroying ? "1" : "0"},
    };
}

void TFormPlacement::WriteRecord(const std::vector<ProfileEntry>& record) {
    saved_ = false;
    // One rewrite of the file for the whole record: where it fails, no key is written.
    try {
        WritePrivateProfileStrings(iniSection_, record, iniFileName_);
    } catch (const std::exception&) {
        throw PlacementWriteError(displayName_);
    }
    saved_ = true;
}

TFormStorage::TFormStorage(QWidget* form, std::string iniFileName, std::string displayName,
                           std::string iniSection, ErrorHandler onError)
    : TFormPlacement(form, std::move(iniFileName), std::move(displayName), std::move(iniSection),
                     std::move(onError)) {}
