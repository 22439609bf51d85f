/*
 * Tests the static address rules for subscribing to and publishing a feed. They cover what address
 * is prefilled from the clipboard, how feed schemes are turned into HTTP, which addresses may be
 * loaded and what file name a source address gives on a server. The functions keep no state
 * between calls here, so the tests are tables of input and expected result.
 */
#include "feedxml/VLFeedAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(VLFeedAddressTests, PrefillTakesHTTPAddressesFromTheClipboardOnly)
{
    // The fallback when the clipboard offers nothing usable. A feed scheme is rewritten only in
    // text, so a URL object with one falls back to this address. HTTP text that does not parse
    // gives an empty address instead of the fallback.
    const QUrl previous(QStringLiteral("http://previous.example/feed"));
    const struct
    {
        const char *name;
        QList<QUrl> urls;
        const char *text;
        const char *expected;
    } cases[] = {
        {"URL object with a feed scheme", {QUrl(QStringLiteral("feed://h/x"))}, "", "http://previous.example/feed"},
        {"URL object wins over text", {QUrl(QStringLiteral("https://u/a"))}, "http://t/b", "https://u/a"},
        {"feed text", {}, "feed://h/x", "http://h/x"},
        {"pcast text", {}, "pcast://h/x", "http://h/x"},
        {"itpc text", {}, "itpc://h/x", "http://h/x"},
        {"www with white space", {}, " www.h/x\n", "http://www.h/x"},
        {"https text", {}, "https://h/x?y=1", "https://h/x?y=1"},
        {"other scheme", {}, "ftp://h/x", "http://previous.example/feed"},
        {"plain words", {}, "a few words", "http://previous.example/feed"},
        {"empty", {}, "", "http://previous.example/feed"},
        {"invalid http text", {}, "http://h/x y%zz", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VLFeedAddress::prefilledAddress(c.urls, QString::fromUtf8(c.text), previous),
                  QUrl(QString::fromUtf8(c.expected)))
            << c.name;
    }
}

TEST(VLFeedAddressTests, FeedSchemesAreLoadedOverHTTPAndOnlyHTTPIsLoadable)
{
    EXPECT_EQ(VLFeedAddress::URLReplacingFeedScheme(QUrl(QStringLiteral("feed://h/x?a=1"))),
              QUrl(QStringLiteral("http://h/x?a=1")));
    EXPECT_EQ(VLFeedAddress::URLReplacingFeedScheme(QUrl(QStringLiteral("itpc://h/x"))), QUrl(QStringLiteral("http://h/x")));
    EXPECT_EQ(VLFeedAddress::URLReplacingFeedScheme(QUrl(QStringLiteral("https://h/x"))), QUrl(QStringLiteral("https://h/x")));
    for (const char *address : {"http://h/x", "https://h:8443/x"})
        EXPECT_TRUE(VLFeedAddress::isLoadableAddress(QUrl(QString::fromUtf8(address)))) << address;
    for (const char *address : {"file:///etc/passwd", "data:text/xml,<rss/>", "qrc:/x.rss", "ftp://h/x", "http:///x", ""})
        EXPECT_FALSE(VLFeedAddress::isLoadableAddress(QUrl(QString::fromUtf8(address)))) << address;
}

TEST(VLFeedAddressTests, ServerFilenameIsTheLastPathComponentWithAnExtension)
{
    // A closing slash is ignored, and a path without a usable name gives "feed". The dot that
    // starts ".hidden" counts as no extension, so ".xml" is added. The encoded slash in "a%2Fb"
    // stays encoded and does not split the name.
    const struct
    {
        const char *source;
        const char *expected;
    } cases[] = {
        {"http://h/casts/show", "show.xml"},
        {"http://h/feed.rss", "feed.rss"},
        {"http://h/casts/show/", "show.xml"},
        {"http://h/", "feed.xml"},
        {"http://h", "feed.xml"},
        {"http://h/..", "feed.xml"},
        {"http://h/a%2Fb", "a%2Fb.xml"},
        {"http://h/.hidden", ".hidden.xml"},
        {"http://h/x.tar.gz?q=1", "x.tar.gz"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLFeedAddress::serverFilenameForSourceURL(QUrl(QString::fromUtf8(c.source))), QString::fromUtf8(c.expected))
            << c.source;
}

} // namespace
