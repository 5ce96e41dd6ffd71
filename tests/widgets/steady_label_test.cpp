/*
 * Checks a label that sizes itself to its text against a plain QLabel, and checks when it disturbs
 * the layout around it. The first test renders both labels off screen and compares the images for
 * texts with kerning, joined letters, a style sheet or selectable text. The second puts the label
 * in a grid and counts the layout requests its window receives after a text of the same width and
 * after a wider one.
 */
#include "widgets/steady_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QTest>

namespace {

// Leaves out the window background, so the text lies on the white fill and the images differ only
// in what the labels paint.
QImage Rendered(QLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Paints what a QLabel of the same text, font, colour and size paints.
TEST(SteadyLabel, LooksLikeAPlainLabel) {
    struct Case {
        QString text;
        QString sheet;
        bool selectable;
    };
    const Case cases[] = {
        {"21.00:1", {}, false},
        {"Lc -38.4 other text", {}, false},
        {"Lc 71.1 content text", {}, false},
        {"Lc 0.0 not for text", {}, false},
        {"not needed: links are underlined", {}, false},
        {"1.00:1 lowest, 50 % of the image below 4.5:1", {}, false},
        {"AVATAR To WAVY", {}, false},  // pairs most fonts kern
        {"office files", {}, false},    // letters a font may join
        {"\u2717 AA fail AAA fail", "color: #b00000;", false},
        {"4.47:1", {}, true},
    };
    for (const Case& c : cases) {
        TSteadyLabel steady;
        QLabel plain;
        for (QLabel* label : {static_cast<QLabel*>(&steady), &plain}) {
            label->setStyleSheet(c.sheet);
            label->setTextInteractionFlags(c.selectable ? Qt::TextSelectableByMouse
                                                        : Qt::NoTextInteraction);
            // The labels are never shown, so the style sheet has to be applied here, before
            // SetText measures the text with the resulting font.
            label->ensurePolished();
        }
        steady.SetText(c.text);
        plain.setText(c.text);
        // Must follow SetText, because the plain label borrows the size that the steady one took
        // from its text.
        plain.setFixedSize(steady.size());
        EXPECT_EQ(steady.text(), c.text);
        EXPECT_EQ(Rendered(steady), Rendered(plain)) << c.text.toStdString();
    }
}

// Counts the layout requests that reach a window.
class TLayoutRequests : public QObject {
public:
    // Watches the window rather than the label, since Qt sends the request to the widget that owns
    // the layout.
    explicit TLayoutRequests(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        // Lets the event through, so the layout still happens and the later size checks can hold.
        return false;
    }
    int count = 0;
};

TEST(SteadyLabel, OnlyATextOfAnotherSizeAsksForALayout) {
    QWidget window;
    auto* grid = new QGridLayout(&window);
    auto* label = new TSteadyLabel(&window);
    grid->addWidget(label, 0, 0);
    label->SetText("1.23");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Delivers the requests caused by the first text and by showing the window, so that they are
    // not counted below.
    QApplication::processEvents();
    const QFontMetrics metrics(label->font());
    // The same characters in another order, where the font gives them no kerning.
    if (metrics.horizontalAdvance("3.21") != metrics.horizontalAdvance("1.23")) {
        GTEST_SKIP() << "the font's digits differ in width";
    }

    TLayoutRequests requests(&window);
    const QSize before = label->size();
    label->SetText("3.21");
    // Layout requests are posted, not sent at once, so the count means nothing until the events
    // have been processed.
    QApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(label->size(), before);

    label->SetText("3.21 and a good deal wider");
    QApplication::processEvents();
    EXPECT_EQ(requests.count, 1);
    EXPECT_GT(label->width(), before.width());
    EXPECT_EQ(label->size(), label->sizeHint());
}

}  // namespace
