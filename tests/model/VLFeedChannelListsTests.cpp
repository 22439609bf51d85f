/*
 * Exercises the indexed lists of a feed channel (categories, skip hours, skip days, item
 * categories, stylesheets) and the switches that turn format extensions on and off. The first
 * fixture puts one feed file into a library folder; the tests then change the feed object and
 * compare the list observer's record, the undo manager's state and whether the feed file was
 * written again. The second fixture adds a record of template change notifications. Tests clear
 * the undo manager and start observing after their preparations, so that what they check comes
 * from the change under test alone.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLItemEnclosure.h"
#include "model/VLTemplate.h"
#include "model/VLXMLStylesheet.h"

#include <functional>

namespace {

// The channel holds none of the listed elements, so each list starts empty and the counts below
// can be exact. The item "one" carries an enclosure because the appcast test converts it.
const QByteArray ChannelListsChannelFile = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Morning Show</title><link>https://example.com/morning/</link>
<description>News at dawn</description>
<item><title>One</title><guid>one</guid><enclosure url="https://example.com/1.mp3" length="10" type="audio/mpeg"/></item>
<item><title>Two</title><guid>two</guid></item>
</channel></rss>
)";

using ChannelList = VLFeed::ChannelList;
using ListChange = VLFeed::ListChange;

// One call of the list observer. The defaulted comparison lets a test compare a whole history at
// once, including its order.
struct Change
{
    ListChange change;
    // Positions touched by the change. For a removal they are those from before it; a replacement
    // of the whole list comes with none.
    QList<qsizetype> indexes;
    bool operator==(const Change &) const = default;
};

// Fixture with one feed in one folder of a new library, plus a recorder for one observed list at a
// time.
class VLFeedChannelListsTests : public VLLibraryTestFixture
{
protected:
    // Each step needs the result of the one before: the folder is made in the library and the feed
    // is placed in the folder.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_folderA = makeFolder(*m_library, QStringLiteral("A"));
        m_feed = placedFeed(*m_folderA, QStringLiteral("show.xml"), ChannelListsChannelFile);
    }

    // Deletes the feed file, runs the change and answers whether it wrote the file again.
    bool rewrites(const std::function<void()> &change)
    {
        // A file left behind here would count as written. The file must therefore exist
        // beforehand, so after a change that wrote nothing, something else has to write it before
        // the next call.
        EXPECT_TRUE(QFile::remove(m_feed->absoluteFilename()));
        change();
        // Looked up as soon as the change returns, so a write put off until later would count as
        // none.
        return QFileInfo::exists(m_feed->absoluteFilename());
    }

    // Records the list's changes from now on, instead of those of the list observed before.
    void observeList(ChannelList list)
    {
        // On the first call the token is still 0, as no observer has been added. Later calls drop
        // the old observer, so two lists never mix in one record.
        m_feed->removeChannelListObserver(m_listObserver);
        m_changes.clear();
        m_listObserver =
            m_feed->addChannelListObserver(list, [this](ListChange change, const QList<qsizetype> &indexes) {
                m_changes.append({change, indexes});
            });
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_folderA;
    std::shared_ptr<VLFeed> m_feed;
    // Changes since the last observeList, oldest first.
    QList<Change> m_changes;
    qint64 m_listObserver = 0;
};

// One list as the table below sees it: its size, its element at an index (as an address), a new element
// to insert, a removal, and the feed the element at an index points back at (none for lists whose
// elements keep no link).
struct ListCase
{
    const char *name;
    ChannelList list;
    std::function<qsizetype(VLFeed &)> count;
    // The address serves as the element's identity, which shows whether undo and redo bring back
    // the very same object and not an equal one.
    std::function<const void *(VLFeed &, qsizetype)> at;
    // Makes a new element (its own setters may register undo steps) and answers its insertion.
    std::function<std::function<void(qsizetype)>(VLFeed &)> makeNew;
    std::function<void(VLFeed &, qsizetype)> remove;
    // Left empty for lists whose elements have no feed to ask for; it must be tested before it is
    // called.
    std::function<VLFeed *(VLFeed &, qsizetype)> linkedFeed;
    // Reads through the bare address of an element that may have left the list, so something else
    // must still own that element.
    std::function<VLFeed *(const void *)> feedOfRemoved;
    // Empty where the undo step is expected to carry no name.
    QString insertActionName;
    QString removeActionName;
};

// Takes each list through insert, undo, redo, remove and undo, with the same checks for all five.
TEST_F(VLFeedChannelListsTests, EachIndexOperationIsUndoneAndRedoneLinksItsElementAndRewritesTheFile)
{
    // Stands in where an element has no feed to report, so the check after an undo needs no
    // special case.
    const auto noLink = [](const void *) -> VLFeed * { return nullptr; };
    const ListCase cases[] = {
        {"categories", ChannelList::Categories, [](VLFeed &f) { return f.countOfCategories(); },
         [](VLFeed &f, qsizetype i) -> const void * { return f.objectInCategoriesAtIndex(i).get(); },
         [](VLFeed &f) -> std::function<void(qsizetype)> {
             // The returned function holds the category by shared pointer. It stays alive after an
             // undo removes it, so its address can still be compared and read.
             auto category = VLCategory::categoryWithName(QStringLiteral("C"), {});
             return [&f, category](qsizetype i) { f.insertObjectInCategoriesAtIndex(category, i); };
         },
         [](VLFeed &f, qsizetype i) { f.removeObjectFromCategoriesAtIndex(i); },
         [](VLFeed &f, qsizetype i) { return f.objectInCategoriesAtIndex(i)->feed(); },
         [](const void *e) { return static_cast<const VLCategory *>(e)->feed(); }, QString(), QString()},
        {"skip hours", ChannelList::SkipHours, [](VLFeed &f) { return f.countOfSkipHours(); },
         [](VLFeed &f, qsizetype i) -> const void * { return f.objectInSkipHoursAtIndex(i).get(); },
         [](VLFeed &f) -> std::function<void(qsizetype)> {
             // The counter gives each call the next hour, so the two elements used in a run
             // differ: the first run takes positions 0 and 1. The remainder keeps the position
             // within the 24 entries when the test is repeated in one process.
             static qsizetype next = 0;
             auto hour = VLFeedSkipHour::allHours().at(next++ % 24);
             return [&f, hour](qsizetype i) { f.insertObjectInSkipHoursAtIndex(hour, i); };
         },
         [](VLFeed &f, qsizetype i) { f.removeObjectFromSkipHoursAtIndex(i); }, nullptr, noLink, QString(),
         QString()},
        {"skip days", ChannelList::SkipDays, [](VLFeed &f) { return f.countOfSkipDays(); },
         [](VLFeed &f, qsizetype i) -> const void * { return f.objectInSkipDaysAtIndex(i).get(); },
         [](VLFeed &f) -> std::function<void(qsizetype)> {
             static qsizetype next = 0;
             // Same scheme as for the hours, wrapping after 7 entries.
             auto day = VLFeedSkipDay::allDays().at(next++ % 7);
             return [&f, day](qsizetype i) { f.insertObjectInSkipDaysAtIndex(day, i); };
         },
         [](VLFeed &f, qsizetype i) { f.removeObjectFromSkipDaysAtIndex(i); }, nullptr, noLink, QString(),
         QString()},
        {"item categories", ChannelList::ItemCategories, [](VLFeed &f) { return f.countOfItemCategories(); },
         [](VLFeed &f, qsizetype i) -> const void * { return f.objectInItemCategoriesAtIndex(i).get(); },
         [](VLFeed &f) -> std::function<void(qsizetype)> {
             // The same class as in the first case, but this list is expected not to link the
             // category to the feed; linkedFeed checks that it stays null.
             auto category = VLCategory::categoryWithName(QStringLiteral("C"), {});
             return [&f, category](qsizetype i) { f.insertObjectInItemCategoriesAtIndex(category, i); };
         },
         [](VLFeed &f, qsizetype i) { f.removeObjectFromItemCategoriesAtIndex(i); },
         [](VLFeed &f, qsizetype i) { return f.objectInItemCategoriesAtIndex(i)->feed(); }, noLink, QString(),
         QString()},
        {"stylesheets", ChannelList::Stylesheets, [](VLFeed &f) { return f.countOfStylesheets(); },
         [](VLFeed &f, qsizetype i) -> const void * { return f.objectInStylesheetsAtIndex(i).get(); },
         [](VLFeed &f) -> std::function<void(qsizetype)> {
             auto stylesheet = std::make_shared<VLXMLStylesheet>();
             // Set while the stylesheet is still outside the feed, so this is no part of the
             // insertion being checked.
             stylesheet->setURL(QUrl(QStringLiteral("https://example.com/feed.xsl")));
             return [&f, stylesheet](qsizetype i) { f.insertObjectInStylesheetsAtIndex(stylesheet, i); };
         },
         [](VLFeed &f, qsizetype i) { f.removeObjectFromStylesheetsAtIndex(i); },
         [](VLFeed &f, qsizetype i) { return f.objectInStylesheetsAtIndex(i)->feed(); },
         [](const void *e) { return static_cast<const VLXMLStylesheet *>(e)->feed(); },
         QStringLiteral("Add Stylesheet"), QStringLiteral("Remove Stylesheet")},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        // True for the lists that set an element's feed on insertion and clear it on removal.
        const bool links = c.list == ChannelList::Categories || c.list == ChannelList::Stylesheets;
        VLFeed &feed = *m_feed;
        // A first element goes in so that the insertion at 0 has something to push back and the
        // removal at 1 has something to take.
        c.makeNew(feed)(0);
        // Made before the undo manager is cleared, because making an element may itself register
        // steps.
        const auto insert = c.makeNew(feed);
        undoManager().removeAllActions();
        observeList(c.list);

        // Inserted in front of the element already there.
        EXPECT_TRUE(rewrites([&] { insert(0); }));
        // The new element is now at 0 and the older one at 1.
        ASSERT_EQ(c.count(feed), 2);
        const void *inserted = c.at(feed, 0);
        // Calling an empty std::function would throw, so the lists without a link skip this.
        if (c.linkedFeed) {
            EXPECT_EQ(c.linkedFeed(feed, 0), links ? m_feed.get() : nullptr);
        }
        EXPECT_EQ(undoManager().undoActionName(), c.insertActionName);

        EXPECT_TRUE(rewrites([&] { undoManager().undo(); }));
        ASSERT_EQ(c.count(feed), 1);
        // The older element has moved back to 0.
        EXPECT_NE(c.at(feed, 0), inserted);
        // The address is still valid, since the insert function above shares ownership of the
        // element.
        EXPECT_EQ(c.feedOfRemoved(inserted), nullptr);
        // The removal made while undoing leaves the step's name alone.
        EXPECT_EQ(undoManager().redoActionName(), c.insertActionName);

        EXPECT_TRUE(rewrites([&] { undoManager().redo(); }));
        ASSERT_EQ(c.count(feed), 2);
        // Redo must put back the same object, not a copy, or links held elsewhere would point at a
        // stale element.
        EXPECT_EQ(c.at(feed, 0), inserted);
        if (links) {
            EXPECT_EQ(c.feedOfRemoved(inserted), m_feed.get());
        }

        // The removal is undone back into its place.
        undoManager().removeAllActions();
        const void *second = c.at(feed, 1);
        // Removes the last element, so an undo that put it back at the front would be noticed.
        EXPECT_TRUE(rewrites([&] { c.remove(feed, 1); }));
        EXPECT_EQ(undoManager().undoActionName(), c.removeActionName);
        if (links) {
            // The test itself holds no owner of this element; the pending undo step has to keep it
            // alive.
            EXPECT_EQ(c.feedOfRemoved(second), nullptr);
        }
        undoManager().undo();
        ASSERT_EQ(c.count(feed), 2);
        EXPECT_EQ(c.at(feed, 1), second);

        // In order: the insertion at 0, its undo, its redo, the removal at 1 and its undo. The
        // first element is missing because it went in before the observer was added.
        const QList<Change> expected = {{ListChange::Insertion, {0}},
                                        {ListChange::Removal, {0}},
                                        {ListChange::Insertion, {0}},
                                        {ListChange::Removal, {1}},
                                        {ListChange::Insertion, {1}}};
        EXPECT_TRUE(m_changes == expected);
        undoManager().removeAllActions();
    }
}

// Removal goes by object identity: an equal category that is not in the list must leave the list
// as it is.
TEST_F(VLFeedChannelListsTests, RemovalsByObjectTakeTheVeryObjectAndIgnoreOthers)
{
    const auto news = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    const auto sameName = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    m_feed->addCategory(news);
    m_feed->removeCategory(sameName);
    EXPECT_EQ(m_feed->categories(), QList{news});
    m_feed->removeCategory(news);
    EXPECT_TRUE(m_feed->categories().isEmpty());
    EXPECT_EQ(news->feed(), nullptr);

    const auto first = VLCategory::categoryWithName(QStringLiteral("News"), QStringLiteral("a"));
    // Shares its name with the first but differs in the second argument, so a lookup by name has
    // two candidates.
    const auto second = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    m_feed->addItemCategory(first);
    m_feed->addItemCategory(second);
    m_feed->removeItemCategory(VLCategory::categoryWithName(QStringLiteral("News"), QStringLiteral("a")));
    EXPECT_EQ(m_feed->itemCategories(), (QList{first, second}));
    // With two entries of one name the earlier one in the list is found. Once it is removed the
    // lookup must move on to the second, which fails if a lookup table is kept unchanged.
    EXPECT_EQ(m_feed->itemCategoryWithName(QStringLiteral("News")), first);
    m_feed->removeItemCategory(first);
    EXPECT_EQ(m_feed->itemCategoryWithName(QStringLiteral("News")), second);
}

// Removing a batch is one change for the observer, and unlike the removal by index it leaves
// neither an undo step nor a new file.
TEST_F(VLFeedChannelListsTests, RemovingSeveralItemCategoriesSkipsUnlistedOnesWithoutUndoOrRewrite)
{
    QList<std::shared_ptr<VLCategory>> categories;
    for (const char *name : {"A", "B", "C", "D"}) {
        categories.append(VLCategory::categoryWithName(QString::fromLatin1(name), QString()));
        m_feed->addItemCategory(categories.last());
    }
    // Builds the lookup tables, which the removal must not leave stale.
    EXPECT_EQ(m_feed->itemCategoryWithName(QStringLiteral("D")), categories[3]);
    // Has the name of a listed category but is another object, so it must be passed over.
    const auto stranger = VLCategory::categoryWithName(QStringLiteral("B"), QString());
    undoManager().removeAllActions();
    observeList(ChannelList::ItemCategories);

    // The objects are given out of order, D before B, with the stranger between them.
    EXPECT_FALSE(rewrites([&] { m_feed->removeItemCategories({categories[3], stranger, categories[1]}); }));
    EXPECT_EQ(m_feed->itemCategories(), (QList{categories[0], categories[2]}));
    EXPECT_FALSE(undoManager().canUndo());
    // One call reports both positions, ascending and counted before the removal: from A, B, C, D
    // the entries 1 and 3 go, leaving A and C.
    EXPECT_TRUE(m_changes == (QList<Change>{{ListChange::Removal, {1, 3}}}));
    // C has moved from position 2 to 1, so a lookup by an outdated position would miss it.
    EXPECT_EQ(m_feed->itemCategoryWithName(QStringLiteral("C")), categories[2]);
    EXPECT_EQ(m_feed->itemCategoryWithName(QStringLiteral("D")), nullptr);
}

// Replacing or emptying a whole list registers no undo step. Setting the skip hours or skip days
// writes the file, while setting stylesheets and the removeAll methods do not.
TEST_F(VLFeedChannelListsTests, WholesaleChangesKeepNoHistoryAndOnlySkipListsRewrite)
{
    m_feed->setSkipHours({VLFeedSkipHour::hourWithHourNumber(1), VLFeedSkipHour::hourWithHourNumber(2)});
    undoManager().removeAllActions();
    observeList(ChannelList::SkipHours);
    const auto hour = VLFeedSkipHour::hourWithHourNumber(7);
    EXPECT_TRUE(rewrites([&] { m_feed->setSkipHours({hour}); }));
    EXPECT_EQ(m_feed->skipHours(), QList{hour});
    // Going from two hours to one is reported as the removal of 0 and 1 followed by an insertion
    // at 0, not as a replacement.
    EXPECT_TRUE(m_changes == (QList<Change>{{ListChange::Removal, {0, 1}}, {ListChange::Insertion, {0}}}));
    EXPECT_TRUE(rewrites([&] { m_feed->setSkipHours({}); }));
    EXPECT_TRUE(m_feed->skipHours().isEmpty());
    // The skip days are already empty here, yet setting them still writes the file.
    EXPECT_TRUE(rewrites([&] { m_feed->setSkipDays({}); }));
    EXPECT_FALSE(undoManager().canUndo());

    const auto old = std::make_shared<VLXMLStylesheet>();
    m_feed->insertObjectInStylesheetsAtIndex(old, 0);
    undoManager().removeAllActions();
    observeList(ChannelList::Stylesheets);
    const auto replacement = std::make_shared<VLXMLStylesheet>();
    EXPECT_FALSE(rewrites([&] { m_feed->setStylesheets({replacement}); }));
    EXPECT_EQ(old->feed(), nullptr);
    EXPECT_EQ(replacement->feed(), m_feed.get());
    // Unlike the skip hours, the stylesheets report a single replacement without positions; an
    // observer has to read the whole list again.
    EXPECT_TRUE(m_changes == (QList<Change>{{ListChange::Replacement, {}}}));

    const auto category = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    m_feed->addCategory(category);
    m_feed->addItemCategory(VLCategory::categoryWithName(QStringLiteral("Item"), QString()));
    // Inserting by index writes the file, which the stylesheet check above left deleted. Without a
    // file the next rewrites call would fail at its removal.
    m_feed->insertObjectInSkipDaysAtIndex(VLFeedSkipDay::dayWithValue(QStringLiteral("Sunday")), 0);
    undoManager().removeAllActions();
    EXPECT_FALSE(rewrites([&] {
        m_feed->removeAllCategories();
        m_feed->removeAllItemCategories();
        m_feed->removeAllSkipDays();
        // The skip hours were already emptied above, so this also covers clearing an empty list.
        m_feed->removeAllSkipHours();
    }));
    EXPECT_TRUE(m_feed->categories().isEmpty() && m_feed->itemCategories().isEmpty() &&
                m_feed->skipDays().isEmpty());
    EXPECT_EQ(category->feed(), nullptr);
    // The lookup by name must be emptied along with the list, or it would still answer the removed
    // category.
    EXPECT_EQ(m_feed->itemCategoryWithName(QStringLiteral("Item")), nullptr);
    EXPECT_FALSE(undoManager().canUndo());
}

// --- Switches

class VLFeedSwitchesTests : public VLFeedChannelListsTests
{
protected:
    // The observer is added once the feed is in place, so notifications sent while it is set up
    // are not recorded.
    void SetUp() override
    {
        VLFeedChannelListsTests::SetUp();
        // No object is named, because the template that will change may not exist yet when the
        // test starts.
        m_templateObserver = VLNotificationCenter::defaultCenter().addObserver(
            VLItemTemplateDidChangeNotification, nullptr, [this](const VLNotification &notification) {
                m_templateChanges.append(notification.object);
                m_editors.append(notification.userInfo.value(VLEditor).value<void *>());
            });
    }
    // The notification centre is shared and outlives the fixture, while the callback uses this
    // fixture's members, so it is removed before anything is torn down.
    void TearDown() override
    {
        VLNotificationCenter::defaultCenter().removeObserver(m_templateObserver);
        VLFeedChannelListsTests::TearDown();
    }

    VLNotificationCenter::Token m_templateObserver = 0;
    // Kept in step with m_editors: entries at the same position come from the same notification.
    QList<const void *> m_templateChanges;
    QList<void *> m_editors;
};

// A feed that uses a shared template must get its own copy before a switch changes it, or other
// users of that template would change too.
TEST_F(VLFeedSwitchesTests, TurningAnExtensionOnGivesTheFeedItsOwnTemplateAndLeavesTheSharedOneAlone)
{
    const auto shared = VLTemplate::standardTemplateWithIdentifier(VLiTunesPodcastingTemplate);
    ASSERT_TRUE(shared);
    // The standard template can be reached from anywhere by its identifier, so its switch is set
    // to a known state first.
    shared->setUseiTunesExtension(false);
    // A snapshot of the contents, compared later to show that nothing in the shared template was
    // altered.
    const auto before = shared->copy();
    m_feed->feedAttributes()->setItemTemplate(shared);
    undoManager().removeAllActions();
    const auto checked = countNotifications(VLFeedDidCheckValidationNotification);

    EXPECT_TRUE(rewrites([&] { m_feed->setUseiTunesExtension(true); }));
    const auto own = m_feed->feedAttributes()->itemTemplate();
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->templateType(), VLTemplate::FeedTemplateType);
    EXPECT_TRUE(own->useiTunesExtension());
    EXPECT_FALSE(own->iTunesViewSettings().isEmpty());
    EXPECT_TRUE(shared->isEqualToTemplate(*before)) << "the copy shares no dictionary with its source";
    EXPECT_FALSE(shared->useiTunesExtension());
    EXPECT_EQ(m_templateChanges, QList<const void *>{own.get()});
    // The feed names itself as the editor, which lets a receiver tell its own changes from others.
    EXPECT_EQ(m_editors, QList<void *>{m_feed.get()});
    // At least one validation check is required; the exact number is left open.
    EXPECT_GT(*checked, 0);
    EXPECT_TRUE(undoManager().undoActionName().isEmpty());

    // The same value does nothing at all.
    undoManager().removeAllActions();
    EXPECT_FALSE(rewrites([&] { m_feed->setUseiTunesExtension(true); }));
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_EQ(m_templateChanges.size(), 1);

    // Undo switches it off in the feed's own template, which keeps its rows.
    m_feed->setUseiTunesExtension(false);
    // Leaves the switching on below as the single step to undo. The two switches around this line
    // also write the file again, which the check for the same value had left deleted.
    undoManager().removeAllActions();
    m_feed->setUseiTunesExtension(true);
    EXPECT_TRUE(rewrites([&] { undoManager().undo(); }));
    EXPECT_FALSE(m_feed->useiTunesExtension());
    // Undo works within the feed's own template and does not go back to the shared one.
    EXPECT_EQ(m_feed->feedAttributes()->itemTemplate(), own);
    EXPECT_FALSE(own->useiTunesExtension());
    EXPECT_FALSE(own->iTunesViewSettings().isEmpty());
    EXPECT_TRUE(shared->isEqualToTemplate(*before));
}

// Runs the four switches that are stored in the template through the same checks, each starting
// from a feed without a template.
TEST_F(VLFeedSwitchesTests, EachSwitchRecordsItsKeyAndRowsInTheTemplate)
{
    struct Case
    {
        const char *name;
        // Member pointers pair the feed's setter with the template's getters for the same
        // extension, so a setter that wrote another extension's key would be caught.
        void (VLFeed::*set)(bool);
        bool (VLTemplate::*templateSwitch)() const;
        QVariantMap (VLTemplate::*rows)() const;
    };
    const Case cases[] = {
        {"iTunes", &VLFeed::setUseiTunesExtension, &VLTemplate::useiTunesExtension,
         &VLTemplate::iTunesViewSettings},
        {"appcast", &VLFeed::setUseSparkleExtension, &VLTemplate::useSparkleExtension,
         &VLTemplate::sparkleViewSettings},
        {"Dublin Core", &VLFeed::setUseDublinCoreExtension, &VLTemplate::useDublinCoreExtension,
         &VLTemplate::dublinCoreViewSettings},
        {"Media", &VLFeed::setUseMediaExtension, &VLTemplate::useMediaExtension,
         &VLTemplate::mediaViewSettings},
    };
    const auto defaultTemplate = m_library->defaultTemplate();
    const auto before = defaultTemplate->copy();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No template: the library's default stands for it and is copied.
        m_feed->feedAttributes()->setItemTemplate(nullptr);
        (m_feed.get()->*c.set)(true);
        const auto own = m_feed->feedAttributes()->itemTemplate();
        ASSERT_TRUE(own);
        EXPECT_NE(own, defaultTemplate);
        // A shared pointer has no operator for member pointers, so the template is dereferenced
        // first.
        EXPECT_TRUE(((*own).*c.templateSwitch)());
        EXPECT_FALSE(((*own).*c.rows)().isEmpty());
        // A feed template is changed in place.
        (m_feed.get()->*c.set)(false);
        EXPECT_EQ(m_feed->feedAttributes()->itemTemplate(), own);
        EXPECT_FALSE(((*own).*c.templateSwitch)());
    }
    // Checked after all four rounds, since each one copied this template and a shared dictionary
    // would show here.
    EXPECT_TRUE(defaultTemplate->isEqualToTemplate(*before));
}

// The order matters: if the file were written before the enclosures are converted, it would still
// contain the old form.
TEST_F(VLFeedSwitchesTests, TheAppcastSwitchConvertsEnclosuresBeforeTheRewrite)
{
    const auto item = m_feed->itemWithGUID(QStringLiteral("one"));
    ASSERT_TRUE(item);
    m_feed->setUseSparkleExtension(true);
    // Switching on has already replaced the item's enclosure with the appcast kind, which has a
    // field for a version.
    ASSERT_TRUE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item->enclosure()));
    // Gives the enclosure a value specific to the extension, so a file written too early could
    // contain it.
    std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item->enclosure())->setVersion(QStringLiteral("2.0"));
    undoManager().removeAllActions();

    EXPECT_TRUE(rewrites([&] { m_feed->setUseSparkleExtension(false); }));
    EXPECT_FALSE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item->enclosure()));
    // The conversion makes an enclosure of another class but must carry the address over.
    EXPECT_EQ(item->enclosure()->url(), QUrl(QStringLiteral("https://example.com/1.mp3")));
    const QByteArray written = fileBytes(m_feed->absoluteFilename());
    EXPECT_TRUE(written.contains("https://example.com/1.mp3"));
    EXPECT_FALSE(written.contains("sparkle:"));

    // Undoing the switch must also convert the enclosure back, not just set the flag.
    undoManager().undo();
    EXPECT_TRUE(m_feed->useSparkleExtension());
    EXPECT_TRUE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item->enclosure()));
}

// This switch does not touch the item template: it writes the file and can be undone, but the
// template stays the same object and no notification is sent.
TEST_F(VLFeedSwitchesTests, FlattrRewritesWithUndoAndLeavesTheTemplateAlone)
{
    const auto itemTemplate = m_feed->feedAttributes()->itemTemplate();
    EXPECT_TRUE(rewrites([&] { m_feed->setUseFlattrExtension(true); }));
    EXPECT_TRUE(m_feed->useFlattrExtension());
    EXPECT_EQ(m_feed->feedAttributes()->itemTemplate(), itemTemplate);
    EXPECT_TRUE(m_templateChanges.isEmpty());
    EXPECT_TRUE(rewrites([&] { undoManager().undo(); }));
    EXPECT_FALSE(m_feed->useFlattrExtension());
}

// Clearing must keep the attributes object itself, so that code holding a pointer to it sees the
// emptied values.
TEST_F(VLFeedSwitchesTests, RemovingTheITunesValuesClearsThemInPlace)
{
    const auto attributes = m_feed->iTunesAttributes();
    attributes->setAuthor(QStringLiteral("Host"));
    attributes->setSummary(QStringLiteral("About"));
    // Each value set here differs from its cleared state, for example 2 against 0, so a field left
    // out of the clearing would show.
    attributes->setExplicitFlag(2);
    attributes->setBlockFlag(true);
    attributes->setStoreNewFeedURL(QUrl(QStringLiteral("https://example.com/new.xml")));
    m_feed->removeAlliTunesAttributes();
    EXPECT_EQ(m_feed->iTunesAttributes(), attributes);
    EXPECT_TRUE(attributes->author().isEmpty() && attributes->summary().isEmpty());
    EXPECT_EQ(attributes->explicitFlag(), 0);
    EXPECT_FALSE(attributes->blockFlag());
    EXPECT_TRUE(attributes->storeNewFeedURL().isEmpty());
}

} // namespace
