/*
 * Shows the items tables of the portrait, seasons and landscape layouts in real windows and checks
 * what their cells paint and how they answer clicks. A test builds a feed through the fixture,
 * gives it to a layout, shows the layout and grabs the table's viewport, then compares pixels in
 * part of a cell with the row's background. Clicks go to the rectangles that the delegates
 * themselves report as their marks, and the result is read from the shared error popup. The last
 * test drives the shared clock across midnight instead and has to stop driving it at the end.
 */
#include "VLItemsTestFixture.h"
#include "VLPaintCounter.h"

#include "controls/VLErrorMessagePopupPanel.h"
#include "librarywindow/VLEpisodeCellDelegate.h"
#include "librarywindow/VLItemStatusIndicator.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLandscapeViewController.h"
#include "librarywindow/VLPortraitItemCellDelegate.h"
#include "librarywindow/VLPortraitViewController.h"
#include "librarywindow/VLSeasonsViewController.h"
#include "platform/VLClock.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QToolTip>

#include <functional>

namespace {

class VLItemCellDelegatesTest : public VLItemsTestFixture
{
protected:
    // An item without title and description is invalid; a never published feed has every other item
    // unpublished.
    std::shared_ptr<VLFeed> feedWithAnInvalidItem()
    {
        // The null title makes the middle item the invalid one, and the tests rely on that place:
        // they address it as items().at(1). The errors have to be there before a layout shows the
        // feed, so validation runs here.
        auto feed = feedWithItems({QStringLiteral("Fine"), QString(), QStringLiteral("Also fine")});
        feed->validate();
        settle();
        return feed;
    }

    static void show(QWidget &layout)
    {
        layout.resize(500, 400);
        layout.show();
        // A fatal assertion needs a function that returns void, and on failure it leaves this
        // helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    }

    // Whether anything but the row's background is painted in the rectangle of the row's cell.
    static bool paintsIn(VLItemsTableView &table, int row, int column,
                         const std::function<QRect(const QRect &)> &rectInCell)
    {
        // The cell is in viewport coordinates, and the image is read with the same numbers. That
        // holds as long as one widget pixel is one image pixel.
        const QRect cell = table.visualRect(table.model()->index(row, column));
        const QImage image = table.viewport()->grab().toImage();
        const QRect area = rectInCell(cell);
        // The sample comes from just inside the top right corner, so a delegate must leave that
        // pixel unpainted. In a cell from x 0 with width 100, right() is 99 and the sample is at
        // 98.
        const QRgb background = image.pixel(cell.right() - 1, cell.top() + 1);
        // QRect's bottom() and right() are the last pixels inside, hence the inclusive loops. One
        // differing pixel is enough to count as painted.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixel(x, y) != background)
                    return true;
            }
        }
        return false;
    }
};

} // namespace

// The portrait mark follows the feed's status setting, warnings always show, and a click on a warning
// opens the item's errors at the mark.
TEST_F(VLItemCellDelegatesTest, PortraitMarksFollowTheStatusSettingAndAWarningOpensTheErrors)
{
    auto feed = feedWithAnInvalidItem();
    VLPortraitViewController layout(nullptr);
    layout.setSelectedFeed(feed);
    show(layout);
    VLItemsTableView &table = *layout.itemsTable();
    const auto mark = [&table](int row) {
        return paintsIn(table, row, 0, &VLPortraitItemCellDelegate::markRect);
    };
    EXPECT_TRUE(mark(0));
    EXPECT_TRUE(mark(1));
    // Rows 0 and 2 are valid, so with the setting off they have nothing left to show, while the
    // warning of row 1 does not depend on it.
    feed->feedAttributes()->setShowItemPublicationStatus(false);
    settle();
    EXPECT_FALSE(mark(0));
    EXPECT_TRUE(mark(1));
    EXPECT_FALSE(mark(2));

    VLErrorMessagePopupPanel &popup = VLErrorMessagePopupPanel::sharedPanel();
    // The panel is shared by all tests, so an error left from an earlier click has to go before
    // the null checks below mean anything.
    popup.setError({});
    const auto clickMark = [&table](int row) {
        QTest::mouseClick(
            table.viewport(), Qt::LeftButton, {},
            VLPortraitItemCellDelegate::markRect(table.visualRect(table.model()->index(row, 0))).center());
    };
    // The mark names itself in its tooltip.
    const QPoint warning =
        VLPortraitItemCellDelegate::markRect(table.visualRect(table.model()->index(1, 0))).center();
    // Sending the event straight to the viewport avoids the hover delay, so the tooltip's text can
    // be read right after the call.
    QHelpEvent toolTip(QEvent::ToolTip, warning, table.viewport()->mapToGlobal(warning));
    QApplication::sendEvent(table.viewport(), &toolTip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Error"));

    // Row 0 shows no mark now, and a click on the place where it would be must leave the popup
    // empty.
    clickMark(0);
    EXPECT_TRUE(popup.error().isNull());
    clickMark(1);
    // Errors are looked up by the item's number, not by its row.
    EXPECT_EQ(popup.error(), VLItemStatusIndicator::errorForItemErrors(
                                 feed->itemErrors().value(feed->items().at(1)->itemNumber())));
    EXPECT_FALSE(popup.error().isNull());
}

// An episode's warning opens its errors too; header rows paint their title and take no click.
TEST_F(VLItemCellDelegatesTest, EpisodeWarningsOpenTheErrors)
{
    auto feed = feedWithAnInvalidItem();
    feed->setUseiTunesExtension(true);
    VLSeasonsViewController layout(nullptr);
    layout.setSelectedFeed(feed);
    show(layout);
    // [No Season], Fine, (invalid), Also fine
    VLItemsTableView &table = *layout.itemsTable();
    // The season header takes row 0, so each item stands one row lower than its index in the feed:
    // the invalid item 1 is in row 2.
    ASSERT_EQ(table.model()->rowCount(), 4);
    EXPECT_TRUE(paintsIn(table, 0, 0, [](const QRect &cell) { return cell.adjusted(4, 2, -4, -2); }));
    VLErrorMessagePopupPanel &popup = VLErrorMessagePopupPanel::sharedPanel();
    popup.setError({});
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(table.model()->index(0, 0)).center());
    EXPECT_TRUE(popup.error().isNull());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      VLEpisodeCellDelegate::markRect(table.visualRect(table.model()->index(2, 0))).center());
    EXPECT_EQ(popup.error(), VLItemStatusIndicator::errorForItemErrors(
                                 feed->itemErrors().value(feed->items().at(1)->itemNumber())));
}

// The landscape status column shows the status alone: no warning, nothing for a published item.
TEST_F(VLItemCellDelegatesTest, TheLandscapeStatusColumnShowsTheStatusAlone)
{
    auto feed = feedWithAnInvalidItem();
    // A publication time ahead of every edit makes item 0 count as published. The edit set two
    // days ahead further down is later again, so its status mark comes back.
    feed->feedAttributes()->setLastPublished(QDateTime::currentDateTimeUtc().addDays(1));
    VLLandscapeViewController layout(nullptr);
    layout.setSelectedFeed(feed);
    show(layout);
    VLItemsTableView &table = *layout.itemsTable();
    const auto status = [&table](int row) {
        return paintsIn(table, row, 0, [](const QRect &cell) { return cell.adjusted(2, 2, -2, -2); });
    };
    EXPECT_EQ(feed->items().at(0)->itemAttributes()->itemStatus(), VLFeedItemAttributes::PublishedStatus);
    EXPECT_FALSE(status(0));
    ASSERT_TRUE(feed->items().at(1)->hasValidationErrors());
    // The portrait list would show a warning for this item; here the errors leave no trace.
    EXPECT_FALSE(status(1));
    feed->items().at(0)->itemAttributes()->setLastEdited(QDateTime::currentDateTimeUtc().addDays(2));
    table.viewport()->update();
    EXPECT_TRUE(status(0));
    EXPECT_EQ(table.itemDelegateForColumn(0)->objectName(), QStringLiteral("ItemStatusCellView"));
    EXPECT_EQ(table.itemDelegateForColumn(3)->objectName(), QStringLiteral("AuthorCellView"));
}

// At midnight the episode dates move on by themselves: today's time becomes "Yesterday", repainted.
TEST_F(VLItemCellDelegatesTest, DatesMoveOnAtMidnight)
{
    const QDate day(2031, 5, 14);
    // The clock starts one minute before midnight, and before the layout exists, so the first
    // picture already has the date of that evening. Two minutes later it is 00:01 on 15 May and
    // 14:30 belongs to yesterday.
    VLClock::sharedClock().driveFrom(QDateTime(day, QTime(23, 59), Qt::LocalTime).toUTC());
    auto feed = feedWithItems({QStringLiteral("Tonight")});
    feed->setUseiTunesExtension(true);
    feed->items().at(0)->setPubDate(QDateTime(day, QTime(14, 30), Qt::LocalTime));
    VLSeasonsViewController layout(nullptr);
    layout.setSelectedFeed(feed);
    show(layout);
    VLItemsTableView &table = *layout.itemsTable();
    const auto picture = [&table] {
        return table.viewport()->grab(table.visualRect(table.model()->index(1, 0))).toImage();
    };
    const QImage before = picture();
    // Paints still pending from showing the window have to be over before counting starts, or they
    // would pass for the midnight repaint.
    settle();
    VLPaintCounter counter(table.viewport());
    VLClock::sharedClock().advance(std::chrono::minutes(2));
    // A grab renders the row afresh by itself, so the table's own repaint is proved by the counter
    // before the new picture is taken.
    EXPECT_TRUE(VLTest::waitUntil([&counter] { return counter.paints > 0; }));
    EXPECT_NE(picture(), before);
    VLClock::sharedClock().stopDriving();
}
