/*
 * Checks how collapsible sections share a window: opening one makes the window taller by the
 * height of its detail, and closing it restores the old frame. DisclosureWindow stacks two
 * sections between two line edits and records nothing itself; the tests measure positions before
 * and after a toggle. With animation switched off, settle() has to run after a toggle before
 * geometry is read. One test turns animation back on to watch the order of shrinking and hiding,
 * and another uses the toggle that leaves the window's size alone.
 */
#include "controls/VLPublishDisclosureView.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a field above two sections and a field below them; the upper detail is 120 high, the lower 80.
struct DisclosureWindow
{
    DisclosureWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        above = new QLineEdit;
        upper = new VLPublishDisclosureView(QStringLiteral("Images"));
        lower = new VLPublishDisclosureView(QStringLiteral("Enclosures"));
        below = new QLineEdit;
        layout->addWidget(above);
        layout->addWidget(upper);
        layout->addWidget(lower);
        layout->addWidget(below);
        upperField = addDetail(upper, 120);
        lowerField = addDetail(lower, 80);
        // A zero duration lets a toggle reach its final geometry within settle(), so tests can
        // compare exact heights without waiting.
        for (VLPublishDisclosureView *section : {upper, lower})
            section->setAnimationDuration(0);
        window.move(100, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    // The fixed height makes the growth exact. The field is put in without a layout, so it sits at
    // the very top of the detail; its position therefore also tells where the detail begins.
    static QLineEdit *addDetail(VLPublishDisclosureView *section, int height)
    {
        auto *detail = new QWidget;
        detail->setFixedHeight(height);
        auto *field = new QLineEdit(detail);
        section->setDetailView(detail);
        return field;
    }

    // Pending events may request a new layout, activating it applies that at once, and the second
    // pass delivers the resulting moves and resizes.
    void settle()
    {
        QApplication::processEvents();
        window.layout()->activate();
        QApplication::processEvents();
    }

    // Measured inside the window, so the result does not depend on where the window is on the
    // screen.
    int topOf(QWidget *widget) const { return widget->mapTo(&window, QPoint()).y(); }

    // The widgets Tab reaches from the field above, once round the window.
    QList<QWidget *> tabChain()
    {
        QList<QWidget *> chain;
        above->setFocus();
        // The four fields and two disclosure buttons make six, so eight steps go past the end of
        // the window and round to the start.
        for (int step = 0; step < 8; ++step) {
            // Each Tab goes to whichever widget has the focus now. There is none unless the window
            // is active, so callers activate it first.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain.append(QApplication::focusWidget());
        }
        return chain;
    }

    QWidget window;
    QLineEdit *above = nullptr;
    VLPublishDisclosureView *upper = nullptr;
    VLPublishDisclosureView *lower = nullptr;
    QLineEdit *below = nullptr;
    QLineEdit *upperField = nullptr;
    QLineEdit *lowerField = nullptr;
};

} // namespace

TEST(VLPublishDisclosureViewTests, ExpandingGrowsTheWindowDownwardsAndCollapsingShrinksItBack)
{
    DisclosureWindow w;
    const QRect frame = w.window.geometry();
    const int aboveTop = w.topOf(w.above);
    const int belowTop = w.topOf(w.below);
    const int lowerTop = w.topOf(w.lower);

    w.upper->toggleDetailVisible();
    w.settle();
    EXPECT_TRUE(w.upper->detailVisible());
    EXPECT_TRUE(w.upper->disclosureButton()->isChecked());
    // The upper detail is 120 high, so the height rises by just that while the top edge stays: the
    // growth is all downwards. Both widgets under the section move by the same 120.
    EXPECT_EQ(w.window.geometry().height(), frame.height() + 120);
    EXPECT_EQ(w.window.geometry().top(), frame.top());
    EXPECT_EQ(w.topOf(w.above), aboveTop);
    EXPECT_EQ(w.topOf(w.lower), lowerTop + 120);
    EXPECT_EQ(w.topOf(w.below), belowTop + 120);
    EXPECT_TRUE(w.upper->detailView()->isVisible());

    w.upper->toggleDetailVisible();
    w.settle();
    EXPECT_FALSE(w.upper->detailVisible());
    EXPECT_FALSE(w.upper->disclosureButton()->isChecked());
    EXPECT_EQ(w.window.geometry(), frame);
    EXPECT_EQ(w.topOf(w.below), belowTop);
    EXPECT_FALSE(w.upper->detailView()->isVisible());
}

TEST(VLPublishDisclosureViewTests, TheLowerSectionMovesWithTheUpperOneButNotTheOtherWayRound)
{
    DisclosureWindow w;
    const int upperTop = w.topOf(w.upper);
    const int lowerTop = w.topOf(w.lower);

    // The lower section is opened first and stays open, so the last check can find its field below
    // both its own button and the upper section's 120.
    w.lower->toggleDetailVisible();
    w.settle();
    EXPECT_EQ(w.topOf(w.upper), upperTop);
    EXPECT_EQ(w.topOf(w.lower), lowerTop);

    w.upper->toggleDetailVisible();
    w.settle();
    EXPECT_EQ(w.topOf(w.upper), upperTop);
    EXPECT_EQ(w.topOf(w.lower), lowerTop + 120);
    EXPECT_EQ(w.topOf(w.lowerField), lowerTop + 120 + w.lower->disclosureButton()->height());
}

TEST(VLPublishDisclosureViewTests, TheDetailIsHiddenOnlyOnceTheWindowHasShrunk)
{
    DisclosureWindow w;
    const int startHeight = w.window.height();
    w.upper->setAnimationDuration(60);
    w.upper->toggleDetailVisible();
    // The spy is attached after the toggle, which relies on the signal coming at the end of the
    // animation and not from within the call.
    QSignalSpy expanded(w.upper, &VLPublishDisclosureView::detailVisibleChanged);
    ASSERT_TRUE(expanded.wait(2000));

    bool detailShownWhileShrinking = true;
    // No window has this height, so the comparison at the end fails if the handler never ran.
    int heightWhenHidden = -1;
    // Runs during the emission and so captures the height at that very moment. It is connected
    // after the expansion has finished, which keeps that earlier signal out of the result.
    QObject::connect(w.upper, &VLPublishDisclosureView::detailVisibleChanged, &w.window, [&] {
        heightWhenHidden = w.window.geometry().height();
    });
    QSignalSpy collapsed(w.upper, &VLPublishDisclosureView::detailVisibleChanged);
    w.upper->toggleDetailVisible();
    // While the window is still taller than at the start, the detail has to be visible. The short
    // waits run the event loop, without which the animation would not advance.
    while (collapsed.isEmpty()) {
        if (w.window.geometry().height() > startHeight && !w.upper->detailView()->isVisible())
            detailShownWhileShrinking = false;
        QTest::qWait(5);
    }
    EXPECT_TRUE(detailShownWhileShrinking);
    EXPECT_EQ(heightWhenHidden, startHeight);
    EXPECT_FALSE(w.upper->detailView()->isVisible());
}

TEST(VLPublishDisclosureViewTests, TabReachesTheDetailOnlyWhileItIsOpen)
{
    DisclosureWindow w;
    // Focus moves with Tab only in an active window, so this must precede the first walk.
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    EXPECT_FALSE(w.tabChain().contains(w.upperField));

    w.upper->toggleDetailVisible();
    w.settle();
    EXPECT_TRUE(w.tabChain().contains(w.upperField));

    w.upper->toggleDetailVisible();
    w.settle();
    EXPECT_FALSE(w.tabChain().contains(w.upperField));
}

TEST(VLPublishDisclosureViewTests, WithoutAnimationTheWindowKeepsItsSizeAndTheSectionMakesRoom)
{
    DisclosureWindow w;
    // Gives the window 200 of spare height, more than the 120 the detail needs, so the section can
    // open without the window growing.
    w.window.setMinimumHeight(w.window.height() + 200);
    w.settle();
    const QRect frame = w.window.geometry();
    const int lowerTop = w.topOf(w.lower);

    w.upper->toggleDetailWithoutAnimation();
    w.settle();
    EXPECT_TRUE(w.upper->detailVisible());
    EXPECT_EQ(w.window.geometry(), frame);
    EXPECT_EQ(w.upper->height(), w.upper->disclosureButton()->height() + 120);
    // The layout shares out the spare room anew, so the shift need not be exactly 120; only its
    // direction is checked.
    EXPECT_GT(w.topOf(w.lower), lowerTop);

    // Checked without settle(): the flag changes at once, but the detail is still shown right
    // after the call.
    w.upper->setDetailVisible(false);
    EXPECT_FALSE(w.upper->detailVisible());
    EXPECT_TRUE(w.upper->detailView()->isVisible());
}
