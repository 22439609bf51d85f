/*
 * Drives the error callout with real windows: it is sized to its texts, pointed at a button or
 * table cell, and then made to fade. Showing it sets the texts, places the window and starts
 * watching the anchor; an Escape key, a change to the anchor or a loss of activation starts the
 * fade, which ends later in the event loop. Tests therefore wait for exposure and activation
 * before acting, and poll or spin the loop before judging the result.
 */
#include "controls/VLCalloutView.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLErrorMessageWindow.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

VLError validationError(const QString &description, const QString &reason = {})
{
    return VLError::withDescription(QStringLiteral("Feed"), 20001, description, reason);
}

// A window with a button to point at, inside a scrolling pane, placed on the screen where the test wants it.
struct AnchorWindow
{
    explicit AnchorWindow(const QPoint &position = QPoint(300, 300))
    {
        window.setGeometry(QRect(position, QSize(200, 150)));
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scrollArea = new QScrollArea(&window);
        layout->addWidget(scrollArea);
        auto *content = new QWidget;
        // Taller than the 150-high window, so the scroll bar has a range and setting it to 40
        // really moves the button. The scroll area takes ownership of this widget.
        content->resize(180, 600);
        button = new QPushButton(QStringLiteral("!"), content);
        button->setGeometry(20, 10, 30, 20);
        scrollArea->setWidget(content);
        window.show();
        // The tests compare global positions, which are dependable only once the window is on
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QScrollArea *scrollArea;
    QPushButton *button;
};

class VLErrorMessagePopupPanelTests : public ::testing::Test
{
protected:
    bool calloutShown() const { return panel.window()->isVisible(); }
    bool waitUntilHidden()
    {
        // Polls, because the fade finishes in the event loop and not inside the call that starts
        // it.
        return VLTest::waitUntil([&] { return !calloutShown(); }, 2s);
    }

    // Each test has a panel of its own, so no fade of one test reaches the next.
    VLErrorMessagePopupPanel panel;
};

} // namespace

TEST_F(VLErrorMessagePopupPanelTests, sharedPanelIsOneForTheProcess)
{
    EXPECT_EQ(&VLErrorMessagePopupPanel::sharedPanel(), &VLErrorMessagePopupPanel::sharedPanel());
}

TEST_F(VLErrorMessagePopupPanelTests, showsTheErrorTextsAsPlainText)
{
    AnchorWindow anchor;
    panel.showPanelToPopupFromView(anchor.button, validationError(QStringLiteral("<b>Bad</b> title"),
                                                                  QStringLiteral("<img src=x> & more")));
    ASSERT_TRUE(calloutShown());
    EXPECT_EQ(panel.titleField()->text(), QStringLiteral("<b>Bad</b> title"));
    EXPECT_EQ(panel.messageField()->text(), QStringLiteral("<img src=x> & more"));
    // A QLabel left at its default format guesses whether a text is rich text, and would render
    // such markup instead of showing it as typed.
    EXPECT_EQ(panel.titleField()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.messageField()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.window()->accessibleName(), QStringLiteral("Error Information"));
}

TEST_F(VLErrorMessagePopupPanelTests, sizesItselfToTheTexts)
{
    AnchorWindow anchor;
    const struct
    {
        const char *name;
        VLError error;
        QSize expected; // an empty side is checked as "more than the minimum, within the maximum"
    } cases[] = {
        {"one word", validationError(QStringLiteral("Missing")), {164, 84}},
        {"long title", validationError(QString(200, QLatin1Char('W'))), {400, 84}},
        {"long reason",
         validationError(QStringLiteral("Missing"), QStringLiteral("word ").repeated(400)),
         {164, 406}},
        {"some reason",
         validationError(QStringLiteral("Missing"), QStringLiteral("word ").repeated(40)),
         {164, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sizing needs no anchor and no visible window, so the texts are set and fitted directly.
        panel.setError(c.error);
        panel.resizeWindowToFit();
        const QSize size = panel.window()->size();
        EXPECT_EQ(size.width(), c.expected.width());
        // A height of zero marks the case whose wrapped height depends on the font. It is only
        // bounded, between the 84 minimum and the 406 of an overlong message, while the width is
        // compared exactly in every case.
        if (c.expected.height() != 0) {
            EXPECT_EQ(size.height(), c.expected.height());
        } else {
            EXPECT_GT(size.height(), 84);
            EXPECT_LT(size.height(), 406);
            // The wrapped message fits in its field.
            EXPECT_GE(panel.messageField()->height(),
                      panel.messageField()->heightForWidth(panel.messageField()->width()));
        }
    }
}

TEST_F(VLErrorMessagePopupPanelTests, pointsAtTheCentreOfATableCell)
{
    QTableWidget table(5, 3);
    table.setGeometry(200, 250, 360, 220);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    panel.showPanelToPopupFromTableView(&table, 2, 1, validationError(QStringLiteral("Invalid")));
    ASSERT_TRUE(calloutShown());
    // Section positions are relative to the viewport, so they are mapped through it; mapping
    // through the table would be off by the size of its headers.
    const QRect cell(
        table.viewport()->mapToGlobal(QPoint(table.columnViewportPosition(1), table.rowViewportPosition(2))),
        QSize(table.columnWidth(1), table.rowHeight(2)));
    const QRect frame = panel.window()->frameGeometry();
    const qreal apexX = frame.x() + frame.width() / 2.0 + panel.calloutView()->calloutXAdjustment();
    // One pixel of tolerance, since halves of odd widths meet whole window positions.
    EXPECT_NEAR(apexX, cell.x() + cell.width() / 2.0, 1);
    EXPECT_EQ(panel.calloutView()->calloutEdge(), Qt::BottomEdge);
    // The arrow's tip touches the cell's top. The sum is used because QRect::bottom() is one less
    // than y plus height.
    EXPECT_EQ(frame.y() + frame.height(), cell.y());
}

TEST_F(VLErrorMessagePopupPanelTests, hangsBelowAnAnchorNearTheTopWithItsFieldsAtTheBottom)
{
    // In this corner the 84-high callout does not fit above the button. The button's centre lies
    // about 35 points in, less than half the 164-wide callout, so centring would also push the
    // callout past the left edge.
    AnchorWindow anchor(QPoint(0, 0));
    panel.showPanelToPopupFromView(anchor.button, validationError(QStringLiteral("Missing")));
    ASSERT_TRUE(calloutShown());
    EXPECT_EQ(panel.calloutView()->calloutEdge(), Qt::TopEdge);
    EXPECT_EQ(panel.window()->y(), anchor.button->mapToGlobal(QPoint(0, anchor.button->height())).y());
    // With the arrow on top, the content has to start below the arrow's band, or the arrow would
    // cut into the fields.
    EXPECT_EQ(panel.calloutView()->contentView()->y(), 14);
    // At the left edge of the screen the window stays on it and the arrow moves to the anchor.
    EXPECT_EQ(panel.window()->x(), 0);
    EXPECT_LT(panel.calloutView()->calloutXAdjustment(), 0);
}

TEST_F(VLErrorMessagePopupPanelTests, fadesAwayWhenTheUserDoesSomethingElse)
{
    const struct
    {
        const char *name;
        std::function<void(VLErrorMessagePopupPanel &, AnchorWindow &)> act;
    } cases[] = {
        {"Escape", [](auto &panel, auto &) { QTest::keyClick(panel.window(), Qt::Key_Escape); }},
        {"anchor window closes", [](auto &, auto &anchor) { anchor.window.close(); }},
        {"anchor window minimised", [](auto &, auto &anchor) { anchor.window.showMinimized(); }},
        {"anchor's list scrolls",
         [](auto &, auto &anchor) { anchor.scrollArea->verticalScrollBar()->setValue(40); }},
        {"another window becomes active",
         [](auto &, auto &anchor) { QApplication::setActiveWindow(&anchor.window); }},
    };
    // One panel serves all the rounds while the anchor is new in each, so a fade that left the
    // panel in a bad state would show up in the next round.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AnchorWindow anchor;
        panel.showPanelToPopupFromView(anchor.button, validationError(QStringLiteral("Missing")));
        ASSERT_TRUE(calloutShown());
        // It takes the keyboard, so Escape reaches it and a click elsewhere takes the keyboard away.
        ASSERT_TRUE(VLTest::waitUntil([&] { return panel.window()->isActiveWindow(); }, 2s));
        c.act(panel, anchor);
        // The fade must already have begun when the action returns; only the hiding may come
        // later.
        EXPECT_TRUE(panel.window()->isFading());
        EXPECT_TRUE(waitUntilHidden());
        // The fade lowers the opacity, so it has to be restored, or the next showing would start
        // out transparent.
        EXPECT_EQ(panel.window()->windowOpacity(), 1.0);
    }
}

TEST_F(VLErrorMessagePopupPanelTests, aShowingDuringTheFadeShowsTheCalloutAgain)
{
    AnchorWindow anchor;
    panel.showPanelToPopupFromView(anchor.button, validationError(QStringLiteral("First")));
    // Starts the fade and returns at once, leaving the callout visible for the second showing to
    // catch.
    panel.window()->orderOut();
    ASSERT_TRUE(panel.window()->isFading());

    panel.showPanelToPopupFromView(anchor.button, validationError(QStringLiteral("Second")));
    // Gives anything left of the first fade time to act; it must not hide the callout that was
    // just shown again.
    VLTest::spinEventLoop(400ms);
    EXPECT_TRUE(calloutShown());
    EXPECT_FALSE(panel.window()->isFading());
    EXPECT_EQ(panel.window()->windowOpacity(), 1.0);
    EXPECT_EQ(panel.titleField()->text(), QStringLiteral("Second"));
}

TEST_F(VLErrorMessagePopupPanelTests, anOpenCalloutOnlyTakesTheNewTexts)
{
    AnchorWindow anchor;
    panel.showPanelToPopupFromView(anchor.button, validationError(QStringLiteral("First")));
    const QRect frame = panel.window()->geometry();
    panel.showPanelToPopupFromView(anchor.button, validationError(QString(100, QLatin1Char('W'))));
    // A title of 100 wide letters would call for a wider window than "First" does, so equal
    // geometry shows that an open callout is neither resized nor moved.
    EXPECT_EQ(panel.window()->geometry(), frame);
    EXPECT_EQ(panel.titleField()->text(), QString(100, QLatin1Char('W')));
}

TEST_F(VLErrorMessagePopupPanelTests, watchesOnlyTheLatestAnchor)
{
    // The windows are 200 wide and start 300 apart, so they do not overlap.
    AnchorWindow first(QPoint(100, 300));
    AnchorWindow second(QPoint(400, 300));
    panel.showPanelToPopupFromView(first.button, validationError(QStringLiteral("First")));
    // The callout is still open here and only takes new texts, yet the anchor it watches must
    // change as well.
    panel.showPanelToPopupFromView(second.button, validationError(QStringLiteral("Second")));

    first.window.close();
    first.scrollArea->verticalScrollBar()->setValue(40);
    // Nothing is expected to happen, so there is no condition to poll for; the loop simply runs
    // for a while before the check.
    VLTest::spinEventLoop(400ms);
    EXPECT_TRUE(calloutShown());

    // Shows that the second anchor really is watched, which the check above alone would not prove.
    second.window.close();
    EXPECT_TRUE(waitUntilHidden());
}
