// The placement under a real X server and window manager (run_with_window_manager.sh): the
// frame's outer rectangle, maximising through the window manager, a minimised start and a
// panel that moves the work area.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "desktop/window_frame.h"
#include "placement/placement_test_form.h"
#include "profile/private_profile.h"
#include "support/temp_files.h"

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace beside QRect; in the unnamed namespace below it would not be found and a failed
// comparison would not print the four numbers.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

using tintorel_test::TempDir;
using tintorel_test::WriteWholeFile;

// An upper limit for a wait that polls: the wait ends as soon as its condition holds, so a larger
// value slows down failing runs, not passing ones.
constexpr int kPatienceMs = 5000;

// Connection() dereferences Qt's X11 interface, which is null under another platform plugin, so
// SetUp() asks this before anything touches the server.
bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The connection belongs to Qt and is borrowed here: do not disconnect it. Requests sent through
// it keep their order relative to Qt's own.
xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Waits for the server's answer. The 0 means that a name not yet known is created instead of
// refused; a failed request gives XCB_ATOM_NONE. The reply is allocated by xcb and has to be freed
// here.
xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = Connection();
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

// The window manager is ready once it answers a frame request for a window of its own
// (not one of Qt's, so that the first test still finds no frame seen in this process).
bool WindowManagerAnswersFrameRequests() {
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = Atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
    const bool answered = QTest::qWaitFor(
        [&] {
            // The message is sent again on each poll, because one sent before the window manager
            // listens on the root is lost. Waiting for the property's reply below also flushes it,
            // so no xcb_flush is needed here.
            xcb_send_event(
                c, 0, screen->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(&message));
            auto* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            // The answer is four 32-bit numbers, one for each side of the frame, hence 16 bytes.
            // While the property is missing the length is 0 and the polling goes on.
            const bool set = reply != nullptr && xcb_get_property_value_length(reply) == 16;
            std::free(reply);
            return set;
        },
        kPatienceMs);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

// The window manager's frame around the window: the ancestor that is a child of the root.
QRect FrameOnScreen(const QWidget* window) {
    xcb_connection_t* c = Connection();
    auto current = static_cast<xcb_window_t>(window->winId());
    // Climbs from Qt's window through its parents until the parent is the root. A window that has
    // not been given a frame is itself a child of the root, so its own rectangle is returned. An
    // empty QRect means that a query failed.
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        if (tree == nullptr) {
            return {};
        }
        const bool top = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (top) {
            break;
        }
        current = parent;
    }
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, current), nullptr);
    if (geometry == nullptr) {
        return {};
    }
    // The window is a child of the root, so x and y are already screen coordinates. X counts width
    // and height without the border, so it is added once for each side: 570 wide with a border of
    // 2 gives 574.
    const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    std::free(geometry);
    return frame;
}

// What a pager or the title bar's button does: asks the window manager to (un)maximise.
void AskWindowManagerToMaximise(QWidget* window, bool maximise) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = Atom("_NET_WM_STATE");
    // In this message 1 adds the states and 0 removes them. Both directions travel in one message,
    // so the window is not left maximised along a single axis in between.
    message.data.data32[0] = maximise ? 1 : 0;
    message.data.data32[1] = Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 2;  // from a pager, as the user asked
    // The event goes to the root, where the window manager listens, while message.window names the
    // window to change. The change comes later, so callers wait for isMaximized() to follow.
    xcb_send_event(Connection(), 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(Connection());
}

// Remembers the window's client geometry when it first appears, to show there is no jump.
class FirstExposure : public QObject {
public:
    explicit FirstExposure(QWidget* window) {
        // winId() forces the native window into being; without it windowHandle() would still be
        // null below. This has to happen before show(), or the first expose event could be missed.
        window->winId();
        window_ = window;
        window->windowHandle()->installEventFilter(this);
    }
    std::optional<QRect> geometry;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt also sends an expose event when a window stops being exposed, hence the isExposed()
        // check. Once a geometry is stored, later events do not overwrite it.
        if (event->type() == QEvent::Expose && !geometry && window_->windowHandle()->isExposed()) {
            geometry = window_->geometry();
        }
        // The event is passed on, so the form still paints and behaves as it would without the
        // filter.
        return false;
    }

private:
    QWidget* window_ = nullptr;
};

class FormPlacementX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnX11()) {
            GTEST_SKIP() << "needs X11 and a window manager: run through "
                            "run_with_window_manager.sh (Xvfb and openbox)";
        }
        // The static makes the probe run once per process, so a window manager that does not
        // answer costs one wait and not one per test. The assertion is fatal, which keeps the test
        // body from running.
        static const bool ready = WindowManagerAnswersFrameRequests();
        ASSERT_TRUE(ready) << "the window manager did not start";
    }

    // Members are destroyed in reverse order, so the filter, which holds a plain pointer to the
    // form, goes before the form does.
    struct Shown {
        std::unique_ptr<PlacementTestForm> form;
        std::unique_ptr<FirstExposure> exposure;
    };
    // Pass false for a form that starts minimised: the test then waits for that state itself
    // instead of for an exposed window.
    Shown ShowForm(bool exposed = true) {
        Shown shown;
        shown.form = std::make_unique<PlacementTestForm>(ini_, &errors_);
        shown.exposure = std::make_unique<FirstExposure>(shown.form.get());
        shown.form->show();
        if (exposed) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.form.get(), kPatienceMs));
        }
        return shown;
    }
    // The window manager places windows in its own time, so the frame is polled until it matches
    // exactly. A timeout gives just false, which is why tests repeat the comparison with EXPECT_EQ
    // to print the actual rectangle.
    bool FrameBecomes(const QWidget* window, const QRect& expected) {
        return QTest::qWaitFor([&] { return FrameOnScreen(window) == expected; }, kPatienceMs);
    }
    std::string Value(const std::string& section, const std::string& key) const {
        return GetPrivateProfileString(section, key, "(none)", ini_);
    }

    const TempDir temp_;
    // Initialised from temp_, which therefore has to be declared first.
    const std::string ini_ = temp_.File("Tintorel.ini");
    // Forms keep a pointer to this list for their error reporters, so it has to outlive them;
    // forms local to a test body do end before the fixture.
    std::vector<std::string> errors_;
};

TEST_F(FormPlacementX11Test, FirstRunFrameHasTheLayoutsOuterRectangleFromTheFirstMap) {
    // With the work area at the origin, stored positions equal screen positions, which the
    // expected strings below rely on.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().topLeft(), QPoint(0, 0));
    auto shown = ShowForm();
    const QRect layout(194, 112, 574, 316);
    EXPECT_TRUE(FrameBecomes(shown.form.get(), layout));
    EXPECT_EQ(FrameOnScreen(shown.form.get()), layout);
    EXPECT_EQ(OuterNormalGeometry(shown.form.get()), layout);
    ASSERT_TRUE(shown.exposure->geometry);
    EXPECT_EQ(*shown.exposure->geometry, shown.form->geometry())
        << "the window was resized after it appeared";
    EXPECT_LT(shown.form->geometry().height(), 316) << "the frame was not taken off";

    EXPECT_TRUE(shown.form->close());
    // The form carries two components that save under their own sections, and both must agree.
    // NormPos holds left, top, right and bottom: 194 + 574 = 768 and 112 + 316 = 428.
    for (const char* section : {"other", "Placement"}) {
        EXPECT_EQ(Value(section, "NormPos"), "194,112,768,428") << section;
        EXPECT_EQ(Value(section, "NormPos(1024x768)"), "194,112,768,428") << section;
        EXPECT_EQ(Value(section, "ShowCmd"), "1") << section;
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(FormPlacementX11Test, MovedAndResizedOpensWhereItWasLeft) {
    const QRect moved(300, 200, 500, 350);
    {
        auto shown = ShowForm();
        SetOuterGeometry(shown.form.get(), moved);
        EXPECT_TRUE(FrameBecomes(shown.form.get(), moved));
        EXPECT_TRUE(shown.form->close());
    }
    EXPECT_EQ(Value("Placement", "NormPos"), "300,200,800,550");
    auto shown = ShowForm();
    EXPECT_TRUE(FrameBecomes(shown.form.get(), moved));
    EXPECT_EQ(FrameOnScreen(shown.form.get()), moved);
    ASSERT_TRUE(shown.exposure->geometry);
    EXPECT_EQ(*shown.exposure->geometry, shown.form->geometry());
}

TEST_F(FormPlacementX11Test, MaximisedByTheWindowManagerReopensMaximisedAndRestoresTheRectangle) {
    const QRect layout(194, 112, 574, 316);
    {
        auto shown = ShowForm();
        EXPECT_TRUE(FrameBecomes(shown.form.get(), layout));
        AskWindowManagerToMaximise(shown.form.get(), true);
        // Fatal, because closing a form that is not yet maximised would make the checks of the
        // saved state meaningless.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.form->isMaximized(); }, kPatienceMs));
        EXPECT_TRUE(shown.form->close());
    }
    for (const char* section : {"other", "Placement"}) {
        EXPECT_EQ(Value(section, "ShowCmd"), "3") << section;
        // The saved rectangle is the one from before maximising, not the size of the work area.
        EXPECT_EQ(Value(section, "NormPos"), "194,112,768,428") << section;
    }
    auto shown = ShowForm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.form->isMaximized(); }, kPatienceMs));
    EXPECT_TRUE(
        FrameBecomes(shown.form.get(), QGuiApplication::primaryScreen()->availableGeometry()));
    // Undoing the maximised state in the second run shows that the window manager was given the
    // normal rectangle too, and not just the maximised one.
    AskWindowManagerToMaximise(shown.form.get(), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.form->isMaximized(); }, kPatienceMs));
    EXPECT_TRUE(FrameBecomes(shown.form.get(), layout));
    EXPECT_EQ(FrameOnScreen(shown.form.get()), layout);
}

TEST_F(FormPlacementX11Test, MinimisedStartPlacesTheWindowThenMinimisesIt) {
    WriteWholeFile(ini_, "[other]\nShowCmd=2\nNormPos=100,100,500,400\n");
    {
        auto shown = ShowForm(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.form->isMinimized(); }, kPatienceMs));
        // The edges 100,100,500,400 make a rectangle 400 wide and 300 high.
        EXPECT_EQ(OuterNormalGeometry(shown.form.get()), QRect(100, 100, 400, 300));
        EXPECT_TRUE(shown.form->close());
    }
    EXPECT_EQ(Value("other", "ShowCmd"), "2");
    // The file written above has no Placement section, so this value was saved by the form during
    // this run.
    EXPECT_EQ(Value("Placement", "NormPos"), "100,100,500,400");
}

// A dock along the top edge, as a desktop's panel is.
class TopPanel {
public:
    explicit TopPanel(int height) {
        // The type and the strut are set before show(), so the window manager finds them when it
        // first handles the window as a dock.
        panel_.setGeometry(0, 0, 1024, height);
        const auto id = static_cast<xcb_window_t>(panel_.winId());
        const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, id, Atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        // The first four entries reserve space at the left, right, top and bottom; the pairs after
        // them give the start and end of each strip. A height of 40 reserves 40 pixels at the top,
        // from column 0 through 1023.
        const uint32_t strut[12] = {0, 0, static_cast<uint32_t>(height), 0, 0, 0, 0, 0, 0, 1023,
                                    0, 0};
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, id, Atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_flush(Connection());
        panel_.show();
    }

private:
    QWidget panel_;
};

TEST_F(FormPlacementX11Test, PositionsAreCountedFromTheWorkAreaThatAPanelMoves) {
    // The panel has to live until the end of the test: destroying it would give the reserved strip
    // back and move the work area again.
    TopPanel panel(40);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::primaryScreen()->availableGeometry().top() == 40; },
        kPatienceMs))
        << "the window manager did not make room for the panel";
    {
        auto shown = ShowForm();
        EXPECT_TRUE(FrameBecomes(shown.form.get(), QRect(194, 112, 574, 316)));
        EXPECT_TRUE(shown.form->close());
    }
    // The frame is still at 112 on the screen, but the work area now starts at 40, so the file
    // gets 112 - 40 = 72 and 428 - 40 = 388. The horizontal edges do not change.
    EXPECT_EQ(Value("Placement", "NormPos"), "194,72,768,388");

    WriteWholeFile(ini_, "[other]\nNormPos=10,10,410,310\n");
    auto shown = ShowForm();
    // The way back adds the offset: a top of 10 in the file becomes 10 + 40 = 50 on the screen,
    // and the size stays 400 by 300.
    EXPECT_TRUE(FrameBecomes(shown.form.get(), QRect(10, 50, 400, 300)));
    EXPECT_EQ(FrameOnScreen(shown.form.get()), QRect(10, 50, 400, 300));
}

}  // namespace
