#include "desktop/window_frame.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <QWindow>

namespace {

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
    const ReplyPtr<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

// _NET_FRAME_EXTENTS: left, right, top, bottom, as the window manager last set them.
std::optional<QMargins> ReadFrameExtents(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                    static_cast<int>(v[3]));
}

bool WindowManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
    const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

// Asks the window manager what frame it will put around the still unmapped window, so that
// the first map already has the right size. A manager that does not answer quickly costs
// one correction after the map instead.
std::optional<QMargins> RequestFrameExtents(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = RootOf(c, id);
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || !WindowManagerSupports(c, root, request)) {
        return std::nullopt;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // Qt's reader thread takes the PropertyNotify, so the property itself is polled.
    constexpr auto kPatience = std::chrono::milliseconds(300);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto extents = ReadFrameExtents(c, id)) {
            return extents;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

// The frame most recently seen in this process; the window manager gives every normal
// top-level window of a program the same decorations.
std::optional<QMargins>& SeenFrame() {
    static std::optional<QMargins> seen;
    return seen;
}

// The window manager counts device pixels, Qt's geometry logical ones.
QMargins Scaled(const QMargins& native, const QWidget* window) {
    const qreal ratio = window->devicePixelRatioF();
    if (ratio == 1.0) {
        return native;
    }
    return QMargins(qRound(native.left() / ratio), qRound(native.top() / ratio),
                    qRound(native.right() / ratio), qRound(native.bottom() / ratio));
}

bool IsNormalState(const QWidget* window) {
    return (window->windowState() &
            (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

QRect ClientRect(const QRect& outer, const QMargins& frame) {
    return QRect(outer.left() + frame.left(), outer.top() + frame.top(),
                 std::max(1, outer.width() - frame.left() - frame.right()),
                 std::max(1, outer.height() - frame.top() - frame.bottom()));
}

// Measures a window's normal frame once it is first on the screen in its normal state, mends
// the outer rectangle once where the frame could not be known before the map, and follows
// the outer normal rectangle. Qt's own geometry is no help for that while the window is
// minimised (it keeps a position relative to the frame there) or hidden.
class FrameKeeper : public QObject {
public:
    explicit FrameKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        window->windowHandle()->installEventFilter(this);
    }

    void Expect(const QRect& outer, bool beforeMap) {
        wanted_ = outer;
        normalOuter_ = outer;
        correctionPending_ = beforeMap;
    }
    const std::optional<QMargins>& NormalFrame() const { return normalFrame_; }
    void SetNormalFrame(const QMargins& frame) { normalFrame_ = frame; }
    const std::optional<QRect>& NormalOuter() const { return normalOuter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool onScreenNormal = window_->windowHandle()->isExposed() && IsNormalState(window_);
        if (!measured_ && event->type() == QEvent::Expose && watched == window_->windowHandle() &&
            onScreenNormal) {
            Measure();
        } else if (measured_ && watched == window_ && onScreenNormal &&
                   (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            // The frame is not measured again here: around a change of state the window
            // manager's extents and Qt's geometry disagree for a moment.
            normalOuter_ = window_->geometry().marginsAdded(*normalFrame_);
        }
        return false;
    }

private:
    void Measure() {
        measured_ = true;
        std::optional<QMargins> frame;
        if (xcb_connection_t* c = Connection()) {
            if (auto native = ReadFrameExtents(c, static_cast<xcb_window_t>(window_->winId()))) {
                frame = Scaled(*native, window_);
            }
        }
        if (!frame) {
            frame = window_->windowHandle()->frameMargins();
        }
        const bool estimateWasWrong = normalFrame_ != frame;
        normalFrame_ = frame;
        SeenFrame() = frame;
        if (correctionPending_ && estimateWasWrong) {
            window_->setGeometry(ClientRect(wanted_, *frame));
        } else {
            normalOuter_ = window_->geometry().marginsAdded(*frame);
        }
        correctionPending_ = false;
    }

    QWidget* window_;
    QRect wanted_;
    std::optional<QMargins> normalFrame_;
    std::optional<QRect> normalOuter_;
    bool correctionPending_ = false;
    bool measured_ = false;
};

FrameKeeper* KeeperOf(const QWidget* window) {
    for (QObject* child : window->children()) {
        if (auto* keeper = dynamic_cast<FrameKeeper*>(child)) {
            return keeper;
        }
    }
    return nullptr;
}

FrameKeeper* EnsureKeeper(QWidget* window) {
    if (FrameKeeper* keeper = KeeperOf(window)) {
        return keeper;
    }
    window->winId();  // the keeper watches the native window's exposure
    return new FrameKeeper(window);
}

}  // namespace

void SetOuterGeometry(QWidget* window, const QRect& outer) {
    if (!window->isWindow() || !OnX11()) {
        window->setGeometry(outer);
        return;
    }
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        // Qt fixes the window's gravity when it creates the native window: a client
        // rectangle first (static gravity) has the frame put exactly around it later.
        window->setGeometry(outer);
    }
    FrameKeeper* keeper = EnsureKeeper(window);
    const bool mapped = window->isVisible() && window->windowHandle()->isExposed();
    std::optional<QMargins> frame = keeper->NormalFrame() ? keeper->NormalFrame() : SeenFrame();
    if (!frame && !mapped) {
        if (auto native = RequestFrameExtents(window)) {
            frame = Scaled(*native, window);
            SeenFrame() = frame;
        }
    }
    if (frame) {
        keeper->SetNormalFrame(*frame);
    }
    keeper->Expect(outer, !mapped);
    window->setGeometry(ClientRect(outer, frame.value_or(QMargins())));
}

QRect OuterNormalGeometry(const QWidget* window) {
    if (window->isWindow() && OnX11()) {
        if (const FrameKeeper* keeper = KeeperOf(window);
            keeper != nullptr && keeper->NormalOuter()) {
            return *keeper->NormalOuter();
        }
    }
    QRect client = window->normalGeometry();
    if (!client.isValid()) {
        client = window->geometry();
    }
    if (!window->isWindow() || !OnX11() || window->windowHandle() == nullptr) {
        return client;
    }
    const QMargins frame = IsNormalState(window) ? window->windowHandle()->frameMargins()
                                                 : SeenFrame().value_or(QMargins());
    return client.marginsAdded(frame);
}

QMargins NormalFrameMargins(QWidget* window) {
    if (!window->isWindow() || !OnX11()) {
        return {};
    }
    if (const FrameKeeper* keeper = KeeperOf(window); keeper != nullptr && keeper->NormalFrame()) {
        return *keeper->NormalFrame();
    }
    if (!window->testAttribute(Qt::WA_WState_Created) || !window->isVisible()) {
        if (auto native = RequestFrameExtents(window)) {
            return Scaled(*native, window);
        }
    }
    return SeenFrame().value_or(QMargins());
}

void ShowRestoredAndActive(QWidget* window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
