/*
 * Drives the swipe-to-remove button of the item lists by sending synthetic wheel events to a real,
 * exposed window. Each test builds a feed, shows a layout with it, pans over a row, and then reads
 * from the layout's swipe layer which row is revealed. Showing has to come first, because the pan
 * aims at a row's on-screen rectangle and the button only counts while it is visible.
 */
#include "VLItemsTestFixture.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLItemsRowSwipeLayer.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLandscapeViewController.h"
#include "librarywindow/VLPortraitViewController.h"
#include "librarywindow/VLSeasonsViewController.h"
#include "platform/VLUserDefaults.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

class VLItemsRowSwipeTest : public VLItemsTestFixture
{
protected:
    // The feed is selected before the window appears, and the fixed size keeps row positions
    // predictable. A failed ASSERT in here leaves only this function, so the calling test still
    // carries on.
    static void show(VLItemsViewController &layout, const std::shared_ptr<VLFeed> &feed)
    {
        layout.setSelectedFeed(feed);
        layout.resize(500, 400);
        layout.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
        settle();
    }

    // A two-finger scroll over the row.
    static void pan(VLItemsViewController &layout, int row, QPoint pixels,
                    Qt::ScrollPhase phase = Qt::ScrollUpdate)
    {
        // The event goes straight to the viewport, so its position is in viewport coordinates, at
        // the centre of the row. A row scrolled out of view would give a point outside the
        // viewport. The same value serves as pixel and angle delta.
        VLItemsTableView &table = *layout.itemsTable();
        const QPointF at = table.visualRect(table.model()->index(row, 0)).center();
        QWheelEvent wheel(at, table.viewport()->mapToGlobal(at), pixels, pixels, Qt::NoButton, Qt::NoModifier,
                          phase, false);
        QApplication::sendEvent(table.viewport(), &wheel);
    }

    // Gives -1 unless the layer has a valid row and its button is really visible. Checking both
    // catches a button left showing without a row as well as a row remembered without a button.
    static int revealedRow(VLItemsViewController &layout)
    {
        const QModelIndex row = layout.rowSwipeLayer()->revealedRow();
        return row.isValid() && layout.rowSwipeLayer()->removeButton()->isVisible() ? row.row() : -1;
    }
};

} // namespace

// A pan toward the leading edge over a row reveals "Remove" at its trailing edge; a click on it removes
// that item, at once in the portrait list, even while another row is selected; one Undo brings it back.
TEST_F(VLItemsRowSwipeTest, APortraitRowPanRevealsRemoveWhichRemovesThatItem)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // With this setting on, the click below must still remove the item, although nothing in the
    // test answers a question.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAskBeforeRemovingItems"));
    VLPortraitViewController layout(nullptr);
    show(layout, feed);
    // Row 0 is selected while row 1 is swiped, so a removal that worked on the selection would
    // take "a" instead of "b".
    layout.itemsArrayController()->setSelectionIndexes({0});
    pan(layout, 1, QPoint(0, 0), Qt::ScrollBegin);
    pan(layout, 1, QPoint(-12, 1));
    EXPECT_EQ(revealedRow(layout), -1); // not far enough yet
    // The steps add up to 37 pixels: after 12 the button must still be hidden, after 12 + 25 it
    // must show.
    pan(layout, 1, QPoint(-25, 0));
    ASSERT_EQ(revealedRow(layout), 1);
    VLItemsTableView &table = *layout.itemsTable();
    const QRect rowRect = table.visualRect(table.model()->index(1, 0));
    const QRect button = layout.rowSwipeLayer()->removeButton()->geometry();
    // QRect::right() is the last pixel inside the rectangle, so a button flush with the edge ends
    // at width - 1.
    EXPECT_EQ(button.right(), table.viewport()->width() - 1);
    EXPECT_EQ(button.top(), rowRect.top());
    EXPECT_EQ(layout.rowSwipeLayer()->removeButton()->text(), QStringLiteral("Remove"));

    QTest::mouseClick(layout.rowSwipeLayer()->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "c"}));
    EXPECT_EQ(titlesOf(layout.itemsArrayController()->selectedObjects()), QStringList{"a"});
    EXPECT_EQ(revealedRow(layout), -1);
    undoManager().undo();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "b", "c"}));
}

// Panning back, Escape, a click elsewhere and scrolling hide the button; a mouse wheel or a vertical scroll
// never reveals it and stays the table's.
TEST_F(VLItemsRowSwipeTest, TheButtonHidesOnPanBackEscapeClickOrScroll)
{
    // The list must be taller than the 400 pixel window, or the scroll cases below would have
    // nothing to scroll.
    QStringList titles;
    for (int index = 0; index < 30; ++index)
        titles.append(QStringLiteral("item %1").arg(index));
    auto feed = feedWithItems(titles);
    VLPortraitViewController layout(nullptr);
    show(layout, feed);
    VLItemsTableView &table = *layout.itemsTable();
    // Each entry pairs a name for failure messages with an action that must hide the button. The
    // lambdas hold references to the layout and table, which are declared earlier and so outlive
    // the list.
    const QList<std::pair<const char *, std::function<void()>>> hiders{
        {"pan back", [&] { pan(layout, 2, QPoint(40, 0)); }},
        {"Escape", [&] { QTest::keyClick(&table, Qt::Key_Escape); }},
        {"click elsewhere",
         [&] {
             QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                               table.visualRect(table.model()->index(0, 0)).center());
         }},
        {"scroll", [&] { table.verticalScrollBar()->setValue(table.verticalScrollBar()->value() + 20); }},
        {"vertical pan",
         [&] {
             pan(layout, 2, QPoint(0, -40));
             EXPECT_GT(table.verticalScrollBar()->value(), 0);
         }},
    };
    for (const auto &[name, hide] : hiders) {
        // The scroll cases leave the table moved, so each round goes back to the top before the
        // reveal. Doing it afterwards would itself hide the button.
        table.verticalScrollBar()->setValue(0);
        pan(layout, 2, QPoint(-40, 0));
        ASSERT_EQ(revealedRow(layout), 2) << name;
        hide();
        EXPECT_EQ(revealedRow(layout), -1) << name;
    }
    // A mouse wheel has no pixel delta.
    QWheelEvent wheel(QPointF(10, 10), table.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Its angle delta points the same way as a revealing pan, so only the empty pixel delta and
    // the missing scroll phase tell the two apart.
    QApplication::sendEvent(table.viewport(), &wheel);
    EXPECT_EQ(revealedRow(layout), -1);
}

// Season headers and the landscape list offer nothing. An episode row offers
// "Remove" as its list's swipe says.
TEST_F(VLItemsRowSwipeTest, HeaderRowsAndTheLandscapeListOfferNothing)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    feed->setUseiTunesExtension(true);
    feed->iTunesAttributes()->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
    settle();
    VLSeasonsViewController seasons(nullptr);
    show(seasons, feed);
    // The header takes row 0, so the rows below are model rows and not item indexes: "b" is item 1
    // but row 2.
    ASSERT_EQ(seasons.itemsTable()->model()->rowCount(), 3); // [No Season], a, b
    pan(seasons, 0, QPoint(-40, 0));
    EXPECT_EQ(revealedRow(seasons), -1);
    pan(seasons, 2, QPoint(-40, 0));
    EXPECT_EQ(revealedRow(seasons), 2);

    VLLandscapeViewController landscape(nullptr);
    show(landscape, feed);
    pan(landscape, 0, QPoint(-40, 0));
    EXPECT_EQ(revealedRow(landscape), -1);
}
