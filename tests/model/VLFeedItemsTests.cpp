/*
 * Runs a feed's item, draft and item category operations in a library on disk and checks their
 * side effects. Changing the item list has to keep the feed file, the feed's list of records, the
 * items' record files, the publishing schedule, the notifications and the undo stack in line with
 * it. Most tests start from scheduledFeed(), which lists three future items and then wipes the
 * undo steps and notifications that this caused. Record files are written and deleted through an
 * operation queue, so a test must call waitForSaves() before it looks at them. Notifications are
 * logged in m_posted in the order they arrive.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "publishing/VLPublishManager.h"
#include "publishing/VLScheduledPublishJob.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The three dates are taken once at program start, so a test can compare a job's fire date for
// equality with the very value it gave the item.
const QDateTime ItemsTomorrow = QDateTime::currentDateTimeUtc().addDays(1);
const QDateTime DayAfterTomorrow = QDateTime::currentDateTimeUtc().addDays(2);
const QDateTime ItemsYesterday = QDateTime::currentDateTimeUtc().addDays(-1);

// The texts of the items' guid elements in the feed file, in file order.
QStringList itemGUIDsInFile(const QString &path)
{
    QFile file(path);
    // A placeholder entry keeps a missing file from being mistaken for a feed without items.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QXmlStreamReader reader(&file);
    QStringList guids;
    // Only a guid inside an item counts; one elsewhere in the channel is skipped.
    bool inItem = false;
    // atEnd() also becomes true on a parse error, so a broken file yields just the GUIDs read up
    // to that point. Well-formedness is checked separately with xmllint.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"item")
            inItem = true;
        else if (reader.isEndElement() && reader.name() == u"item")
            inItem = false;
        else if (inItem && reader.isStartElement() && reader.name() == u"guid")
            guids.append(reader.readElementText());
    }
    return guids;
}

QStringList guidsOf(const QList<std::shared_ptr<VLFeedItem>> &items)
{
    QStringList guids;
    for (const auto &item : items)
        guids.append(item->guid());
    return guids;
}

// Takes the list by value, so the caller's order is untouched.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The path comes from the item's record and not from the disk, so it can still be asked for after
// the file has been deleted.
QString recordPath(const VLFeedItem &item)
{
    return item.itemAttributes()->libraryFileURL().toLocalFile();
}

QString draftPath(VLFeedItem &draft)
{
    return draft.draftsFileURL().toLocalFile();
}

// The items of a feed of the bookkeeping cases, and one more of the feed that is not listed.
struct Items
{
    // Listed in the order a, b, c with the GUIDs A, B and C; n has the GUID N and belongs to the
    // same feed without being in its list.
    std::shared_ptr<VLFeedItem> a, b, c, n;
};

// Provides an installed library with a "Shows" folder and a log of the four item and draft
// notifications.
class VLFeedItemsTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLFeedItem::registerArchivedClasses();
        m_library = installNewLibrary(true);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        // Name and sender are stored together, so a test can compare the exact sequence, for
        // instance a draft's removal before the change of the item list.
        for (const QString &name :
             {VLFeedItemsDidChangeNotification, VLFeedDidAddDraftItemNotification,
              VLFeedDidRemoveDraftItemNotification, VLFeedItemDraftDidChangeNotification})
            observe(name, [this](const VLNotification &n) { m_posted.append({n.name, n.object}); });
    }

    void TearDown() override
    {
        // A feed's queued save notification keeps the feed alive until it goes out: let it go now, so that
        // no feed of this test outlives the test.
        QCoreApplication::processEvents();
        VLLibraryTestFixture::TearDown();
    }

    // Without this wait a check of a record file would race with the queued write or deletion.
    static void waitForSaves() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }

    // The default date lies in the future, which is what makes scheduledFeed() end up with a
    // publishing job for the item.
    static std::shared_ptr<VLFeedItem> makeItem(const std::shared_ptr<VLFeed> &feed, const QString &guid,
                                                const QDateTime &pubDate = ItemsTomorrow)
    {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setGuid(guid);
        item->setTitle(QStringLiteral("Episode ") + guid);
        item->setPubDate(pubDate);
        return item;
    }

    // A loaded feed whose record schedules future items through a server, listing the items A, B and C
    // (all dated tomorrow) with their record files written; no undo steps, no notifications so far.
    std::shared_ptr<VLFeed> scheduledFeed(const QString &filename, Items *items)
    {
        auto feed = placedFeed(*m_shows, filename, MinimalChannelFile);
        // Server and action must be set before the items go in, because inserting an item is what
        // schedules its job.
        feed->feedAttributes()->setServer(makeServer(QStringLiteral("Host")));
        feed->feedAttributes()->setPublishFutureItemsAction(2);
        items->a = makeItem(feed, QStringLiteral("A"));
        items->b = makeItem(feed, QStringLiteral("B"));
        items->c = makeItem(feed, QStringLiteral("C"));
        items->n = makeItem(feed, QStringLiteral("N"));
        // Inserting at the current count appends, which gives the order A, B, C.
        for (const auto &item : {items->a, items->b, items->c})
            feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
        // The inserts above save files, register undo steps and post notifications. All of that is
        // finished and cleared here, so a test counts only what it causes itself.
        waitForSaves();
        undoManager().removeAllActions();
        m_posted.clear();
        return feed;
    }

    // Sorted, so tests state which items have jobs and not the order in which the manager lists
    // them.
    static QStringList scheduledGUIDs(const std::shared_ptr<VLFeed> &feed)
    {
        QStringList guids;
        for (const auto &job : VLPublishManager::sharedManager().scheduledJobsForFeed(feed))
            guids.append(job->itemGUID());
        return sorted(guids);
    }

    // The feed record's list holds exactly the listed items' records.
    static void expectRecordsOfItems(const VLFeed &feed)
    {
        // Equal size plus membership of each item's record rules out leftovers. The order of the
        // records is not compared, so a move does not have to be mirrored here.
        const auto &records = feed.feedAttributes()->itemAttributes();
        EXPECT_EQ(records.size(), feed.countOfItems());
        for (const auto &item : feed.items())
            EXPECT_TRUE(records.contains(item->itemAttributes())) << item->guid().toStdString();
    }

    // The list, the feed file, the record files and the schedule all agree on the items.
    static void expectItemsInStep(const std::shared_ptr<VLFeed> &feed, const QStringList &guids)
    {
        // List and file are compared in order, so a feed file that holds the right items in the
        // wrong sequence fails.
        EXPECT_EQ(guidsOf(feed->items()), guids);
        EXPECT_EQ(itemGUIDsInFile(feed->absoluteFilename()), guids);
        // An empty complaint means that xmllint accepted the file.
        EXPECT_EQ(VLTest::xmllintComplaint(feed->absoluteFilename()), QString());
        expectRecordsOfItems(*feed);
        for (const auto &item : feed->items()) {
            EXPECT_TRUE(QFileInfo::exists(recordPath(*item))) << item->guid().toStdString();
            EXPECT_TRUE(feed->containsItem(item.get()));
        }
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
    // The sender is kept as a bare address that is only compared and never followed, so the log
    // keeps no object alive.
    QList<std::pair<QString, const void *>> m_posted;
};

// Runs each list operation on a feed of its own, checks the outcome against a table row and, where
// the row says so, undoes it and expects the starting state back.
TEST_F(VLFeedItemsTest, EveryListOperationKeepsRecordsSchedulesFileAndNotificationsInStep)
{
    using Apply = std::function<void(VLFeed &, const Items &)>;
    struct Case
    {
        const char *name;
        // Runs before the undo stack is cleared and the feed file removed, so it leaves no trace
        // in what is measured.
        Apply prepare;
        Apply apply;
        QStringList guids;
        bool undoable;
        // GUIDs of originally listed items whose record files must be gone afterwards. The other
        // original items must still have theirs.
        QStringList recordFilesGone;
        // GUIDs that must have a job afterwards, in sorted order whatever the list order is: the
        // insert gives the list A, N, B, C but the jobs A, B, C, N.
        QStringList scheduled;
        // The expected number of notifications of any observed kind: none for a move, and two for
        // the addition at the limit, which both adds N and drops C.
        int itemsNotifications;
    };
    const Apply nothing = [](VLFeed &, const Items &) {};
    const Case cases[] = {
        {"insert",
         nothing,
         [](VLFeed &f, const Items &i) { f.insertObjectInItemsAtIndex(i.n, 1); },
         {"A", "N", "B", "C"},
         true,
         {},
         {"A", "B", "C", "N"},
         1},
        {"remove",
         nothing,
         [](VLFeed &f, const Items &) { f.removeObjectFromItemsAtIndex(1); },
         {"A", "C"},
         true,
         {"B"},
         {"A", "C"},
         1},
        {"replace at an index by an edited copy, moving its date",
         nothing,
         [](VLFeed &f, const Items &i) {
             // The copy keeps the GUID B, so the list of GUIDs looks unchanged although the object
             // at index 1 is a different one.
             const auto edited = i.b->copy();
             edited->setPubDate(DayAfterTomorrow);
             f.replaceObjectInItemsAtIndex(1, edited);
         },
         {"A", "B", "C"},
         false,
         {},
         {"A", "B", "C"},
         1},
        {"replaceItem: an unlisted item matched by GUID, now dated in the past",
         nothing,
         [](VLFeed &f, const Items &i) {
             // The copy is not in the list itself, so the feed has to find its place by the GUID
             // B. With a date in the past it needs no job, which leaves A and C scheduled.
             const auto edited = i.b->copy();
             edited->setPubDate(ItemsYesterday);
             f.replaceItem(edited, edited);
         },
         {"A", "B", "C"},
         false,
         {},
         {"A", "C"},
         1},
        {"replaceItem: matching nothing adds at the front",
         nothing,
         [](VLFeed &f, const Items &i) { f.replaceItem(i.n, i.n); },
         {"N", "A", "B", "C"},
         false,
         {},
         {"A", "B", "C", "N"},
         1},
        {"move",
         nothing,
         [](VLFeed &f, const Items &i) { f.moveItem(i.a, 2); },
         {"B", "C", "A"},
         true,
         {},
         {"A", "B", "C"},
         0},
        {"addItem at a limit of 3",
         [](VLFeed &f, const Items &) {
             // With the limit at 3, adding N at the front makes four items, so C at the end is
             // dropped along with its record file and its job.
             f.feedAttributes()->setLimitNumberOfItems(true);
             f.feedAttributes()->setMaxNumberOfItems(3);
         },
         [](VLFeed &f, const Items &i) { f.addItem(i.n); },
         {"N", "A", "B"},
         true,
         {"C"},
         {"A", "B", "N"},
         2},
    };

    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Items items;
        // The cases share one folder, so the counter gives each feed its own file name: show1.xml,
        // show2.xml and so on.
        const auto feed = scheduledFeed(QStringLiteral("show%1.xml").arg(++number), &items);
        c.prepare(*feed, items);
        // Clears whatever prepare() registered, so that the single undo below reverts apply() and
        // nothing else.
        undoManager().removeAllActions();
        // Holding the items here keeps removed ones alive, so that their record paths can be asked
        // for and their identity compared after the undo.
        const QList<std::shared_ptr<VLFeedItem>> before = feed->items();
        // With the file gone, finding it again afterwards proves that the operation itself wrote
        // it.
        ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));

        c.apply(*feed, items);
        waitForSaves();

        expectItemsInStep(feed, c.guids);
        for (const auto &item : before) {
            EXPECT_EQ(QFileInfo::exists(recordPath(*item)), !c.recordFilesGone.contains(item->guid()))
                << item->guid().toStdString();
        }
        EXPECT_EQ(scheduledGUIDs(feed), c.scheduled);
        EXPECT_EQ(m_posted.size(), c.itemsNotifications);
        for (const auto &[name, object] : std::as_const(m_posted)) {
            EXPECT_EQ(name, VLFeedItemsDidChangeNotification);
            EXPECT_EQ(object, feed.get());
        }
        // The feed's list operations leave naming the step to their callers.
        EXPECT_EQ(undoManager().canUndo(), c.undoable);
        EXPECT_EQ(undoManager().undoActionName(), QString());
        if (!c.undoable)
            continue;

        // One undo has to revert the whole operation. For the addition at the limit that means
        // taking N out and bringing C back.
        undoManager().undo();
        waitForSaves();
        expectItemsInStep(feed, {"A", "B", "C"});
        // Compares pointers, so the undo must restore the same item objects and not equal copies.
        EXPECT_EQ(feed->items(), before);
        EXPECT_EQ(scheduledGUIDs(feed), QStringList({"A", "B", "C"}));
    }
}

TEST_F(VLFeedItemsTest, AnEditedCopysJobMovesToItsNewDate)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    const auto edited = items.b->copy();
    edited->setPubDate(DayAfterTomorrow);
    feed->replaceObjectInItemsAtIndex(1, edited);

    const auto job = VLPublishManager::sharedManager().scheduledJobForItem(edited);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->fireDate(), DayAfterTomorrow);
    // Still three jobs: the new date replaces B's old job instead of adding a fourth.
    EXPECT_EQ(VLPublishManager::sharedManager().scheduledJobsForFeed(feed).size(), 3);
    // The copy's record shares the replaced record's identifier, so its file was written in place.
    EXPECT_EQ(recordPath(*edited), recordPath(*items.b));
}

TEST_F(VLFeedItemsTest, ReplacingAnItemWhoseRecordIsNotListedAppendsTheNewRecord)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    // Taking out B's record leaves the replacement without a position to reuse in the record list,
    // while B is still in the item list.
    feed->feedAttributes()->mutableItemAttributes().removeOne(items.b->itemAttributes());

    feed->replaceObjectInItemsAtIndex(1, items.n);
    const auto &records = feed->feedAttributes()->itemAttributes();
    ASSERT_EQ(records.size(), 3);
    // The new record goes to the end of the records even though its item sits at index 1.
    EXPECT_EQ(records.last(), items.n->itemAttributes());
    EXPECT_FALSE(feed->containsItem(items.b.get()));
    EXPECT_TRUE(feed->containsItem(items.n.get()));
}

TEST_F(VLFeedItemsTest, RemovingAnItemTakesItsDraftAlongAndUndoBringsAllBack)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    // The copy shares the GUID B with the listed item, and that is how the feed recognises it as
    // the item's draft.
    const auto draft = items.b->copy();
    VLError error;
    // The file is written by hand because addDraft() does not write one, and the removal needs a
    // file to delete.
    ASSERT_TRUE(draft->writeDraftToURL(draft->draftsFileURL(), &error)) << error.toString().toStdString();
    feed->addDraft(draft);
    // Forgets the adding of the draft, so the undo below reverts just the removal of the item.
    undoManager().removeAllActions();
    m_posted.clear();

    feed->removeItem(items.b);

    EXPECT_FALSE(QFileInfo::exists(draftPath(*draft)));
    EXPECT_TRUE(feed->drafts().isEmpty());
    // The draft must go before the change of the item list is announced.
    const QList<std::pair<QString, const void *>> removal = {
        {VLFeedDidRemoveDraftItemNotification, draft.get()}, {VLFeedItemsDidChangeNotification, feed.get()}};
    EXPECT_EQ(m_posted, removal);

    // At once, while the record's deletion may still wait on the save queue.
    m_posted.clear();
    undoManager().undo();
    waitForSaves();

    expectItemsInStep(feed, {"A", "B", "C"});
    EXPECT_EQ(feed->objectInItemsAtIndex(1), items.b);
    EXPECT_EQ(feed->drafts(), QList<std::shared_ptr<VLFeedItem>>{draft});
    EXPECT_TRUE(QFileInfo::exists(draftPath(*draft)));
    // The draft is also back before the item list is announced as changed, so the order is the
    // same in both directions.
    const QList<std::pair<QString, const void *>> restoring = {
        {VLFeedDidAddDraftItemNotification, draft.get()}, {VLFeedItemsDidChangeNotification, feed.get()}};
    EXPECT_EQ(m_posted, restoring);
    // Reading the draft back shows that the undo wrote a usable file and not merely one with the
    // right name.
    const auto reread = VLFeedItem::draftItemFromURL(draft->draftsFileURL(), feed, &error);
    ASSERT_NE(reread, nullptr) << error.toString().toStdString();
    EXPECT_EQ(reread->guid(), QStringLiteral("B"));
}

TEST_F(VLFeedItemsTest, AQuickUndoNeverLosesTheRecordFile)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    const QString path = recordPath(*items.b);
    // Each round queues a deletion and then a new write of the same file without waiting.
    // Repeating this gives the two many chances to overlap, and the last write must still win.
    for (int round = 0; round < 25; ++round) {
        feed->removeItem(items.b);
        undoManager().undo();
    }
    waitForSaves();
    ASSERT_TRUE(QFileInfo::exists(path));
    // Reads the record with Python, so the check does not depend on the library's own reader.
    EXPECT_EQ(VLTest::readPropertyListWithPython(path).value(QStringLiteral("itemGUID")).toString(),
              QStringLiteral("B"));

    // A deletion takes the place of a write still waiting: a new item removed at once leaves no file.
    feed->addItem(items.n);
    feed->removeItem(items.n);
    waitForSaves();
    EXPECT_FALSE(QFileInfo::exists(recordPath(*items.n)));
}

TEST_F(VLFeedItemsTest, DraftsWriteTheirFileOnlyWhenAnUndoBringsThemBack)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    const auto draft = items.a->copy();

    feed->addDraft(draft);
    EXPECT_FALSE(QFileInfo::exists(draftPath(*draft)));
    EXPECT_EQ(m_posted,
              (QList<std::pair<QString, const void *>>{{VLFeedDidAddDraftItemNotification, draft.get()}}));

    // A newer draft of the same item replaces it in place, without undo.
    undoManager().removeAllActions();
    m_posted.clear();
    const auto newer = items.a->copy();
    // The newer draft finds the old one through their common GUID A, and the change is announced
    // with the new draft as sender.
    feed->replaceDraft(newer);
    EXPECT_EQ(feed->drafts(), QList<std::shared_ptr<VLFeedItem>>{newer});
    EXPECT_EQ(m_posted,
              (QList<std::pair<QString, const void *>>{{VLFeedItemDraftDidChangeNotification, newer.get()}}));
    EXPECT_FALSE(undoManager().canUndo());

    // Removed by the item's GUID; there is no file to delete.
    feed->removeDraft(items.a);
    EXPECT_TRUE(feed->drafts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(draftPath(*newer)));

    undoManager().undo();
    EXPECT_EQ(feed->drafts(), QList<std::shared_ptr<VLFeedItem>>{newer});
    // The removed draft had no file, yet the undo writes one.
    EXPECT_TRUE(QFileInfo::exists(draftPath(*newer)));
}

TEST_F(VLFeedItemsTest, DraftsAreFoundByIdentityThenByGUID)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    // Neither of these two gets a GUID. Two items without one must not be taken for a match, so
    // unnamed finds no draft while unnamedDraft is found by identity.
    const auto unnamed = VLFeedItem::initWithFeed(feed);
    const auto unnamedDraft = VLFeedItem::initWithFeed(feed);
    const auto draftOfB = items.b->copy();
    const auto secondDraftOfB = items.b->copy();
    // Two drafts carry the GUID B, and the order of adding matters: a lookup by GUID is expected
    // to return draftOfB, the one added last.
    feed->addDraft(secondDraftOfB);
    feed->addDraft(unnamedDraft);
    feed->addDraft(draftOfB);

    EXPECT_EQ(feed->existingDraftForItem(unnamed), nullptr);
    EXPECT_FALSE(feed->containsDraftForItem(unnamed));
    EXPECT_EQ(feed->existingDraftForItem(unnamedDraft), unnamedDraft);
    EXPECT_EQ(feed->existingDraftForItem(items.b), draftOfB);
    // Identity goes first: this draft finds itself, although a search for its GUID would return
    // draftOfB.
    EXPECT_EQ(feed->existingDraftForItem(secondDraftOfB), secondDraftOfB);
    EXPECT_TRUE(feed->containsDraftForItem(items.b));
    EXPECT_FALSE(feed->containsDraftForItem(items.a));
    EXPECT_EQ(feed->draftWithIdentifier(QStringLiteral("B")), draftOfB);
    EXPECT_EQ(feed->draftWithIdentifier(QStringLiteral("A")), nullptr);

    // Removing an item without a draft touches no draft.
    feed->removeDraft(items.a);
    EXPECT_EQ(feed->countOfDrafts(), 3);
}

TEST_F(VLFeedItemsTest, UnlistedItemsAreIgnoredAndRemovingAllDoesNoBookkeeping)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    // Kept to show at the end that neither the ignored calls nor removeAllItems() rewrote the feed
    // file.
    const QByteArray file = fileBytes(feed->absoluteFilename());

    feed->removeItem(items.n);
    feed->moveItem(items.n, 0);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(m_posted.isEmpty());
    EXPECT_EQ(guidsOf(feed->items()), QStringList({"A", "B", "C"}));

    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("B")), items.b);
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("N")), nullptr);
    // Now a listed item has a null GUID, and a lookup with a null GUID must still find nothing.
    items.c->setGuid(QString());
    EXPECT_EQ(feed->itemWithGUID(QString()), nullptr);

    // Empties only the list in memory. The feed file, the three records, their jobs and the record
    // files stay, and there is no undo step or notification, so a caller must not expect the
    // bookkeeping of removeItem().
    feed->removeAllItems();
    waitForSaves();
    EXPECT_TRUE(feed->items().isEmpty());
    EXPECT_FALSE(feed->containsItem(items.a.get()));
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(m_posted.isEmpty());
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), file);
    EXPECT_EQ(feed->feedAttributes()->itemAttributes().size(), 3);
    EXPECT_EQ(scheduledGUIDs(feed).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(recordPath(*items.a)));
}

TEST_F(VLFeedItemsTest, ItemCategoriesAreAppendedUndoablyAndFoundByName)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    const auto news = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    // Same name as the first category but another domain, to see which one a lookup by name
    // returns.
    const auto otherNews =
        VLCategory::categoryWithName(QStringLiteral("News"), QStringLiteral("example.com"));
    const auto sports = VLCategory::categoryWithName(QStringLiteral("Sports"), QString());
    feed->addItemCategory(news);
    feed->addItemCategory(otherNews);
    // Removing the file before the third addition shows that adding a category writes the feed
    // again.
    ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
    feed->addItemCategory(sports);
    EXPECT_TRUE(QFileInfo::exists(feed->absoluteFilename()));
    EXPECT_EQ(feed->itemCategories(), (QList<std::shared_ptr<VLCategory>>{news, otherNews, sports}));

    // The first match in list order wins, and the comparison is case-sensitive.
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News")), news);
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("news")), nullptr);

    // The three additions are expected to be undone in one go, and the redo must bring back the
    // same objects in the same order.
    undoManager().undo();
    EXPECT_TRUE(feed->itemCategories().isEmpty());
    undoManager().redo();
    EXPECT_EQ(feed->itemCategories(), (QList<std::shared_ptr<VLCategory>>{news, otherNews, sports}));

    // With an empty undo stack, the last check proves that removing all categories registers no
    // step.
    undoManager().removeAllActions();
    feed->removeAllItemCategories();
    EXPECT_TRUE(feed->itemCategories().isEmpty());
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLFeedItemsTest, ACopyListsCopiesOfTheItemsInTheSourcesOrderAndWritesNothing)
{
    Items items;
    const auto feed = scheduledFeed(QStringLiteral("show.xml"), &items);
    const auto category = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    feed->addItemCategory(category);
    // Item B uses the very object from the feed's own category list, which sets up the check that
    // the copy keeps this sharing.
    items.b->addCategory(category);
    waitForSaves();
    // The folder's state and the library's jobs are recorded here, after the pending saves, so a
    // later difference can only come from the copying.
    const QStringList package = folderSnapshot(m_folder);
    const auto jobs = m_library->scheduledJobs();

    // Copying fills a new feed with items, so undo registration is held off for just that call.
    undoManager().disableUndoRegistration();
    const auto copy = feed->copy();
    undoManager().enableUndoRegistration();
    waitForSaves();

    EXPECT_EQ(guidsOf(copy->items()), QStringList({"A", "B", "C"}));
    for (qsizetype index = 0; index < copy->countOfItems(); ++index) {
        const auto &itemCopy = copy->objectInItemsAtIndex(index);
        EXPECT_NE(itemCopy, feed->objectInItemsAtIndex(index));
        EXPECT_EQ(itemCopy->feed(), copy);
        EXPECT_TRUE(copy->containsItem(itemCopy.get()));
        // Here the position of the record counts as well: record 0 must belong to item 0, and so
        // on.
        EXPECT_EQ(copy->feedAttributes()->itemAttributes().value(index), itemCopy->itemAttributes());
    }
    EXPECT_EQ(copy->feedAttributes()->itemAttributes().size(), 3);
    // The source's own record list must not have gained the copies' records.
    EXPECT_EQ(feed->feedAttributes()->itemAttributes().size(), 3);

    // The copy's items use the copy's own category objects.
    ASSERT_EQ(copy->itemCategories().size(), 1);
    EXPECT_NE(copy->itemCategories().first(), category);
    ASSERT_EQ(copy->objectInItemsAtIndex(1)->categories().size(), 1);
    // Compares pointers: the copied item must refer to the copied feed's category, neither the
    // source's object nor a separate duplicate.
    EXPECT_EQ(copy->objectInItemsAtIndex(1)->categories().first(), copy->itemCategories().first());
    EXPECT_EQ(items.b->categories().first(), category);

    EXPECT_EQ(folderSnapshot(m_folder), package);
    EXPECT_EQ(m_library->scheduledJobs(), jobs);
}

} // namespace
