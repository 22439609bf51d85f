#include "VLTestSupport.h"

#include "feedxml/VLFeedXMLReader.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedLanguage.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

namespace {

VLUndoManager &undoManager()
{
    return *VLLibraryManager::undoManager();
}

QByteArray rssWithChannel(const QByteArray &channelContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>" + channelContent +
           "</channel></rss>";
}

// Reads the data into a new feed while an unrelated undo step is on record, which the read must drop too.
std::shared_ptr<VLFeed> readFeed(const QByteArray &data, bool *result, VLError *error)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    undoManager().removeAllActions();
    undoManager().registerUndo([] {});
    *result = VLFeedXMLReader::readFromData(*feed, data, error);
    EXPECT_FALSE(undoManager().canUndo());
    return feed;
}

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
        {"Atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>x</title></feed>",
         VLFeedXMLReader::ErrorDomain, 10004, QStringLiteral("Unable to find the \"feed\" tag.")},
        {"not well-formed", "<rss><channel><title>x</channel></rss>", VLXMLDocument::ErrorDomain, 0,
         QStringLiteral("The XML document could not be read.")},
    };
    for (const auto &c : cases) {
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
            EXPECT_NE(error.code(), 0);
        }
        EXPECT_EQ(error.localizedDescription(), c.description);
    }

    // The channel reader on its own requires an rss root.
    const std::optional<VLXMLDocument> atom = VLXMLDocument::documentWithData("<feed/>", nullptr);
    ASSERT_TRUE(atom);
    VLError error;
    EXPECT_FALSE(VLFeedXMLReader::readChannelFromDocument(*VLLibraryObject::create<VLFeed>(), *atom, &error));
    EXPECT_EQ(error.domain(), VLFeedXMLReader::ErrorDomain);
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to find the \"rss\" tag."));
}

TEST(VLFeedXMLReaderTest, HostileXMLSetsNothingFromOutsideTheDocument)
{
    const QString secret = VLTest::makeTemporaryFolder() + QStringLiteral("/secret.txt");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TOPSECRET");
    file.close();

    bool result = false;
    const auto feed =
        readFeed("<!DOCTYPE rss [<!ENTITY x SYSTEM \"" + QUrl::fromLocalFile(secret).toEncoded() +
                     "\">]><rss version=\"2.0\"><channel><title>[&x;]</title></channel></rss>",
                 &result, nullptr);
    EXPECT_TRUE(result);
    EXPECT_EQ(feed->title(), QStringLiteral("[]"));

    const QByteArray bomb = "<!DOCTYPE rss [<!ENTITY a \"" + QByteArray(100000, 'A') +
                            "\">]><rss><channel><title>" + QByteArray("&a;").repeated(5000) +
                            "</title></channel></rss>";
    VLError error;
    readFeed(bomb, &result, &error);
    EXPECT_FALSE(result);
    EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
}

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
    EXPECT_TRUE(feed->isLoaded());
    EXPECT_EQ(feed->version(), QStringLiteral("2.0"));
    EXPECT_EQ(feed->title(), QStringLiteral("Morning & Show"));
    EXPECT_EQ(feed->link(), QUrl(QStringLiteral("https://example.com/show")));
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("News <b>daily</b>"));
    ASSERT_TRUE(feed->language());
    EXPECT_EQ(feed->language(), VLFeedLanguage::languageWithCode(QStringLiteral("en-us")));
    EXPECT_EQ(feed->copyright(), QStringLiteral("© 2024"));
    EXPECT_EQ(feed->managingEditor(), QStringLiteral("ed@example.com"));
    EXPECT_EQ(feed->webMaster(), QStringLiteral("web@example.com"));
    EXPECT_EQ(feed->docs(), QStringLiteral("https://example.com/docs"));
    EXPECT_EQ(feed->ttl(), 90);
    const QDateTime moment(QDate(2002, 9, 7), QTime(9, 42, 31), Qt::UTC);
    EXPECT_EQ(feed->pubDate(), moment);
    EXPECT_EQ(feed->lastBuildDate(), moment);
    EXPECT_EQ(feed->name(), QStringLiteral("Morning & Show"));
    EXPECT_EQ(feed->filename(), QString());
    EXPECT_TRUE(feed->feedAttributes()->sourceURL().isEmpty());
}

TEST(VLFeedXMLReaderTest, UnreadableValuesLeaveTheirFieldsEmpty)
{
    const struct
    {
        const char *element;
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
        EXPECT_EQ(!feed->link().isEmpty(), c.hasLink);
        EXPECT_EQ(feed->pubDate().isValid(), c.hasPubDate);
    }
}

} // namespace
