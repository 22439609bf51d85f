/*
 * Builds podcast feeds from RSS text and checks the store-style page rendered from them, largely
 * by searching for exact HTML fragments. episode() writes one item and podcast() joins items and
 * channel tags into a parsed feed, so a test spells out just the tags it is about. The preview
 * made from that feed is then asked for its body, style sheet name, listed episodes or whole page.
 * Since fragments are matched literally, a change of attribute order or spacing in the markup
 * fails a test even if the page looks the same.
 */
#include "VLPreviewTestFeeds.h"

#include "editing/VLiTunesPodcastPreview.h"

#include <gtest/gtest.h>

using namespace VLPreviewTestFeeds;

namespace {

// The title and the extra tags go in as raw XML, so markup characters in them must arrive escaped.
// The enclosure type is left empty, which leaves the file extension as the sign of what kind of
// episode it is.
QString episode(const QString &title, const QString &file, const QString &extra = QString())
{
    return QStringLiteral("<item><title>%1</title><enclosure url=\"https://example.com/%2\" length=\"1\" "
                          "type=\"\"/>%3</item>")
        .arg(title, file, extra);
}

std::shared_ptr<VLFeed> podcast(const QString &channel, const QString &items)
{
    return feedFromRSS(QStringLiteral("<title>Show</title><link>https://example.com/</link>") + channel +
                           items,
                       PodcastNamespaces);
}

TEST(VLiTunesPodcastPreview, VideoDecisionCountsListedEpisodes)
{
    // Two videos out of three make a video podcast, but one out of two does not, so a tie counts
    // as audio. A feed without episodes is not video either.
    const struct
    {
        QString items;
        bool video;
    } cases[] = {
        {episode(QStringLiteral("a"), QStringLiteral("a.mp4")) +
             episode(QStringLiteral("b"), QStringLiteral("b.mp4")) +
             episode(QStringLiteral("c"), QStringLiteral("c.mp3")),
         true},
        {episode(QStringLiteral("a"), QStringLiteral("a.mov")) +
             episode(QStringLiteral("b"), QStringLiteral("b.mp3")),
         false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        const VLiTunesPodcastPreview preview(podcast(QString(), c.items), QStringLiteral("art.png"));
        EXPECT_EQ(preview.isVideoPodcast(), c.video);
        // The style sheet and the Kind line must follow the same decision as isVideoPodcast().
        EXPECT_EQ(preview.stylesheetName(),
                  c.video ? QStringLiteral("dark.css") : QStringLiteral("standard.css"));
        EXPECT_EQ(preview.bodyHTML().contains(QStringLiteral("Kind: Video")), c.video);
    }
}

TEST(VLiTunesPodcastPreview, BlockedAndTextEpisodesAreNotNumbered)
{
    // Of these four items the blocked one and the .txt one drop out, while the PDF counts as an
    // episode. That leaves "one" and "two".
    const auto feed = podcast(QString(), episode(QStringLiteral("one"), QStringLiteral("1.mp3")) +
                                             episode(QStringLiteral("blocked"), QStringLiteral("2.mp3"),
                                                     QStringLiteral("<itunes:block>yes</itunes:block>")) +
                                             episode(QStringLiteral("text"), QStringLiteral("3.txt")) +
                                             episode(QStringLiteral("two"), QStringLiteral("4.pdf")));
    const VLiTunesPodcastPreview preview(feed, QString());
    ASSERT_EQ(preview.listedEpisodes().size(), 2);
    const QString body = preview.bodyHTML();
    EXPECT_TRUE(body.contains(QStringLiteral("<h3 class=\"episodes\">2 Episodes</h3>")));
    // Numbers are given after the dropped items are gone: "two" is fourth in the feed but shows as
    // 2. Popup ids count from zero, so the same episode has popup1.
    EXPECT_TRUE(body.contains(QStringLiteral("<td class=\"number\">2</td><td class=\"name pdf\">two</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("id=\"popup1\"><h4>two</h4>")));
    EXPECT_FALSE(body.contains(QStringLiteral("blocked")));
    // The angle brackets limit the search to element content, as the bare word may well occur
    // elsewhere in the markup.
    EXPECT_FALSE(body.contains(QStringLiteral(">text<")));
}

TEST(VLiTunesPodcastPreview, ChannelValuesAndFallbacks)
{
    const auto bare = podcast(QString(), episode(QStringLiteral("e"), QStringLiteral("e.mp3")));
    const QString fallback = VLiTunesPodcastPreview(bare, QStringLiteral("art.svg")).bodyHTML();
    EXPECT_TRUE(fallback.contains(QStringLiteral("<a href=\"#\">Subscribe</a>")));
    EXPECT_TRUE(fallback.contains(QStringLiteral("Category: No Category")));
    EXPECT_TRUE(fallback.contains(QStringLiteral("<h2 class=\"artist\">Unknown Artist</h2>")));
    EXPECT_TRUE(fallback.contains(QStringLiteral("class=\"clean_advisory\"")));
    EXPECT_TRUE(fallback.contains(QStringLiteral("<td class=\"date\">--</td>")));
    EXPECT_TRUE(fallback.contains(QStringLiteral("<p class=\"date\">--</p>")));
    EXPECT_TRUE(fallback.contains(QStringLiteral("src=\"art.svg\"")));

    // XML parsing turns &lt;b&gt; into <b>. The author is escaped again on output and shows the
    // tag as text, while the summary loses its tags and reads "Bold show".
    const auto full =
        podcast(QStringLiteral(
                    "<itunes:author>Host &lt;b&gt;</itunes:author><itunes:explicit>yes</itunes:explicit>"
                    "<copyright>Me</copyright><itunes:summary>&lt;b&gt;Bold&lt;/b&gt; show</itunes:summary>"),
                episode(QStringLiteral("e &amp; f"), QStringLiteral("e.mp4"),
                        QStringLiteral("<itunes:explicit>yes</itunes:explicit>"
                                       "<pubDate>Sat, 19 Dec 2026 10:30:00 GMT</pubDate>")));
    // The Subscribe link keeps the host and path of this address and swaps http for itpc.
    full->feedAttributes()->setSourceURL(QUrl(QStringLiteral("http://example.com/feed.xml")));
    const QString body = VLiTunesPodcastPreview(full, QString()).bodyHTML();
    EXPECT_TRUE(body.contains(QStringLiteral("<a href=\"itpc://example.com/feed.xml\">Subscribe</a>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<h2 class=\"artist\">Host &lt;b&gt;</h2>")));
    EXPECT_TRUE(body.contains(QStringLiteral("class=\"explicit_advisory\"")));
    EXPECT_TRUE(body.contains(QStringLiteral("<p>&copy; Me</p>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<div class=\"description\">Bold show</div>")));
    // An episode that is both explicit and a video gets one combined class, and its ampersand is
    // escaped again.
    EXPECT_TRUE(body.contains(QStringLiteral("class=\"name explicit_video\">e &amp; f</td>")));
    EXPECT_FALSE(body.contains(QStringLiteral("<td class=\"date\">--</td>")));
}

TEST(VLiTunesPodcastPreview, ExplicitFlagValues)
{
    for (const auto &[value, advisory] :
         {std::pair{"yes", "explicit_advisory"}, std::pair{"clean", "clean_advisory"},
          std::pair{"", "clean_advisory"}}) {
        // The feed has no items, so the advisory can come from the channel's flag alone. An empty
        // flag gives the same result as "clean".
        const auto feed = podcast(
            QStringLiteral("<itunes:explicit>%1</itunes:explicit>").arg(QLatin1String(value)), QString());
        EXPECT_TRUE(VLiTunesPodcastPreview(feed, QString()).bodyHTML().contains(QLatin1String(advisory)))
            << value;
    }
}

TEST(VLiTunesPodcastPreview, PageNamesTheStylesheetAndHoldsTheBody)
{
    const auto feed = podcast(QString(), episode(QStringLiteral("e"), QStringLiteral("e.mp3")));
    const VLiTunesPodcastPreview preview(feed, QString());
    const QString page = preview.pageHTML();
    EXPECT_TRUE(page.contains(QStringLiteral("<link href=\"standard.css\"")));
    // The body is rendered a second time here, so two calls must give identical text.
    EXPECT_TRUE(page.contains(preview.bodyHTML()));
    // A leftover "<%" would mean that a template tag was not filled in.
    EXPECT_FALSE(page.contains(QStringLiteral("<%")));
}

} // namespace
