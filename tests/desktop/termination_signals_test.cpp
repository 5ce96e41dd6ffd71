/*
 * Raises real signals in the test process and checks that the callback given to TerminationSignals
 * runs later, on the Qt thread, once events are processed. The object holds the signal handlers
 * for its lifetime: its destructor restores the earlier ones, and a second object is refused until
 * then.
 */
#include "desktop/termination_signals.h"

#include <csignal>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

struct Call {
    int signal;
    bool onQtThread;
};

TEST(TerminationSignals, EachSignalRunsTheCallbackFromTheEventLoop) {
    // Declared before quit, so it outlives the callback that refers to it.
    std::vector<Call> calls;
    TerminationSignals quit({SIGTERM, SIGHUP, SIGINT}, [&calls](int signal) {
        calls.push_back({signal, QThread::currentThread() == qApp->thread()});
    });
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        calls.clear();
        ASSERT_EQ(std::raise(signal), 0);
        // std::raise returns only after the handler has run, so a call recorded by now would have
        // come from the handler itself.
        EXPECT_TRUE(calls.empty()) << "ran inside the signal handler";
        // Waiting processes events, which lets the callback run; it stops at the first call or
        // after 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&calls] { return !calls.empty(); }, 5000)) << signal;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].signal, signal);
        EXPECT_TRUE(calls[0].onQtThread);
    }
}

TEST(TerminationSignals, ClosesAWindowTheWayItsCloseBoxDoes) {
    struct Window : QWidget {
        int closeEvents = 0;
        void closeEvent(QCloseEvent* event) override {
            ++closeEvents;
            QWidget::closeEvent(event);
        }
    } window;
    window.show();
    TerminationSignals quit({SIGTERM}, [&window](int) { window.close(); });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.closeEvents == 1; }, 5000));
    EXPECT_FALSE(window.isVisible());
}

TEST(TerminationSignals, GivesBackTheHandlersItFound) {
    struct sigaction before {};
    // A null new action only reads the current handler and changes nothing.
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before), 0);
    {
        TerminationSignals quit({SIGHUP}, [](int) {});
        struct sigaction during {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, before.sa_handler);
        // Refused even though SIGINT is not among the signals the first object holds.
        EXPECT_THROW(TerminationSignals({SIGINT}, [](int) {}), std::logic_error);  // one at a time
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    // A new one may come once the first is gone.
    EXPECT_NO_THROW(TerminationSignals({SIGHUP}, [](int) {}));
}

}  // namespace
