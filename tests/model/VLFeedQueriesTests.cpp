/*
 * Checks how a feed answers questions about its items (the next podcast numbers, a search, the
 * subscribe link, a stored sort order) and how items travel between feeds over a pasteboard. The
 * first fixture uses a bare feed without a file, which the tests fill as needed. The second places
 * feeds with real files in a library folder, since pasting also writes the feed file. Pasted data
 * is a property list of dictionaries; the import turns them into new items at the front and then
 * saves the XML.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "platform/VLPropertyList.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMimeData>

namespace {

// Gives every test a fresh feed without a folder or a file, so that queries and sorting are
// checked apart from any saving.
class VLFeedQueriesTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
    }

    // Appends an item as the reader does, with its podcast numbers (0: not set).
    std::shared_ptr<VLFeedItem> appendEpisode(qint64 season, qint64 episode)
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->iTunesAttributes()->setSeason(season);
        item->iTunesAttributes()->setEpisode(episode);
        m_feed->appendReadItem(item);
        return item;
    }

    static QStringList titlesOf(const QList<std::shared_ptr<VLFeedItem>> &items)
    {
        QStringList titles;
        for (const auto &item : items)
            titles.append(item->title());
        return titles;
    }

    std::shared_ptr<VLFeedItem> appendItem(const QString &title, const QString &description = {},
                                           const QDateTime &pubDate = {})
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setTitle(title);
        item->setDescriptionText(description);
        item->setPubDate(pubDate);
        m_feed->appendReadItem(item);
        return item;
    }

    std::shared_ptr<VLFeed> m_feed;
};

// A loaded feed in a library folder, for the operations that add items and write the feed file.
class VLFeedPasteboardTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
    }

    void TearDown() override
    {
        // Queued save notifications hold their feeds; let them go before the library does.
        QCoreApplication::processEvents();
        VLLibraryTestFixture::TearDown();
    }

    static std::unique_ptr<QMimeData> pasteboardWith(const QByteArray &data)
    {
        auto pasteboard = std::make_unique<QMimeData>();
        pasteboard->setData(VLFeed::RSSItemPboardType(), data);
        return pasteboard;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
};

// The season is the highest found among the items, and the episode is the highest within that
// season only. Items without a season count as season 0, but a serial podcast starts at season 1.
TEST_F(VLFeedQueriesTest, TheNextEpisodeNumbersComeFromTheHighestSeason)
{
    struct Case
    {
        const char *name;
        qint64 podcastType;
        QList<std::pair<qint64, qint64>> episodes; // season, episode
        qint64 season;
        qint64 episode;
    };
    const qint64 serial = VLiTunesChannelAttributes::SerialPodcastType;
    const qint64 episodic = VLiTunesChannelAttributes::EpisodicPodcastType;
    // In the case with five items, season 3 wins; its episodes are 5, 7 and 0, so the answer is 7,
    // although season 2 has a 12 and season 1 a 9. In the serial case without seasons the answer
    // is season 1, and the items 4 and 2 lie in season 0, so the episode is 0.
    const QList<Case> cases = {
        {"no items, episodic", episodic, {}, 0, 0},
        {"no items, serial", serial, {}, 1, 0},
        {"serial without seasons: season 1 holds none of them", serial, {{0, 4}, {0, 2}}, 1, 0},
        {"episodic without seasons", episodic, {{0, 4}, {0, 9}, {0, 2}}, 0, 9},
        {"highest season 3 whose highest episode is 7",
         episodic,
         {{1, 9}, {3, 5}, {3, 7}, {2, 12}, {3, 0}},
         3,
         7},
        {"serial with seasons keeps its own", serial, {{2, 1}, {2, 3}}, 2, 3},
        {"the highest season without episode numbers", episodic, {{1, 6}, {2, 0}}, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one feed; items left from the case before would raise the highest season
        // and spoil the next result.
        m_feed->removeAllItems();
        m_feed->iTunesAttributes()->setPodcastType(c.podcastType);
        for (const auto &[season, episode] : c.episodes)
            appendEpisode(season, episode);
        EXPECT_EQ(m_feed->currentPodcastSeason(), c.season);
        EXPECT_EQ(m_feed->currentPodcastEpisode(), c.episode);
    }
}

// The search looks in titles and descriptions and ignores letter case. For "news" the first item
// matches by its title and the second by its description; the result keeps feed order.
TEST_F(VLFeedQueriesTest, ASearchFindsTheItemsHoldingTheTextInTheirOrder)
{
    appendItem(QStringLiteral("Morning News"), QStringLiteral("<p>Weather and traffic</p>"));
    appendItem(QStringLiteral("Evening Talk"), QStringLiteral("An interview about the news"));
    appendItem(QStringLiteral("Night Music"), QStringLiteral("Songs"));
    const QList<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("news"), {QStringLiteral("Morning News"), QStringLiteral("Evening Talk")}},
        {QStringLiteral("WEATHER"), {QStringLiteral("Morning News")}},
        {QStringLiteral("night"), {QStringLiteral("Night Music")}},
        {QStringLiteral("podcast"), {}},
    };
    for (const auto &[text, titles] : cases)
        EXPECT_EQ(titlesOf(m_feed->itemsContainingString(text)), titles) << text.toStdString();
}

TEST_F(VLFeedQueriesTest, TheSubscribeLinkGivesPlainAddressesThePodcastScheme)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("http://example.com/feed.xml"), QStringLiteral("itpc://example.com/feed.xml")},
        {QStringLiteral("https://example.com/feed.xml"), QStringLiteral("https://example.com/feed.xml")},
        {QStringLiteral("ftp://example.com/http://feed.xml"),
         QStringLiteral("ftp://example.com/http://feed.xml")},
        {QString(), QString()},
    };
    for (const auto &[source, expected] : cases) {
        m_feed->feedAttributes()->setSourceURL(QUrl(source));
        const QUrl url = m_feed->podcastSubscribeURL();
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), expected) << source.toStdString();
        EXPECT_EQ(url.isEmpty(), expected.isEmpty());
    }
}

// Sorting takes a JSON list of keys, applied in turn, with later keys deciding only between items
// equal on the earlier ones. Entries that are no usable descriptor, here the key "unknown" and the
// number 7, are passed over and the rest still applies.
TEST_F(VLFeedQueriesTest, ReorderingSortsStablyByTheStoredOrderAndTellsObserversOnce)
{
    const QDateTime monday(QDate(2024, 3, 4), QTime(9, 0), Qt::UTC);
    const QDateTime tuesday = monday.addDays(1);
    appendItem(QStringLiteral("b"), {}, monday)->setGuid(QStringLiteral("b-monday"));
    appendItem(QStringLiteral("A"), {}, tuesday)->setGuid(QStringLiteral("A-tuesday"));
    appendItem(QStringLiteral("a"), {}, monday)->setGuid(QStringLiteral("a-monday"));
    appendItem(QStringLiteral("B"), {}, monday)->setGuid(QStringLiteral("B-monday"));
    const auto changes = countNotifications(VLFeedItemsDidChangeNotification);
    // Emptied after the appends, so that canUndo() below speaks for the reordering alone, which
    // registers no undo.
    undoManager().removeAllActions();

    // Title case-insensitively, then the newest first; "B" and "b" tie on both and keep their order.
    m_feed->reorderItemsWithSortDescriptors(QStringLiteral(
        R"([{"key":"title","ascending":true,"caseInsensitive":true},{"key":"unknown","ascending":true},)"
        R"( 7, {"key":"pubDate","ascending":false,"caseInsensitive":false}])"));
    QStringList guids;
    for (const auto &item : m_feed->items())
        guids.append(item->guid());
    // "A" and "a" are equal as titles, so the date decides and Tuesday comes before Monday. "b"
    // was appended before "B" and both are from Monday, so they stay in that order.
    EXPECT_EQ(guids, (QStringList{QStringLiteral("A-tuesday"), QStringLiteral("a-monday"),
                                  QStringLiteral("b-monday"), QStringLiteral("B-monday")}));
    EXPECT_EQ(*changes, 1);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_EQ(m_feed->itemWithGUID(QStringLiteral("B-monday")), m_feed->items().last());

    // Case-sensitive: upper case sorts first. Text that is no order changes nothing.
    m_feed->reorderItemsWithSortDescriptors(QStringLiteral(R"([{"key":"title"}])"));
    // Leaving out "ascending" and "caseInsensitive" means an ascending, case-sensitive sort: both
    // capitals come before both small letters.
    EXPECT_EQ(titlesOf(m_feed->items()), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                      QStringLiteral("a"), QStringLiteral("b")}));
    m_feed->reorderItemsWithSortDescriptors(QStringLiteral("not json"));
    EXPECT_EQ(titlesOf(m_feed->items()), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                      QStringLiteral("a"), QStringLiteral("b")}));
}

// Follows two items out of one feed, through the bytes on the pasteboard, into a second feed and
// back out, checking which values are left out when the source has none.
TEST_F(VLFeedPasteboardTest, ItemsTravelAsRSSItemsBetweenFeeds)
{
    const QByteArray linklessChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Notes</title><description>Unlinked</description>
<item><title>First</title><description>One</description></item>
<item><title>Second</title><link>https://example.com/second</link></item></channel></rss>
)";
    const auto source = placedFeed(*m_shows, QStringLiteral("notes.xml"), linklessChannel);
    const auto target = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);

    QMimeData pasteboard;
    source->writeItemsToPasteboard(source->items(), pasteboard);
    // The bytes go through a file so that Python's plistlib can decode them, which shows that
    // other programs can read the data.
    const QString bytesPath = VLTest::makeTemporaryFolder() + QStringLiteral("/pasteboard.plist");
    writeFile(bytesPath, pasteboard.data(VLFeed::RSSItemPboardType()));
    const QByteArray read = VLTest::runPython(
        QStringLiteral("import json,plistlib,sys\n"
                       "print(json.dumps(plistlib.load(open(sys.argv[1],'rb')), sort_keys=True))"),
        {bytesPath});
    // Comparing the parsed arrays also proves what is absent: the first dictionary has no
    // rssItemLink and neither has a sourceHomeURL.
    EXPECT_EQ(
        QJsonDocument::fromJson(read).array(),
        QJsonDocument::fromJson(R"([{"rssItemDescription":"One","rssItemTitle":"First","sourceName":"Notes"},
                 {"rssItemLink":"https://example.com/second","rssItemTitle":"Second","sourceName":"Notes"}])")
            .array());

    // With this on, a pasted item gets the current time as its date, which the check below allows
    // to be up to 5 seconds off.
    target->feedAttributes()->setAutoUpdateItemPubDates(true);
    EXPECT_EQ(target->importItemsFromPasteboard(pasteboard), 2);
    ASSERT_EQ(target->countOfItems(), 2);
    // Each goes to the front: the last pasted is first.
    const auto second = target->items().at(0);
    const auto first = target->items().at(1);
    EXPECT_EQ(first->title(), QStringLiteral("First"));
    EXPECT_EQ(first->descriptionText(), QStringLiteral("One"));
    EXPECT_TRUE(first->link().isEmpty());
    EXPECT_EQ(first->source(), QStringLiteral("Notes"));
    EXPECT_TRUE(first->sourceURL().isEmpty());
    EXPECT_EQ(second->link(), QUrl(QStringLiteral("https://example.com/second")));
    EXPECT_LE(qAbs(second->pubDate().secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_EQ(VLTest::xmllintComplaint(target->absoluteFilename()), QString());

    // Back from the feed with a link: that link stands in for a missing item link and is the source's.
    QMimeData back;
    target->writeItemsToPasteboard({first}, back);
    const QVariantList dictionaries =
        VLPropertyList::propertyListFromData(back.data(VLFeed::RSSItemPboardType()), nullptr).toList();
    ASSERT_EQ(dictionaries.size(), 1);
    const QVariantMap dictionary = dictionaries.first().toMap();
    EXPECT_EQ(dictionary.value(QStringLiteral("rssItemLink")), QStringLiteral("https://example.com/"));
    EXPECT_EQ(dictionary.value(QStringLiteral("sourceHomeURL")), QStringLiteral("https://example.com/"));
    EXPECT_EQ(dictionary.value(QStringLiteral("sourceName")), QStringLiteral("Show"));
}

// A pasteboard may hold anything under this type. Values of the wrong kind are dropped one by one
// while the item itself is still added, and data that is not an array adds nothing.
TEST_F(VLFeedPasteboardTest, PastesFromAnyProgramAddOnlyWhatIsText)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    feed->feedAttributes()->setAutoUpdateItemPubDates(false);
    VLError error;
    // The string in the array gives no item. The dictionary gives one: the number 42, the list and
    // the map are no text, the link does not parse as a URL, and only the source name of 100000
    // characters is taken over.
    const QByteArray odd = VLPropertyList::binaryData(
        QVariantList{
            QStringLiteral("not a dictionary"),
            QVariantMap{{QStringLiteral("rssItemTitle"), 42},
                        {QStringLiteral("rssItemLink"), QStringLiteral("http://exa mple.com/%zz")},
                        {QStringLiteral("rssItemDescription"), QVariantList{QStringLiteral("x")}},
                        {QStringLiteral("sourceName"), QString(100000, u'n')},
                        {QStringLiteral("sourceHomeURL"), QVariantMap{}}},
        },
        &error);
    ASSERT_FALSE(odd.isEmpty()) << error.toString().toStdString();

    struct Case
    {
        const char *name;
        QByteArray data;
        qsizetype added;
    };
    // The cases share one feed and add 0, 0 and 1 items, which is why exactly one item is expected
    // after the loop.
    const QList<Case> cases = {
        {"not a property list", "garbage", 0},
        {"not an array",
         VLPropertyList::binaryData(QVariantMap{{QStringLiteral("rssItemTitle"), 1}}, nullptr), 0},
        {"odd values", odd, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed->importItemsFromPasteboard(*pasteboardWith(c.data)), c.added);
    }
    EXPECT_EQ(feed->importItemsFromPasteboard(QMimeData()), 0);
    ASSERT_EQ(feed->countOfItems(), 1);
    const auto &item = feed->items().first();
    EXPECT_TRUE(item->title().isNull());
    EXPECT_TRUE(item->link().isEmpty());
    EXPECT_TRUE(item->descriptionText().isNull());
    EXPECT_EQ(item->source().size(), 100000);
    EXPECT_TRUE(item->sourceURL().isEmpty());
    EXPECT_FALSE(item->pubDate().isValid());
    EXPECT_EQ(VLTest::xmllintComplaint(feed->absoluteFilename()), QString());
}

// Saving once per pasted item would write a growing file 1000 times, so the file has to stay
// untouched until all the items are in.
TEST_F(VLFeedPasteboardTest, ABigPasteWritesTheFeedFileOnce)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    QVariantList dictionaries;
    for (int n = 0; n < 1000; ++n)
        dictionaries.append(QVariantMap{{QStringLiteral("rssItemTitle"), QStringLiteral("Item %1").arg(n)}});
    const QByteArray before = fileBytes(feed->absoluteFilename());
    int writesDuringPaste = 0;
    // Runs when a change of items is announced and compares the file with its earlier bytes, so a
    // write between two announced items would be counted.
    observe(VLFeedItemsDidChangeNotification, [&](const VLNotification &) {
        if (fileBytes(feed->absoluteFilename()) != before)
            ++writesDuringPaste;
    });

    EXPECT_EQ(
        feed->importItemsFromPasteboard(*pasteboardWith(VLPropertyList::binaryData(dictionaries, nullptr))),
        1000);
    EXPECT_EQ(writesDuringPaste, 0);
    EXPECT_EQ(feed->items().first()->title(), QStringLiteral("Item 999"));
    const QByteArray after = fileBytes(feed->absoluteFilename());
    EXPECT_EQ(after.count("<item>"), 1000);
    EXPECT_EQ(feed->feedAttributes()->itemAttributes().size(), 1000);
}

} // namespace
