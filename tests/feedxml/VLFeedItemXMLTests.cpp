#include "../model/VLLibraryTestFixture.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLStringText.h"
#include "platform/VLXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QDateTime PubDate(QDate(2024, 5, 17), QTime(8, 30, 0), Qt::UTC);

QByteArray rssWithItems(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>Show</title>" +
           items + "</channel></rss>";
}

// A new feed whose file never changes on its own: no automatic dates.
std::shared_ptr<VLFeed> quietFeed()
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->feedAttributes()->setAutoUpdatePubDate(false);
    feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
    return feed;
}

std::shared_ptr<VLFeed> readFeed(const QByteArray &data)
{
    auto feed = quietFeed();
    VLError error;
    EXPECT_TRUE(VLFeedXMLReader::readFromData(*feed, data, &error)) << error.toString().toStdString();
    return feed;
}

// The one item of a channel holding the item's children; the feed lives as long as the test program, as
// items hold their feed weakly.
std::shared_ptr<VLFeedItem> readItem(const QByteArray &children)
{
    static QList<std::shared_ptr<VLFeed>> feeds;
    feeds.append(readFeed(rssWithItems("<item>" + children + "</item>")));
    EXPECT_EQ(feeds.last()->countOfItems(), 1);
    return feeds.last()->countOfItems() == 1 ? feeds.last()->objectInItemsAtIndex(0) : nullptr;
}

// The item element the item writes, as text.
QByteArray itemElement(const VLFeedItem &item)
{
    VLXMLDocument document(QStringLiteral("channel"));
    VLXMLElement channel = document.rootElement();
    item.writeToElement(channel);
    QByteArray data = document.XMLData(false);
    const qsizetype start = data.indexOf("<item");
    return data.mid(start, data.lastIndexOf("</channel>") - start);
}

QStringList childNames(const VLXMLElement &element)
{
    QStringList names;
    for (const VLXMLElement &child : element.childElements())
        names.append(child.name());
    return names;
}

// Writes the feed's file (library or publish form) into the folder; xmllint must accept it.
QByteArray writeFeed(VLFeed &feed, const QString &folder, bool publish = false)
{
    const QString path = folder + QStringLiteral("/feed.xml");
    VLError error;
    EXPECT_TRUE(VLFeedXMLWriter::writeToFile(feed, path, publish, QUrl(), &error))
        << error.toString().toStdString();
    EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList titles(const VLFeed &feed)
{
    QStringList result;
    for (const auto &item : feed.items())
        result.append(item->title());
    return result;
}

TEST(VLFeedItemXMLTest, ItemRowsStandInOrderAndOnlyWhenSet)
{
    const auto feed = quietFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    EXPECT_EQ(itemElement(*item), QByteArray("<item/>"));

    item->setTitle(QStringLiteral("Fish & <Chips>"));
    EXPECT_EQ(itemElement(*item), QByteArray("<item><title>Fish &amp; &lt;Chips&gt;</title></item>"));

    item->setLink(QUrl(QStringLiteral("https://example.com/a?x=1&y=2")));
    item->setDescriptionText(QStringLiteral("<p>Hello</p>"));
    item->setAuthor(QStringLiteral("me@example.com (Me)"));
    item->setPubDate(PubDate);
    item->setComments(QUrl(QStringLiteral("https://example.com/a#comments")));
    item->setGuid(QStringLiteral("tag:example.com,2024:1"));
    item->setSource(QStringLiteral("Elsewhere"));
    item->setSourceURL(QUrl(QStringLiteral("https://elsewhere.example.com/rss")));
    const QByteArray data = itemElement(*item);
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
    ASSERT_TRUE(document);
    const VLXMLElement element = document->rootElement();
    EXPECT_EQ(childNames(element), QStringList({"title", "link", "description", "author", "pubDate",
                                                "comments", "guid", "source"}));
    EXPECT_TRUE(data.contains("<description><![CDATA[<p>Hello</p>]]></description>")) << data.toStdString();
    EXPECT_EQ(element.firstChildForName(QStringLiteral("link")).stringValue(),
              QStringLiteral("https://example.com/a?x=1&y=2"));
    EXPECT_EQ(element.firstChildForName(QStringLiteral("pubDate")).stringValue(),
              VLXMLDateExtensions::stringInRFC822Format(PubDate));
    EXPECT_TRUE(data.contains("<guid isPermaLink=\"false\">tag:example.com,2024:1</guid>"));
    EXPECT_TRUE(data.contains("<source url=\"https://elsewhere.example.com/rss\">Elsewhere</source>"));

    item->setIsPermaLink(true);
    EXPECT_TRUE(itemElement(*item).contains("<guid isPermaLink=\"true\">"));
}

TEST(VLFeedItemXMLTest, ADescriptionHoldingTheCDATAEndMarkerRoundTrips)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString descriptions[] = {
        QStringLiteral("if (a[b[0]]>1) { return; }"),
        QStringLiteral("]]>"),
        QStringLiteral("]]>]]>x]]]>"),
        QStringLiteral("ends with ]]"),
        QStringLiteral("<![CDATA[nested]]> & <b>bold</b>"),
    };
    for (const bool pretty : {false, true}) {
        VLUserDefaults::standardUserDefaults().setObject(pretty, QStringLiteral("VLFormatXMLFiles"));
        for (const QString &description : descriptions) {
            SCOPED_TRACE(description.toStdString() + (pretty ? " pretty" : ""));
            const auto feed = quietFeed();
            const auto item = VLFeedItem::initWithFeed(feed);
            item->setDescriptionText(description);
            item->setGuid(QStringLiteral("1"));
            feed->insertObjectInItemsAtIndex(item, 0);
            const QByteArray data = writeFeed(*feed, folder);
            EXPECT_TRUE(data.contains("<description><![CDATA[")) << data.toStdString();
            const auto read = readFeed(data);
            ASSERT_EQ(read->countOfItems(), 1);
            EXPECT_EQ(read->objectInItemsAtIndex(0)->descriptionText(), description);
        }
    }
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLFormatXMLFiles"));
}

TEST(VLFeedItemXMLTest, ReaderRulesSetOnlyTheFieldsTheyName)
{
    const auto item = readItem("<title>A &amp; B</title>"
                               "<link>\n   https://example.com/a\n  </link>"
                               "<description><![CDATA[<p>One</p>]]> and two</description>"
                               "<author>me@example.com</author>"
                               "<pubDate>Fri, 17 May 2024 08:30:00 GMT</pubDate>"
                               "<comments>not a url</comments>"
                               "<source url=\"https://else.example.com/&#10;rss\">Else</source>"
                               "<guid>g-1</guid>"
                               "<feed>x</feed><isPermaLink>true</isPermaLink><identifier>id</identifier>"
                               "<wfw:commentRss xmlns:wfw=\"urn:wfw\">https://example.com/c</wfw:commentRss>"
                               "<category>Talk</category><enclosure url=\"https://example.com/a.mp3\"/>"
                               "<itunes:author xmlns:itunes=\"urn:itunes\">Me</itunes:author>"
                               "<!-- a comment -->");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("A & B"));
    EXPECT_EQ(item->link(), QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_EQ(item->descriptionText(), QStringLiteral("<p>One</p> and two"));
    EXPECT_EQ(item->author(), QStringLiteral("me@example.com"));
    EXPECT_EQ(item->pubDate(), PubDate);
    EXPECT_TRUE(item->comments().isEmpty());
    EXPECT_EQ(item->source(), QStringLiteral("Else"));
    EXPECT_EQ(item->sourceURL(), QUrl(QStringLiteral("https://else.example.com/rss")));
    // A guid without the attribute is no permalink.
    EXPECT_EQ(item->guid(), QStringLiteral("g-1"));
    EXPECT_FALSE(item->isPermaLink());
    EXPECT_EQ(item->itemAttributes()->itemGUID(), QStringLiteral("g-1"));
    // Elements named like the item's own properties go to the other values and change nothing.
    EXPECT_NE(item->identifier(), QStringLiteral("id"));
    EXPECT_TRUE(item->feed());
    const QVariantMap expected = {{"feed", "x"},
                                  {"isPermaLink", "true"},
                                  {"identifier", "id"},
                                  {"wfw:commentRss", "https://example.com/c"}};
    EXPECT_EQ(item->otherValues(), expected);
    EXPECT_FALSE(item->itemAttributes()->isBeingUpdated());
}

TEST(VLFeedItemXMLTest, GUIDsAndPermalinks)
{
    const struct
    {
        QByteArray guid;
        bool permaLink;
        QString expected; // empty: a generated UUID
    } cases[] = {
        {"<guid isPermaLink=\"true\">https://example.com/1</guid>", true,
         QStringLiteral("https://example.com/1")},
        {"<guid isPermaLink=\"false\">1</guid>", false, QStringLiteral("1")},
        {"<guid isPermaLink=\"TRUE\">1</guid>", false, QStringLiteral("1")},
        {"<guid>1</guid>", false, QStringLiteral("1")},
        {"<guid/>", false, QString()},
        {"<guid isPermaLink=\"true\"></guid>", false, QString()},
        {"", false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.guid.toStdString());
        const auto item = readItem("<title>t</title>" + c.guid);
        ASSERT_TRUE(item);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(VLString::isUUIDString(item->guid())) << item->guid().toStdString();
            EXPECT_EQ(item->itemAttributes()->itemGUID(), item->guid());
        } else {
            EXPECT_EQ(item->guid(), c.expected);
        }
        EXPECT_EQ(item->isPermaLink(), c.permaLink);
    }
}

TEST(VLFeedItemXMLTest, ItemsKeepTheirOrderThroughWritingAndReading)
{
    const auto feed = readFeed(rssWithItems("<item><title>3</title></item><item><title>1</title></item>"
                                            "<description>between</description>"
                                            "<item><title>2</title></item>"));
    EXPECT_EQ(titles(*feed), QStringList({"3", "1", "2"}));
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("between"));
    for (const auto &item : feed->items())
        EXPECT_TRUE(feed->containsItem(item.get()));

    const QByteArray data = writeFeed(*feed, VLTest::makeTemporaryFolder());
    EXPECT_EQ(titles(*readFeed(data)), QStringList({"3", "1", "2"}));
}

TEST(VLFeedItemXMLTest, ThePublishFormHoldsBackItemsDatedInTheFuture)
{
    const auto feed = quietFeed();
    // Only a feed with a server holds items back.
    feed->feedAttributes()->setServer(
        VLServer::initWithPropertyListRepresentation({{VLServer::ProtocolKey, qint64(VLServerProtocolFTP)},
                                                      {QStringLiteral("name"), QStringLiteral("S")}}));
    feed->feedAttributes()->setPublishFutureItemsAction(1);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct
    {
        const char *title;
        QDateTime pubDate;
    } items[] = {
        {"past", now.addDays(-1)}, {"soon", now.addSecs(30)}, {"later", now.addSecs(120)}, {"undated", {}}};
    for (const auto &entry : items) {
        const auto item = VLFeedItem::initWithFeed(feed);
        item->setTitle(QString::fromUtf8(entry.title));
        item->setPubDate(entry.pubDate);
        feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
    }
    const QString folder = VLTest::makeTemporaryFolder();
    EXPECT_EQ(titles(*readFeed(writeFeed(*feed, folder, true))), QStringList({"past", "soon"}));
    EXPECT_EQ(titles(*readFeed(writeFeed(*feed, folder))), QStringList({"past", "soon", "later", "undated"}));
    feed->feedAttributes()->setPublishFutureItemsAction(0);
    EXPECT_EQ(titles(*readFeed(writeFeed(*feed, folder, true))),
              QStringList({"past", "soon", "later", "undated"}));
}

// Items read and written inside a library, whose records have files of their own.
class VLFeedItemRecordsTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_root = installNewLibrary(true)->rootFolder();
    }

    static QByteArray itemsWithGUIDs(const QStringList &guids)
    {
        QByteArray items;
        for (const QString &guid : guids)
            items += "<item><title>" + guid.toUtf8() + "</title><guid>" + guid.toUtf8() + "</guid></item>";
        return rssWithItems(items);
    }

    static std::shared_ptr<VLFeedItemAttributes> recordWithGUID(const QString &guid)
    {
        auto record = VLLibraryObject::create<VLFeedItemAttributes>();
        record->setItemGUID(guid);
        return record;
    }

    static QString recordFilePath(const VLFeed &feed, const VLFeedItemAttributes &record)
    {
        return feed.libraryFileURL().toLocalFile() + QStringLiteral("/Item Attributes/") +
               record.libraryObjectIdentifier() + QStringLiteral(".vlitem");
    }

    static void placeRecordFile(const VLFeed &feed, const VLFeedItemAttributes &record)
    {
        const QString path = recordFilePath(feed, record);
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, "stored");
    }

    static void finishSaving() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }

    std::shared_ptr<VLFolder> m_root;
};

TEST_F(VLFeedItemRecordsTest, LoadingHandsStoredRecordsToTheItemsByGUIDAndDeletesOrphans)
{
    const auto feed =
        placedFeed(*m_root, QStringLiteral("show.xml"), itemsWithGUIDs({"a", "b", "c", "b"}), false);
    const auto b1 = recordWithGUID(QStringLiteral("b"));
    const auto a = recordWithGUID(QStringLiteral("a"));
    const auto orphan = recordWithGUID(QStringLiteral("gone"));
    const auto b2 = recordWithGUID(QStringLiteral("b"));
    const auto b3 = recordWithGUID(QStringLiteral("b"));
    for (const auto &record : {b1, a, orphan, b2, b3})
        placeRecordFile(*feed, *record);
    feed->feedAttributes()->setItemAttributes({b1, a, orphan, b2, b3});

    // Unloaded, the feed has no items to hand the records to: they wait, and nothing is deleted.
    feed->distributeItemAttributes();
    finishSaving();
    EXPECT_EQ(feed->feedAttributes()->itemAttributes().size(), 5);
    EXPECT_TRUE(QFile::exists(recordFilePath(*feed, *orphan)));

    VLError error;
    ASSERT_TRUE(feed->loadData(&error)) << error.toString().toStdString();
    ASSERT_EQ(titles(*feed), QStringList({"a", "b", "c", "b"}));
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->itemAttributes(), a);
    // Items sharing a GUID take the records of that GUID in turn.
    EXPECT_EQ(feed->objectInItemsAtIndex(1)->itemAttributes(), b1);
    EXPECT_EQ(feed->objectInItemsAtIndex(3)->itemAttributes(), b2);
    EXPECT_EQ(a->item(), feed->objectInItemsAtIndex(0));
    // The item without a stored record keeps the one it was read with.
    const auto c = feed->objectInItemsAtIndex(2)->itemAttributes();
    EXPECT_EQ(c->itemGUID(), QStringLiteral("c"));
    EXPECT_EQ(feed->feedAttributes()->itemAttributes(),
              QList<std::shared_ptr<VLFeedItemAttributes>>({a, b1, c, b2}));

    finishSaving();
    for (const auto &record : {a, b1, b2})
        EXPECT_TRUE(QFile::exists(recordFilePath(*feed, *record)));
    for (const auto &record : {orphan, b3})
        EXPECT_FALSE(QFile::exists(recordFilePath(*feed, *record)));
}

TEST_F(VLFeedItemRecordsTest, GatheringAndDistributingKeepsEveryItemsRecord)
{
    const auto feed = placedFeed(*m_root, QStringLiteral("show.xml"), itemsWithGUIDs({"x", "y"}));
    ASSERT_EQ(feed->countOfItems(), 2);
    const auto x = feed->objectInItemsAtIndex(0)->itemAttributes();
    const auto y = feed->objectInItemsAtIndex(1)->itemAttributes();
    feed->feedAttributes()->setItemAttributes({});

    feed->gatherItemAttributes();
    EXPECT_EQ(feed->feedAttributes()->itemAttributes(), QList<std::shared_ptr<VLFeedItemAttributes>>({x, y}));

    // A record whose GUID no item has any more loses its file; a record without a UUID identifier names
    // no file, so nothing outside the folder is touched.
    const auto vanished = recordWithGUID(QStringLiteral("vanished"));
    placeRecordFile(*feed, *vanished);
    const auto hostile = recordWithGUID(QStringLiteral("hostile"));
    hostile->setLibraryObjectIdentifier(QStringLiteral("../../Outside"));
    placeRecordFile(*feed, *hostile);
    const QString outside = QDir::cleanPath(recordFilePath(*feed, *hostile));
    ASSERT_TRUE(QFile::exists(outside));
    feed->feedAttributes()->setItemAttributes({y, vanished, hostile, x});
    feed->distributeItemAttributes();
    finishSaving();
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->itemAttributes(), x);
    EXPECT_EQ(feed->objectInItemsAtIndex(1)->itemAttributes(), y);
    EXPECT_EQ(feed->feedAttributes()->itemAttributes(), QList<std::shared_ptr<VLFeedItemAttributes>>({x, y}));
    EXPECT_FALSE(QFile::exists(recordFilePath(*feed, *vanished)));
    EXPECT_TRUE(QFile::exists(outside));
}

} // namespace
