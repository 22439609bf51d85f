/*
 * Drives VLItemsArrayController, which turns a feed's items or drafts into a searched, filtered
 * and sorted list with a selection, and changes the feed through that selection. The tests get a
 * controller bound to a feed from controllerFor(), set a search, sort order or selection, and
 * compare the arranged objects or the feed afterwards. After each new search text they call
 * rearrangeObjects(). Where feed writes are counted, settle() runs before the count is read. One
 * test uses VLItemsArrangement alone, the part that filters a list without a controller.
 */
#include "VLItemsTestFixture.h"

#include "VLScriptedAlerts.h"

#include "editing/ui/VLPreviewView.h"
#include "librarywindow/VLItemsArrangement.h"
#include "librarywindow/VLItemsListModel.h"
#include "librarywindow/VLRemoveItemsPanel.h"
#include "weblogs/VLDeletePostsWeblogJob.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogManager.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QItemSelectionModel>
#include <QWidget>

namespace {

using SortDescriptor = VLItemsArrangement::SortDescriptor;

// Owns the controller under test together with a model tester, which checks the model's signals
// and indexes while a test runs.
class VLItemsArrayControllerTest : public VLItemsTestFixture
{
protected:
    // Each call replaces the previous controller, so a reference from an earlier call must not be
    // used again. Tests that loop over cases call this once per round and so start without the
    // last round's search, sort order or selection.
    VLItemsArrayController &controllerFor(const std::shared_ptr<VLFeed> &feed)
    {
        m_controller = std::make_unique<VLItemsArrayController>();
        // The tester is attached before the feed is set, so it also watches the model being
        // filled. It reports problems as warnings and does not end the test.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_controller->model(),
                                                              QAbstractItemModelTester::FailureReportingMode::Warning);
        m_controller->setSelectedFeed(feed);
        return *m_controller;
    }

    // The tester looks at the controller's model and goes first. Both go before the fixture clears
    // up what the controller works on.
    void TearDown() override
    {
        m_tester.reset();
        m_controller.reset();
        VLItemsTestFixture::TearDown();
    }

    std::unique_ptr<VLItemsArrayController> m_controller;
    // Declared after the controller, so it would also be destroyed before it.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

// Each field found with and without the podcast extension; the search text is taken literally.
TEST_F(VLItemsArrayControllerTest, TheSearchFindsTheFieldsTheFeedUses)
{
    struct Case
    {
        const char *field;
        bool podcastField;
    };
    // The flag marks fields that are searched only in a feed with the podcast extension. The
    // others are found in both kinds of feed.
    const Case cases[] = {{"title", false},    {"description", false}, {"author", false}, {"summary", true},
                          {"subtitle", true},  {"itunesTitle", true},  {"encoded", true}};
    for (const bool podcast : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.field) + (podcast ? " in a podcast" : " in a plain feed"));
            // Each round has its own file name, such as "search-title-0.xml", so the fourteen
            // feeds do not meet in one file.
            auto feed = feedWithItems({QStringLiteral("Other")}, QStringLiteral("search-%1-%2.xml").arg(c.field).arg(podcast));
            feed->setUseiTunesExtension(podcast);
            auto item = VLFeedItem::initWithFeed(feed);
            const QString text = QStringLiteral("a (needle*) <b>");
            const QString field = QString::fromLatin1(c.field);
            if (field == u"title")
                item->setTitle(text);
            else if (field == u"description")
                item->setDescriptionText(text);
            else if (field == u"author")
                item->setAuthor(text);
            else if (field == u"summary")
                item->iTunesAttributes()->setSummary(text);
            else if (field == u"subtitle")
                item->iTunesAttributes()->setSubtitle(text);
            else if (field == u"itunesTitle")
                item->iTunesAttributes()->setTitle(text);
            else
                item->contentAttributes()->setEncoded(text);
            feed->insertObjectInItemsAtIndex(item, 0);
            VLItemsArrayController &controller = controllerFor(feed);

            // Read as a regular expression this would look for "needle <b>" without the bracket
            // and star, and would miss the text. Only a literal search finds it.
            controller.setSearchString(QStringLiteral("(needle*) <b>"));
            controller.rearrangeObjects();
            // A summary in a plain feed gives false and so no result, a title gives true in both.
            // The item "Other" never matches, so a count of 1 also shows that the filter was
            // applied.
            const bool found = !c.podcastField || podcast;
            EXPECT_EQ(controller.arrangedObjects().size(), found ? 1 : 0);
            // A pattern's meaning is never taken: "needle" followed by anything is no match.
            controller.setSearchString(QStringLiteral("needle.*"));
            controller.rearrangeObjects();
            EXPECT_TRUE(controller.arrangedObjects().isEmpty());
        }
    }
}

TEST_F(VLItemsArrayControllerTest, SearchingIgnoresLetterCaseAsEverySearchOfTheProgramDoes)
{
    auto feed = feedWithItems({QStringLiteral("the interview"), QStringLiteral("Other")});
    VLItemsArrayController &controller = controllerFor(feed);
    // Only the letter case differs from the title.
    controller.setSearchString(QStringLiteral("INTERVIEW"));
    controller.rearrangeObjects();
    EXPECT_EQ(titlesOf(controller.arrangedObjects()), QStringList{QStringLiteral("the interview")});
}

TEST_F(VLItemsArrayControllerTest, TypingAWordNarrowsAsAFullSearchWouldAndDraftsAreSearchedToo)
{
    QStringList titles;
    for (const char *title : {"interview", "Interviewer", "in the view", "inter", "new interviews", "nothing"})
        titles.append(QString::fromLatin1(title));
    auto feed = feedWithItems(titles);
    VLItemsArrayController &controller = controllerFor(feed);
    const QString word = QStringLiteral("interview");
    // The text grows from "i" to "interview" on one controller, which may build on its last
    // result. The fresh arrangement has no last result, so equal lists show that narrowing neither
    // loses nor keeps a wrong item.
    for (qsizetype length = 1; length <= word.size(); ++length) {
        controller.setSearchString(word.left(length));
        controller.rearrangeObjects();
        VLItemsArrangement fresh;
        fresh.setSearchString(word.left(length));
        EXPECT_EQ(controller.arrangedObjects(), fresh.arrange(feed->items(), feed.get())) << length;
    }
    // Deleting letters widens the list again.
    controller.setSearchString(QStringLiteral("inter"));
    controller.rearrangeObjects();
    // The matches are "interview", "Interviewer", "inter" and "new interviews"; "in the view" has
    // a space in the way.
    EXPECT_EQ(controller.arrangedObjects().size(), 4);

    // The draft is a copy of "nothing". Once the controller is bound to the drafts, "interview"
    // finds nothing, although several of the feed's items have it in their titles.
    auto draft = feed->objectInItemsAtIndex(5)->copy();
    feed->addDraft(draft);
    controller.bindArrayControllerToDrafts();
    controller.setSearchString(QStringLiteral("nothing"));
    controller.rearrangeObjects();
    EXPECT_EQ(controller.arrangedObjects(), QList<std::shared_ptr<VLFeedItem>>{draft});
    controller.setSearchString(QStringLiteral("interview"));
    controller.rearrangeObjects();
    EXPECT_TRUE(controller.arrangedObjects().isEmpty());
}

TEST_F(VLItemsArrayControllerTest, ALongerSearchOverAnotherListSearchesThatWholeList)
{
    auto first =
        feedWithItems({QStringLiteral("interview"), QStringLiteral("inter")}, QStringLiteral("one.xml"));
    auto second =
        feedWithItems({QStringLiteral("an interview"), QStringLiteral("intern")}, QStringLiteral("two.xml"));
    VLItemsArrangement arrangement;
    arrangement.setSearchString(QStringLiteral("inter"));
    EXPECT_EQ(arrangement.arrange(first->items(), first.get()).size(), 2);
    // The first list's matches are not the second's, although the text only grew.
    arrangement.setSearchString(QStringLiteral("interv"));
    // "intern" does not contain "interv", so one item is left. Narrowing the earlier result would
    // have returned an item of the first feed.
    EXPECT_EQ(arrangement.arrange(second->items(), second.get()),
              QList<std::shared_ptr<VLFeedItem>>{second->objectInItemsAtIndex(0)});
    // The whole list in its own order comes back as it is.
    arrangement.setSearchString(QString());
    EXPECT_EQ(arrangement.arrange(second->items(), second.get()), second->items());
}

TEST_F(VLItemsArrayControllerTest, ErrorsOnlyAndTheSearchBothApply)
{
    // An item without title and description is invalid; its author is what the search finds.
    auto feed = feedWithItems({QStringLiteral("Alpha"), QString(), QStringLiteral("Beta")});
    feed->objectInItemsAtIndex(1)->setAuthor(QStringLiteral("Alpha Author"));
    feed->validate();
    ASSERT_TRUE(feed->objectInItemsAtIndex(1)->hasValidationErrors());
    VLItemsArrayController &controller = controllerFor(feed);
    // This filter takes effect at once, without a call to rearrangeObjects().
    controller.setShowErrorsOnly(true);
    EXPECT_EQ(controller.arrangedObjects(), QList<std::shared_ptr<VLFeedItem>>{feed->objectInItemsAtIndex(1)});
    // "Beta" is the title of a valid item, which the errors filter drops, and the invalid item
    // does not contain it.
    controller.setSearchString(QStringLiteral("Beta"));
    controller.rearrangeObjects();
    EXPECT_TRUE(controller.arrangedObjects().isEmpty());
    // Two items match, one by its title and one by its author, but only the second has errors.
    controller.setSearchString(QStringLiteral("Alpha"));
    controller.rearrangeObjects();
    EXPECT_EQ(controller.arrangedObjects().size(), 1);
}

TEST_F(VLItemsArrayControllerTest, SortsAreStableAndPutMissingDatesFirstWhenAscending)
{
    // Item "B" gets no date below, and "b" and "B" differ in case only, which gives one missing
    // date and one tie to sort.
    auto feed = feedWithItems({QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("C")});
    const QDateTime base(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    feed->objectInItemsAtIndex(0)->setPubDate(base.addDays(2));
    feed->objectInItemsAtIndex(2)->setPubDate(base.addDays(1));
    feed->objectInItemsAtIndex(3)->setPubDate(base.addDays(3));
    VLItemsArrayController &controller = controllerFor(feed);

    struct Case
    {
        SortDescriptor descriptor;
        QStringList titles;
    };
    // When case is ignored, "b" and "B" are equal and stay in the feed's order. When it counts,
    // capitals come first: "B", "C", "a", "b". By date the undated "B" leads in ascending order
    // and comes last in descending order.
    const Case cases[] = {
        {{QStringLiteral("itemNumber"), true, false}, {"b", "B", "a", "C"}},
        {{QStringLiteral("itemNumber"), false, false}, {"C", "a", "B", "b"}},
        {{QStringLiteral("title"), true, true}, {"a", "b", "B", "C"}},
        {{QStringLiteral("title"), true, false}, {"B", "C", "a", "b"}},
        {{QStringLiteral("pubDate"), true, false}, {"B", "a", "b", "C"}},
        {{QStringLiteral("pubDate"), false, false}, {"C", "b", "a", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descriptor.key.toStdString() + (c.descriptor.ascending ? " ascending" : " descending"));
        // The new order is applied by this call alone; no rearrangeObjects() follows.
        controller.setSortDescriptors({c.descriptor});
        EXPECT_EQ(titlesOf(controller.arrangedObjects()), c.titles);
    }
}

TEST_F(VLItemsArrayControllerTest, ARearrangeKeepsTheSelectedObjectsThatStay)
{
    auto feed = feedWithItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    VLItemsArrayController &controller = controllerFor(feed);
    controller.setSelectedObjects({feed->objectInItemsAtIndex(2), feed->objectInItemsAtIndex(0)});
    // "two" and "three" contain a t and "one" does not, so of the two selected items only "three"
    // can stay selected.
    controller.setSearchString(QStringLiteral("t"));
    controller.rearrangeObjects();
    EXPECT_EQ(controller.selectedObjects(), QList<std::shared_ptr<VLFeedItem>>{feed->objectInItemsAtIndex(2)});
    EXPECT_EQ(controller.selectionModel()->selectedRows().size(), 1);
    // The selection follows the object: "three" was in row 2 and is now in row 1. A selection kept
    // by row would have been lost.
    EXPECT_EQ(controller.selectionModel()->selectedRows().first().row(), 1);
}

TEST_F(VLItemsArrayControllerTest, ReorderingNeedsTheFeedsOwnOrder)
{
    auto feed = feedWithItems({QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("last")});
    // Gives the drafts case something to select, so its refusal comes from the drafts and not from
    // an empty selection.
    feed->addDraft(feed->objectInItemsAtIndex(1)->copy());
    struct Case
    {
        const char *name;
        bool drafts;
        const char *search;
        bool errorsOnly;
        SortDescriptor sort;
        qsizetype selected; // -1 none
        bool reorder, up, down;
    };
    const SortDescriptor byNumber{QStringLiteral("itemNumber"), true, false};
    // Moving is allowed only in the unfiltered list of items, sorted by ascending number and with
    // something selected. At the ends one direction falls away: the first item cannot go up and
    // the last cannot go down.
    const Case cases[] = {
        {"middle", false, "", false, byNumber, 1, true, true, true},
        {"first", false, "", false, byNumber, 0, true, false, true},
        {"last", false, "", false, byNumber, 2, true, true, false},
        {"nothing selected", false, "", false, byNumber, -1, false, false, false},
        {"drafts", true, "", false, byNumber, 0, false, false, false},
        {"searching", false, "i", false, byNumber, 1, false, false, false},
        {"errors only", false, "", true, byNumber, 1, false, false, false},
        {"by date", false, "", false, {QStringLiteral("pubDate"), true, false}, 1, false, false, false},
        {"number descending", false, "", false, {QStringLiteral("itemNumber"), false, false}, 1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VLItemsArrayController &controller = controllerFor(feed);
        if (c.drafts)
            controller.bindArrayControllerToDrafts();
        controller.setSortDescriptors({c.sort});
        // The list is arranged before the selection is made, because selection indexes count in
        // the arranged list. "i" matches "first" and "middle", so in the searching case the middle
        // item can still be selected and the search alone forbids the move.
        controller.setSearchString(QString::fromLatin1(c.search));
        controller.rearrangeObjects();
        // Errors only is tested on its flag: the list may then show nothing to select.
        if (c.selected >= 0)
            controller.setSelectionIndexes({c.drafts ? 0 : controller.arrangedObjects().indexOf(feed->objectInItemsAtIndex(c.selected))});
        else
            controller.setSelectedObjects({});
        // Comes after the selection, since the feed was never validated and this filter may empty
        // the list.
        if (c.errorsOnly)
            controller.setShowErrorsOnly(true);
        if (c.errorsOnly)
            EXPECT_FALSE(controller.canReorderItems());
        else {
            EXPECT_EQ(controller.canReorderItems(), c.reorder);
            EXPECT_EQ(controller.canMoveItemUp(), c.up);
            EXPECT_EQ(controller.canMoveItemDown(), c.down);
        }
    }
}

TEST_F(VLItemsArrayControllerTest, MovesShiftTheItemsAndTheirSelectionInOneStepAndOneWrite)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    VLItemsArrayController &controller = controllerFor(feed);
    controller.setSelectionIndexes({1, 2});
    // Writes from the setup do not count, so the 1 below belongs to the move alone.
    m_feedWrites = 0;
    controller.moveItemUp();
    settle();
    // The selected pair moves as a block: "a" changes places with both and lands behind them.
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(controller.selectionIndexes(), (QList<qsizetype>{0, 1}));
    EXPECT_EQ(m_feedWrites, 1);
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Reorder Item"));

    // The first call gives a, b, c, d and the second a, d, b, c. The selection moves along from 0
    // and 1 to 2 and 3, where the block touches the end.
    controller.moveItemDown();
    controller.moveItemDown();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "d", "b", "c"}));
    EXPECT_EQ(controller.selectionIndexes(), (QList<qsizetype>{2, 3}));
    EXPECT_FALSE(controller.canMoveItemDown());

    // One undo leads to a, b, c, d, which is the order after the first move down as well as the
    // order at the start.
    undoManager().undo();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "b", "c", "d"}));
}

TEST_F(VLItemsArrayControllerTest, SwipesSelectTheNextOrThePreviousObject)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    VLItemsArrayController &controller = controllerFor(feed);
    controller.setSelectionIndexes({1});
    // A negative delta on either axis goes to the next object and a positive one to the previous,
    // so the two positive swipes below lead from index 2 back to 0.
    controller.tableViewSwipeWithDelta(QPointF(-1, 0));
    EXPECT_EQ(controller.selectionIndexes(), QList<qsizetype>{2});
    controller.tableViewSwipeWithDelta(QPointF(0, -1)); // at the end: stays
    EXPECT_EQ(controller.selectionIndexes(), QList<qsizetype>{2});
    controller.tableViewSwipeWithDelta(QPointF(1, 0));
    controller.tableViewSwipeWithDelta(QPointF(0, 1));
    EXPECT_EQ(controller.selectionIndexes(), QList<qsizetype>{0});
}

TEST_F(VLItemsArrayControllerTest, ADuplicateStandsBeforeItsOriginalAndTheFeedKeepsItsLimit)
{
    QStringList titles;
    for (int number = 1; number <= 10; ++number)
        titles.append(QStringLiteral("Item %1").arg(number));
    auto feed = feedWithItems(titles);
    feed->feedAttributes()->setLimitNumberOfItems(true);
    // The feed holds as many items as the limit allows, so adding a copy has to push one out.
    feed->feedAttributes()->setMaxNumberOfItems(10);
    const auto original = feed->objectInItemsAtIndex(0);
    // Gives the original a publication time, so that the copy's missing one further down shows
    // that it was cleared and not just never set.
    original->itemAttributes()->setLastPublished(QDateTime::currentDateTimeUtc());
    // Leaves the duplication as the only thing there is to undo.
    undoManager().removeAllActions();
    VLItemsArrayController &controller = controllerFor(feed);
    controller.setSelectionIndexes({0});
    ASSERT_TRUE(controller.canDuplicateItems());
    m_feedWrites = 0;
    controller.duplicateItems();
    settle();

    // The copy takes index 0, the original moves to 1 and "Item 10" drops off the end. That leaves
    // ten items with "Item 9" as the last.
    ASSERT_EQ(feed->countOfItems(), 10);
    const auto copy = feed->objectInItemsAtIndex(0);
    EXPECT_NE(copy, original);
    EXPECT_EQ(feed->objectInItemsAtIndex(1), original);
    EXPECT_EQ(copy->title(), original->title());
    EXPECT_EQ(feed->items().last()->title(), QStringLiteral("Item 9"));
    // The copy needs identifiers of its own: sharing a GUID or library identifier with the
    // original would make the two indistinguishable to code that looks items up by them.
    EXPECT_FALSE(copy->guid().isEmpty());
    EXPECT_NE(copy->guid(), original->guid());
    EXPECT_NE(copy->itemAttributes()->libraryObjectIdentifier(), original->itemAttributes()->libraryObjectIdentifier());
    EXPECT_EQ(copy->itemAttributes()->libraryObjectIdentifier(),
              copy->itemAttributes()->libraryObjectIdentifier().toUpper());
    EXPECT_FALSE(copy->itemAttributes()->lastPublished().isValid());
    EXPECT_TRUE(copy->itemAttributes()->lastEdited().isValid());
    EXPECT_EQ(controller.selectedObjects(), QList<std::shared_ptr<VLFeedItem>>{copy});
    EXPECT_EQ(m_feedWrites, 1);
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Duplicate Item"));

    // Adding the copy and dropping the last item are one step, so a single undo removes the copy
    // and brings "Item 10" back.
    undoManager().undo();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), titles);
    EXPECT_EQ(feed->objectInItemsAtIndex(0), original);
}

TEST_F(VLItemsArrayControllerTest, ADuplicateOfAnItemWithoutGUIDHasNone)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    // A copy gets a new GUID only where the original has one; here the empty one stays empty.
    feed->objectInItemsAtIndex(0)->setGuid(QString());
    VLItemsArrayController &controller = controllerFor(feed);
    controller.setSelectionIndexes({0});
    controller.duplicateItems();
    EXPECT_EQ(feed->countOfItems(), 2);
    EXPECT_TRUE(feed->objectInItemsAtIndex(0)->guid().isEmpty());
}

TEST_F(VLItemsArrayControllerTest, RemovingAsksWhenSetAndTheSheetsAnswerDecides)
{
    struct Case
    {
        const char *name;
        bool ask;
        int sheetAnswer; // -1: no sheet expected
        bool removed;
    };
    const Case cases[] = {{"at once", false, -1, true}, {"sheet cancelled", true, 0, false}, {"sheet confirmed", true, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                  QStringLiteral("remove-%1.xml").arg(c.name));
        // This setting decides whether remove() acts at once or waits for the panel.
        VLUserDefaults::standardUserDefaults().setObject(c.ask, QStringLiteral("VLAskBeforeRemovingItems"));
        VLItemsArrayController &controller = controllerFor(feed);
        // Two items that are not neighbours, so the one between them has to survive.
        controller.setSelectionIndexes({0, 2});
        m_feedWrites = 0;
        controller.remove();
        VLRemoveItemsPanel &panel = VLRemoveItemsPanel::sharedPanel();
        if (c.sheetAnswer >= 0) {
            // At this point remove() has only handed the items to the panel. The feed changes when
            // the panel's own remove() is called, and cancel() leaves it as it is.
            ASSERT_EQ(panel.itemsToRemove().size(), 2);
            if (c.sheetAnswer == 1)
                panel.remove();
            else
                panel.cancel();
        }
        settle();
        EXPECT_EQ(titlesOf(feed->items()), c.removed ? QStringList{"b"} : (QStringList{"a", "b", "c"}));
        EXPECT_EQ(titlesOf(controller.arrangedObjects()), titlesOf(feed->items()));
        // After a cancelled removal there was no write and there is nothing to undo, so the rest
        // does not apply.
        if (!c.removed)
            continue;
        EXPECT_EQ(m_feedWrites, 1);
        // The name is in the plural for two items; the test for drafts below removes one and
        // expects "Remove Item".
        EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Remove Items"));
        undoManager().undo();
        settle();
        EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "b", "c"}));
        // The undo manager outlives the round, so its actions are dropped before the next feed is
        // made.
        undoManager().removeAllActions();
    }
}

TEST_F(VLItemsArrayControllerTest, RemovingDraftsRemovesThemFromTheDrafts)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    feed->addDraft(feed->objectInItemsAtIndex(0)->copy());
    VLItemsArrayController &controller = controllerFor(feed);
    // From here index 0 means the draft, although the feed has an item with the same contents that
    // must stay.
    controller.bindArrayControllerToDrafts();
    controller.setSelectionIndexes({0});
    controller.removeItems(controller.selectedObjects(), false);
    EXPECT_EQ(feed->countOfDrafts(), 0);
    EXPECT_EQ(feed->countOfItems(), 1);
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Remove Item"));
}

TEST_F(VLItemsArrayControllerTest, RemovedItemsLeaveTheirPostsToTheWeblogManagerOnlyWhenAsked)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Without an endpoint the jobs only wait: nothing reaches a network.
    auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(VLWeblog::DrupalSoftware);
    m_library->addWeblog(weblog);
    feed->feedAttributes()->setWeblog(weblog);
    feed->addDraft(feed->objectInItemsAtIndex(0)->copy());
    QList<QStringList> deletions;
    // The notification is sent for any kind of weblog job, so the cast picks out those that delete
    // posts.
    observe(VLWeblogManagerDidAddJobNotification, [&](const VLNotification &notification) {
        if (const auto *job = dynamic_cast<const VLDeletePostsWeblogJob *>(notification.objectAs<VLWeblogJob>()))
            deletions.append(job->postIDs());
    });
    VLItemsArrayController &controller = controllerFor(feed);
    controller.setSelectionIndexes({0});
    // With false as the second argument the item goes but no job is made for its post.
    controller.removeItems(controller.selectedObjects(), false);
    EXPECT_TRUE(deletions.isEmpty());
    // "a" is gone by now, so indexes 0 and 1 are "b" and "c". Their two posts are deleted by one
    // job.
    controller.setSelectionIndexes({0, 1});
    controller.removeItems(controller.selectedObjects(), true);
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_EQ(deletions[0], (QStringList{"b", "c"}));

    // Drafts were never posted.
    controller.bindArrayControllerToDrafts();
    controller.setSelectionIndexes({0});
    controller.removeItems(controller.selectedObjects(), true);
    EXPECT_EQ(feed->countOfDrafts(), 0);
    // Even with true passed, removing a draft adds no second job.
    EXPECT_EQ(deletions.size(), 1);
    // The manager is shared, so the test waits until its queue is empty and leaves no job to the
    // next one.
    EXPECT_TRUE(VLTest::waitUntil([] { return VLWeblogManager::sharedManager().jobs().isEmpty(); }));
}

TEST_F(VLItemsArrayControllerTest, TheRefreshShowsWhatTheSelectionAndTheFeedAllow)
{
    QWidget placeholder;
    VLPreviewView preview;
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    auto empty = feedWithItems({}, QStringLiteral("empty.xml"));
    auto missing = feedWithItems({}, QStringLiteral("missing.xml"));
    // The feed stays in memory while its file is gone, which sets it apart from the feed that
    // exists but has no items.
    ASSERT_TRUE(QFile::remove(missing->absoluteFilename()));

    // The controller starts without a feed, and refreshView() is called by hand to get the first
    // message. The later changes of feed update the preview without such a call.
    VLItemsArrayController &controller = controllerFor(nullptr);
    controller.setPlaceholderView(&placeholder);
    controller.setPreviewView(&preview);
    controller.refreshView();
    EXPECT_EQ(preview.message(), QStringLiteral("No Feed Selected"));
    EXPECT_TRUE(placeholder.isHidden());

    controller.setSelectedFeed(empty);
    EXPECT_EQ(preview.message(), QStringLiteral("Empty Feed"));
    // Of the cases without items to show, only the empty feed brings up the placeholder; no feed
    // and a missing file leave it hidden.
    EXPECT_FALSE(placeholder.isHidden());

    controller.setSelectedFeed(missing);
    EXPECT_EQ(preview.message(), QStringLiteral("File Not Found"));
    EXPECT_TRUE(placeholder.isHidden());

    // Nothing selected: the first object is.
    controller.setSelectedFeed(feed);
    EXPECT_EQ(controller.selectedObjects(), QList<std::shared_ptr<VLFeedItem>>{feed->objectInItemsAtIndex(0)});
    EXPECT_EQ(preview.item(), feed->objectInItemsAtIndex(0));

    controller.setSelectionIndexes({0, 1});
    controller.refreshView();
    EXPECT_EQ(preview.message(), QStringLiteral("Multiple Items Selected"));
    // The preview drops its earlier item when several are selected, so no single one appears to be
    // meant.
    EXPECT_EQ(preview.item(), nullptr);

    // The search empties the list but not the feed, so the message speaks of no item selected and
    // not of an empty feed.
    controller.setSearchString(QStringLiteral("nothing like it"));
    controller.rearrangeObjects();
    controller.refreshView();
    EXPECT_EQ(preview.message(), QStringLiteral("No Item Selected"));
}

TEST_F(VLItemsArrayControllerTest, AReloadKeepsTheSelectionOfItemsWhoseGUIDsSurvive)
{
    auto feed = feedWithItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    VLItemsArrayController &controller = controllerFor(feed);
    // Selects "two" and "three". The new data has no GUID "two", so only one of them can be found
    // again.
    controller.setSelectionIndexes({1, 2});
    // Titles and places all change while the GUIDs "three" and "one" stay, so neither a title nor
    // a row can be what restores the selection.
    const QByteArray reloaded = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link><description>Episodes</description>
<item><title>new</title><guid>new</guid></item>
<item><title>three again</title><guid>three</guid></item>
<item><title>one again</title><guid>one</guid></item>
</channel></rss>
)";
    VLError error;
    ASSERT_TRUE(feed->reloadFromData(reloaded, QStringLiteral("application/rss+xml"), &error))
        << error.toString().toStdString();
    settle();
    // "one" also survives the reload but was not selected before, and must not become so.
    EXPECT_EQ(titlesOf(controller.selectedObjects()), QStringList{QStringLiteral("three again")});
    EXPECT_EQ(controller.arrangedObjects(), feed->items());
}

TEST_F(VLItemsArrayControllerTest, OnlyTheListThatKeepsItsOrderStoresIt)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    VLItemsArrayController &controller = controllerFor(feed);
    controller.setSortDescriptors({{QStringLiteral("title"), false, true}});
    controller.saveSortDescriptors();
    // Without the write flag saveSortDescriptors() stores nothing, so a list that does not own the
    // order cannot overwrite the stored one.
    EXPECT_FALSE(VLUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("ItemTableSortDescriptors")).isValid());
    controller.setWritesSortDescriptors(true);
    // The same call now stores the order as JSON, and reading it back has to give the same key,
    // direction and case flag.
    controller.saveSortDescriptors();
    EXPECT_EQ(VLItemsArrangement::sortDescriptorsFromJSON(
                  VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("ItemTableSortDescriptors"))),
              (QList<SortDescriptor>{{QStringLiteral("title"), false, true}}));
}

TEST_F(VLItemsArrayControllerTest, ADraftAddedOrRemovedRedrawsItsItemsRow)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    VLItemsArrayController &controller = controllerFor(feed);
    QList<int> redrawn;
    // Only the first row of each change is recorded, which is enough here because a draft belongs
    // to a single item.
    QObject::connect(controller.model(), &QAbstractItemModel::dataChanged,
                     [&redrawn](const QModelIndex &top, const QModelIndex &) { redrawn.append(top.row()); });
    auto draft = feed->objectInItemsAtIndex(1)->copy();
    feed->addDraft(draft);
    feed->removeDraft(draft);
    // The draft is a copy of item 1, so adding and removing it each report row 1 once, and row 0
    // is left alone.
    EXPECT_EQ(redrawn, (QList<int>{1, 1}));
}
