/*
 * Checks the feed item itself: what a new one owns, how its setters register undo, and how
 * defaults, categories, numbering, search and copying work. Most tests make an item from a bare
 * feed. Those about undo attach the fixture's own undo manager and clear it after the preparation,
 * so that only the step in question is left on it. Two undo managers are in play, this one and the
 * base fixture's, and some tests check that the second stays empty.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringText.h"
#include "model/VLTemplate.h"
#include "publishing/VLEnclosureUpload.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <functional>

namespace {

// Two seconds before midnight UTC on a leap day, so in time zones east of it the local date is
// already 1 March. Mixing up UTC and local dates shows there.
const QDateTime ItemSomeDate(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);

class VLFeedItemTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // The feed has no template and every extension is off until a test switches one on.
        m_feed = VLLibraryObject::create<VLFeed>();
    }

    // A new item of the feed being edited with the test's own undo manager.
    std::shared_ptr<VLFeedItem> editedItem()
    {
        // The manager is attached after the item is made, so making it records nothing.
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setUndoManager(&m_undoManager);
        return item;
    }

    std::shared_ptr<VLFeed> m_feed;
    // Separate from undoManager() of the base fixture, so a step registered on the wrong manager
    // is noticed.
    VLUndoManager m_undoManager;
};

// Everything the item owns points back to it.
void expectOwnedObjectsPointBack(const std::shared_ptr<VLFeedItem> &item)
{
    EXPECT_EQ(item->enclosure()->feedItem(), item);
    EXPECT_EQ(item->itemAttributes()->item(), item);
    EXPECT_EQ(item->iTunesAttributes()->feedItem(), item);
    EXPECT_EQ(item->sparkleAttributes()->feedItem(), item);
    EXPECT_EQ(item->dublinCoreAttributes()->feedItem(), item);
    EXPECT_EQ(item->mediaAttributes()->feedItem(), item);
    EXPECT_EQ(item->weblogAttributes()->feedItem(), item);
    // The content attributes are only checked to exist, as the one owned object without a link
    // back to the item.
    EXPECT_TRUE(item->contentAttributes());
}

} // namespace

// The kind of enclosure is settled when the item is made, from the feed's Sparkle switch at that
// moment. An item without a feed must still own a full set of objects.
TEST_F(VLFeedItemTest, NewItemHasIdentityButNoGUIDAndOwnsEmptyObjects)
{
    // Counting starts before the item is made, because the announcement comes from making it.
    const auto notifications = countNotifications(VLFeedItemAttributesDidChangeNotification);
    const auto item = VLFeedItem::initWithFeed(m_feed);

    EXPECT_TRUE(VLString::isUUIDString(item->identifier()));
    EXPECT_TRUE(item->guid().isEmpty());
    EXPECT_FALSE(item->pubDate().isValid());
    EXPECT_EQ(item->feed(), m_feed);
    EXPECT_EQ(item->undoManager(), nullptr);
    EXPECT_TRUE(item->enclosure()->isEmpty());
    EXPECT_FALSE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item->enclosure()));
    EXPECT_TRUE(item->otherValues().isEmpty());
    EXPECT_TRUE(item->errors().isEmpty());
    expectOwnedObjectsPointBack(item);
    // Asking for the extension objects just before must not have added an announcement.
    EXPECT_EQ(*notifications, 1);
    EXPECT_NE(VLFeedItem::initWithFeed(m_feed)->identifier(), item->identifier());

    m_feed->setUseSparkleExtension(true);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<VLSparkleItemEnclosure>(VLFeedItem::initWithFeed(m_feed)->enclosure()));
    const auto orphan = VLFeedItem::initWithFeed(nullptr);
    EXPECT_FALSE(orphan->feed());
    expectOwnedObjectsPointBack(orphan);
}

// Every row runs the same course: change, undo, redo, then the same change once more. A new
// undoable setter can be tested by adding a row with its action name.
TEST_F(VLFeedItemTest, UndoableSettersStoreRegisterTheirNameAndUndoOnTheItemsManagerOnly)
{
    struct Setter
    {
        const char *actionName;
        std::function<void(VLFeedItem &)> change;
        // Reads the field back as a QVariant, so that one loop can compare texts, URLs, dates and
        // flags.
        std::function<QVariant(const VLFeedItem &)> value;
    };
    const QUrl link(QStringLiteral("https://example.com/a"));
    // One object for the whole test, since setting the enclosure again counts as no change only
    // for the same object.
    const auto enclosure = std::make_shared<VLItemEnclosure>();
    const std::vector<Setter> setters{
        {"Set Title", [](VLFeedItem &item) { item.setTitle(QStringLiteral("T")); },
         [](const VLFeedItem &item) { return QVariant(item.title()); }},
        {"Set Link", [&](VLFeedItem &item) { item.setLink(link); },
         [](const VLFeedItem &item) { return QVariant(item.link()); }},
        {"Set Author", [](VLFeedItem &item) { item.setAuthor(QStringLiteral("a@example.com (A)")); },
         [](const VLFeedItem &item) { return QVariant(item.author()); }},
        {"Set Comments", [&](VLFeedItem &item) { item.setComments(link); },
         [](const VLFeedItem &item) { return QVariant(item.comments()); }},
        {"Set Unique ID", [](VLFeedItem &item) { item.setGuid(QStringLiteral("g-1")); },
         [](const VLFeedItem &item) { return QVariant(item.guid()); }},
        {"Set Unique ID is PermaLink", [](VLFeedItem &item) { item.setIsPermaLink(true); },
         [](const VLFeedItem &item) { return QVariant(item.isPermaLink()); }},
        {"Set Source", [](VLFeedItem &item) { item.setSource(QStringLiteral("S")); },
         [](const VLFeedItem &item) { return QVariant(item.source()); }},
        {"Set Source URL", [&](VLFeedItem &item) { item.setSourceURL(link); },
         [](const VLFeedItem &item) { return QVariant(item.sourceURL()); }},
        {"Set Publication Date", [](VLFeedItem &item) { item.setPubDate(ItemSomeDate); },
         [](const VLFeedItem &item) { return QVariant(item.pubDate()); }},
        {"Set Publication Date", [](VLFeedItem &item) { item.setPubDateDate(ItemSomeDate.addDays(-3)); },
         [](const VLFeedItem &item) { return QVariant(item.pubDate()); }},
        {"Set Publication Time", [](VLFeedItem &item) { item.setPubDateTime(ItemSomeDate.addSecs(-3600)); },
         [](const VLFeedItem &item) { return QVariant(item.pubDate()); }},
        {"Set Enclosure", [&](VLFeedItem &item) { item.setEnclosure(enclosure); },
         [](const VLFeedItem &item) {
             // The address is compared, because two empty enclosures with equal contents would
             // otherwise look the same.
             return QVariant::fromValue(static_cast<const void *>(item.enclosure().get()));
         }},
    };
    for (const Setter &setter : setters) {
        SCOPED_TRACE(setter.actionName);
        const auto item = editedItem();
        // The date halves need a date to change half of.
        item->setPubDate(ItemSomeDate.addDays(10));
        // Drops the step of the starting date. That date is ten days after ItemSomeDate, so each
        // date row has something to change.
        m_undoManager.removeAllActions();
        const QVariant before = setter.value(*item);

        setter.change(*item);
        const QVariant after = setter.value(*item);
        EXPECT_NE(after, before);
        EXPECT_EQ(m_undoManager.undoActionName(), QString::fromUtf8(setter.actionName));
        // The item must not fall back on the shared undo manager.
        EXPECT_FALSE(undoManager().canUndo());
        m_undoManager.undo();
        EXPECT_EQ(setter.value(*item), before);

        m_undoManager.redo();
        EXPECT_EQ(setter.value(*item), after);
        m_undoManager.removeAllActions();
        // The redo has just put the new value back, so this repeats it. For the date halves the
        // same half gives the same full date, which must also count as no change.
        setter.change(*item);
        EXPECT_FALSE(m_undoManager.canUndo()) << "the same value again is no change";
    }
}

// Clearing is treated differently from repeating a value: it registers a step even when the field
// was empty already.
TEST_F(VLFeedItemTest, ClearingAnEmptyFieldIsAStepButWithoutUndoManagerNothingIsRecorded)
{
    const auto item = editedItem();
    item->setTitle(QString());
    EXPECT_TRUE(m_undoManager.canUndo());
    m_undoManager.removeAllActions();
    item->setLink(QUrl());
    item->setPubDate(QDateTime());
    // One check for both calls: at least one of them has to have registered a step.
    EXPECT_TRUE(m_undoManager.canUndo());

    const auto plain = VLFeedItem::initWithFeed(m_feed);
    // The value has to be stored even though there is no manager to register the step on.
    plain->setTitle(QStringLiteral("Stored anyway"));
    EXPECT_EQ(plain->title(), QStringLiteral("Stored anyway"));
    EXPECT_FALSE(undoManager().canUndo());
}

// Observers hear a title through whatever path it changes, undo and redo included, but not when
// the same title is set again.
TEST_F(VLFeedItemTest, TitleObserversHearEveryChangeIncludingUndoUntilRemoved)
{
    const auto item = editedItem();
    item->setTitle(QStringLiteral("First"));
    // Without this the undo below could go back past "First" to the item without a title.
    m_undoManager.removeAllActions();
    QStringList heard;
    const qint64 token = item->addTitleObserver([&] { heard.append(item->title()); });

    item->setTitle(QStringLiteral("Second"));
    item->setTitle(QStringLiteral("Second"));
    m_undoManager.undo();
    m_undoManager.redo();
    // Four operations give three calls. The second "Second" is silent, then undo gives "First" and
    // redo "Second".
    EXPECT_EQ(heard.join(u','), QStringLiteral("Second,First,Second"));

    // The token is the only handle on the observer, so whoever adds one has to keep it for the
    // removal.
    item->removeTitleObserver(token);
    item->setTitle(QStringLiteral("Third"));
    EXPECT_EQ(heard.size(), 3);
}

// The date and the time of a publication date can be edited apart. Each setter takes a full date
// and uses only its half, split in local time.
TEST_F(VLFeedItemTest, PubDateHalvesChangeOnlyTheirHalfAndUndoToNoDate)
{
    const auto item = editedItem();
    const QDateTime stored = ItemSomeDate.toLocalTime();
    item->setPubDate(stored);
    // Forty days and five hours earlier, so both halves differ and taking the wrong one shows.
    const QDateTime otherDay = stored.addDays(-40).addSecs(-5 * 3600);
    item->setPubDateDate(otherDay);
    EXPECT_EQ(item->pubDate().date(), otherDay.toLocalTime().date());
    // The day came from otherDay while the time is still the stored one.
    EXPECT_EQ(item->pubDate().toLocalTime().time(), stored.time());
    item->setPubDateTime(otherDay);
    EXPECT_EQ(item->pubDate().toLocalTime().time(), otherDay.toLocalTime().time());
    item->setPubDateTime(QDateTime());
    // An invalid time does not clear the date. It only sets the time to local midnight.
    EXPECT_EQ(item->pubDate().toLocalTime().time(), QTime(0, 0));

    // Without a stored date the time sets a whole date; undo gives no date back, not a midnight.
    const auto undated = editedItem();
    m_undoManager.removeAllActions();
    undated->setPubDateTime(ItemSomeDate);
    // There is no day to keep here, so the value is taken whole.
    EXPECT_EQ(undated->pubDate(), ItemSomeDate);
    m_undoManager.undo();
    EXPECT_FALSE(undated->pubDate().isValid());
}

// An item is not left without an enclosure. Setting null puts a new empty one in its place, of the
// kind the feed's Sparkle switch asks for.
TEST_F(VLFeedItemTest, SettingNoEnclosureLeavesANewEmptyOneOfTheFeedsKind)
{
    m_feed->setUseSparkleExtension(true);
    const auto item = editedItem();
    const auto old = item->enclosure();
    // Gives the old enclosure contents, so that it cannot be taken for the new empty one.
    old->setURL(QUrl(QStringLiteral("https://example.com/app.zip")));
    m_undoManager.removeAllActions();

    item->setEnclosure(nullptr);
    ASSERT_TRUE(item->enclosure());
    EXPECT_NE(item->enclosure(), old);
    EXPECT_TRUE(item->enclosure()->isEmpty());
    EXPECT_TRUE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item->enclosure()));
    EXPECT_EQ(item->enclosure()->feedItem(), item);
    // The new enclosure needs the item's manager at once, or edits to it could not be undone.
    EXPECT_EQ(item->enclosure()->undoManager(), &m_undoManager);
    // The old enclosure lets go of the item, and undo has to tie the two together again.
    EXPECT_FALSE(old->feedItem());

    m_undoManager.undo();
    EXPECT_EQ(item->enclosure(), old);
    EXPECT_EQ(old->feedItem(), item);
}

// The GUID is held in three places: the item, its attributes record and the enclosure upload.
// Changing it on the item has to carry it to the other two.
TEST_F(VLFeedItemTest, GUIDReachesTheRecordAndItsEnclosureUploadAndGenerateGUIDUndoesBothSteps)
{
    const auto item = editedItem();
    const auto upload = VLEnclosureUpload::enclosureUploadForFile(m_folder + QStringLiteral("/show.mp3"));
    // Attached before the GUID is set, so the upload has to receive it from the setter.
    item->itemAttributes()->setEnclosureUpload(upload);
    item->setGuid(QStringLiteral("old"));
    item->setIsPermaLink(true);
    EXPECT_EQ(item->itemAttributes()->itemGUID(), QStringLiteral("old"));
    EXPECT_EQ(upload->itemGUID(), QStringLiteral("old"));
    m_undoManager.removeAllActions();

    // Makes a new UUID and also turns the permalink flag off, since a UUID is not an address.
    item->generateGUID();
    EXPECT_TRUE(VLString::isUUIDString(item->guid()));
    EXPECT_FALSE(item->isPermaLink());
    EXPECT_EQ(item->itemAttributes()->itemGUID(), item->guid());
    EXPECT_EQ(upload->itemGUID(), item->guid());

    m_undoManager.undo();
    EXPECT_EQ(item->guid(), QStringLiteral("old"));
    // A single undo returns both the GUID and the flag, so they form one step for the user.
    EXPECT_TRUE(item->isPermaLink());
    EXPECT_EQ(item->itemAttributes()->itemGUID(), QStringLiteral("old"));
}

// Unlike the undoable field setters, setting the record does not compare it with the old one. The
// same record set twice is announced twice.
TEST_F(VLFeedItemTest, EveryNewRecordIsAnnouncedAndHandedTheItem)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    int posted = 0;
    // Observing starts after the item was made, so the announcement of its first record is not
    // counted.
    observe(VLFeedItemAttributesDidChangeNotification, [&](const VLNotification &notification) {
        EXPECT_EQ(notification.object, item.get());
        ++posted;
    });
    const auto record = VLLibraryObject::create<VLFeedItemAttributes>();
    item->setItemAttributes(record);
    item->setItemAttributes(record);
    EXPECT_EQ(posted, 2);
    // The record learns its item from the setter, and nothing else here connects them.
    EXPECT_EQ(record->item(), item);
}

// The manager is passed on to the parts whose edits can be undone. The content attributes are left
// without one, so changes to them are not recorded.
TEST_F(VLFeedItemTest, UndoManagerReachesEnclosureCategoriesAndExtensionsButNotContentOrRecord)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    const auto category = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    // Given to the item before the manager, so the manager has to reach categories that are
    // already there.
    item->setCategories({category});
    // Extension objects are made when first asked for: one made before the manager arrives gets it too.
    const auto early = item->dublinCoreAttributes();
    item->setUndoManager(&m_undoManager);
    // Attaching the manager must not replace an extension object that already exists, since
    // callers may be holding it.
    EXPECT_EQ(item->dublinCoreAttributes(), early);
    EXPECT_EQ(category->undoManager(), &m_undoManager);
    EXPECT_EQ(item->enclosure()->undoManager(), &m_undoManager);
    EXPECT_EQ(item->iTunesAttributes()->undoManager(), &m_undoManager);
    EXPECT_EQ(item->sparkleAttributes()->undoManager(), &m_undoManager);
    EXPECT_EQ(item->dublinCoreAttributes()->undoManager(), &m_undoManager);
    EXPECT_EQ(item->mediaAttributes()->undoManager(), &m_undoManager);
    EXPECT_EQ(item->weblogAttributes()->undoManager(), &m_undoManager);
    EXPECT_EQ(item->contentAttributes()->undoManager(), nullptr);
}

// Fills an item from its feed's template. The template's own switches decide which groups of
// defaults apply, and values that do not fit are left out.
TEST_F(VLFeedItemTest, TemplateDefaultsFollowTheTemplatesSwitchesWithoutUndoSteps)
{
    const auto itemTemplate = VLTemplate::globalCustomTemplate();
    itemTemplate->setItemDefaultValues({
        {QStringLiteral("title"), QStringLiteral("Episode")},
        {QStringLiteral("link"), QStringLiteral("https://example.com/episodes/")},
        {QStringLiteral("content:encoded"), QStringLiteral("<p>Notes</p>")},
        {QStringLiteral("dc:date"), QStringLiteral("2024-05-17T10:00:00Z")},
        {QStringLiteral("x-custom"), QStringLiteral("kept")},
        {QStringLiteral("author"), qint64(5)}, // not of the field's kind
        {QStringLiteral("guid"), QStringLiteral("from-template")},
        {QStringLiteral("identifier"), QStringLiteral("from-template")},
    });
    itemTemplate->setEnclosureDefaultValues({{QStringLiteral("type"), QStringLiteral("audio/mpeg")}});
    // Both enclosure types are set on purpose. With the template's Sparkle switch on, this one has
    // to win over "audio/mpeg".
    itemTemplate->setSparkleEnclosureDefaultValues(
        {{QStringLiteral("type"), QStringLiteral("application/zip")}});
    itemTemplate->setSparkleAttributesDefaultValues(
        {{QStringLiteral("minimumSystemVersion"), QStringLiteral("12")}});
    itemTemplate->setDublinCoreDefaultValues({{QStringLiteral("creator"), QStringLiteral("Bob")}});
    itemTemplate->setITunesDefaultValues({{QStringLiteral("subtitle"), QStringLiteral("Sub")}});
    itemTemplate->setMediaDefaultValues(
        {{QStringLiteral("thumbnailURL"), QStringLiteral("https://example.com/t.png")}});
    // Only Sparkle and Dublin Core are switched on. The podcast and media values set above have to
    // be ignored, although the feed uses both extensions.
    itemTemplate->setUseSparkleExtension(true);
    itemTemplate->setUseDublinCoreExtension(true);
    // The feed's own switches do not count. (Switched on before the template is chosen: switching an
    // extension on adds it to the feed's template.)
    m_feed->setUseiTunesExtension(true);
    m_feed->setUseMediaExtension(true);
    m_feed->feedAttributes()->setItemTemplate(itemTemplate);

    const auto item = editedItem();
    m_undoManager.removeAllActions();
    item->populateWithDefaultValues();

    EXPECT_FALSE(m_undoManager.canUndo());
    // Registration is off while the defaults are filled in and has to be on again afterwards, or
    // the user's next edits could not be undone.
    EXPECT_TRUE(m_undoManager.isUndoRegistrationEnabled());
    EXPECT_EQ(item->title(), QStringLiteral("Episode"));
    EXPECT_EQ(item->link(), QUrl(QStringLiteral("https://example.com/episodes/")));
    // The item has no field named "content:encoded", so the value ends up in the description. In
    // the same way "dc:date" fills the empty publication date below.
    EXPECT_EQ(item->descriptionText(), QStringLiteral("<p>Notes</p>"));
    EXPECT_EQ(item->pubDate(), QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC));
    // The template held the number 5 here. It is dropped and not turned into a text.
    EXPECT_TRUE(item->author().isNull());
    // An identity must not come from a template, or every item made from it would share the same
    // one.
    EXPECT_TRUE(item->guid().isEmpty());
    EXPECT_TRUE(VLString::isUUIDString(item->identifier()));
    EXPECT_EQ(item->otherValues().value(QStringLiteral("x-custom")), QStringLiteral("kept"));
    EXPECT_EQ(item->enclosure()->type(), QStringLiteral("application/zip"));
    EXPECT_EQ(item->sparkleAttributes()->minimumSystemVersion(), QStringLiteral("12"));
    EXPECT_EQ(item->dublinCoreAttributes()->creator(), QStringLiteral("Bob"));
    EXPECT_TRUE(item->iTunesAttributes()->subtitle().isEmpty());
    EXPECT_TRUE(item->mediaAttributes()->thumbnailURL().isEmpty());
}

// feedItemWithFeed fills in the defaults by itself, so no call to populateWithDefaultValues is
// needed here.
TEST_F(VLFeedItemTest, WithoutAFeedTemplateTheLibrarysDefaultTemplateApplies)
{
    const auto library = installNewLibrary(false);
    library->defaultTemplate()->setItemDefaultValues(
        {{QStringLiteral("author"), QStringLiteral("lib@example.com")}});
    EXPECT_EQ(VLFeedItem::feedItemWithFeed(m_feed)->author(), QStringLiteral("lib@example.com"));
    // An item without a feed still gets the defaults of the library.
    EXPECT_EQ(VLFeedItem::feedItemWithFeed(nullptr)->author(), QStringLiteral("lib@example.com"));
}

// Values under names that are no field of the item are not simply lost. Two names have a place to
// go, and the rest is kept in otherValues.
TEST_F(VLFeedItemTest, KeysWithoutAFieldFillTheDescriptionAMissingDateOrOtherValues)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    item->setValueForUndefinedKey(QStringLiteral("dc:date"), QStringLiteral("2024-05-17T10:00:00Z"));
    const QDateTime first = item->pubDate();
    EXPECT_TRUE(first.isValid());
    // The date is set by now, so the second value must not replace it and goes to otherValues
    // under its own name.
    item->setValueForUndefinedKey(QStringLiteral("dc:date"), QStringLiteral("2020-01-01T00:00:00Z"));
    EXPECT_EQ(item->pubDate(), first);
    EXPECT_EQ(item->otherValues().value(QStringLiteral("dc:date")), QStringLiteral("2020-01-01T00:00:00Z"));

    item->setValueForUndefinedKey(QStringLiteral("content:encoded"), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(item->descriptionText(), QStringLiteral("<b>x</b>"));
    item->setValueForUndefinedKey(QStringLiteral("media:rating"), QVariant());
    // An empty value is not kept, so having the key means having a value.
    EXPECT_FALSE(item->otherValues().contains(QStringLiteral("media:rating")));
}

// Covers the ways to change the category list. Categories new to the feed also join the feed's own
// list, which is what the user can choose from.
TEST_F(VLFeedItemTest, CategoryListOperationsUndoAndFeedTheFeedsVocabulary)
{
    const auto news = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    m_feed->addItemCategory(news);
    const auto sport = VLCategory::categoryWithName(QStringLiteral("Sport"), QStringLiteral("dmoz"));
    const auto item = editedItem();
    // No categories give a null string, not just an empty one.
    EXPECT_TRUE(item->categoryNames().isNull());

    item->setCategories({news, sport});
    // Setting the whole list records no undo step, unlike the insert, remove and add calls that
    // follow.
    EXPECT_FALSE(m_undoManager.canUndo());
    // Sport was new to the feed and is added after News, which was known already and does not
    // appear twice.
    EXPECT_EQ(m_feed->itemCategories(), (QList<std::shared_ptr<VLCategory>>{news, sport}));
    EXPECT_EQ(item->categoryNames(), QStringLiteral("News, Sport"));

    const auto weather = VLCategory::categoryWithName(QStringLiteral("Weather"), QString());
    item->insertObjectInCategoriesAtIndex(weather, 1);
    EXPECT_EQ(item->categoryNames(), QStringLiteral("News, Weather, Sport"));
    m_undoManager.undo();
    EXPECT_EQ(item->categoryNames(), QStringLiteral("News, Sport"));

    // Equal by name and domain, not by object.
    item->removeCategory(VLCategory::categoryWithName(QStringLiteral("Sport"), QStringLiteral("dmoz")));
    // The name fits but the domain does not, so News stays.
    item->removeCategory(VLCategory::categoryWithName(QStringLiteral("News"), QStringLiteral("other")));
    EXPECT_EQ(item->categories(), (QList<std::shared_ptr<VLCategory>>{news}));
    m_undoManager.undo();
    EXPECT_EQ(item->categories(), (QList<std::shared_ptr<VLCategory>>{news, sport}));

    item->removeAllCategories();
    // The state without categories is the same as in a new item, null string included.
    EXPECT_TRUE(item->categoryNames().isNull());
    m_undoManager.undo();
    EXPECT_EQ(item->categories(), (QList<std::shared_ptr<VLCategory>>{news, sport}));

    item->addCategories({weather});
    item->addCategory(weather);
    // Weather was added twice and counts twice, 2 + 1 + 1, so adding does not look for duplicates.
    EXPECT_EQ(item->countOfCategories(), 4);
    // Both additions go back with one undo, as they were made without an undo between them.
    m_undoManager.undo();
    EXPECT_EQ(item->categories(), (QList<std::shared_ptr<VLCategory>>{news, sport}));
    EXPECT_TRUE(m_undoManager.undoActionName().isEmpty());
}

// Numbers start at 1, and 0 means the item has no place in a feed.
TEST_F(VLFeedItemTest, ItemNumberCountsItemsThenDrafts)
{
    QList<std::shared_ptr<VLFeedItem>> items;
    for (int index = 0; index < 3; ++index) {
        items.append(VLFeedItem::initWithFeed(m_feed));
        m_feed->insertObjectInItemsAtIndex(items.last(), index);
    }
    const auto draft = VLFeedItem::initWithFeed(m_feed);
    draft->generateGUID();
    m_feed->addDraft(draft);

    EXPECT_EQ(items.at(2)->itemNumber(), 3);
    EXPECT_EQ(items.at(0)->itemNumber(), 1);
    // The draft is numbered among the drafts, so the three items before it do not make it the
    // fourth.
    EXPECT_EQ(draft->itemNumber(), 1);
    // Knowing its feed is not enough: the item has to be in one of the feed's lists to have a
    // number.
    EXPECT_EQ(VLFeedItem::initWithFeed(m_feed)->itemNumber(), 0);
    EXPECT_EQ(VLFeedItem::initWithFeed(nullptr)->itemNumber(), 0);
}

TEST_F(VLFeedItemTest, FuturePubDateIsStrictlyLater)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    // Read once for all three cases. The dates lie a whole day away from it, so the time the test
    // takes does not matter.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto &[date, future] : std::vector<std::pair<QDateTime, bool>>{
             {QDateTime(), false}, {now.addDays(1), true}, {now.addDays(-1), false}}) {
        item->setPubDate(date);
        // The flag is worked out against the current time at the call. An item without a date is
        // not in the future.
        EXPECT_EQ(item->hasFuturePubDate(), future) << date.toString(Qt::ISODate).toStdString();
    }
}

// The item holds podcast data the whole time, and only the feed's switch decides whether a search
// looks at it.
TEST_F(VLFeedItemTest, SearchReachesPodcastFieldsOnlyInAPodcastFeed)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    item->setTitle(QStringLiteral("Morning Show"));
    item->setAuthor(QStringLiteral("anna@example.com (Anna)"));
    item->iTunesAttributes()->setSummary(QStringLiteral("All about gardening"));
    item->contentAttributes()->setEncoded(QStringLiteral("<p>Compost tips</p>"));

    EXPECT_TRUE(item->containsString(QStringLiteral("morning")));
    // Upper and lower case do not matter: "ANNA" finds the author written "Anna".
    EXPECT_TRUE(item->containsString(QStringLiteral("ANNA")));
    EXPECT_FALSE(item->containsString(QStringLiteral("garden")));
    EXPECT_FALSE(item->containsString(QStringLiteral("compost")));
    // Searching for nothing finds nothing, although an empty text is part of every text.
    EXPECT_FALSE(item->containsString(QString()));

    m_feed->setUseiTunesExtension(true);
    EXPECT_TRUE(item->containsString(QStringLiteral("garden")));
    // The content text hangs on the podcast switch too, just like the summary.
    EXPECT_TRUE(item->containsString(QStringLiteral("compost")));
    EXPECT_FALSE(item->containsString(QStringLiteral("weather")));
}

// Separates what a copy shares with its original, the GUID and the category objects, from what it
// must own, such as the enclosure, the record and the extension objects.
TEST_F(VLFeedItemTest, CopyIsIndependentButSharesGUIDAndCategories)
{
    const auto category = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    const auto item = editedItem();
    item->setTitle(QStringLiteral("Title"));
    item->setLink(QUrl(QStringLiteral("https://example.com/1")));
    item->setDescriptionText(QStringLiteral("<p>Text</p>"));
    item->setCategories({category});
    item->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/1.mp3")));
    item->setGuid(QStringLiteral("guid-1"));
    item->setIsPermaLink(true);
    item->setPubDate(ItemSomeDate);
    item->iTunesAttributes()->setSubtitle(QStringLiteral("Sub"));
    item->dublinCoreAttributes()->setCreator(QStringLiteral("Bob"));
    item->contentAttributes()->setEncoded(QStringLiteral("Notes"));
    item->weblogAttributes()->setTags({QStringLiteral("a")});
    item->setValueForUndefinedKey(QStringLiteral("x"), QStringLiteral("y"));
    // Drops the steps from filling the item, so that any step found after copy() comes from the
    // copying.
    m_undoManager.removeAllActions();

    const auto copy = item->copy();
    EXPECT_FALSE(m_undoManager.canUndo());
    // The copy starts without a manager, so whoever edits it has to attach one to get undo.
    EXPECT_EQ(copy->undoManager(), nullptr);
    EXPECT_EQ(copy->feed(), m_feed);
    // The item's own identifier is new while the GUID stays, so a search by GUID alone cannot tell
    // the two apart.
    EXPECT_NE(copy->identifier(), item->identifier());
    EXPECT_EQ(copy->guid(), QStringLiteral("guid-1"));
    EXPECT_TRUE(copy->isPermaLink());
    EXPECT_EQ(copy->title(), item->title());
    EXPECT_EQ(copy->link(), item->link());
    EXPECT_EQ(copy->descriptionText(), item->descriptionText());
    EXPECT_EQ(copy->pubDate(), ItemSomeDate);
    // The lists are equal because they hold the same category objects, not copies of them.
    EXPECT_EQ(copy->categories(), item->categories());
    EXPECT_EQ(copy->otherValues(), item->otherValues());
    EXPECT_NE(copy->enclosure(), item->enclosure());
    EXPECT_EQ(copy->enclosure()->url(), item->enclosure()->url());
    EXPECT_NE(copy->itemAttributes(), item->itemAttributes());
    // The record is a new object but keeps the identifier of the original's record, so both stand
    // for the same entry.
    EXPECT_EQ(copy->itemAttributes()->libraryObjectIdentifier(),
              item->itemAttributes()->libraryObjectIdentifier());
    EXPECT_NE(copy->iTunesAttributes(), item->iTunesAttributes());
    EXPECT_EQ(copy->iTunesAttributes()->subtitle(), QStringLiteral("Sub"));
    EXPECT_EQ(copy->dublinCoreAttributes()->creator(), QStringLiteral("Bob"));
    EXPECT_NE(copy->contentAttributes(), item->contentAttributes());
    EXPECT_EQ(copy->contentAttributes()->encoded(), QStringLiteral("Notes"));
    EXPECT_EQ(copy->weblogAttributes()->tags(), QStringList{QStringLiteral("a")});
    expectOwnedObjectsPointBack(copy);

    // Changes a plain field and one inside an owned object, since a copy that shared the enclosure
    // would pass the first check alone.
    copy->setTitle(QStringLiteral("Changed"));
    copy->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/2.mp3")));
    EXPECT_EQ(item->title(), QStringLiteral("Title"));
    EXPECT_EQ(item->enclosure()->url(), QUrl(QStringLiteral("https://example.com/1.mp3")));
}

// Making an item for a file sets its title from the file name and attaches an upload for the file
// to its record.
TEST_F(VLFeedItemTest, ItemForAFileTakesItsNameAndUploadRecord)
{
    // Has two dots, so it shows that only the last extension is cut off: "Show 12.final.pdf" gives
    // "Show 12.final".
    const QString path = m_folder + QStringLiteral("/Show 12.final.pdf");
    writeFile(path, "%PDF");
    const auto item = VLFeedItem::feedItemWithFeed(m_feed, QUrl::fromLocalFile(path));
    EXPECT_EQ(item->title(), QStringLiteral("Show 12.final"));
    const auto upload = item->itemAttributes()->enclosureUpload();
    // Stops here if there is no upload, because the checks below go through the pointer.
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->localFilename(), path);
    // The upload has to know its item, as the record leads to it only in the other direction.
    EXPECT_EQ(upload->feedItem(), item);
}
