/*
 * Tests finding a feed from downloaded data. One half takes an HTML page and its address and looks
 * for an announced feed link in the head; the other looks at the root element to tell whether data
 * is a feed itself and in what format to reload it. Failures are told by a false or empty result
 * together with an error whose domain and code the tests pin down. The link tests share one page
 * address, so relative links resolve against the same base.
 */
#include "feedxml/VLFeedDiscovery.h"
#include "model/VLFeed.h"

#include <gtest/gtest.h>

namespace {

// The base for relative links: "feed.rss" lands in /blog/ beside index.html, while "/atom.xml"
// starts at the root of the site.
const QUrl DiscoveryPageURL(QStringLiteral("https://site.example/blog/index.html"));

QByteArray pageWithHead(const QByteArray &head)
{
    // The paragraph is left open on purpose of being plain HTML, not well-formed XML, so these
    // pages need a parser that accepts it.
    return "<!DOCTYPE html><html><head><title>Blog</title>" + head + "</head><body><p>Hi</body></html>";
}

TEST(VLFeedDiscoveryTests, FindsTheAnnouncedFeedRSSFirst)
{
    // The Atom link comes first in the page where both are given, so picking the RSS link shows
    // that the type outranks the order. A link with a file address is skipped and the search goes
    // on to the next one.
    const QByteArray atom = "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"/atom.xml\">";
    const QByteArray rss = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"feed.rss\">";
    const struct
    {
        const char *name;
        QByteArray page;
        const char *url;
        const char *type;
    } cases[] = {
        {"Atom link then RSS link", pageWithHead(atom + rss), "https://site.example/blog/feed.rss", "application/rss+xml"},
        {"Atom link alone, absolute path", pageWithHead(atom), "https://site.example/atom.xml", "application/atom+xml"},
        {"absolute href", pageWithHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"http://other.example/f\">"),
         "http://other.example/f", "application/rss+xml"},
        {"file link passed over for the next",
         pageWithHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"file:///etc/passwd\">" + atom),
         "https://site.example/atom.xml", "application/atom+xml"},
        {"malformed page, no html or head tags", "<title>x</title><link rel=alternate type=application/rss+xml href=f.rss>",
         "https://site.example/blog/f.rss", "application/rss+xml"},
    };
    for (const auto &c : cases) {
        VLFeedDiscovery::FeedLink link;
        VLError error;
        // A failed search ends the test here, since link would hold nothing worth comparing.
        ASSERT_TRUE(VLFeedDiscovery::autoDiscoverFeedWithData(c.page, DiscoveryPageURL, &link, &error))
            << c.name << ": " << qPrintable(error.toString());
        EXPECT_EQ(link.url, QUrl(QString::fromUtf8(c.url))) << c.name;
        EXPECT_EQ(link.type, QString::fromUtf8(c.type)) << c.name;
    }
}

TEST(VLFeedDiscoveryTests, PagesWithoutAQualifyingLinkGiveNoFeedFound)
{
    // The rel and type values must match exactly: another case, a second word or a charset
    // parameter disqualifies a link. Links in the body are not considered. The enormous head holds
    // 2 << 20 = 2097152 bytes of filler and must end in the same error.
    const struct
    {
        const char *name;
        QByteArray page;
    } cases[] = {
        {"rel in other case", pageWithHead("<link rel=\"Alternate\" type=\"application/rss+xml\" href=\"f.rss\">")},
        {"rel with further words", pageWithHead("<link rel=\"alternate feed\" type=\"application/rss+xml\" href=\"f.rss\">")},
        {"type with parameters", pageWithHead("<link rel=\"alternate\" type=\"application/rss+xml; charset=utf-8\" href=\"f\">")},
        {"file link", pageWithHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"file:///etc/passwd\">")},
        {"data link", pageWithHead("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"data:text/xml,&lt;rss/&gt;\">")},
        {"link in the body", "<html><head></head><body><link rel=\"alternate\" type=\"application/rss+xml\" href=\"f\"></body></html>"},
        {"no head", "plain text, no markup at all"},
        {"enormous head", pageWithHead(QByteArray(2 << 20, 'x'))},
    };
    for (const auto &c : cases) {
        VLFeedDiscovery::FeedLink link;
        VLError error;
        EXPECT_FALSE(VLFeedDiscovery::autoDiscoverFeedWithData(c.page, DiscoveryPageURL, &link, &error)) << c.name;
        EXPECT_EQ(error.domain(), QStringLiteral("VLDownloadFeedPanelErrorDomain")) << c.name;
        EXPECT_EQ(error.code(), 10001) << c.name;
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Couldn't find a feed to download.")) << c.name;
    }
    // Empty data fails as well, but here the test asks just for some error and leaves its domain
    // and code open.
    VLFeedDiscovery::FeedLink link;
    VLError error;
    EXPECT_FALSE(VLFeedDiscovery::autoDiscoverFeedWithData(QByteArray(), DiscoveryPageURL, &link, &error));
    EXPECT_FALSE(error.isNull()) << "an empty page is the parser's error";
}

TEST(VLFeedDiscoveryTests, FeedDocumentsAndReloadFormatsAreToldByTheRootElement)
{
    // The two answers can differ: an RDF document is a feed, yet it has no reload type. The last
    // case has a bare ampersand and no closing rss tag, and is still known by its root element.
    const struct
    {
        const char *name;
        QByteArray data;
        bool isFeed;
        const char *reloadType;
    } cases[] = {
        {"rss", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>", true, "application/rss+xml"},
        {"feed", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>A</title></feed>", true, "application/atom+xml"},
        {"rdf:RDF", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>", true, ""},
        {"html", "<html><head></head><body></body></html>", false, ""},
        {"garbage", "\x01\x02 not xml at all", false, ""},
        {"malformed rss", "<rss version=\"2.0\"><channel><title>A & B</title></channel>", true, "application/rss+xml"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VLFeedDiscovery::isFeedDocument(c.data), c.isFeed) << c.name;
        VLError error;
        const QString type = VLFeedDiscovery::reloadTypeForData(c.data, &error);
        EXPECT_EQ(type, QString::fromUtf8(c.reloadType)) << c.name;
        // An empty type is the sign of failure, so the error is checked in just those cases.
        if (type.isEmpty()) {
            EXPECT_EQ(error.domain(), VLFeed::ErrorDomain) << c.name;
            EXPECT_EQ(error.code(), 20006) << c.name;
            EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to determine feed format.")) << c.name;
        }
    }
}

} // namespace
