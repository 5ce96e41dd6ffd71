/*
 * Compares two line edits with the same text and size, one drawn by the default style and one by
 * the caching style, image against image. The fixture puts both in one active window with a third
 * edit that holds the focus when neither should. Each case changes both fields alike, then
 * captures them in turn.
 */
#include "widgets/panel_cache_style.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "support/on_screen.h"

namespace {

using tintorel_test::OnScreen;

// A field painted by the application's style beside one whose panels come from the cache:
// in each state they must look the same.
class PanelCacheStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.resize(260, 40);
        // Starts at x = 180, so that cached_ can grow to 80 pixels from x = 100 without being
        // covered.
        elsewhere_.setGeometry(180, 10, 65, 21);
        stock_.setGeometry(10, 10, 65, 21);
        cached_.setGeometry(100, 10, 65, 21);
        cached_.setStyle(new TPanelCacheStyle(&cached_));
        host_.show();
        host_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
    }

    // Each field's look with the focus in it, or elsewhere.
    std::pair<QImage, QImage> Looks(bool focused) {
        // Only one field can have the focus at a time, so each is captured right after the focus
        // has moved.
        auto look = [&](QLineEdit& field) {
            (focused ? field : elsewhere_).setFocus();
            return OnScreen(field);
        };
        const QImage stock = look(stock_);
        return {stock, look(cached_)};
    }

    // Declared first and so destroyed last: the fields leave their parent before it would delete
    // them as children.
    QWidget host_;
    QLineEdit stock_{"#4DFFFF", &host_};
    QLineEdit cached_{"#4DFFFF", &host_};
    QLineEdit elsewhere_{&host_};
};

TEST_F(PanelCacheStyleTest, FieldsLookAsTheStylePaintsThemInEachState) {
    struct Case {
        const char* what;
        bool focused;
        void (*set)(QLineEdit&);
    } cases[] = {
        {"at rest", false, [](QLineEdit&) {}},
        {"focused", true, [](QLineEdit&) {}},
        {"read-only", false, [](QLineEdit& e) { e.setReadOnly(true); }},
        {"disabled", false, [](QLineEdit& e) { e.setEnabled(false); }},
        {"resized", false, [](QLineEdit& e) { e.resize(80, 25); }},
        {"again at rest, from the cache", false, [](QLineEdit&) {}},
    };
    // Order matters: both fields live through the whole loop, so each change carries into later
    // cases, and the last case captures the state before it a second time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(stock_);
        c.set(cached_);
        const auto [stock, cached] = Looks(c.focused);
        EXPECT_TRUE(stock == cached);
    }
}

}  // namespace
