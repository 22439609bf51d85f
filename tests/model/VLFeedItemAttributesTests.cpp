/*
 * Checks how a feed item's attribute record works out its publishing status, resolves its text
 * format, holds its uploads and survives saving, copying and archiving. The tests build either a
 * loose loaded feed, whose dates and action are set by hand, or a feed listed in a new library
 * where the record is saved to a real file. A record is reached through its item, and several
 * answers depend on that item's feed, so the feed has to be set up before the record is asked.
 * Stored values are read separately from computed ones, because asking for the status can change
 * what is stored.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringText.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QJsonArray>
#include <QSet>

#include <optional>

namespace {

using Status = VLFeedItemAttributes::ItemStatus;
// Stored in place of a real format (0, 1 or 2 in these tests) when a record has no format of its
// own and takes its feed's.
constexpr quint64 FollowsFeed = 9999;

// Minutes from now; the names are the hours of the day the status cases speak of, all earlier today.
constexpr int At0800 = -420;
// The offsets fit a notional now of 15:00: 360 minutes back is 09:00 and 240 back is 11:00. What
// counts is the order of the dates, so the real time of day doesn't matter.
constexpr int At0900 = -360;
constexpr int At0930 = -330;
constexpr int At1000 = -300;
constexpr int At1030 = -270;
constexpr int At1100 = -240;
constexpr int Tomorrow = 24 * 60;
constexpr int Yesterday = -24 * 60;

// The same instant for every call of a test, so that dates given the same time are equal.
QDateTime minutesFromNow(std::optional<int> minutes)
{
    // Set on the first call and shared by the whole process. Reading the clock on each call would
    // put two At1000 dates slightly apart and break the case edited at the very publish date.
    static const QDateTime now = QDateTime::currentDateTimeUtc();
    // No value gives an invalid QDateTime, which stands for a date that was never set. The cast
    // widens before the multiplication; Yesterday, for example, becomes -1440 * 60 = -86400
    // seconds.
    return minutes ? now.addSecs(qint64(*minutes) * 60) : QDateTime();
}

// Gives a set so that key comparisons ignore order while still failing on a missing or an extra
// key.
QSet<QString> itemKeysOf(const QJsonObject &object)
{
    // The list needs a name: two calls of keys() would give iterators into two different temporary
    // lists.
    const QStringList keys = object.keys();
    return {keys.cbegin(), keys.cend()};
}

// Tests about status, format and undo use a loose feed; those about saving need listedItem(),
// because a record has a file path only through a feed with a library folder.
class VLFeedItemAttributesTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLFeedItem::registerArchivedClasses();
    }

    // A loaded feed outside any library, whose record dates and action decide the status.
    static std::shared_ptr<VLFeed> looseLoadedFeed()
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        // Needed for the status to be computed at all: with an unloaded feed the record just
        // returns what it has stored.
        feed->setIsLoaded(true);
        return feed;
    }

    // A loaded feed of a new library, with its library folder, and an item listed in it.
    std::shared_ptr<VLFeedItem> listedItem()
    {
        // Library and feed are kept in members, so they outlive this call and stay alive for as
        // long as the test uses the item.
        m_library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            MinimalChannelFile);
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setGuid(QStringLiteral("episode-1"));
        m_feed->insertObjectInItemsAtIndex(item, 0);
        // Drops whatever the setup registered, so that a test starts with an empty undo stack.
        undoManager().removeAllActions();
        return item;
    }

    // Writes a real file in the test's folder, so that an upload made from the path has something
    // to refer to.
    QString uploadFile(const QString &name) const
    {
        const QString path = m_folder + u'/' + name;
        writeFile(path, "bytes");
        return path;
    }

    // Saves run on the manager's operation queue. A test has to call this before it reads a
    // record's file, or it may find none or an earlier state.
    static void waitForSaves() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
};

// --- Status

struct StatusCase
{
    const char *name;
    // What the feed does with future items. The cases use 0, 1 and 2, plus 7 as a value the status
    // rules don't know.
    qint32 action;
    bool server;
    // The later of this date and feedReloaded is the reference date that edits are measured
    // against; with neither, the feed counts as never published.
    std::optional<int> feedPublished;
    std::optional<int> feedReloaded;
    std::optional<int> edited;
    // The record's own publish date, as opposed to the feed's. The cases set it only with action
    // 1.
    std::optional<int> ownPublished;
    std::optional<int> pubDate;
    quint64 expected;
    // What the record holds before it is asked. Several cases start from a value other than the
    // expected one, to show that the computed status replaces it.
    quint64 stored = Status::PublishedStatus;
};

// The status is computed from the feed's dates and action together with the record's dates and the
// item's pubDate. An edit counts as unpublished when it is later than the reference date; one made
// at exactly that date doesn't.
TEST_F(VLFeedItemAttributesTest, TheStatusFollowsTheReferenceEditAndPublishDatesByAction)
{
    const std::optional<int> none;
    // Neighbouring rows often differ in one input. The last two action 1 rows share an edit at
    // 09:00 and an own publish at 08:00, so the edit is newer and the status is NeedsPublishing;
    // adding a feed reload at 10:30, later than both, turns it into Published. With action 2 an
    // edit after the publish gives Scheduled, where action 0 gives NeedsPublishing.
    const StatusCase cases[] = {
        {"never published nor reloaded", 0, false, none, none, none, none, none,
         Status::NeedsPublishingStatus},
        {"never published, action 2, pubDate tomorrow", 2, true, none, none, none, none, Tomorrow,
         Status::ScheduledStatus},
        {"never published, action 2 without server reads 0", 2, false, none, none, none, none, Tomorrow,
         Status::NeedsPublishingStatus},
        {"never published, action 2, pubDate yesterday", 2, true, none, none, none, none, Yesterday,
         Status::NeedsPublishingStatus},
        {"action 0, edited after the publish", 0, false, At1000, none, At1100, none, none,
         Status::NeedsPublishingStatus},
        {"action 0, edited before the publish", 0, false, At1000, none, At0900, none, none,
         Status::PublishedStatus, Status::NeedsPublishingStatus},
        {"action 0, no edit date, pubDate before the publish", 0, false, At1000, none, none, none, At0930,
         Status::PublishedStatus},
        {"action 0, edited at the very publish date", 0, false, At1000, none, At1000, none, none,
         Status::PublishedStatus},
        {"action 0, edited before D: the reload after the publish", 0, false, At1000, At1100, At1030, none,
         none, Status::PublishedStatus},
        {"action 0, edited before D: the publish after the reload", 0, false, At1100, At1000, At1030, none,
         none, Status::PublishedStatus, Status::NeedsPublishingStatus},
        {"action 0, only reloaded, edited later", 0, false, none, At1000, At1100, none, none,
         Status::NeedsPublishingStatus},
        {"action 1, pubDate tomorrow is held back", 1, true, At1000, none, At0900, none, Tomorrow,
         Status::NeedsPublishingStatus},
        {"action 1, own publish before the feed reload", 1, true, At1000, At1030, At0900, At0800, Yesterday,
         Status::PublishedStatus, Status::NeedsPublishingStatus},
        {"action 1, edited after the own publish", 1, true, At1000, none, At0900, At0800, Yesterday,
         Status::NeedsPublishingStatus},
        {"action 2, edited after the publish", 2, true, At1000, none, At1100, none, Yesterday,
         Status::ScheduledStatus},
        {"action 2, edited before, pubDate tomorrow", 2, true, At1000, none, At0900, none, Tomorrow,
         Status::ScheduledStatus},
        {"action 2, edited before, pubDate yesterday", 2, true, At1000, none, At0900, none, Yesterday,
         Status::PublishedStatus, Status::ScheduledStatus},
        {"an unknown action keeps the stored status", 7, true, At1000, none, At1100, none, none,
         Status::ScheduledStatus, Status::ScheduledStatus},
    };
    for (const StatusCase &testCase : cases) {
        // Adds the row's name to a failure message, since all rows share the same two
        // expectations.
        SCOPED_TRACE(testCase.name);
        // A new feed for each row, so that no server, date or stored status carries over from the
        // row before.
        const auto feed = looseLoadedFeed();
        VLFeedAttributes &feedAttributes = *feed->feedAttributes();
        if (testCase.server)
            feedAttributes.setServer(makeServer(QStringLiteral("Server")));
        // Action 2 without a server is treated as 0: with a pubDate of tomorrow the row expects
        // NeedsPublishing, not Scheduled.
        feedAttributes.setPublishFutureItemsAction(testCase.action);
        feedAttributes.setLastPublished(minutesFromNow(testCase.feedPublished));
        feedAttributes.setLastReloaded(minutesFromNow(testCase.feedReloaded));

        const auto item = VLFeedItem::initWithFeed(feed);
        item->setPubDate(minutesFromNow(testCase.pubDate));
        VLFeedItemAttributes &record = *item->itemAttributes();
        record.setLastEdited(minutesFromNow(testCase.edited));
        record.setLastPublished(minutesFromNow(testCase.ownPublished));
        // Set after the dates, so that the row's own starting value is in place when the status is
        // asked for.
        record.setItemStatus(testCase.stored);

        // Has to come before the stored value is checked: this call works out the status and
        // writes it back. In the row edited at 09:00 and published at 10:00, the stored
        // NeedsPublishing becomes Published.
        EXPECT_EQ(record.itemStatus(), testCase.expected);
        EXPECT_EQ(record.storedItemStatus(), testCase.expected);
    }
}

// Two cases in which the dates don't decide: a draft of the item in the feed, and a feed that
// isn't loaded. The two differ in what remains stored afterwards.
TEST_F(VLFeedItemAttributesTest, ADraftIsStatusThreeAndAnUnloadedFeedKeepsTheStoredStatus)
{
    const auto feed = looseLoadedFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    item->setGuid(QStringLiteral("episode-1"));
    // An edit now, in a feed without a publish date, means that the dates alone would give
    // NeedsPublishing. Any other answer below must come from the draft or from the unloaded feed.
    item->itemAttributes()->setLastEdited(QDateTime::currentDateTimeUtc());
    item->itemAttributes()->setItemStatus(Status::PublishedStatus);
    const auto draft = item->copy();
    feed->addDraft(draft);

    // The item and the draft itself: 3 whatever the dates say, and nothing stored.
    EXPECT_EQ(item->itemAttributes()->itemStatus(), Status::DraftStatus);
    // Unlike a status worked out from dates, the draft status isn't written back, so the earlier
    // value is still there.
    EXPECT_EQ(item->itemAttributes()->storedItemStatus(), Status::PublishedStatus);
    EXPECT_EQ(draft->itemAttributes()->itemStatus(), Status::DraftStatus);
    EXPECT_EQ(draft->itemAttributes()->storedItemStatus(), Status::PublishedStatus);

    feed->removeDraft(draft);
    // With the draft gone the dates decide again, and this call stores NeedsPublishing.
    EXPECT_EQ(item->itemAttributes()->itemStatus(), Status::NeedsPublishingStatus);

    // Unloaded: the dates say 1, the stored 2 stands.
    feed->setIsLoaded(false);
    // The check above left NeedsPublishing stored, so a different value is put in here. Otherwise
    // a recomputed status and a kept one would look the same.
    item->itemAttributes()->setItemStatus(Status::ScheduledStatus);
    EXPECT_EQ(item->itemAttributes()->itemStatus(), Status::ScheduledStatus);
    EXPECT_EQ(item->itemAttributes()->storedItemStatus(), Status::ScheduledStatus);
}

// The count covers both NeedsPublishing and Scheduled items, while hasScheduledItems() answers for
// the scheduled ones alone.
TEST_F(VLFeedItemAttributesTest, TheFeedCountsItemsWaitingToBePublishedButNotDrafts)
{
    const auto feed = looseLoadedFeed();
    feed->feedAttributes()->setServer(makeServer(QStringLiteral("Host")));
    // Action 2 takes effect because the feed has a server; without one the later item would not
    // count as scheduled.
    feed->feedAttributes()->setPublishFutureItemsAction(2);
    EXPECT_EQ(feed->unpublishedItemCount(), 0);
    EXPECT_FALSE(feed->hasScheduledItems());
    const auto addItem = [&](const QString &guid, const QDateTime &pubDate) {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setGuid(guid);
        item->setPubDate(pubDate);
        feed->appendReadItem(item);
        return item;
    };
    // The feed was never published and this pubDate has passed, so the item needs publishing
    // rather than being scheduled.
    addItem(QStringLiteral("now"), QDateTime::currentDateTimeUtc().addDays(-1));
    const auto drafted = addItem(QStringLiteral("drafted"), QDateTime::currentDateTimeUtc().addDays(-1));
    // The draft gives its listed item the draft status, so of the two items in the feed one is
    // counted.
    feed->addDraft(drafted->copy());
    EXPECT_EQ(feed->unpublishedItemCount(), 1);
    EXPECT_FALSE(feed->hasScheduledItems());

    addItem(QStringLiteral("later"), QDateTime::currentDateTimeUtc().addDays(2));
    // The future item is Scheduled and still counts as unpublished: 1 waiting + 1 scheduled = 2,
    // with the drafted one left out.
    EXPECT_EQ(feed->unpublishedItemCount(), 2);
    EXPECT_TRUE(feed->hasScheduledItems());

    // What an unloaded feed's records stored does not count.
    feed->setIsLoaded(false);
    EXPECT_EQ(feed->unpublishedItemCount(), 0);
    EXPECT_FALSE(feed->hasScheduledItems());
}

// --- Editor text formats

TEST_F(VLFeedItemAttributesTest, TheEffectiveFormatStoresNineNineNineNineWhenItIsTheFeeds)
{
    // One choice of format in a feed with a given format, with what the record should store and
    // whether its Markdown source survives.
    struct FormatCase
    {
        const char *name;
        quint64 feedFormat;
        quint64 format;
        quint64 stored;
        bool keepsMarkdown;
    };
    // A choice equal to the feed's format is stored as 9999, any other as itself. The Markdown
    // source is dropped when the record falls back to a feed format other than 2; HTML chosen in a
    // Markdown feed keeps it.
    const FormatCase cases[] = {
        {"the feed's plain text", 1, 1, FollowsFeed, false},
        {"the feed's HTML", 0, 0, FollowsFeed, false},
        {"the feed's Markdown keeps the source", 2, 2, FollowsFeed, true},
        {"Markdown in a plain-text feed", 1, 2, 2, true},
        {"HTML in a Markdown feed keeps the source", 2, 0, 0, true},
    };
    for (const FormatCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto feed = looseLoadedFeed();
        feed->feedAttributes()->setEditorTextFormat(testCase.feedFormat);
        const auto item = VLFeedItem::initWithFeed(feed);
        VLFeedItemAttributes &record = *item->itemAttributes();
        // The starting value differs from the requested format and from 9999, so a stored 9999 can
        // only come from the setter under test. For format 0, for example, it starts at 2.
        record.setEditorTextFormat(testCase.format == 2 ? 1 : 2); // something else first
        record.setOriginalMarkdownText(QStringLiteral("# Notes"));

        record.setEffectiveEditorTextFormat(testCase.format);
        EXPECT_EQ(record.editorTextFormat(), testCase.stored);
        // Reading resolves 9999 through the feed, so the caller gets back the format it chose,
        // whichever way it was stored.
        EXPECT_EQ(record.effectiveEditorTextFormat(), testCase.format);
        // QString treats null and empty as equal, so the dropped case shows that the text is gone,
        // not which of the two is left.
        EXPECT_EQ(record.originalMarkdownText(),
                  testCase.keepsMarkdown ? QStringLiteral("# Notes") : QString());
    }

    // A record that follows its feed follows later changes of the feed's format.
    const auto feed = looseLoadedFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    VLFeedItemAttributes &record = *item->itemAttributes();
    EXPECT_EQ(record.editorTextFormat(), FollowsFeed);
    feed->feedAttributes()->setEditorTextFormat(2);
    // The feed's format is looked up on each read and not copied into the record, so the change to
    // 2 shows without touching the record.
    EXPECT_EQ(record.effectiveEditorTextFormat(), 2u);
}

// --- Undoable setters

TEST_F(VLFeedItemAttributesTest, TheUndoableSettersRegisterOnTheItemsUndoManagerOnly)
{
    // Changes to a record have to land on the undo manager of its item, not on the library's, so
    // that undoing in an item's editor leaves the rest of the library alone.
    const auto feed = looseLoadedFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    VLFeedItemAttributes &record = *item->itemAttributes();
    VLUndoManager itemUndo;
    // Without automatic grouping each step opens and closes its own group, so that one undo()
    // takes back exactly one change.
    itemUndo.setGroupsByEvent(false);
    item->setUndoManager(&itemUndo);

    const auto change = [&itemUndo](const std::function<void()> &step) {
        itemUndo.beginUndoGrouping();
        step();
        itemUndo.endUndoGrouping();
    };

    const auto first = VLLibraryObject::create<VLMediaThumbnailImageUpload>();
    const auto second = VLLibraryObject::create<VLMediaThumbnailImageUpload>();
    change([&] { record.setMediaThumbnailUpload(first); });
    // A second thumbnail is set so that the undo has to bring back an earlier object and not
    // merely clear the field.
    change([&] { record.setMediaThumbnailUpload(second); });
    // Setting an upload on a bound record also points the upload at the item's media attributes.
    EXPECT_EQ(second->mediaAttributes(), item->mediaAttributes().get());
    EXPECT_EQ(itemUndo.undoActionName(), QStringLiteral("Set Media Thumbnail"));
    itemUndo.undo();
    EXPECT_EQ(record.mediaThumbnailUpload(), first);

    const void *announcedEnclosure = nullptr;
    int announcements = 0;
    // Counts the notifications as well as keeping their object, since setting the same upload
    // again must not post another.
    observe(VLItemEnclosureUploadDidChangeNotification, [&](const VLNotification &notification) {
        announcedEnclosure = notification.object;
        ++announcements;
    });
    const auto upload = VLFileUpload::uploadWithPath<VLEnclosureUpload>(uploadFile(QStringLiteral("a.mp3")));
    change([&] { record.setEnclosureUpload(upload); });
    EXPECT_EQ(upload->feedItem(), item);
    // The notification is sent for the item's enclosure, not for the record that holds the upload.
    EXPECT_EQ(announcedEnclosure, item->enclosure().get());
    EXPECT_EQ(itemUndo.undoActionName(), QStringLiteral("Set Enclosure Upload"));
    change([&] { record.setEnclosureUpload(upload); }); // the same object: nothing
    EXPECT_EQ(announcements, 1);
    // Setting the same object registered nothing, so this undo reaches the first setting. The
    // upload goes back to none, and that change is announced too.
    itemUndo.undo();
    EXPECT_EQ(record.enclosureUpload(), nullptr);
    EXPECT_EQ(announcements, 2);

    change([&] { record.setEditorTextFormat(2); });
    EXPECT_EQ(itemUndo.undoActionName(), QStringLiteral("Text Format"));
    itemUndo.undo();
    EXPECT_EQ(record.editorTextFormat(), FollowsFeed);

    // Checks the fixture's own undo manager, which none of the changes above may have reached.
    EXPECT_FALSE(undoManager().canUndo());
}

// --- Binding, copying

TEST_F(VLFeedItemAttributesTest, BindingHandsTheItemToTheUploadsAndACopyKeepsTheIdentifier)
{
    // The record is filled while it belongs to no item. Binding it must then connect each upload
    // to the item, and a copy must come out unbound but otherwise equal.
    const auto feed = looseLoadedFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    item->setGuid(QStringLiteral("episode-1"));
    const auto record = VLLibraryObject::create<VLFeedItemAttributes>();
    record->setEnclosureUpload(
        VLFileUpload::uploadWithPath<VLEnclosureUpload>(uploadFile(QStringLiteral("a.mp3"))));
    record->setMediaThumbnailUpload(VLLibraryObject::create<VLMediaThumbnailImageUpload>());
    const auto episodeImage = VLLibraryObject::create<VLiTunesImageUpload>();
    record->setITunesImageUpload(episodeImage);
    record->setLastEdited(minutesFromNow(At0900));
    record->setLastPublished(minutesFromNow(At0800));
    record->setItemStatus(Status::NeedsPublishingStatus);
    record->setEditorTextFormat(2);
    record->setOriginalMarkdownText(QStringLiteral("*notes*"));

    // Binding passes the item to the enclosure upload, its media attributes to the thumbnail, the
    // episode image to its iTunes attributes, and takes the item's guid into the record.
    item->setItemAttributes(record);
    EXPECT_EQ(record->item(), item);
    EXPECT_EQ(record->itemGUID(), QStringLiteral("episode-1"));
    EXPECT_EQ(record->enclosureUpload()->feedItem(), item);
    EXPECT_EQ(record->mediaThumbnailUpload()->mediaAttributes(), item->mediaAttributes().get());
    EXPECT_EQ(item->iTunesAttributes()->imageUpload(), episodeImage);

    const auto copy = record->copy();
    EXPECT_EQ(copy->libraryObjectIdentifier(), record->libraryObjectIdentifier());
    EXPECT_EQ(copy->item(), nullptr);
    // The copy has no item to ask, so the guid must be held in the record itself.
    EXPECT_EQ(copy->itemGUID(), record->itemGUID());
    // Must come before the inequality checks: a missing upload would differ from the original as
    // well and let them pass.
    ASSERT_TRUE(copy->enclosureUpload() && copy->mediaThumbnailUpload() && copy->iTunesImageUpload());
    EXPECT_NE(copy->enclosureUpload(), record->enclosureUpload());
    EXPECT_NE(copy->mediaThumbnailUpload(), record->mediaThumbnailUpload());
    EXPECT_NE(copy->iTunesImageUpload(), episodeImage);
    EXPECT_EQ(copy->lastEdited(), record->lastEdited());
    EXPECT_EQ(copy->lastPublished(), record->lastPublished());
    EXPECT_EQ(copy->storedItemStatus(), Status::NeedsPublishingStatus);
    EXPECT_EQ(copy->editorTextFormat(), 2u);
    EXPECT_EQ(copy->originalMarkdownText(), QStringLiteral("*notes*"));

    // Binding gives the item the record's episode image, also when that is none.
    record->setITunesImageUpload(nullptr);
    // Binding the same record a second time still has to hand over the image; skipping it as
    // unchanged would leave the old image on the item.
    item->setItemAttributes(record);
    EXPECT_EQ(item->iTunesAttributes()->imageUpload(), nullptr);
}

// --- Storage

TEST_F(VLFeedItemAttributesTest, OnlyRecordsOfListedItemsOfALoadedFeedAreSavedInsideItsLibraryFolder)
{
    // A record is saved when its item is listed, its feed is loaded and not being updated, and its
    // identifier can serve as a file name. Each condition is broken in turn below.
    const auto item = listedItem();
    VLFeedItemAttributes &record = *item->itemAttributes();
    // The file is named after the record's identifier, not the item's guid, and lies in a
    // subfolder of the feed's own library folder.
    const QString expected = m_feed->libraryFileURL().toLocalFile() + QStringLiteral("/Item Attributes/") +
                             record.libraryObjectIdentifier() + QStringLiteral(".vlitem");
    EXPECT_EQ(record.libraryFileURL().toLocalFile(), expected);
    EXPECT_TRUE(record.shouldSaveInLibrary());

    m_feed->setIsBeingUpdated(true);
    EXPECT_FALSE(record.shouldSaveInLibrary());
    m_feed->setIsBeingUpdated(false);

    // Created with the feed but not inserted into it, which is not enough for its record to be
    // saved.
    const auto notListed = VLFeedItem::initWithFeed(m_feed);
    EXPECT_FALSE(notListed->itemAttributes()->shouldSaveInLibrary());
    const auto draft = item->copy();
    m_feed->addDraft(draft);
    EXPECT_FALSE(draft->itemAttributes()->shouldSaveInLibrary());

    // An identifier from another computer's file never names a path.
    const QString identifier = record.libraryObjectIdentifier();
    // Three identifiers that must give no path: one with folder steps, a valid one in lower case,
    // and an empty one.
    for (const QString &hostile : {QStringLiteral("../../x"), identifier.toLower(), QString()}) {
        record.setLibraryObjectIdentifier(hostile);
        EXPECT_TRUE(record.libraryFileURL().isEmpty()) << hostile.toStdString();
        EXPECT_FALSE(record.shouldSaveInLibrary());
    }
    // Put back before the last check. With a bad identifier the record would already refuse to
    // save, and the check on the unloaded feed would prove nothing.
    record.setLibraryObjectIdentifier(identifier);

    EXPECT_TRUE(VLLibraryObject::create<VLFeedItemAttributes>()->libraryFileURL().isEmpty());
    m_feed->setIsLoaded(false);
    EXPECT_FALSE(record.shouldSaveInLibrary());
}

// The nine keys of the record itself come with two more, the identifier and the app version, so
// the file holds eleven in all. The file is checked twice: as plain data, then through the class's
// own reader.
TEST_F(VLFeedItemAttributesTest, ARecordFileHoldsTheNineKeysAndReadsBack)
{
    const auto item = listedItem();
    VLFeedItemAttributes &record = *item->itemAttributes();
    const auto enclosureUpload =
        VLFileUpload::uploadWithPath<VLEnclosureUpload>(uploadFile(QStringLiteral("episode.mp3")));
    record.setEnclosureUpload(enclosureUpload);
    record.setMediaThumbnailUpload(VLLibraryObject::create<VLMediaThumbnailImageUpload>());
    record.setEditorTextFormat(1);
    // Chosen after binding: the item's iTunes attributes hold it, and the file must carry it.
    const auto episodeImage = VLLibraryObject::create<VLiTunesImageUpload>();
    item->iTunesAttributes()->setImageUpload(episodeImage);
    record.setLastPublished(QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    // An edit after the publish: the status changes to 1, which is written.
    record.setLastEdited(QDateTime::currentDateTimeUtc());
    m_feed->feedAttributes()->setLastPublished(minutesFromNow(At1000));
    // Asking for the status is also a step: the edit is now and the feed's publish five hours ago,
    // so 1 is computed and stored. It has to happen before the wait for the saves.
    ASSERT_EQ(record.itemStatus(), Status::NeedsPublishingStatus);
    waitForSaves();

    const QString path = record.libraryFileURL().toLocalFile();
    // Read with Python rather than the library's own reader, so that a mistake shared by its
    // writer and reader would still show.
    const QJsonObject stored = VLTest::readPropertyListWithPython(path);
    EXPECT_EQ(itemKeysOf(stored),
              (QSet<QString>{QStringLiteral("libraryObjectIdentifier"),
                             QStringLiteral("libraryObjectAppVersion"), QStringLiteral("itemGUID"),
                             QStringLiteral("editorTextFormat"), QStringLiteral("originalMarkdownText"),
                             QStringLiteral("itemStatus"), QStringLiteral("lastPublished"),
                             QStringLiteral("lastEdited"), QStringLiteral("enclosureUpload"),
                             QStringLiteral("mediaThumbnailUpload"), QStringLiteral("iTunesImageUpload")}));
    EXPECT_EQ(stored[QStringLiteral("libraryObjectIdentifier")].toString(), record.libraryObjectIdentifier());
    EXPECT_EQ(stored[QStringLiteral("libraryObjectAppVersion")].toInt(), 372);
    EXPECT_EQ(stored[QStringLiteral("itemGUID")].toString(), QStringLiteral("episode-1"));
    EXPECT_EQ(stored[QStringLiteral("editorTextFormat")].toInt(), 1);
    EXPECT_EQ(stored[QStringLiteral("itemStatus")].toInt(), 1);
    // A null text is written as a marker instead of being left out, so the key is there even
    // without a value.
    EXPECT_EQ(stored[QStringLiteral("originalMarkdownText")].toString(), VLLibraryObject::NullMarker);
    EXPECT_EQ(stored[QStringLiteral("iTunesImageUpload")]
                  .toObject()[QStringLiteral("libraryObjectIdentifier")]
                  .toString(),
              episodeImage->libraryObjectIdentifier());
    EXPECT_TRUE(
        stored[QStringLiteral("lastPublished")].toString().startsWith(QStringLiteral("2024-03-01 10:00")));
    EXPECT_EQ(stored[QStringLiteral("enclosureUpload")]
                  .toObject()[QStringLiteral("libraryObjectIdentifier")]
                  .toString(),
              enclosureUpload->libraryObjectIdentifier());
    EXPECT_TRUE(stored[QStringLiteral("mediaThumbnailUpload")].isObject());

    VLError error;
    const auto read =
        VLLibraryObject::initWithFileAtURL<VLFeedItemAttributes>(QUrl::fromLocalFile(path), &error);
    ASSERT_TRUE(read) << error.toString().toStdString();
    EXPECT_EQ(read->libraryObjectIdentifier(), record.libraryObjectIdentifier());
    EXPECT_EQ(read->itemGUID(), QStringLiteral("episode-1"));
    EXPECT_EQ(read->editorTextFormat(), 1u);
    EXPECT_EQ(read->storedItemStatus(), Status::NeedsPublishingStatus);
    EXPECT_EQ(read->lastPublished(), record.lastPublished());
    // Compared in whole seconds, because this date came from the clock and may carry milliseconds.
    // The publish date above has none and is compared exactly.
    EXPECT_EQ(read->lastEdited().toSecsSinceEpoch(), record.lastEdited().toSecsSinceEpoch());
    // The marker must turn back into a null string and not appear as text.
    EXPECT_TRUE(read->originalMarkdownText().isNull());
    ASSERT_TRUE(read->enclosureUpload());
    EXPECT_EQ(read->enclosureUpload()->libraryObjectIdentifier(), enclosureUpload->libraryObjectIdentifier());
    EXPECT_EQ(read->enclosureUpload()->localFilename(), enclosureUpload->localFilename());
    EXPECT_TRUE(read->mediaThumbnailUpload());
    ASSERT_TRUE(read->iTunesImageUpload());
    EXPECT_EQ(read->iTunesImageUpload()->libraryObjectIdentifier(), episodeImage->libraryObjectIdentifier());
}

// Reading into a bound record has to keep the image upload objects, so that whoever holds them
// sees the new values, while the enclosure upload is replaced.
TEST_F(VLFeedItemAttributesTest, ReadingReplacesTheEnclosureUploadAndUpdatesTheImageUploadsInPlace)
{
    const QString identifier = VLString::UUIDString();
    const QString path = m_folder + QStringLiteral("/record.vlitem");
    const QJsonObject thumbnail{{QStringLiteral("libraryObjectIdentifier"), VLString::UUIDString()},
                                {QStringLiteral("serverFilename"), QStringLiteral("thumb.png")}};
    // The null marker should clear the enclosure upload, and the status of 2 stands for Scheduled.
    // The two images share one dictionary, as each is read into an object of its own.
    writeWithPlistlib(path, {{QStringLiteral("libraryObjectIdentifier"), identifier},
                             {QStringLiteral("itemGUID"), QStringLiteral("episode-7")},
                             {QStringLiteral("enclosureUpload"), QStringLiteral("$VLNULL$")},
                             {QStringLiteral("mediaThumbnailUpload"), thumbnail},
                             {QStringLiteral("iTunesImageUpload"), thumbnail},
                             {QStringLiteral("itemStatus"), 2}});

    // A record bound to an item being edited, as when another computer changes the record's file.
    const auto feed = looseLoadedFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    VLUndoManager itemUndo;
    item->setUndoManager(&itemUndo);
    const auto record = VLLibraryObject::create<VLFeedItemAttributes>();
    record->setEnclosureUpload(
        VLFileUpload::uploadWithPath<VLEnclosureUpload>(uploadFile(QStringLiteral("a.mp3"))));
    const auto thumbnailUpload = VLLibraryObject::create<VLMediaThumbnailImageUpload>();
    record->setMediaThumbnailUpload(thumbnailUpload);
    const auto imageUpload = VLLibraryObject::create<VLiTunesImageUpload>();
    record->setITunesImageUpload(imageUpload);
    // The uploads were set before the record had an item, so the setup leaves nothing on itemUndo
    // and the last check sees just what reading did.
    item->setItemAttributes(record);

    VLError error;
    ASSERT_TRUE(record->readFromURL(QUrl::fromLocalFile(path), &error)) << error.toString().toStdString();
    EXPECT_EQ(record->libraryObjectIdentifier(), identifier);
    EXPECT_EQ(record->itemGUID(), QStringLiteral("episode-7"));
    EXPECT_EQ(record->storedItemStatus(), Status::ScheduledStatus);
    EXPECT_EQ(record->enclosureUpload(), nullptr);
    // Compares the objects themselves: the thumbnail set before reading is still in place and now
    // has the file name from the file.
    EXPECT_EQ(record->mediaThumbnailUpload(), thumbnailUpload);
    EXPECT_EQ(thumbnailUpload->serverFilename(), QStringLiteral("thumb.png"));
    EXPECT_EQ(item->iTunesAttributes()->imageUpload(), imageUpload);
    EXPECT_EQ(imageUpload->serverFilename(), QStringLiteral("thumb.png"));
    // No "editorTextFormat" in the file: the record keeps following the feed.
    EXPECT_EQ(record->editorTextFormat(), FollowsFeed);

    // An enclosure upload in the file is always a new object; values of the wrong kind, or none, give none.
    const QJsonObject enclosure{{QStringLiteral("libraryObjectIdentifier"), VLString::UUIDString()},
                                {QStringLiteral("serverFilename"), QStringLiteral("e.mp3")}};
    // This file has a string where the thumbnail's dictionary belongs and no episode image at all.
    // Both must end as none, the image on the item too.
    writeWithPlistlib(path, {{QStringLiteral("enclosureUpload"), enclosure},
                             {QStringLiteral("mediaThumbnailUpload"), QStringLiteral("thumb")}});
    ASSERT_TRUE(record->readFromURL(QUrl::fromLocalFile(path), &error));
    // Holding the first upload keeps its memory in use, so a new object can't get the same address
    // and the comparison after the second read is sound.
    const auto firstRead = record->enclosureUpload();
    ASSERT_TRUE(firstRead);
    EXPECT_EQ(firstRead->serverFilename(), QStringLiteral("e.mp3"));
    // Reading into a bound record also connects the new upload to the item; no second binding is
    // needed.
    EXPECT_EQ(firstRead->feedItem(), item);
    EXPECT_EQ(record->mediaThumbnailUpload(), nullptr);
    EXPECT_EQ(item->iTunesAttributes()->imageUpload(), nullptr);
    ASSERT_TRUE(record->readFromURL(QUrl::fromLocalFile(path), &error));
    EXPECT_NE(record->enclosureUpload(), firstRead);

    // Reading restores a state; the editor has nothing to undo.
    EXPECT_FALSE(itemUndo.canUndo());
}

// --- Keyed coding

TEST_F(VLFeedItemAttributesTest, TheArchiveCarriesTheItemsEpisodeImageAndDefaultsTheFormat)
{
    // Archives a record, decodes it and compares, then removes one key from the same archive and
    // decodes it again.
    const auto feed = looseLoadedFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    item->setGuid(QStringLiteral("episode-1"));
    VLFeedItemAttributes &record = *item->itemAttributes();
    record.setEnclosureUpload(
        VLFileUpload::uploadWithPath<VLEnclosureUpload>(uploadFile(QStringLiteral("a.mp3"))));
    record.setLastEdited(QDateTime(QDate(2024, 5, 17), QTime(9, 30), Qt::UTC));
    record.setItemStatus(Status::ScheduledStatus);
    // Zero is a real format here. It must come back as 0, whereas a missing key must give 9999, so
    // the decoder has to tell the two apart.
    record.setEditorTextFormat(0);
    record.setOriginalMarkdownText(QStringLiteral("source"));
    // The episode image the archive carries is the item's, not the record's stale one.
    const auto episodeImage = VLLibraryObject::create<VLiTunesImageUpload>();
    item->iTunesAttributes()->setImageUpload(episodeImage);

    VLError error;
    const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(item->itemAttributes(), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toString().toStdString();
    const auto decoded = std::dynamic_pointer_cast<VLFeedItemAttributes>(
        VLKeyedUnarchiver::unarchivedObject(data, VLFeedItem::archivedClasses(), &error));
    ASSERT_TRUE(decoded) << error.toString().toStdString();
    EXPECT_EQ(decoded->libraryObjectIdentifier(), record.libraryObjectIdentifier());
    EXPECT_EQ(decoded->itemGUID(), QStringLiteral("episode-1"));
    ASSERT_TRUE(decoded->enclosureUpload());
    EXPECT_EQ(decoded->enclosureUpload()->libraryObjectIdentifier(),
              record.enclosureUpload()->libraryObjectIdentifier());
    ASSERT_TRUE(decoded->iTunesImageUpload());
    EXPECT_EQ(decoded->iTunesImageUpload()->libraryObjectIdentifier(),
              episodeImage->libraryObjectIdentifier());
    EXPECT_EQ(decoded->mediaThumbnailUpload(), nullptr);
    EXPECT_EQ(decoded->lastEdited(), record.lastEdited());
    // A date that was never set must come back invalid and not as some default moment.
    EXPECT_FALSE(decoded->lastPublished().isValid());
    EXPECT_EQ(decoded->storedItemStatus(), Status::ScheduledStatus);
    EXPECT_EQ(decoded->editorTextFormat(), 0u);
    EXPECT_EQ(decoded->originalMarkdownText(), QStringLiteral("source"));

    // The same archive as an older installation wrote it, without "editorTextFormat".
    const QString path = m_folder + QStringLiteral("/record.archive");
    // The archive goes through a file because the Python step below edits it there.
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(data, path, nullptr));
    // A keyed archive is a property list with a flat object table, in which '$top' gives the index
    // of the root. The script follows that index to the record, checks its class chain, deletes
    // the one key and writes the file back in binary form.
    VLTest::runPython(
        QStringLiteral(
            "import plistlib,sys\n"
            "a=plistlib.load(open(sys.argv[1],'rb'))\n"
            "o=a['$objects']\n"
            "r=o[a['$top']['root'].data]\n"
            "assert o[r['$class'].data]['$classes']==['VLFeedItemAttributes','VLLibraryObject','NSObject']\n"
            "del r['editorTextFormat']\n"
            "plistlib.dump(a,open(sys.argv[1],'wb'),fmt=plistlib.FMT_BINARY)"),
        {path});
    const auto older = std::dynamic_pointer_cast<VLFeedItemAttributes>(
        VLKeyedUnarchiver::unarchivedObject(fileBytes(path), VLFeedItem::archivedClasses(), &error));
    ASSERT_TRUE(older) << error.toString().toStdString();
    // Reading the missing key as 0 would turn records of such archives into HTML ones instead of
    // letting them follow their feed.
    EXPECT_EQ(older->editorTextFormat(), FollowsFeed);
    // The Markdown source must survive although the format fell back to the feed's; filling in the
    // default must not clear it.
    EXPECT_EQ(older->originalMarkdownText(), QStringLiteral("source"));
}

} // namespace
