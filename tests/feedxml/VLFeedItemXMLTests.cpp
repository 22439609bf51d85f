/*
 * Tests how a feed item is written as RSS and read back, and how items in a library are matched
 * with their stored records. The helpers give two ways in: readItemFeed and readItem go through
 * the full feed reader, while itemWithChildren and roundTripItem read one item element into a feed
 * whose switches the test has set. Exact text is compared by cutting the item out of a written
 * document. User defaults are shared by the whole process, so tests that set one remove it at the
 * end. The library tests at the end check files on disk, after waiting for the operation queue.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLItemDocument.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringText.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The same moment as "Fri, 17 May 2024 08:30:00 GMT" in the reader test. It has whole seconds and
// is in UTC, so nothing is lost in the RFC 822 form.
const QDateTime ItemPubDate(QDate(2024, 5, 17), QTime(8, 30, 0), Qt::UTC);

// The items go in as raw XML, so callers have to escape what they pass.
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

// ASSERT needs a function returning void, so a failed read is recorded as a failure and the caller
// still gets the feed in whatever state it has.
std::shared_ptr<VLFeed> readItemFeed(const QByteArray &data)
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
    feeds.append(readItemFeed(rssWithItems("<item>" + children + "</item>")));
    EXPECT_EQ(feeds.last()->countOfItems(), 1);
    // Null when the channel did not give exactly one item; callers assert on the result before
    // using it.
    return feeds.last()->countOfItems() == 1 ? feeds.last()->objectInItemsAtIndex(0) : nullptr;
}

// Our namespace declarations, as the writer puts them on "rss".
QByteArray namespaceDeclarations()
{
    // Walks a hash, so the order of the declarations is not fixed. That does no harm in XML, where
    // the order of attributes has no meaning.
    QByteArray declarations;
    const QHash<QString, QString> &prefixes = VLFeedNamespaces::prefixForNamespaceURI();
    for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it)
        declarations += " xmlns:" + it.value().toUtf8() + "=\"" + it.key().toUtf8() + "\"";
    return declarations;
}

// The item element the item writes, as text.
QByteArray itemXMLElement(const VLFeedItem &item)
{
    // Cuts from the first "<item" to the last "</channel>". Whatever stands between them is part
    // of the result, so an exact comparison also shows that nothing was written after the item.
    const QByteArray data = documentWithItem(item);
    const qsizetype start = data.indexOf("<item");
    return data.mid(start, data.lastIndexOf("</channel>") - start);
}

// The first item element of the document (strict parse), read as an item of the feed. The reader proper
// decides the feed's switches from the file; here the test sets them.
std::shared_ptr<VLFeedItem> itemFromDocument(const std::shared_ptr<VLFeed> &feed, const QByteArray &data)
{
    // Strict parsing makes this a check of the writer too: output that is not well-formed fails
    // here, and the message shows the whole document.
    VLError error;
    const std::optional<VLXMLDocument> document =
        VLXMLDocument::documentWithData(data, VLXMLDocument::Strict, &error);
    EXPECT_TRUE(document) << error.toString().toStdString() << "\n" << data.toStdString();
    if (!document)
        return nullptr;
    // Just the first item of the channel is taken, so a document with several items would have the
    // rest ignored.
    const VLXMLElement item = document->rootElement()
                                  .firstChildForName(QStringLiteral("channel"))
                                  .firstChildForName(QStringLiteral("item"));
    EXPECT_FALSE(item.isNull());
    return VLFeedItem::feedItemWithFeed(feed, item);
}

// An item of the feed read from the children of one item element.
std::shared_ptr<VLFeedItem> itemWithChildren(const std::shared_ptr<VLFeed> &feed, const QByteArray &children)
{
    // With the known prefixes declared on "rss", the children can use names such as "dc:date" or
    // "itunes:duration" as they are. A prefix from outside that set has to be declared on the
    // child itself.
    return itemFromDocument(feed, "<rss version=\"2.0\"" + namespaceDeclarations() + "><channel><item>" +
                                      children + "</item></channel></rss>");
}

// Reads back into the feed that is passed in, so its extension switches apply and its categories
// are shared with the items already read.
std::shared_ptr<VLFeedItem> roundTripItem(const std::shared_ptr<VLFeed> &feed, const VLFeedItem &item)
{
    return itemFromDocument(feed, documentWithItem(item));
}

// Names come in document order and repeat when an element does, which lets a test check order and
// number together.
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
    // The file name is fixed, so a second write into the same folder replaces the first. Tests
    // therefore read the returned bytes and not the file.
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
    // A new item writes no row at all, not even a guid, because none of its values has been set.
    const auto feed = quietFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    EXPECT_EQ(itemXMLElement(*item), QByteArray("<item/>"));

    item->setTitle(QStringLiteral("Fish & <Chips>"));
    EXPECT_EQ(itemXMLElement(*item), QByteArray("<item><title>Fish &amp; &lt;Chips&gt;</title></item>"));

    // The values are set in another order than they are written: the guid is set before the
    // categories and the enclosure but comes after both. The order of the rows is thus the
    // writer's own.
    item->setLink(QUrl(QStringLiteral("https://example.com/a?x=1&y=2")));
    item->setDescriptionText(QStringLiteral("<p>Hello</p>"));
    item->setAuthor(QStringLiteral("me@example.com (Me)"));
    item->setPubDate(ItemPubDate);
    item->setComments(QUrl(QStringLiteral("https://example.com/a#comments")));
    item->setGuid(QStringLiteral("tag:example.com,2024:1"));
    item->setSource(QStringLiteral("Elsewhere"));
    item->setSourceURL(QUrl(QStringLiteral("https://elsewhere.example.com/rss")));
    item->addCategory(VLCategory::categoryWithName(QStringLiteral("News"), QString()));
    item->addCategory(
        VLCategory::categoryWithName(QStringLiteral("Tech"), QStringLiteral("https://d.example")));
    item->weblogAttributes()->setTags({QStringLiteral("swift")});
    item->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/a.mp3")));
    item->enclosure()->setLength(1234);
    item->enclosure()->setType(QStringLiteral("audio/mpeg"));
    // The text is parsed again so that the order of the children can be checked on the tree;
    // details such as CDATA and attributes are checked on the raw bytes.
    const QByteArray data = itemXMLElement(*item);
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, nullptr);
    ASSERT_TRUE(document);
    const VLXMLElement element = document->rootElement();
    // Three category rows come from two item categories and one blog tag.
    EXPECT_EQ(childNames(element),
              QStringList({"title", "link", "description", "author", "pubDate", "category", "category",
                           "category", "comments", "enclosure", "guid", "source"}));
    // Item categories first, then the blog tags as plain categories.
    EXPECT_TRUE(
        data.contains("<category>News</category><category domain=\"https://d.example\">Tech</category>"
                      "<category>swift</category>"))
        << data.toStdString();
    EXPECT_TRUE(data.contains("<description><![CDATA[<p>Hello</p>]]></description>")) << data.toStdString();
    EXPECT_EQ(element.firstChildForName(QStringLiteral("link")).stringValue(),
              QStringLiteral("https://example.com/a?x=1&y=2"));
    EXPECT_EQ(element.firstChildForName(QStringLiteral("pubDate")).stringValue(),
              VLXMLDateExtensions::stringInRFC822Format(ItemPubDate));
    EXPECT_TRUE(data.contains("<guid isPermaLink=\"false\">tag:example.com,2024:1</guid>"));
    EXPECT_TRUE(data.contains("<source url=\"https://elsewhere.example.com/rss\">Elsewhere</source>"));

    // The written attribute follows the flag alone. This guid is no web address and is still
    // marked as a permalink.
    item->setIsPermaLink(true);
    EXPECT_TRUE(itemXMLElement(*item).contains("<guid isPermaLink=\"true\">"));
}

TEST(VLFeedItemXMLTest, ADescriptionHoldingTheCDATAEndMarkerRoundTrips)
{
    // A CDATA section ends at the first "]]>", so that sequence in a text must be split over two
    // sections. The first sample hides it in ordinary code, "b[0]]>1", and the fourth ends in "]]"
    // directly before the closing marker.
    const QString folder = VLTest::makeTemporaryFolder();
    const QString descriptions[] = {
        QStringLiteral("if (a[b[0]]>1) { return; }"),
        QStringLiteral("]]>"),
        QStringLiteral("]]>]]>x]]]>"),
        QStringLiteral("ends with ]]"),
        QStringLiteral("<![CDATA[nested]]> & <b>bold</b>"),
    };
    for (const bool pretty : {false, true}) {
        // The outer loop sets the formatting default before anything is written, and the inner
        // ones try each text in a plain and in a podcast feed. That makes 2 × 5 × 2 = 20 round
        // trips.
        VLUserDefaults::standardUserDefaults().setObject(pretty, QStringLiteral("VLFormatXMLFiles"));
        for (const QString &description : descriptions) {
            for (const bool podcast : {false, true}) {
                SCOPED_TRACE(description.toStdString() + (pretty ? " pretty" : "") +
                             (podcast ? " podcast" : ""));
                const auto feed = quietFeed();
                feed->setUseiTunesExtension(podcast);
                const auto item = VLFeedItem::initWithFeed(feed);
                item->setDescriptionText(description);
                item->setGuid(QStringLiteral("1"));
                feed->insertObjectInItemsAtIndex(item, 0);
                const QByteArray data = writeFeed(*feed, folder);
                // Pretty printing indents a nested description; the indentation is no part of the text.
                EXPECT_TRUE(data.contains(podcast ? "<content:encoded><![CDATA[" : "<description><![CDATA["))
                    << data.toStdString();
                // Read through the full reader into a new feed, so the nested podcast form has to
                // be recognised from the file alone.
                const auto read = readItemFeed(data);
                ASSERT_EQ(read->countOfItems(), 1);
                EXPECT_EQ(read->objectInItemsAtIndex(0)->descriptionText(), description);
            }
        }
    }
    // Without this, tests running later in the same process would write pretty-printed files.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLFormatXMLFiles"));
}

TEST(VLFeedItemXMLTest, ReaderRulesSetOnlyTheFieldsTheyName)
{
    // Several children are awkward on purpose: the link is wrapped in line breaks, the description
    // is part CDATA and part plain text, the source address contains an encoded line feed, and the
    // comments hold words where an address belongs.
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
    // The CDATA part and the text after it are joined into one string, "<p>One</p>" followed by "
    // and two".
    EXPECT_EQ(item->descriptionText(), QStringLiteral("<p>One</p> and two"));
    EXPECT_EQ(item->author(), QStringLiteral("me@example.com"));
    EXPECT_EQ(item->pubDate(), ItemPubDate);
    // Text that makes no address leaves the field empty, and it does not appear among the other
    // values either.
    EXPECT_TRUE(item->comments().isEmpty());
    EXPECT_EQ(item->source(), QStringLiteral("Else"));
    // The line feed inside the address is removed, so the two halves join to "/rss".
    EXPECT_EQ(item->sourceURL(), QUrl(QStringLiteral("https://else.example.com/rss")));
    // A guid without the attribute is no permalink.
    EXPECT_EQ(item->guid(), QStringLiteral("g-1"));
    EXPECT_FALSE(item->isPermaLink());
    // The item's record carries the same GUID. It is the key by which stored records are later
    // matched with items.
    EXPECT_EQ(item->itemAttributes()->itemGUID(), QStringLiteral("g-1"));
    // Elements named like the item's own properties go to the other values and change nothing.
    EXPECT_NE(item->identifier(), QStringLiteral("id"));
    EXPECT_TRUE(item->feed());
    // Prefixed names keep their prefix in the key. The category, the enclosure, the iTunes author
    // and the XML comment are absent from this map.
    const QVariantMap expected = {{"feed", "x"},
                                  {"isPermaLink", "true"},
                                  {"identifier", "id"},
                                  {"wfw:commentRss", "https://example.com/c"}};
    EXPECT_EQ(item->otherValues(), expected);
    // An update that reading starts on the record must also be ended by it.
    EXPECT_FALSE(item->itemAttributes()->isBeingUpdated());
}

TEST(VLFeedItemXMLTest, GUIDsAndPermalinks)
{
    // The attribute decides when it is there, and only the exact word "true" means yes, so "TRUE"
    // gives false. An empty guid counts as missing even when marked as a permalink: the item gets
    // a UUID and is no permalink.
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
        // Without the attribute only a web address is a permalink.
        {"<guid>https://example.com/1</guid>", true, QStringLiteral("https://example.com/1")},
        {"<guid>HTTP://example.com/1</guid>", true, QStringLiteral("HTTP://example.com/1")},
        {"<guid>ftp://example.com/1</guid>", false, QStringLiteral("ftp://example.com/1")},
        {"<guid>urn:uuid:1</guid>", false, QStringLiteral("urn:uuid:1")},
        {"<guid isPermaLink=\"false\">https://example.com/1</guid>", false,
         QStringLiteral("https://example.com/1")},
        {"<guid/>", false, QString()},
        {"<guid isPermaLink=\"true\"></guid>", false, QString()},
        {"", false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.guid.toStdString());
        // A title is included so that the item is not empty in the case without a guid.
        const auto item = readItem("<title>t</title>" + c.guid);
        ASSERT_TRUE(item);
        if (c.expected.isEmpty()) {
            // The generated value differs on each run, so its form is checked, and that the record
            // received the same one.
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
    // The channel's own description stands between two items. It must go to the feed and neither
    // interrupt nor reorder the items. The titles 3, 1, 2 are out of order so that sorting would
    // show.
    const auto feed = readItemFeed(rssWithItems("<item><title>3</title></item><item><title>1</title></item>"
                                                "<description>between</description>"
                                                "<item><title>2</title></item>"));
    EXPECT_EQ(titles(*feed), QStringList({"3", "1", "2"}));
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("between"));
    for (const auto &item : feed->items())
        EXPECT_TRUE(feed->containsItem(item.get()));

    // The file is written and read into a second feed, so the order has to survive in the XML and
    // not just in memory.
    const QByteArray data = writeFeed(*feed, VLTest::makeTemporaryFolder());
    EXPECT_EQ(titles(*readItemFeed(data)), QStringList({"3", "1", "2"}));
}

TEST(VLFeedItemXMLTest, ThePublishFormHoldsBackItemsDatedInTheFuture)
{
    const auto feed = quietFeed();
    // Only a feed with a server holds items back.
    feed->feedAttributes()->setServer(
        VLServer::initWithPropertyListRepresentation({{VLServer::ProtocolKey, qint64(VLServerProtocolFTP)},
                                                      {QStringLiteral("name"), QStringLiteral("S")}}));
    // With 1 the publish form holds items back, with 0 it writes them all, as the last check of
    // this test shows.
    feed->feedAttributes()->setPublishFutureItemsAction(1);
    // "soon" at 30 seconds ahead is published and "later" at 120 is held back, so the rule allows
    // some leeway past the present. Both are well away from an exact limit, which keeps the test
    // steady when it runs slowly. The undated item is held back as well.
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
        // Inserting at the current count appends, so the items stay in the order of the table.
        feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
    }
    const QString folder = VLTest::makeTemporaryFolder();
    // The last argument chooses the publish form. The library form, written next, must keep every
    // item, or held-back ones would be lost from the user's own file.
    EXPECT_EQ(titles(*readItemFeed(writeFeed(*feed, folder, true))), QStringList({"past", "soon"}));
    EXPECT_EQ(titles(*readItemFeed(writeFeed(*feed, folder))),
              QStringList({"past", "soon", "later", "undated"}));
    feed->feedAttributes()->setPublishFutureItemsAction(0);
    EXPECT_EQ(titles(*readItemFeed(writeFeed(*feed, folder, true))),
              QStringList({"past", "soon", "later", "undated"}));
}

std::shared_ptr<VLFeed> podcastFeed()
{
    auto feed = quietFeed();
    feed->setUseiTunesExtension(true);
    return feed;
}

// Lets an extension object write a marker, so that the item writer's conditions for it show.
template <typename Attributes> class MarkedAttributes : public Attributes
{
public:
    // Replaces the rows of the real class with one empty element. The setters and the check for
    // content stay those of the base class, so the marker shows just whether the item writer
    // called this object.
    void writeToElement(VLXMLWriterElement &item) const override
    {
        item.addElementWithName(QStringLiteral("marker"));
    }
};

TEST(VLFeedItemXMLTest, ExtensionObjectsWriteWhenTheFeedUsesThemAndTheyHoldSomething)
{
    enum Extension { Sparkle, DublinCore, Media };
    // Each extension is tried in three states: used and filled, used but empty, filled but not
    // used. The marker is expected in the first alone, right after the guid.
    const struct
    {
        Extension extension;
        bool used;
        bool filled;
    } cases[] = {{Sparkle, true, true},    {Sparkle, true, false},    {Sparkle, false, true},
                 {DublinCore, true, true}, {DublinCore, true, false}, {DublinCore, false, true},
                 {Media, true, true},      {Media, true, false},      {Media, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.extension << " used " << c.used << " filled " << c.filled);
        const auto feed = quietFeed();
        const auto item = VLFeedItem::initWithFeed(feed);
        item->setGuid(QStringLiteral("g"));
        switch (c.extension) {
        case Sparkle: {
            feed->setUseSparkleExtension(c.used);
            auto attributes = std::make_shared<MarkedAttributes<VLSparkleItemAttributes>>();
            if (c.filled)
                attributes->setMinimumSystemVersion(QStringLiteral("10.13"));
            // The marked object takes the place of the item's own, after it has been filled or
            // left empty.
            item->setSparkleAttributes(attributes);
            break;
        }
        case DublinCore: {
            feed->setUseDublinCoreExtension(c.used);
            auto attributes = std::make_shared<MarkedAttributes<VLDublinCoreItemAttributes>>();
            if (c.filled)
                attributes->setCreator(QStringLiteral("Me"));
            item->setDublinCoreAttributes(attributes);
            break;
        }
        case Media: {
            feed->setUseMediaExtension(c.used);
            auto attributes = std::make_shared<MarkedAttributes<VLMediaItemAttributes>>();
            if (c.filled)
                attributes->setThumbnailURL(QUrl(QStringLiteral("https://example.com/t.png")));
            item->setMediaAttributes(attributes);
            break;
        }
        }
        // After the RSS rows.
        EXPECT_EQ(itemXMLElement(*item),
                  c.used && c.filled
                      ? QByteArray("<item><guid isPermaLink=\"false\">g</guid><marker/></item>")
                      : QByteArray("<item><guid isPermaLink=\"false\">g</guid></item>"));
    }
}

TEST(VLFeedItemXMLTest, PodcastDescriptionsNestTheEpisodeNotesUnlessTheLegacyFormIsChosen)
{
    // The text contains the end marker of CDATA, so it passes through the splitting rule in the
    // nested form as well as in the plain one.
    const QString text = QStringLiteral("<p>Notes ]]> & more</p>");
    // The split falls inside "]]>": the first section holds "<p>Notes ]]" and closes, and the
    // second opens and begins with ">". Joined by the parser, they give the original text.
    const QByteArray cdata = "<![CDATA[<p>Notes ]]]]><![CDATA[> & more</p>]]>";
    const struct
    {
        bool podcast;
        // An absent default and false must both give the nested form in a podcast feed. Outside
        // podcasts the notes are not nested in either case.
        QVariant legacy; // invalid: the default is absent
        QByteArray description;
    } cases[] = {
        {false, {}, "<description>" + cdata + "</description>"},
        {false, false, "<description>" + cdata + "</description>"},
        {true, {}, "<description><content:encoded>" + cdata + "</content:encoded></description>"},
        {true, false, "<description><content:encoded>" + cdata + "</content:encoded></description>"},
        {true, true, "<description>" + cdata + "</description>"},
    };
    const QString legacyKey = QStringLiteral("VLApplePodcastsUseLegacyDescription");
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "podcast " << c.podcast << " legacy " << c.legacy.toString().toStdString());
        // The default is set or removed in each round, so a value from the round before cannot
        // leak into the case for an absent one.
        if (c.legacy.isValid())
            VLUserDefaults::standardUserDefaults().setObject(c.legacy, legacyKey);
        else
            VLUserDefaults::standardUserDefaults().removeObjectForKey(legacyKey);
        const auto feed = c.podcast ? podcastFeed() : quietFeed();
        const auto item = VLFeedItem::initWithFeed(feed);
        item->setDescriptionText(text);
        // The comparison covers the whole item, so a podcast item is seen to gain one more row,
        // the episode type, and an ordinary item none.
        const QByteArray data = itemXMLElement(*item);
        // Every episode says what kind it is.
        const QByteArray episodeType = c.podcast ? "<itunes:episodeType>full</itunes:episodeType>" : "";
        EXPECT_EQ(data, "<item>" + c.description + episodeType + "</item>");
        // Both written forms must lead back to the same description, so a reader that took the
        // nested element for separate notes would fail here.
        const auto read = roundTripItem(feed, *item);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->descriptionText(), text);
        // The nested notes are the description's, not the item's episode notes.
        EXPECT_EQ(read->contentAttributes()->encoded(), QString());
    }
    // Restores the absent state for tests that run later.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(legacyKey);
}

// Checks the rule for an item with both a description and notes, which depends on the kind of
// feed. In a podcast feed length plays no part: "notes" replaces the longer "long description".
// Elsewhere it does: "notes" with 5 characters cannot replace 16, while "longer notes" with 12
// replaces "short" with 5.
TEST(VLFeedItemXMLTest, EpisodeNotesReplaceTheDescriptionByTheFeedsRule)
{
    const struct
    {
        bool podcast;
        QByteArray children;
        QString description;
    } cases[] = {
        // A podcast feed: the later of the two wins.
        {true, "<description>long description</description><content:encoded>notes</content:encoded>",
         "notes"},
        {true, "<content:encoded>notes</content:encoded><description>long description</description>",
         "long description"},
        {true, "<content:encoded>notes</content:encoded>", "notes"},
        // Empty notes or another content element never erase a description.
        {true, "<description>kept</description><content:encoded></content:encoded>", "kept"},
        {true,
         "<content:encoded>notes</content:encoded><description>kept</description><content:other>x</"
         "content:other>",
         "kept"},
        // Elsewhere a later description always wins, later notes only when longer.
        {false, "<description>long description</description><content:encoded>notes</content:encoded>",
         "long description"},
        {false, "<description>short</description><content:encoded>longer notes</content:encoded>",
         "longer notes"},
        {false, "<content:encoded>longer notes</content:encoded><description>short</description>", "short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.children.toStdString());
        const auto feed = c.podcast ? podcastFeed() : quietFeed();
        const auto item = itemWithChildren(feed, c.children);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->descriptionText(), c.description);
        // Content elements are used up by the reader and do not turn up as other values,
        // "content:other" included.
        EXPECT_TRUE(item->otherValues().isEmpty());
    }
    // Notes that stand on their own in the item are also kept as its episode notes, unlike those
    // nested in a podcast description.
    const auto item =
        itemWithChildren(quietFeed(), "<content:encoded><![CDATA[<b>notes</b>]]></content:encoded>");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentAttributes()->encoded(), QStringLiteral("<b>notes</b>"));
}

TEST(VLFeedItemXMLTest, ItemsShareTheFeedsCategoriesByNameAndDomain)
{
    // The three items are read into one feed, and the order of reading matters: the category with
    // a domain exists before the plain one of the same name is met.
    const auto feed = quietFeed();
    const auto withDomain = itemWithChildren(feed, "<category domain=\"https://d.example\">News</category>");
    const auto plain =
        itemWithChildren(feed, "<category>News</category><category/><category>Tech</category>");
    // Gives the name once as dc:subject, which has no domain, and once as a category with the
    // domain, so both existing objects should be found again.
    const auto subject = itemWithChildren(feed, "<dc:subject>News</dc:subject>"
                                                "<category domain=\"https://d.example\">News</category>");
    ASSERT_TRUE(withDomain && plain && subject);

    // A category read without a domain leaves the other items' domain alone.
    ASSERT_EQ(withDomain->countOfCategories(), 1);
    const auto news = withDomain->objectInCategoriesAtIndex(0);
    EXPECT_EQ(news->domain(), QStringLiteral("https://d.example"));
    // The empty category element adds nothing, which leaves News and Tech.
    ASSERT_EQ(plain->countOfCategories(), 2);
    const auto plainNews = plain->objectInCategoriesAtIndex(0);
    EXPECT_EQ(plainNews->name(), QStringLiteral("News"));
    EXPECT_EQ(plainNews->domain(), QString());
    // Compares the pointers: the same name with and without a domain makes two objects.
    EXPECT_NE(plainNews, news);
    // The same name and domain is the same object; dc:subject is a category too.
    ASSERT_EQ(subject->countOfCategories(), 2);
    EXPECT_EQ(subject->objectInCategoriesAtIndex(0), plainNews);
    EXPECT_EQ(subject->objectInCategoriesAtIndex(1), news);
    // Three in all: News with the domain, News without one, and Tech. The item with the subject
    // added none.
    EXPECT_EQ(feed->itemCategories().size(), 3);
    // Of the two categories called News, the search by name alone returns the one with the domain,
    // which was also read first.
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News")), news);

    // Written back with the domain only where there is one; a blog tag comes back as a category.
    subject->weblogAttributes()->setTags({QStringLiteral("Talk")});
    // Reading into the same feed makes it possible to compare the objects themselves, not just
    // their names.
    const auto read = roundTripItem(feed, *subject);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->countOfCategories(), 3);
    EXPECT_EQ(read->objectInCategoriesAtIndex(0), plainNews);
    EXPECT_EQ(read->objectInCategoriesAtIndex(1), news);
    EXPECT_EQ(read->objectInCategoriesAtIndex(2)->name(), QStringLiteral("Talk"));
    EXPECT_EQ(read->objectInCategoriesAtIndex(2)->domain(), QString());
}

TEST(VLFeedItemXMLTest, TheFirstEnclosureWithAnAddressWins)
{
    // The first enclosure has no address and is passed over, the second is taken, and the third is
    // dropped although it is complete.
    const QByteArray enclosures =
        "<enclosure length=\"5\" type=\"audio/mpeg\"/>"
        "<enclosure url=\"https://example.com/1.mp3\" length=\"10\" type=\"audio/mpeg\"/>"
        "<enclosure url=\"https://example.com/2.m4a\" length=\"20\" type=\"audio/x-m4a\"/>";
    const auto feed = quietFeed();
    const auto item = itemWithChildren(feed, enclosures);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->enclosure()->url(), QUrl(QStringLiteral("https://example.com/1.mp3")));
    EXPECT_EQ(item->enclosure()->length(), 10u);
    // The enclosure must point back to the very item it was read for.
    EXPECT_EQ(item->enclosure()->feedItem(), item);
    // This feed does not use the Sparkle extension, so its enclosure has to be of the ordinary
    // class.
    EXPECT_FALSE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item->enclosure()));
    // The enclosures that were passed over leave no trace in the other values.
    EXPECT_TRUE(item->otherValues().isEmpty());

    // Writing the item gives a single enclosure, whose address, length and type must all come
    // back.
    const auto read = roundTripItem(feed, *item);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->enclosure()->url(), item->enclosure()->url());
    EXPECT_EQ(read->enclosure()->length(), 10u);
    EXPECT_EQ(read->enclosure()->type(), QStringLiteral("audio/mpeg"));

    // An appcast's item gets an appcast enclosure, and an old appcast's minimum system version.
    const auto appcast = quietFeed();
    // The switch must be on before the item is read, as the class of the enclosure is chosen
    // during reading.
    appcast->setUseSparkleExtension(true);
    const auto release = itemWithChildren(appcast, "<enclosure url=\"https://example.com/app.zip\" "
                                                   "sparkle:minimumSystemVersion=\"10.13\"/>");
    ASSERT_TRUE(release);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(release->enclosure()));
    EXPECT_EQ(release->enclosure()->url(), QUrl(QStringLiteral("https://example.com/app.zip")));
    // The version was an attribute of the enclosure element but belongs to the item's Sparkle
    // attributes after reading.
    EXPECT_EQ(release->sparkleAttributes()->minimumSystemVersion(), QStringLiteral("10.13"));
}

TEST(VLFeedItemXMLTest, NamespacedElementsGoToTheirObjectsAndUnknownOnesAreGoneAfterAWrite)
{
    // The four extensions are switched on, so an element that still lands in the other values does
    // so because of its name and not because its extension is off.
    const auto feed = podcastFeed();
    feed->setUseDublinCoreExtension(true);
    feed->setUseMediaExtension(true);
    feed->setUseSparkleExtension(true);
    const auto item = itemWithChildren(feed, "<title>t</title>"
                                             "<dc:date>2024-05-17T08:30:00Z</dc:date>"
                                             "<dc:creator>Me</dc:creator>"
                                             "<itunes:duration>10:00</itunes:duration>"
                                             "<sparkle:version>2</sparkle:version>"
                                             "<media:thumbnail url=\"https://example.com/t.png\"/>"
                                             "<atom:updated>2024</atom:updated>"
                                             "<x:rating xmlns:x=\"urn:x\">5</x:rating>"
                                             "<rating>4</rating>");
    ASSERT_TRUE(item);
    // A Dublin Core date is no publication date.
    EXPECT_FALSE(item->pubDate().isValid());
    // "x:rating" and "rating" stay two separate entries, since the prefix is part of the key. The
    // iTunes, Sparkle, media and Dublin Core elements are not among them.
    const QVariantMap expected = {{"atom:updated", "2024"}, {"x:rating", "5"}, {"rating", "4"}};
    EXPECT_EQ(item->otherValues(), expected);

    // The other values can be read but are not written, so saving the item drops them. The Dublin
    // Core date goes too, even though the feed uses that extension.
    const QByteArray written = itemXMLElement(*item);
    for (const char *gone : {"atom:", "rating", "dc:date"})
        EXPECT_FALSE(written.contains(gone)) << gone << " in " << written.toStdString();
}

TEST(VLFeedItemXMLTest, CharactersXMLForbidsAreDroppedOnWrite)
{
    const auto feed = quietFeed();
    const auto item = VLFeedItem::initWithFeed(feed);
    // Control characters, U+FFFE and lone halves of surrogate pairs may not occur in XML. One is
    // placed in each written field, as a single one left over would make the strict parse in
    // roundTripItem fail.
    item->setTitle(QStringLiteral("A") + QChar(0x0001) + QStringLiteral("B"));
    item->setDescriptionText(QStringLiteral("C") + QChar(0xFFFE) + QStringLiteral("D"));
    item->setAuthor(QStringLiteral("E") + QChar(0xD800) + QStringLiteral("F"));
    item->setGuid(QStringLiteral("G") + QChar(0x001B) + QStringLiteral("H"));
    item->addCategory(
        VLCategory::categoryWithName(QStringLiteral("I") + QChar(0x0008) + QStringLiteral("J"), {}));
    item->weblogAttributes()->setTags({QStringLiteral("K") + QChar(0xDFFF) + QStringLiteral("L")});
    const auto read = roundTripItem(feed, *item);
    ASSERT_TRUE(read);
    // The forbidden character is removed without a substitute, so its neighbours meet: "A", U+0001
    // and "B" become "AB".
    EXPECT_EQ(read->title(), QStringLiteral("AB"));
    EXPECT_EQ(read->descriptionText(), QStringLiteral("CD"));
    EXPECT_EQ(read->author(), QStringLiteral("EF"));
    EXPECT_EQ(read->guid(), QStringLiteral("GH"));
    // The blog tag was written as a category and so is listed after the real one.
    EXPECT_EQ(read->categoryNames(), QStringLiteral("IJ, KL"));
}

// Items read and written inside a library, whose records have files of their own.
class VLFeedItemRecordsTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // The library has to be installed before a test can place a feed in its root folder.
        m_root = installNewLibrary(true)->rootFolder();
    }

    // The GUID serves as the title too, so titles() shows which item stands where. The strings are
    // not escaped and must be plain text.
    static QByteArray itemsWithGUIDs(const QStringList &guids)
    {
        QByteArray items;
        for (const QString &guid : guids)
            items += "<item><title>" + guid.toUtf8() + "</title><guid>" + guid.toUtf8() + "</guid></item>";
        return rssWithItems(items);
    }

    static std::shared_ptr<VLFeedItemAttributes> recordWithGUID(const QString &guid)
    {
        // The record has its own library identifier, which names its file, and the GUID, which
        // ties it to an item. The two are independent.
        auto record = VLLibraryObject::create<VLFeedItemAttributes>();
        record->setItemGUID(guid);
        return record;
    }

    // Builds the path from the identifier as it stands, so an identifier with "../" in it leads
    // out of the folder. The second test depends on that.
    static QString recordFilePath(const VLFeed &feed, const VLFeedItemAttributes &record)
    {
        return feed.libraryFileURL().toLocalFile() + QStringLiteral("/Item Attributes/") +
               record.libraryObjectIdentifier() + QStringLiteral(".vlitem");
    }

    static void placeRecordFile(const VLFeed &feed, const VLFeedItemAttributes &record)
    {
        // The content is a mere placeholder, as the tests ask just whether the file is still
        // there. The folder is created first because it may not exist yet.
        const QString path = recordFilePath(feed, record);
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, "stored");
    }

    // Waits for the manager's queue. Without it, a check for a deleted file could run before the
    // deletion had been carried out.
    static void finishSaving() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }

    std::shared_ptr<VLFolder> m_root;
};

TEST_F(VLFeedItemRecordsTest, LoadingHandsStoredRecordsToTheItemsByGUIDAndDeletesOrphans)
{
    // The feed is placed without loading its data. Its GUIDs are a, b, c, b, while the records are
    // listed as b, a, gone, b, b, so handing them out by position would go wrong.
    const auto feed =
        placedFeed(*m_root, QStringLiteral("show.xml"), itemsWithGUIDs({"a", "b", "c", "b"}), false);
    const auto b1 = recordWithGUID(QStringLiteral("b"));
    const auto a = recordWithGUID(QStringLiteral("a"));
    const auto orphan = recordWithGUID(QStringLiteral("gone"));
    const auto b2 = recordWithGUID(QStringLiteral("b"));
    const auto b3 = recordWithGUID(QStringLiteral("b"));
    // Every record gets a file, so that those left over have something to lose.
    for (const auto &record : {b1, a, orphan, b2, b3})
        placeRecordFile(*feed, *record);
    feed->feedAttributes()->setItemAttributes({b1, a, orphan, b2, b3});

    // Unloaded, the feed has no items to hand the records to: they wait, and nothing is deleted.
    feed->distributeItemAttributes();
    // Waiting before the check makes it meaningful, as a deletion queued by mistake would have
    // taken place by now.
    finishSaving();
    EXPECT_EQ(feed->feedAttributes()->itemAttributes().size(), 5);
    EXPECT_TRUE(QFile::exists(recordFilePath(*feed, *orphan)));

    VLError error;
    // Loading hands out the records by itself; the test does not call distributeItemAttributes
    // again.
    ASSERT_TRUE(feed->loadData(&error)) << error.toString().toStdString();
    ASSERT_EQ(titles(*feed), QStringList({"a", "b", "c", "b"}));
    // Compares pointers: the stored record itself must take the place of the one made while
    // reading.
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->itemAttributes(), a);
    // Items sharing a GUID take the records of that GUID in turn.
    EXPECT_EQ(feed->objectInItemsAtIndex(1)->itemAttributes(), b1);
    EXPECT_EQ(feed->objectInItemsAtIndex(3)->itemAttributes(), b2);
    EXPECT_EQ(a->item(), feed->objectInItemsAtIndex(0));
    // The item without a stored record keeps the one it was read with.
    const auto c = feed->objectInItemsAtIndex(2)->itemAttributes();
    EXPECT_EQ(c->itemGUID(), QStringLiteral("c"));
    // The feed's list is rebuilt in the order of the items. It now contains the new record for c
    // and lacks the orphan and b3.
    EXPECT_EQ(feed->feedAttributes()->itemAttributes(),
              QList<std::shared_ptr<VLFeedItemAttributes>>({a, b1, c, b2}));

    finishSaving();
    for (const auto &record : {a, b1, b2})
        EXPECT_TRUE(QFile::exists(recordFilePath(*feed, *record)));
    // b3 goes although its GUID is in use: there are three records for b but just two items to
    // take them.
    for (const auto &record : {orphan, b3})
        EXPECT_FALSE(QFile::exists(recordFilePath(*feed, *record)));
}

TEST_F(VLFeedItemRecordsTest, GatheringAndDistributingKeepsEveryItemsRecord)
{
    // Here the feed is loaded at once, so the items already have records, which the test holds on
    // to for comparing later.
    const auto feed = placedFeed(*m_root, QStringLiteral("show.xml"), itemsWithGUIDs({"x", "y"}));
    ASSERT_EQ(feed->countOfItems(), 2);
    const auto x = feed->objectInItemsAtIndex(0)->itemAttributes();
    const auto y = feed->objectInItemsAtIndex(1)->itemAttributes();
    // Emptied so that gathering has to rebuild the list from the items, in their order.
    feed->feedAttributes()->setItemAttributes({});

    feed->gatherItemAttributes();
    EXPECT_EQ(feed->feedAttributes()->itemAttributes(), QList<std::shared_ptr<VLFeedItemAttributes>>({x, y}));

    // A record whose GUID no item has any more loses its file; a record without a UUID identifier names
    // no file, so nothing outside the folder is touched.
    const auto vanished = recordWithGUID(QStringLiteral("vanished"));
    placeRecordFile(*feed, *vanished);
    const auto hostile = recordWithGUID(QStringLiteral("hostile"));
    // The identifier climbs out of "Item Attributes" and then out of the feed's own folder, so the
    // file ends up as "Outside.vlitem" beside that folder.
    hostile->setLibraryObjectIdentifier(QStringLiteral("../../Outside"));
    placeRecordFile(*feed, *hostile);
    // Resolves the "../" parts, so the later check names the file directly and does not depend on
    // the folders in between.
    const QString outside = QDir::cleanPath(recordFilePath(*feed, *hostile));
    // The file must exist at this point, or finding it at the end would prove nothing.
    ASSERT_TRUE(QFile::exists(outside));
    // The records for x and y are listed in reverse and with strangers between them, so each item
    // must find its own by GUID.
    feed->feedAttributes()->setItemAttributes({y, vanished, hostile, x});
    feed->distributeItemAttributes();
    finishSaving();
    EXPECT_EQ(feed->objectInItemsAtIndex(0)->itemAttributes(), x);
    EXPECT_EQ(feed->objectInItemsAtIndex(1)->itemAttributes(), y);
    // The list is back in item order, and both records without an item have left it, the one with
    // the odd identifier too.
    EXPECT_EQ(feed->feedAttributes()->itemAttributes(), QList<std::shared_ptr<VLFeedItemAttributes>>({x, y}));
    EXPECT_FALSE(QFile::exists(recordFilePath(*feed, *vanished)));
    // Dropping a record from the list and deleting its file are separate matters: this one is
    // dropped, but its file stays.
    EXPECT_TRUE(QFile::exists(outside));
}

} // namespace
