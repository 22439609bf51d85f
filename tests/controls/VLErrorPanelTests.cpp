/*
 * Exercises the windows that list validation errors for one item or for a whole feed. An item
 * panel reads the item's last validation when shown or refreshed and keeps its title in step with
 * the item; a feed panel also updates itself whenever its feed is validated. Both hide once no
 * errors remain. The tests change the model, validate it and compare the table's rows, because
 * changing a field alone does not alter the errors listed. The last tests cover row heights and
 * the callout opened over a cell.
 */
#include "VLValidationDisplayFixtures.h"

#include "controls/VLCalloutView.h"
#include "controls/VLErrorListModel.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLErrorTableView.h"
#include "controls/VLFeedErrorPanel.h"
#include "controls/VLItemErrorPanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLNotificationCenter.h"

#include "VLTestSupport.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
namespace Fixture = VLValidationDisplayFixtures;

namespace {

// One line per row, so that a failure prints readably.
std::string descriptionsListed(const VLErrorPanel &panel)
{
    QStringList descriptions;
    // Reads the table's own model rather than the panel's error list, so the rows are checked as
    // they are displayed.
    const VLErrorListModel *model = panel.errorsTable()->errorsModel();
    for (int row = 0; row < model->rowCount(); ++row)
        descriptions.append(model->index(row, VLErrorListModel::ErrorDescription).data().toString());
    return descriptions.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(VLErrorPanelTests, TheItemPanelListsTheItemsErrorsAndHidesOnceTheyAreCorrected)
{
    const auto item = Fixture::itemOfNewFeed(QString());
    // The panel shows the errors stored by the last validation, so this has to run before it
    // opens.
    item->validate();
    VLItemErrorPanel panel;
    panel.showPanelForItem(item);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(descriptionsListed(panel), "Either Title or Description must not be empty.");
    EXPECT_EQ(panel.errorsTable()->errorsModel()->index(0, VLErrorListModel::ErrorReason).data().toString(),
              QStringLiteral("Enter a title or description for this item."));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Errors for untitled item."));

    // The title follows the item while the panel is open, quoting it as it stands.
    item->setTitle(QStringLiteral("<b>Bold</b> &amp; more"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Errors for \"<b>Bold</b> &amp; more\""));
    item->setTitle(QString());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Errors for untitled item."));

    // Refresh reads the item's last validation: until it runs again, the row stays.
    item->setTitle(QStringLiteral("Fixed"));
    // The click is delivered before the call returns, so the result can be checked without
    // waiting.
    QTest::mouseClick(panel.refreshButton(), Qt::LeftButton);
    EXPECT_TRUE(panel.isVisible());
    item->validate();
    QTest::mouseClick(panel.refreshButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.errors().isEmpty());

    // An item without errors opens no empty window.
    panel.showPanelForItem(item);
    EXPECT_FALSE(panel.isVisible());
}

TEST(VLErrorPanelTests, TheItemPanelStopsFollowingAnItemItNoLongerShows)
{
    const auto first = Fixture::itemOfNewFeed(QStringLiteral("First"));
    const auto second = Fixture::itemOfNewFeed(QStringLiteral("Second"));
    {
        // The inner scope destroys the panel while the second item lives on, so that renaming the
        // item afterwards would reach any observer left behind.
        VLItemErrorPanel panel;
        panel.showPanelForItem(first);
        panel.showPanelForItem(second);
        EXPECT_EQ(panel.windowTitle(), QStringLiteral("Errors for \"Second\""));
        // A panel still observing the first item would react to this change, although it now shows
        // the second.
        first->setTitle(QStringLiteral("Renamed"));
        EXPECT_EQ(panel.windowTitle(), QStringLiteral("Errors for \"Second\""));
    }
    // The closed panel's observer is gone.
    second->setTitle(QStringLiteral("Renamed too"));
}

TEST(VLErrorPanelTests, TheFeedPanelListsTheChannelThenTheItemsAndFollowsValidation)
{
    const auto feed = Fixture::invalidFeed();
    VLFeedErrorPanel panel;
    panel.showPanelForFeed(feed);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(descriptionsListed(panel),
              "Image URL is empty.\nTitle is empty.\nWebmaster does not contain an email address.\n"
              "Item 2: Either Title or Description must not be empty.\n"
              "Item 10: Either Title or Description must not be empty.");

    feed->setTitle(QStringLiteral("Titled"));
    feed->validate();
    // Five errors were listed and the missing title is corrected, which leaves four. The panel was
    // not refreshed by hand; validating the feed was enough.
    EXPECT_EQ(panel.errors().size(), 4);

    // Another feed takes the observation with it.
    const auto other = Fixture::invalidFeed();
    // Index 1 is item 2. Titling it leaves this feed with four errors as well, so the count cannot
    // tell the two feeds apart and the texts are compared instead.
    other->objectInItemsAtIndex(1)->setTitle(QStringLiteral("Titled"));
    other->validate();
    panel.showPanelForFeed(other);
    const std::string listed = descriptionsListed(panel);
    EXPECT_EQ(panel.errors().size(), 4);
    // Leaves the first feed with three errors, so a panel still following it would change its
    // list.
    feed->setWebMaster(QString());
    feed->validate();
    EXPECT_EQ(descriptionsListed(panel), listed);

    // Once everything is corrected, the next validation closes the panel.
    other->setTitle(QStringLiteral("Titled"));
    other->setWebMaster(QString());
    // The image's address stays empty. Clearing its title and link is what removes the error,
    // since the address is missed only while the image has other values.
    other->image()->setTitle(QString());
    other->image()->setLink(QUrl());
    other->objectInItemsAtIndex(9)->setTitle(QStringLiteral("Titled"));
    other->validate();
    EXPECT_FALSE(panel.isVisible());
}

TEST(VLErrorPanelTests, TheFeedPanelLetsItsFeedGoWhenItLeavesTheLibraryOrTheLibraryCloses)
{
    const auto feed = Fixture::invalidFeed();
    VLFeedErrorPanel panel;
    // Both rounds show the same feed again, so the panel must also be usable after it has let a
    // feed go.
    for (const QString &notification :
         {VLLibraryManagerDidRemoveFeedNotification, VLLibraryManagerWillCloseLibraryNotification}) {
        SCOPED_TRACE(qPrintable(notification));
        panel.showPanelForFeed(feed);
        ASSERT_TRUE(panel.isVisible());
        // A removal names the feed concerned, whereas closing the library carries no object, so
        // the panel cannot rely on a matching feed in that case.
        VLNotificationCenter::defaultCenter().postNotification(
            notification, notification == VLLibraryManagerDidRemoveFeedNotification ? feed.get() : nullptr);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(panel.feed(), nullptr);
        EXPECT_TRUE(panel.errors().isEmpty());
        // Its validation no longer reaches the panel.
        feed->validate();
        // The feed is still invalid and the test still holds it, so a remaining observer would
        // have filled the list again.
        EXPECT_FALSE(panel.isVisible());
        EXPECT_TRUE(panel.errors().isEmpty());
    }
    // Another feed's removal leaves the panel alone.
    panel.showPanelForFeed(feed);
    const auto other = Fixture::validFeed();
    // Same notification with a different object: the panel has to compare the feed before letting
    // go of its own.
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryManagerDidRemoveFeedNotification,
                                                           other.get());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.feed(), feed);
}

TEST(VLErrorPanelTests, RowsWrapTheirLongerTextAndWideningAColumnShortensThem)
{
    const QString reason =
        QStringLiteral("Enter an email address, or remove everything from the field. ").repeated(3);
    VLFeedErrorPanel panel;
    panel.resize(500, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    VLErrorTableView *table = panel.errorsTable();
    // A stretched last column would take the remaining width and ignore the widths set below.
    table->horizontalHeader()->setStretchLastSection(false);
    table->setColumnWidth(VLErrorListModel::ErrorDescription, 150);
    table->setColumnWidth(VLErrorListModel::ErrorReason, 150);
    // Set after the columns have their widths, so the rows are measured at 150 and the long reason
    // has to wrap.
    panel.setErrors({Fixture::validationError(QStringLiteral("Short."), reason),
                     Fixture::validationError(QStringLiteral("One."))});
    const int wrapped = table->rowHeight(0);
    EXPECT_GT(wrapped, table->rowHeight(1));
    // An error without a failure reason leaves its reason cell empty.
    EXPECT_EQ(table->errorsModel()->index(1, VLErrorListModel::ErrorReason).data().toString(), QString());

    const qint64 measured = table->rowHeights().measurementCount();
    table->setColumnWidth(VLErrorListModel::ErrorReason, 600);
    // The new heights may arrive after the width change returns, so they are waited for.
    ASSERT_TRUE(VLTest::waitUntil([&] { return table->rowHeight(0) < wrapped; }, 2s));
    // Two rows, each measured once at the new widths. A higher count would mean that measurements
    // are being repeated.
    EXPECT_EQ(table->rowHeights().measurementCount(), measured + 2);
    // Painting measures nothing.
    table->viewport()->repaint();
    EXPECT_EQ(table->rowHeights().measurementCount(), measured + 2);
}

TEST(VLErrorPanelTests, ACellsErrorOpensTheCalloutOverThatCell)
{
    VLFeedErrorPanel panel;
    panel.setGeometry(250, 250, 500, 300);
    panel.setErrors({Fixture::validationError(QStringLiteral("First")),
                     Fixture::validationError(QStringLiteral("Second"), "Why")});
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    VLErrorTableView *table = panel.errorsTable();
    // This callout is shared by the whole process, unlike the panel above, which belongs to the
    // test.
    VLErrorMessagePopupPanel &callout = VLErrorMessagePopupPanel::sharedPanel();
    callout.showPanelToPopupFromTableView(table, 1, VLErrorListModel::ErrorDescription, panel.errors().at(1));
    ASSERT_TRUE(callout.window()->isVisible());
    EXPECT_EQ(callout.titleField()->text(), QStringLiteral("Second"));
    EXPECT_EQ(callout.messageField()->text(), QStringLiteral("Why"));
    // Column 0 is the description column passed to the callout above; both have to name the same
    // cell.
    const QRect cell(table->viewport()->mapToGlobal(
                         QPoint(table->columnViewportPosition(0), table->rowViewportPosition(1))),
                     QSize(table->columnWidth(0), table->rowHeight(1)));
    const QRect frame = callout.window()->frameGeometry();
    // The window may have been shifted to stay on screen, so the arrow's own offset is added
    // before comparing centres.
    EXPECT_NEAR(frame.x() + frame.width() / 2.0 + callout.calloutView()->calloutXAdjustment(),
                cell.x() + cell.width() / 2.0, 1);
    // Left open, the shared callout would only take new texts at its next showing and keep this
    // position.
    callout.window()->hide();
}
