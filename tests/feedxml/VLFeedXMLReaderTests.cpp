/*
 * Runs literal XML through VLFeedXMLReader and checks the VLFeed that comes out. Most tests go
 * through readFeed, which makes a new feed, puts a step on the shared undo history, reads, and
 * checks that the history is empty afterwards. Tests that must prepare the feed first, with an
 * observer, a weblog or a kept image object, call the reader directly. Documents are built by
 * rssWithChannel, or by hand where the root needs namespaces or a DOCTYPE. Tables of cases hold
 * input beside expected values, and both RSS and Atom input end in the same feed fields.
 */
#include "VLTestSupport.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFeedLanguage.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QElapsedTimer>
#include <QFile>

#include <stdexcept>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The reader takes no undo manager as an argument, so the tests watch the one the library manager
// hands out. It outlives a single test, which is why steps left by earlier work have to be cleared
// before a check can mean something.
VLUndoManager &undoManager()
{
    return *VLLibraryManager::undoManager();
}

// The content is inserted as it stands, without escaping, so callers can pass markup as well as
// deliberately malformed text. The declaration says UTF-8, which is what makes a raw Latin-1 byte
// in the content a parse error. The root declares no prefixes; tests about namespaces build their
// own root.
QByteArray rssWithChannel(const QByteArray &channelContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>" + channelContent +
           "</channel></rss>";
}

// Reads the data into a new feed while an unrelated undo step is on record, which the read must drop too.
std::shared_ptr<VLFeed> readFeed(const QByteArray &data, bool *result, VLError *error)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // Emptying the history first makes the step registered next the one on record, whatever
    // creating the feed may have left there.
    undoManager().removeAllActions();
    undoManager().registerUndo([] {});
    *result = VLFeedXMLReader::readFromData(*feed, data, error);
    // This holds for refused documents too, since the error cases also come through here. It has
    // to be EXPECT_ because the ASSERT_ macros return without a value, which does not compile in a
    // function that returns the feed.
    EXPECT_FALSE(undoManager().canUndo());
    return feed;
}

// Checks which error a caller sees for each kind of refusal. An rss root without a channel gives
// 10002. A root that is not rss is tried as Atom, so RSS 1.0 with its rdf:RDF root ends in 10004,
// the complaint about the feed tag. Input without an element fails in the XML layer and keeps that
// layer's domain.
TEST(VLFeedXMLReaderTest, RejectedDocumentsGiveTheReadersErrors)
{
    const struct
    {
        const char *what;
        QByteArray data;
        QString domain;
        qint64 code;
        QString description;
    } cases[] = {
        // Parse errors come through unchanged, with libxml2's own code (0: any).
        {"rss without a channel", "<rss version=\"2.0\"><title>x</title></rss>", VLFeedXMLReader::ErrorDomain,
         10002, QStringLiteral("Unable to find the \"channel\" tag.")},
        {"RSS 1.0",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\"><channel/></rdf:RDF>",
         VLFeedXMLReader::ErrorDomain, 10004, QStringLiteral("Unable to find the \"feed\" tag.")},
        // Not even the repairing parse finds an element in it.
        {"no XML at all", "just words", VLXMLDocument::ErrorDomain, 0,
         QStringLiteral("The XML document could not be read.")},
    };
    for (const auto &c : cases) {
        // Adds the name of the case to failure messages, since the expectations below are the same
        // lines for all rows of the table.
        SCOPED_TRACE(c.what);
        bool result = true;
        VLError error;
        const auto feed = readFeed(c.data, &result, &error);
        EXPECT_FALSE(result);
        EXPECT_FALSE(feed->isLoaded());
        EXPECT_EQ(error.domain(), c.domain);
        if (c.code != 0) {
            EXPECT_EQ(error.code(), c.code);
        } else {
            // The number belongs to libxml2, so the test asks merely for one that is not zero.
            EXPECT_NE(error.code(), 0);
        }
        EXPECT_EQ(error.localizedDescription(), c.description);
    }

    // The channel reader on its own requires an rss root.
    const std::optional<VLXMLDocument> atom = VLXMLDocument::documentWithData("<feed/>", nullptr);
    // Dereferencing an empty optional is undefined, so the test has to stop here if the small
    // document does not parse.
    ASSERT_TRUE(atom);
    VLError error;
    // Going past readFromData is what makes 10001 reachable with this document: readFromData would
    // take a feed root as Atom, while the channel reader looks for rss and nothing else.
    EXPECT_FALSE(VLFeedXMLReader::readChannelFromDocument(*VLLibraryObject::create<VLFeed>(), *atom, &error));
    EXPECT_EQ(error.domain(), VLFeedXMLReader::ErrorDomain);
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to find the \"rss\" tag."));
}

// Covers two uses of entities. An external entity that points to a local file must add nothing to
// the title, yet the feed is still read. An internal entity repeated until the text becomes huge
// must make the read fail.
TEST(VLFeedXMLReaderTest, HostileXMLSetsNothingFromOutsideTheDocument)
{
    // The file really exists and is readable, so an empty result shows that the entity was not
    // loaded, not that there was nothing to load.
    const QString secret = VLTest::makeTemporaryFolder() + QStringLiteral("/secret.txt");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TOPSECRET");
    // Closing flushes the buffered text to disk, so the content is there before the parser could
    // look for it.
    file.close();

    bool result = false;
    const auto feed =
        readFeed("<!DOCTYPE rss [<!ENTITY x SYSTEM \"" + QUrl::fromLocalFile(secret).toEncoded() +
                     "\">]><rss version=\"2.0\"><channel><title>[&x;]</title></channel></rss>",
                 &result, nullptr);
    EXPECT_TRUE(result);
    // The brackets mark the place of the entity: "[&x;]" becomes "[]", which tells an entity that
    // gave nothing from a title that was lost altogether.
    EXPECT_EQ(feed->title(), QStringLiteral("[]"));

    // The entity has 100,000 characters and is referenced 5,000 times, so the expanded title would
    // take 500,000,000 characters although the document itself is little over 100 KB.
    const QByteArray bomb = "<!DOCTYPE rss [<!ENTITY a \"" + QByteArray(100000, 'A') +
                            "\">]><rss><channel><title>" + QByteArray("&a;").repeated(5000) +
                            "</title></channel></rss>";
    VLError error;
    readFeed(bomb, &result, &error);
    EXPECT_FALSE(result);
    // The refusal comes from the parser and is passed on, so the domain is that of the XML
    // document and not that of the feed reader.
    EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
}

// Reads one channel that mixes known elements with elements named like properties of the feed. The
// known ones must land in their fields, converted to the field's type. The others, such as name,
// filename and isLoaded, must change nothing, so a file can't choose where the feed is stored or
// how it is marked.
TEST(VLFeedXMLReaderTest, ChannelElementsSetOnlyTheFieldsOfTheirName)
{
    bool result = false;
    const auto feed =
        readFeed(rssWithChannel("<title>Morning &amp; <![CDATA[Show]]></title>"
                                "<link>\n  https://example.com/show\n</link>"
                                "<description>News &lt;b&gt;daily&lt;/b&gt;</description>"
                                "<language>EN-us</language>"
                                "<copyright>© 2024</copyright>"
                                "<managingEditor>ed@example.com</managingEditor>"
                                "<webMaster>web@example.com</webMaster>"
                                "<docs>https://example.com/docs</docs>"
                                "<ttl> 90 minutes</ttl>"
                                "<pubDate>Sat, 07 Sep 2002 09:42:31 GMT</pubDate>"
                                "<lastBuildDate>07 Sep 2002 11:42:31 +0200</lastBuildDate>"
                                // Names of internal properties and unknown elements.
                                "<name>Evil</name><filename>../../evil.xml</filename>"
                                "<isLoaded>NO</isLoaded><items>x</items><generator>g</generator>"
                                "<atom:link xmlns:atom=\"http://www.w3.org/2005/Atom\" "
                                "href=\"https://evil.example.com/\" rel=\"self\"/>"),
                 &result, nullptr);
    ASSERT_TRUE(result);
    // The channel holds an isLoaded element that says NO; the flag reports the outcome of the read
    // and ignores it.
    EXPECT_TRUE(feed->isLoaded());
    EXPECT_EQ(feed->version(), QStringLiteral("2.0"));
    // The title is made of plain text, an entity and a CDATA section; the reader has to join the
    // three into one string.
    EXPECT_EQ(feed->title(), QStringLiteral("Morning & Show"));
    // The file has line breaks and blanks around the address, which must be trimmed before it is
    // turned into a URL.
    EXPECT_EQ(feed->link(), QUrl(QStringLiteral("https://example.com/show")));
    // Escaped markup is unescaped once, so the field holds the tags as text.
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("News <b>daily</b>"));
    // Without this check, an unknown code giving null on both sides would let the comparison below
    // pass. The file says "EN-us" and the lookup uses "en-us", so the comparison also shows that
    // case does not matter.
    ASSERT_TRUE(feed->language());
    EXPECT_EQ(feed->language(), VLFeedLanguage::languageWithCode(QStringLiteral("en-us")));
    EXPECT_EQ(feed->copyright(), QStringLiteral("© 2024"));
    EXPECT_EQ(feed->managingEditor(), QStringLiteral("ed@example.com"));
    EXPECT_EQ(feed->webMaster(), QStringLiteral("web@example.com"));
    EXPECT_EQ(feed->docs(), QStringLiteral("https://example.com/docs"));
    // Taken from " 90 minutes": the blank in front is skipped and reading stops at the first
    // character after the digits.
    EXPECT_EQ(feed->ttl(), 90);
    // One moment serves for both dates. The second is written without a weekday and with an
    // offset, and 11:42:31 at +0200 is 09:42:31 in UTC.
    const QDateTime moment(QDate(2002, 9, 7), QTime(9, 42, 31), Qt::UTC);
    EXPECT_EQ(feed->pubDate(), moment);
    EXPECT_EQ(feed->lastBuildDate(), moment);
    // The name follows the title; the name element with "Evil" has no part in it.
    EXPECT_EQ(feed->name(), QStringLiteral("Morning & Show"));
    EXPECT_EQ(feed->filename(), QString());
    // In RSS a self link of the file does not become the source address, while the Atom reader
    // does take it over, as AtomFeedsMapOntoTheChannel checks.
    EXPECT_TRUE(feed->feedAttributes()->sourceURL().isEmpty());
}

// A value that can't be read costs its own field and not the feed: each row must still be read
// successfully.
TEST(VLFeedXMLReaderTest, UnreadableValuesLeaveTheirFieldsEmpty)
{
    const struct
    {
        const char *element;
        // The ttl is the integer at the start of the text. "soon" has none and gives 0, "-15"
        // keeps its sign, "+7.5" stops at the point and gives 7, and a number too large for 64
        // bits stays at the maximum instead of wrapping around.
        qint64 ttl;
        bool hasLink;
        bool hasPubDate;
    } cases[] = {
        {"<ttl>soon</ttl><link>not a url with spaces</link><pubDate>yesterday</pubDate>", 0, false, false},
        {"<ttl>-15</ttl><link></link><pubDate></pubDate>", -15, false, false},
        {"<ttl>99999999999999999999999</ttl>", std::numeric_limits<qint64>::max(), false, false},
        {"<ttl>+7.5</ttl><link>https://example.com/</link><pubDate>Sat, 07 Sep 2002 09:42:31 EST</pubDate>",
         7, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        bool result = false;
        const auto feed = readFeed(rssWithChannel(c.element), &result, nullptr);
        ASSERT_TRUE(result);
        EXPECT_EQ(feed->ttl(), c.ttl);
        // An empty link element and text with spaces in it both end as an empty URL, so callers
        // can test for a link with isEmpty alone.
        EXPECT_EQ(!feed->link().isEmpty(), c.hasLink);
        // "yesterday" and an empty element give an invalid date. The last row shows that a zone
        // written as EST is accepted as well as GMT.
        EXPECT_EQ(feed->pubDate().isValid(), c.hasPubDate);
    }
}

// "name|domain" of each category, joined by "; ", as a string that failure messages show.
std::string namesOf(const QList<std::shared_ptr<VLCategory>> &categories)
{
    QStringList names;
    // The bar is written even if the domain is empty, so "Video|" stands for a category without a
    // domain and can't be confused with one that has a domain.
    for (const auto &category : categories)
        names.append(category->name() + u'|' + category->domain());
    return names.join(QStringLiteral("; ")).toStdString();
}

// Four documents try to make the reader expand or fetch far more than they contain. In the nested
// one, a has 3 characters and each of the eight levels from b to i multiplies by ten, so the title
// would reach 3 x 100,000,000 = 300,000,000 characters from a few hundred bytes.
TEST(VLFeedXMLReaderTest, EntityExpansionNeverReachesTheFeed)
{
    // Every case finishes at once (nothing is fetched, nothing grows); the timer only turns a hang into a
    // failure with a name instead of a stuck test run.
    const QByteArray laughs = "<!DOCTYPE rss [<!ENTITY a \"lol\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                              "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                              "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                              "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                              "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
                              "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">"
                              "]><rss version=\"2.0\"><channel><title>&i;</title></channel></rss>";
    // One 100 KB entity referenced 20,000 times: a small file whose expanded title would be 2 GB.
    const QByteArray quadratic = "<!DOCTYPE rss [<!ENTITY a \"" + QByteArray(100000, 'A') +
                                 "\">]><rss version=\"2.0\"><channel><title>" +
                                 QByteArray("&a;").repeated(20000) + "</title></channel></rss>";
    // The entity names an address on the local machine, so even a reader that did try to fetch it
    // would not leave the host. The title has text around the entity, as in the test with the
    // local file.
    const QByteArray remote = "<!DOCTYPE rss [<!ENTITY x SYSTEM \"http://127.0.0.1:9/secret\">]>"
                              "<rss version=\"2.0\"><channel><title>[&x;]</title></channel></rss>";
    // Here the document type itself lives elsewhere. Its content does not need that file, so the
    // title can be read without it.
    const QByteArray externalDTD = "<!DOCTYPE rss SYSTEM \"http://127.0.0.1:9/rss.dtd\">"
                                   "<rss version=\"2.0\"><channel><title>t</title></channel></rss>";
    for (const QByteArray &data : {laughs, quadratic, remote, externalDTD}) {
        // Shortened because one of the documents is over 100 KB long and would fill the failure
        // message.
        SCOPED_TRACE(data.left(60).toStdString());
        QElapsedTimer timer;
        timer.start();
        bool result = false;
        const auto feed = readFeed(data, &result, nullptr);
        // Refused and accepted documents both meet this limit: the titles without expansion have a
        // few characters, the expanded ones hundreds of millions. The loop leaves the result
        // itself unchecked.
        EXPECT_LT(feed->title().size(), 1000);
        // The timer counts milliseconds, so the limit is 20 seconds, generous enough for a slow
        // machine.
        EXPECT_LT(timer.elapsed(), 20000);
    }
    // The nested document is read once more for its result. A read that merely cut the title short
    // would pass the loop above but not this check.
    bool result = true;
    readFeed(laughs, &result, nullptr);
    EXPECT_FALSE(result) << "an expansion bomb is refused, also by the repairing parse";
}

// Text that strict XML refuses must still give the intended title after a second, repairing parse.
// The same text stands in the channel and in an item, so both paths of the reader are covered by
// one document.
TEST(VLFeedXMLReaderTest, MalformedFeedsAreReadAfterARepairingParse)
{
    const struct
    {
        const char *what;
        // Held as bytes and not as a QString, because the single byte 0xE9 is not valid UTF-8 and
        // has to reach the parser unchanged.
        QByteArray title;
        QString expected;
    } cases[] = {
        {"bare ampersand", "AT&T", QStringLiteral("AT&T")},
        {"Latin-1 byte", "Caf\xe9", QStringLiteral("Café")},
        {"HTML entity", "Caf&eacute;&nbsp;&amp; more", QStringLiteral("Café\u00a0& more")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VLLogCapture log;
        bool result = false;
        const auto feed = readFeed(
            rssWithChannel("<title>" + c.title + "</title><item><title>" + c.title + "</title></item>"),
            &result, nullptr);
        ASSERT_TRUE(result);
        EXPECT_EQ(feed->title(), c.expected);
        // Stops the test before first() is called on an empty list. The count also shows that the
        // two parses together leave one item.
        ASSERT_EQ(feed->countOfItems(), 1);
        EXPECT_EQ(feed->items().first()->title(), c.expected);
        // The log line is the visible sign that the repairing parse ran. Just its beginning is
        // compared, as the option named after the colon may differ from case to case.
        EXPECT_TRUE(std::any_of(log.lines().cbegin(), log.lines().cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Couldn't read XML, trying with tidy option: "));
        }));
    }

    // A well-formed file is read by the first parse.
    VLLogCapture log;
    bool result = false;
    readFeed(rssWithChannel("<title>AT&amp;T</title>"), &result, nullptr);
    EXPECT_TRUE(result);
    // No such line may appear here. This is the counterpart of the loop above: a repairing parse
    // of correct XML could alter the content and would cost a second pass.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("tidy option")).isEmpty());
}

// The first parse reads items as they stream by; a fault after them must leave nothing of that parse
// behind: for the repairing parse no item or shared category twice, and when that fails too, no category
// or switch at all.
TEST(VLFeedXMLReaderTest, AFaultAfterTheItemsLeavesNothingOfTheFirstParse)
{
    // Long enough for the fault to lie beyond what the parser reads ahead.
    const QByteArray items =
        "<item><title>One</title><category>News</category></item>"
        "<item><title>Two</title><category>News</category><category>Sport</category></item>" +
        QByteArray(8192, ' ');
    // Both documents share everything but the tail near the end of the channel. The DOCTYPE
    // defines two entities that refer to each other, which does no harm until a tail references
    // one of them; only the second document does.
    const auto rss = [&items](const QByteArray &tail) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE rss [<!ENTITY a \"&b;\"><!ENTITY b "
               "\"&a;\">]><rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">"
               "<channel><title>Feed</title>" +
               items + tail + "</channel></rss>";
    };

    bool result = false;
    // The bare ampersand comes after both items, so the first parse has already handed them over
    // when it fails, and the repairing parse starts again from the beginning.
    const auto repaired = readFeed(rss("<copyright>AT&T</copyright>"), &result, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(repaired->copyright(), QStringLiteral("AT&T"));
    // Four items here would mean that those of the first parse were kept beside those of the
    // second.
    ASSERT_EQ(repaired->countOfItems(), 2);
    EXPECT_EQ(repaired->items().at(1)->title(), QStringLiteral("Two"));
    // The items hold three category elements with two names, News and Sport; the feed keeps one
    // object for each name.
    ASSERT_EQ(repaired->itemCategories().size(), 2);
    // Compares the pointers: both items refer to the same News object, not to two equal ones.
    EXPECT_EQ(repaired->items().at(0)->categories().first(), repaired->items().at(1)->categories().first());

    // An entity loop stops either parse.
    VLError error;
    // Entity a leads to b and b back to a. A bare ampersand can be repaired, this can't, so both
    // parses fail and the error reaches the caller.
    const auto failed = readFeed(rss("<copyright>&a;</copyright>"), &result, &error);
    EXPECT_FALSE(result);
    EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
    // The items did go by in the first parse before the fault, so an empty list shows that they
    // were taken out again.
    EXPECT_EQ(failed->countOfItems(), 0);
    EXPECT_TRUE(failed->itemCategories().isEmpty());
    // The root declares the iTunes namespace, which is enough to set the switch during a read, so
    // it too has to go back.
    EXPECT_FALSE(failed->useiTunesExtension());
    EXPECT_TRUE(failed->title().isEmpty());
}

// A podcast element of the channel switches the podcast extension on for every item, also for items before
// it: there the episode notes stand for the description even when they are shorter.
TEST(VLFeedXMLReaderTest, APodcastElementAfterTheItemsStillMakesThemEpisodes)
{
    // The notes are shorter than the description, so a rule that prefers the longer text would
    // pick the description. "Notes" can win only through the podcast rule.
    const QByteArray item = "<item><description>A long description of the episode</description>"
                            "<content:encoded>Notes</content:encoded></item>";
    const QByteArray iTunesElement = "<itunes:author>Someone</itunes:author>";
    // Both orders must give the same feed. With the podcast element last, the reader has met both
    // items before it learns that they are episodes.
    for (const bool podcastElementFirst : {false, true}) {
        SCOPED_TRACE(podcastElementFirst ? "podcast element first" : "podcast element last");
        const QByteArray channel =
            podcastElementFirst ? iTunesElement + item + item : item + item + iTunesElement;
        // The itunes prefix is declared on the channel and not on the root, so the test does not
        // lean on a root declaration, which is enough by itself to set the switch, as the next
        // test shows.
        const QByteArray rss =
            "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">"
            "<channel xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">" +
            channel + "</channel></rss>";
        bool result = false;
        const auto feed = readFeed(rss, &result, nullptr);
        ASSERT_TRUE(result);
        EXPECT_TRUE(feed->useiTunesExtension());
        ASSERT_EQ(feed->countOfItems(), 2);
        for (const auto &read : feed->items())
            EXPECT_EQ(read->descriptionText(), QStringLiteral("Notes"));
        EXPECT_EQ(feed->iTunesAttributes()->author(), QStringLiteral("Someone"));
    }
}

// A switch is set by a declaration on the root even if nothing uses it, or by an element with the
// usual prefix even if nothing declares it. A namespace declared under another prefix counts by
// its URI, so pod:author works like itunes:author. Each row expects the other switches to stay
// off.
TEST(VLFeedXMLReaderTest, ExtensionSwitchesFollowTheDeclaredNamespaces)
{
    const QByteArray iTunes = "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"";
    const struct
    {
        const char *what;
        QByteArray declarations;
        QByteArray channel;
        bool iTunes, sparkle, dublinCore, media;
    } cases[] = {
        {"none", "", "<title>t</title>", false, false, false, false},
        {"iTunes declared, not used", iTunes, "", true, false, false, false},
        {"iTunes used, not declared", "", "<itunes:author>A</itunes:author>", true, false, false, false},
        {"iTunes namespace under a prefix of the file's own",
         "xmlns:pod=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"", "<pod:author>A</pod:author>", true,
         false, false, false},
        {"Dublin Core alone", "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"", "", false, false, true, false},
        {"Sparkle and Media RSS",
         "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\" "
         "xmlns:media=\"http://search.yahoo.com/mrss/\"",
         "", false, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bool result = false;
        // Built by hand because the declarations belong inside the rss tag, which rssWithChannel
        // does not let callers change.
        const auto feed =
            readFeed("<rss version=\"2.0\" " + c.declarations + "><channel>" + c.channel + "</channel></rss>",
                     &result, nullptr);
        ASSERT_TRUE(result);
        EXPECT_EQ(feed->useiTunesExtension(), c.iTunes);
        EXPECT_EQ(feed->useSparkleExtension(), c.sparkle);
        EXPECT_EQ(feed->useDublinCoreExtension(), c.dublinCore);
        EXPECT_EQ(feed->useMediaExtension(), c.media);
    }
}

TEST(VLFeedXMLReaderTest, DublinCoreChannelValuesOnlyFillEmptyFields)
{
    const struct
    {
        QByteArray channel;
        QString webMaster;
        QString copyright;
    } cases[] = {
        {"<dc:creator>dc@example.com</dc:creator>", QStringLiteral("dc@example.com"), QString()},
        {"<webMaster>web@example.com</webMaster><dc:creator>dc@example.com</dc:creator>",
         QStringLiteral("web@example.com"), QString()},
        {"<dc:creator>dc@example.com</dc:creator><webMaster>web@example.com</webMaster>"
         "<copyright>c</copyright><dc:rights>r</dc:rights>",
         QStringLiteral("web@example.com"), QStringLiteral("c")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel.toStdString());
        bool result = false;
        const auto feed =
            readFeed("<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>" +
                         c.channel + "</channel></rss>",
                     &result, nullptr);
        ASSERT_TRUE(result);
        // In the first row there is no webMaster element, so the creator fills the field; in the
        // other two the value with "web" must remain.
        EXPECT_EQ(feed->webMaster(), c.webMaster);
        EXPECT_EQ(feed->copyright(), c.copyright);
    }
}

// Covers the parts of a channel that are more than one text: stylesheets in front of the root, the
// image with its children, categories with a domain, and the hours to skip.
TEST(VLFeedXMLReaderTest, ChannelElementsOfTheirOwnKind)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // Fetched before the read so that the pointer can be compared afterwards. Code that holds the
    // image of a feed keeps seeing the current values this way.
    const std::shared_ptr<VLFeedImage> image = feed->image();
    const bool result = VLFeedXMLReader::readFromData(
        *feed,
        "<?xml version=\"1.0\"?>\n"
        "<?xml-stylesheet type=\"text/xsl\" href=\"https://example.com/a.xsl?x=1\"?>\n"
        "<?xml-stylesheet type=\"text/css\" href=\"https://example.com/b.css\" media=\"all\"?>\n"
        "<?xml-stylesheet type=\"text/css\"?>\n"
        "<rss version=\"2.0\"><channel>"
        "<image><url>https://example.com/logo.png</url><title>Logo</title>"
        "<link>https://example.com/</link><width>88</width><height>31</height></image>"
        "<category domain=\"https://example.com/tax\">Audio</category><category>Video</category><category/>"
        "<skipHours><hour>7</hour><hour>0</hour></skipHours>"
        "</channel></rss>",
        nullptr);
    ASSERT_TRUE(result);
    // The feed keeps its image object; only its values come from the file.
    EXPECT_EQ(feed->image(), image);
    EXPECT_EQ(image->url(), QUrl(QStringLiteral("https://example.com/logo.png")));
    EXPECT_EQ(image->title(), QStringLiteral("Logo"));
    EXPECT_EQ(image->width(), 88);
    EXPECT_EQ(image->height(), 31);

    ASSERT_EQ(feed->stylesheets().size(), 2) << "a stylesheet without an address is left out";
    EXPECT_EQ(feed->stylesheets().at(0)->URL(), QUrl(QStringLiteral("https://example.com/a.xsl?x=1")));
    EXPECT_EQ(feed->stylesheets().at(1)->URL(), QUrl(QStringLiteral("https://example.com/b.css")));

    // Three category elements give two categories, since the empty one has no name. A category
    // without a domain attribute gets an empty domain.
    EXPECT_EQ(namesOf(feed->categories()), "Audio|https://example.com/tax; Video|");
    ASSERT_EQ(feed->skipHours().size(), 2);
    // The hours keep the order of the file, 7 before 0. Sorting is left to the writer.
    EXPECT_EQ(feed->skipHours().at(0)->hour(), 7);
}

// An observer must hear of items one at a time, with their index, while the feed is being read,
// and go on hearing of later insertions until its token is removed.
TEST(VLFeedXMLReaderTest, ItemsArriveAsOneObservedInsertionEach)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    QList<qsizetype> insertions;
    // The lambda captures the feed by reference. Capturing the shared pointer by value would make
    // the feed own an observer that owns the feed.
    const qint64 token = feed->addItemsObserver([&](qsizetype index) {
        // The item is in the list when the observer hears of it.
        EXPECT_LT(index, feed->countOfItems());
        insertions.append(index);
    });
    ASSERT_TRUE(VLFeedXMLReader::readFromData(
        *feed,
        rssWithChannel("<item><guid>a</guid></item><title>t</title><item><guid>b</guid></item><item/>"),
        nullptr));
    // New items go to the end of the list, so the indexes count up, and the title between the
    // first two items does not disturb them.
    EXPECT_EQ(insertions, (QList<qsizetype>{0, 1, 2}));
    EXPECT_EQ(feed->items().at(1)->guid(), QStringLiteral("b"));
    // The third item is an empty element; the feed still gives it a GUID, so items can be looked
    // up by one.
    EXPECT_FALSE(feed->items().at(2)->guid().isEmpty());

    // The list's own insertion is observed too, until the observer is removed.
    insertions.clear();
    feed->insertObjectInItemsAtIndex(VLFeedItem::initWithFeed(feed), 1);
    feed->removeItemsObserver(token);
    feed->insertObjectInItemsAtIndex(VLFeedItem::initWithFeed(feed), 0);
    // The insertion at 1 was reported and the one at 0, made after the observer was removed, was
    // not.
    EXPECT_EQ(insertions, QList<qsizetype>{1});
}

// An exception from an observer leaves the reader in the middle of an item. It has to reach the
// caller, and the reader must still clean up on the way out: history emptied, feed not marked as
// loaded, undo registration switched on again.
TEST(VLFeedXMLReaderTest, AFailingReadStillEmptiesTheUndoHistoryAndIsNotLoaded)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // Set beforehand, because a new feed that was not loaded anyway would prove nothing about the
    // flag being reset.
    feed->setIsLoaded(true);
    feed->addItemsObserver([](qsizetype) { throw std::runtime_error("observer failed"); });
    undoManager().registerUndo([] {});
    EXPECT_THROW(VLFeedXMLReader::readFromData(*feed, rssWithChannel("<item/>"), nullptr),
                 std::runtime_error);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_FALSE(feed->isLoaded());
    // If registration stayed off after a failed read, later edits in the library could no longer
    // be undone.
    EXPECT_TRUE(undoManager().isUndoRegistrationEnabled());
}

// An item category without a domain whose name is a tag of the weblog becomes a tag of the item.
// Other names are matched with the weblog's categories, and items share the category objects
// through the feed.
TEST(VLFeedXMLReaderTest, WeblogTagsComeBackAsTagsAndWeblogCategoriesAreShared)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    auto weblog = VLLibraryObject::create<VLWeblog>();
    weblog->setTags({QStringLiteral("swift"), QStringLiteral("unused")});
    weblog->setCategories({
        {{QStringLiteral("categoryName"), QStringLiteral("News")},
         {QStringLiteral("htmlUrl"), QStringLiteral("https://blog.example.com/news")}},
        {{QStringLiteral("categoryName"), QStringLiteral("Fresh")}},
    });
    // The weblog must be attached before the read, since its tags and categories decide how the
    // category elements are sorted.
    feed->feedAttributes()->setWeblog(weblog);
    ASSERT_TRUE(VLFeedXMLReader::readFromData(
        *feed,
        rssWithChannel("<item><guid>a</guid><category>swift</category><category>News</category></item>"
                       "<item><guid>b</guid><category domain=\"https://example.com/lang\">swift</category>"
                       "<category>swift</category></item>"),
        nullptr));
    undoManager().removeAllActions();

    const auto a = feed->itemWithGUID(QStringLiteral("a"));
    const auto b = feed->itemWithGUID(QStringLiteral("b"));
    EXPECT_EQ(a->weblogAttributes()->tags(), QStringList{QStringLiteral("swift")});
    // The file gives News no domain. The item gets the category of the weblog, whose htmlUrl
    // serves as the domain, and swift is not among the categories because it went to the tags.
    EXPECT_EQ(namesOf(a->categories()), "News|https://blog.example.com/news");
    // The category with a domain is a category of its own, not a tag.
    EXPECT_EQ(b->weblogAttributes()->tags(), QStringList{QStringLiteral("swift")});
    EXPECT_EQ(namesOf(b->categories()), "swift|https://example.com/lang");
    // Categories used by items come first, then those of the weblog that no item uses, here Fresh.
    // The tag "unused" does not show up, as tags are not categories.
    EXPECT_EQ(namesOf(feed->itemCategories()),
              "News|https://blog.example.com/news; swift|https://example.com/lang; Fresh|");
    // The lookup by name gives the same object the item holds, so a change to the category shows
    // in both places.
    EXPECT_EQ(a->categories().first(), feed->itemCategoryWithName(QStringLiteral("News")));
}

// One Atom document is read through both entry points and must fill the same fields an RSS channel
// would. The three entries differ on purpose: the first is rich, the second relies on fallbacks,
// and the third has nothing but content.
TEST(VLFeedXMLReaderTest, AtomFeedsMapOntoTheChannel)
{
    const QByteArray atom = R"(<?xml version="1.0" encoding="utf-8"?>
<?xml-stylesheet type="text/css" href="https://example.com/atom.css"?>
<feed xmlns="http://www.w3.org/2005/Atom" xml:lang="de">
  <title>Atom &amp; Eve</title>
  <link href="https://example.com/"/>
  <link rel="self" type="application/atom+xml" href="https://example.com/feed.atom"/>
  <rights>CC BY</rights>
  <updated>2024-05-17T10:30:00Z</updated>
  <category term="tech" scheme="https://example.com/terms" label="Technology"/>
  <category term="misc"/>
  <category/>
  <entry>
    <title>First</title>
    <id>http://example.com/1</id>
    <link rel="alternate" type="text/html" href="https://example.com/1"/>
    <link rel="replies" type="text/html" href="https://example.com/1#comments"/>
    <link rel="enclosure" type="audio/mpeg" href="https://example.com/1.mp3"/>
    <link rel="enclosure" type="audio/mpeg" length="1234" href="https://example.com/1b.mp3"/>
    <link rel="enclosure" type="audio/mpeg" length="99" href="https://example.com/1c.mp3"/>
    <published>2024-05-16T08:00:00+02:00</published>
    <updated>2024-05-17T09:00:00Z</updated>
    <author><name>Ada</name></author>
    <category term="tech" scheme="https://example.com/terms"/>
    <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><p>Hello <b>world</b></p></div></content>
  </entry>
  <entry>
    <title>Second</title>
    <id>https://example.com/2</id>
    <link href="https://example.com/2"/>
    <category term="tech" scheme="https://example.com/terms"/>
    <category term="tech"/>
    <summary>Only a summary</summary>
  </entry>
  <entry>
    <content type="html">&lt;p&gt;Escaped&lt;/p&gt;</content>
  </entry>
</feed>)";
    // readFromData has to notice by the root that this is Atom; readFromAtomData is told so by the
    // caller. Apart from the stylesheets, the expectations are the same.
    for (const bool throughRSSReader : {false, true}) {
        SCOPED_TRACE(throughRSSReader ? "readFromData" : "readFromAtomData");
        auto feed = VLLibraryObject::create<VLFeed>();
        undoManager().registerUndo([] {});
        QList<qsizetype> insertions;
        feed->addItemsObserver([&](qsizetype index) { insertions.append(index); });
        const bool result = throughRSSReader ? VLFeedXMLReader::readFromData(*feed, atom, nullptr)
                                             : VLFeedXMLReader::readFromAtomData(*feed, atom, nullptr);
        ASSERT_TRUE(result);
        EXPECT_TRUE(feed->isLoaded());
        EXPECT_FALSE(undoManager().canUndo());
        // The stylesheet instruction in front of the root is picked up by readFromData alone.
        EXPECT_EQ(feed->stylesheets().size(), throughRSSReader ? 1 : 0);

        EXPECT_EQ(feed->title(), QStringLiteral("Atom & Eve"));
        // The document has no subtitle, so the title stands in for the description.
        EXPECT_EQ(feed->descriptionText(), QStringLiteral("Atom & Eve"));
        EXPECT_EQ(feed->link(), QUrl(QStringLiteral("https://example.com/")));
        // The link with rel="self" is the feed's own address and goes to the record, while the
        // link without a rel is the page.
        EXPECT_EQ(feed->feedAttributes()->sourceURL(), QUrl(QStringLiteral("https://example.com/feed.atom")));
        ASSERT_TRUE(feed->language());
        EXPECT_EQ(feed->language()->code(), QStringLiteral("de"));
        EXPECT_EQ(feed->copyright(), QStringLiteral("CC BY"));
        // The feed's updated element becomes the publication date.
        EXPECT_EQ(feed->pubDate(), QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC));
        // The label is preferred as the name and the term serves when there is none, so "tech"
        // appears as Technology while "misc" stays. The scheme becomes the domain, and the empty
        // category is dropped.
        EXPECT_EQ(namesOf(feed->categories()), "Technology|https://example.com/terms; misc|");

        EXPECT_EQ(insertions, (QList<qsizetype>{0, 1, 2}));
        ASSERT_EQ(feed->countOfItems(), 3);
        const auto first = feed->items().at(0);
        EXPECT_EQ(first->title(), QStringLiteral("First"));
        EXPECT_EQ(first->guid(), QStringLiteral("http://example.com/1"));
        // The id begins with http, so it is taken for an address that leads to the entry.
        EXPECT_TRUE(first->isPermaLink());
        EXPECT_EQ(first->link(), QUrl(QStringLiteral("https://example.com/1")));
        EXPECT_EQ(first->comments(), QUrl(QStringLiteral("https://example.com/1#comments")));
        // Atom's length is optional: the first enclosure is kept with its length unknown.
        EXPECT_EQ(first->enclosure()->url(), QUrl(QStringLiteral("https://example.com/1.mp3")));
        // Two later enclosures do state a length, 1234 and 99, but they must not replace the first
        // one.
        EXPECT_EQ(first->enclosure()->length(), 0u);
        EXPECT_EQ(first->enclosure()->type(), QStringLiteral("audio/mpeg"));
        // 08:00 at +02:00 is 06:00 in UTC. The entry's published element gives this date, and its
        // updated element goes to lastEdited below.
        EXPECT_EQ(first->pubDate(), QDateTime(QDate(2024, 5, 16), QTime(6, 0), Qt::UTC));
        EXPECT_EQ(first->itemAttributes()->lastEdited(), QDateTime(QDate(2024, 5, 17), QTime(9, 0), Qt::UTC));
        // RSS has no plain author name for an item, so the reader stores it as the Dublin Core
        // creator. The switch has to be on as well, because the document declares no such
        // namespace itself.
        EXPECT_TRUE(feed->useDublinCoreExtension());
        EXPECT_EQ(first->dublinCoreAttributes()->creator(), QStringLiteral("Ada"));
        // The div that Atom requires around xhtml content is taken off, and its namespace
        // declaration does not appear on the paragraph.
        EXPECT_EQ(first->descriptionText(), QStringLiteral("<p>Hello <b>world</b></p>"));

        const auto second = feed->items().at(1);
        EXPECT_FALSE(second->isPermaLink()) << "only an http id is a permalink";
        EXPECT_EQ(second->link(), QUrl(QStringLiteral("https://example.com/2")));
        EXPECT_EQ(second->descriptionText(), QStringLiteral("Only a summary"));
        // An item without an enclosure still has an enclosure object, with an empty URL, so the
        // chained call is valid.
        EXPECT_TRUE(second->enclosure()->url().isEmpty());
        // Shared by name and domain.
        EXPECT_EQ(second->categories().at(0), first->categories().at(0));
        // The same term without a scheme is a different category, because the domain is part of
        // the identity.
        EXPECT_NE(second->categories().at(1), first->categories().at(0));
        // The entries hold four category elements but two identities: tech with the scheme and
        // tech without it. The categories of the feed itself are not counted here.
        EXPECT_EQ(feed->itemCategories().size(), 2);

        const auto third = feed->items().at(2);
        // Content of type html arrives escaped and is unescaped once, unlike the xhtml content of
        // the first entry, which is real markup.
        EXPECT_EQ(third->descriptionText(), QStringLiteral("<p>Escaped</p>"));
        EXPECT_FALSE(third->guid().isEmpty()) << "an entry without id gets a GUID";
        EXPECT_FALSE(third->pubDate().isValid());
    }
}

TEST(VLFeedXMLReaderTest, AtomEdgeCases)
{
    // A subtitle is the description; a document without a feed root is refused; malformed Atom is read
    // by the repairing parse at once.
    auto feed = VLLibraryObject::create<VLFeed>();
    // The root has no Atom namespace here, so the name feed alone is enough, and the bare
    // ampersand is accepted.
    ASSERT_TRUE(VLFeedXMLReader::readFromAtomData(
        *feed, "<feed><title>T</title><subtitle>AT&T news</subtitle></feed>", nullptr));
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("AT&T news"));

    VLError error;
    EXPECT_FALSE(VLFeedXMLReader::readFromAtomData(*VLLibraryObject::create<VLFeed>(), "<rss/>", &error));
    EXPECT_EQ(error.code(), 10004);
    // The error variable is used again: after the refused root it holds an error of the reader, so
    // the domain checked next must have been set by this call. Empty input fails in the parser,
    // before there is a root to look at.
    EXPECT_FALSE(VLFeedXMLReader::readFromAtomData(*VLLibraryObject::create<VLFeed>(), "", &error));
    EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
}

} // namespace
