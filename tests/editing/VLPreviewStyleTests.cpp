/*
 * Checks how a preview style turns a feed item into a page, either from a template file in the
 * style's folder or as the built-in page. Most tests write a small folder, parse an item from RSS
 * text and compare the whole page, with templates cut down to the placeholders in question. The
 * preview size comes from the user defaults, which are shared, so the fixture sets it before each
 * of its tests and removes it afterwards. Others check the placeholder filling, the list of styles
 * and the item dictionary directly.
 */
#include "VLPreviewTestFeeds.h"

#include "editing/VLPlaceholderFill.h"
#include "editing/VLPreviewStyle.h"
#include "model/VLCategory.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace VLPreviewTestFeeds;

namespace {

// A style folder of the test's own, holding the files it is given.
class PreviewStyleFolder
{
public:
    // Keys are file names and values their contents. An empty map still creates the folder, which
    // gives a style without a template.
    explicit PreviewStyleFolder(const QMap<QString, QString> &files)
    {
        m_path = m_root.path() + QStringLiteral("/Plain");
        QDir().mkpath(m_path);
        for (auto file = files.begin(); file != files.end(); ++file) {
            // The file object goes out of scope at the end of each round, which closes it and
            // writes out its data before any style reads the folder.
            QFile out(m_path + QLatin1Char('/') + file.key());
            out.open(QIODevice::WriteOnly);
            out.write(file.value().toUtf8());
        }
    }
    // Makes a new style on each call. Keep the folder object alive while the style is in use,
    // because the template is read when a page is made.
    VLPreviewStyle style() const { return VLPreviewStyle(m_path); }

private:
    // Deletes the directory and its files when this object is destroyed.
    QTemporaryDir m_root;
    QString m_path;
};

class VLPreviewStyleTest : public ::testing::Test
{
protected:
    // Starts each test from the same size, whatever the defaults held before.
    void SetUp() override { setPreviewSize(1); }
    void TearDown() override
    {
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLPreviewSize"));
    }
    static void setPreviewSize(int size)
    {
        VLUserDefaults::standardUserDefaults().setObject(size, QStringLiteral("VLPreviewSize"));
    }
    // Gives the first item of a one-item feed with this description. An empty string yields an
    // empty description element rather than none.
    static std::shared_ptr<VLFeedItem> itemWithDescription(const QString &description)
    {
        // The description is escaped so that its markup reaches the item as text. Unescaped,
        // <p>open would be an unclosed XML element and the feed would not be well formed.
        auto feed = feedFromRSS(
            QStringLiteral("<title>F</title><item><title>T</title><description>%1</description></item>")
                .arg(description.toHtmlEscaped()));
        return feed->items().first();
    }
};

// Filling is one pass over the template, and inserted values are not searched again.
TEST(VLPlaceholderFill, ReplacesEveryPlaceholderOnceAndNeverItsValues)
{
    // The value of [[a]] is itself a placeholder and has to come out as [[b]], not as B. The value
    // of <%C%> contains its own placeholder, which would never finish if results were filled
    // again. An unknown name and a lone bracket stay as they are.
    const QString filled = VLPlaceholderFill::fill(QStringLiteral("[[a]]-[[b]]-[[a]]-<%C%>-[[unknown]]-["),
                                                   {{QStringLiteral("[[a]]"), QStringLiteral("[[b]]")},
                                                    {QStringLiteral("[[b]]"), QStringLiteral("B")},
                                                    {QStringLiteral("<%C%>"), QStringLiteral("<%C%>!")}});
    EXPECT_EQ(filled, QStringLiteral("[[b]]-B-[[b]]-<%C%>!-[[unknown]]-["));
}

TEST(VLPreviewStyle, ListsTheResourceFoldersThenTheBuiltInEntry)
{
    const auto &styles = VLPreviewStyle::allPreviewStyles();
    // At least one folder style and the built-in entry. The check stops the test before last() is
    // called on an empty list.
    ASSERT_GE(styles.size(), 2);
    EXPECT_EQ(styles.last()->name(), QStringLiteral("iTunes"));
    EXPECT_EQ(styles.last()->previewKind(), VLPreviewStyle::ITunesKind);
    // The built-in entry has no folder behind it, so its path is empty.
    EXPECT_TRUE(styles.last()->path().isEmpty());
    const auto defaultStyle = VLPreviewStyle::defaultStyle();
    ASSERT_TRUE(defaultStyle);
    EXPECT_EQ(defaultStyle->name(), QStringLiteral("Default"));
    EXPECT_EQ(defaultStyle->path(), QStringLiteral(":/Stylesheets/Default"));
    EXPECT_TRUE(defaultStyle->hasTemplate());
    EXPECT_EQ(defaultStyle->resourceURL(QStringLiteral("stylesheet.css")).toString(),
              QStringLiteral("velmor-preview://preview/Stylesheets/Default/stylesheet.css"));
}

// The two markers behave differently when there is nothing to insert. The size marker stays in the
// page, while the dark marker is removed for a light page and stays only when a dark page is asked
// for and dark.html is missing.
TEST_F(VLPreviewStyleTest, SizeAndDarkMarkers)
{
    const PreviewStyleFolder folder(
        {{QStringLiteral("template.html"),
          QStringLiteral("<!-- VL_SIZE_CSS -->|<!-- VL_ADDITONAL_CSS -->|[[stylesheet]]")},
         {QStringLiteral("verylarge.html"), QStringLiteral("VERYLARGE")},
         {QStringLiteral("stylesheet.css"), QStringLiteral("body{}")}});
    const auto item = itemWithDescription(QStringLiteral("x"));
    const VLPreviewStyle style = folder.style();
    // The page holds the URL in its fully encoded form, so the expected text must use it too; the
    // temporary path differs from run to run.
    const QString stylesheet =
        style.resourceURL(QStringLiteral("stylesheet.css")).toString(QUrl::FullyEncoded);
    EXPECT_EQ(style.htmlForItem(*item, false), QStringLiteral("<!-- VL_SIZE_CSS -->||") + stylesheet);
    // Without dark.html the dark marker stays.
    EXPECT_EQ(style.htmlForItem(*item, true),
              QStringLiteral("<!-- VL_SIZE_CSS -->|<!-- VL_ADDITONAL_CSS -->|") + stylesheet);
    // The style was made before this change and still picks it up, so the size is read each time a
    // page is made. Size 3 takes its text from verylarge.html.
    setPreviewSize(3);
    EXPECT_EQ(style.htmlForItem(*item, false), QStringLiteral("VERYLARGE||") + stylesheet);
    // A size whose file is missing keeps the marker.
    setPreviewSize(4);
    EXPECT_TRUE(style.htmlForItem(*item, false).startsWith(QStringLiteral("<!-- VL_SIZE_CSS -->")));
}

// The folder has dark.html but no stylesheet.css, so the marker becomes DARK while [[stylesheet]]
// stays unfilled instead of pointing to a file that does not exist.
TEST_F(VLPreviewStyleTest, DarkFileReplacesItsMarkerAndAMissingStylesheetKeepsItsPlaceholder)
{
    const PreviewStyleFolder folder(
        {{QStringLiteral("template.html"), QStringLiteral("<!-- VL_ADDITONAL_CSS -->[[stylesheet]]")},
         {QStringLiteral("dark.html"), QStringLiteral("DARK")}});
    EXPECT_EQ(folder.style().htmlForItem(*itemWithDescription(QStringLiteral("x")), true),
              QStringLiteral("DARK[[stylesheet]]"));
}

// Missing paragraph tags are added and existing ones are not doubled. Plain words get both tags,
// <p>open gets only the closing one, and <p>one</p> gets neither. An empty description gives a
// bare <p></p> without the surrounding div.
TEST_F(VLPreviewStyleTest, DescriptionParagraphs)
{
    const PreviewStyleFolder folder(
        {{QStringLiteral("template.html"), QStringLiteral("[[item_description]]")}});
    const struct
    {
        QString description;
        QString expected;
    } cases[] = {
        {QStringLiteral("<p>one</p>"),
         QStringLiteral("<div class=\"item_description\">\n<p>one</p>\n</div>\n")},
        {QStringLiteral("plain words"),
         QStringLiteral("<div class=\"item_description\">\n<p>plain words\n</p></div>\n")},
        {QStringLiteral("<p>open"),
         QStringLiteral("<div class=\"item_description\">\n<p>open\n</p></div>\n")},
        {QString(), QStringLiteral("<p></p>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(folder.style().htmlForItem(*itemWithDescription(c.description), false), c.expected)
            << qPrintable(c.description);
}

// Values from the feed are escaped for HTML, and text in them that looks like a placeholder is not
// filled.
TEST_F(VLPreviewStyleTest, TemplateValuesAreEscapedAndFilledInOnePass)
{
    const PreviewStyleFolder folder(
        {{QStringLiteral("template.html"),
          QStringLiteral(
              "[[item_title]]|[[item_author]]|[[item_comments]]|[[item_source]]|[[item_sourceText]]")}});
    // After XML parsing the title reads [[item_author]] <b>&. The page must show those brackets
    // literally and escape the rest again, and the & in the item's link must return to &amp;
    // inside href.
    auto feed = feedFromRSS(QStringLiteral(
        "<title>Feed &amp; Co</title><link>https://example.com/</link>"
        "<item><title>[[item_author]] &lt;b&gt;&amp;</title><link>https://example.com/a?x=1&amp;y=2</link>"
        "<author>me@example.com (A &lt;i&gt;)</author><comments>https://example.com/c</comments></item>"));
    const QString page = folder.style().htmlForItem(*feed->items().first(), false);
    EXPECT_EQ(page,
              QStringLiteral(
                  "<a href=\"https://example.com/a?x=1&amp;y=2\">[[item_author]] &lt;b&gt;&amp;</a>\n|"
                  "<span class=\"item_author\">me@example.com (A &lt;i&gt;)</span>|"
                  "<span class=\"item_comments\"><a href=\"https://example.com/c\">Comments</a></span>\n|"
                  "<span class=\"item_source\"><a href=\"https://example.com/\">Feed &amp; Co</a></span>|"
                  "<span class=\"item_source\">Feed &amp; Co</span>"));
}

// A category's domain becomes a link only for a web address; otherwise the name is written as
// plain text. The domain httpx:evil begins with "http" but has another scheme, so comparing only
// the first letters would wrongly link it.
TEST_F(VLPreviewStyleTest, CategoriesLinkOnlyWebDomains)
{
    const PreviewStyleFolder folder({{QStringLiteral("template.html"), QStringLiteral("[[item_category]]")}});
    auto feed =
        feedFromRSS(QStringLiteral("<item><title>T</title><category>Plain</category><category "
                                   "domain=\"https://example.com/tags\">Web</category>"
                                   "<category domain=\"javascript:alert(1)\">Script</category><category "
                                   "domain=\"httpx:evil\">Odd</category></item>"));
    EXPECT_EQ(
        folder.style().htmlForItem(*feed->items().first(), false),
        QStringLiteral(
            "<span class=\"item_category\">Plain, <a href=\"https://example.com/tags\">Web</a>, Script, "
            "Odd</span>\n"));
}

TEST_F(VLPreviewStyleTest, FolderWithoutTemplateOrUnreadableTemplateRendersTheBuiltInPage)
{
    // dark.html is present and a dark page is requested below, yet without a template the built-in
    // page is used.
    const PreviewStyleFolder withoutTemplate({{QStringLiteral("stylesheet.css"), QStringLiteral("body{}")},
                                              {QStringLiteral("dark.html"), QStringLiteral("DARK")}});
    const VLPreviewStyle style = withoutTemplate.style();
    EXPECT_FALSE(style.hasTemplate());
    const auto item = itemWithDescription(QStringLiteral("x"));
    EXPECT_TRUE(style.htmlForItem(*item, true)
                    .startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")));

    PreviewStyleFolder withTemplate({{QStringLiteral("template.html"), QStringLiteral("T")}});
    const VLPreviewStyle made = withTemplate.style();
    // Without this the comparison below would prove nothing, because a style that never had a
    // template gives the built-in page anyway.
    ASSERT_TRUE(made.hasTemplate());
    // Takes the template away between making the style and making the page, so reading it fails.
    QFile::remove(made.templateFilename());
    // hasTemplate was fixed when the style was made; the page is still not blank.
    EXPECT_TRUE(made.hasTemplate());
    EXPECT_EQ(made.htmlForItem(*item, false), made.defaultHTMLForItem(*item));
}

// Calls defaultHTMLForItem directly on two opposite items: the first has a title and link but
// nothing that starts a byline, the second has a description and author but no title.
TEST_F(VLPreviewStyleTest, BuiltInPage)
{
    const PreviewStyleFolder folder({});
    auto feed = feedFromRSS(QStringLiteral(
        "<title>F</title><item><title>A &amp; B</title><link>https://example.com/a</link>"
        "<comments>https://example.com/c</comments></item>"
        "<item><description>&lt;p&gt;Text&lt;/p&gt;</description><author>x@example.com</author>"
        "<comments>https://example.com/c</comments></item>"));
    const VLPreviewStyle style = folder.style();
    const QString first = style.defaultHTMLForItem(*feed->items().at(0));
    EXPECT_TRUE(first.contains(QStringLiteral("<title>A &amp; B</title>\n")));
    EXPECT_TRUE(first.contains(QStringLiteral(
        "<div class=\"item_title\"><a href=\"https://example.com/a\">A &amp; B</a>\n</div>\n")));
    // No description div for an empty description, and comments only inside a byline, which needs a date,
    // an author or a category.
    EXPECT_FALSE(first.contains(QStringLiteral("item_description")));
    EXPECT_FALSE(first.contains(QStringLiteral("item_comments")));
    EXPECT_FALSE(first.contains(QStringLiteral("item_source")));
    EXPECT_TRUE(first.contains(QStringLiteral("-//W3C//DTD XHTML 1.0 Transitional//EN")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("</body>\n</html>\n")));

    const QString second = style.defaultHTMLForItem(*feed->items().at(1));
    // A missing title is replaced by fixed words, and without an item link they are not wrapped in
    // an anchor.
    EXPECT_TRUE(second.contains(QStringLiteral("<div class=\"item_title\">No Title\n</div>\n")));
    // Here the description sits directly inside its div, without the line breaks that the
    // [[item_description]] value has.
    EXPECT_TRUE(second.contains(QStringLiteral("<div class=\"item_description\"><p>Text</p></div>\n")));
    EXPECT_TRUE(second.contains(
        QStringLiteral("<div class=\"item_byline\"><span class=\"item_author\">x@example.com</span><span "
                       "class=\"item_comments\">")));
}

// Several fields can supply the same entry, and this fixes which one wins. For the first item the
// iTunes title beats the plain one, content:encoded beats the description, and dc:creator beats
// the channel's iTunes author.
TEST_F(VLPreviewStyleTest, ItemDictionaryOfPodcastsDublinCoreSourcesAndTags)
{
    auto podcast = feedFromRSS(
        QStringLiteral(
            "<title></title><itunes:author>Host</itunes:author>"
            "<item><title>Plain</title><itunes:title>Episode</itunes:title><description>short</description>"
            "<content:encoded>&lt;p&gt;Full&lt;/p&gt;</content:encoded><dc:creator>Writer</dc:creator></item>"
            "<item><title>Summary only</title><itunes:summary>one\ntwo</itunes:summary>"
            "<source url=\"https://example.org/feed\">Elsewhere</source></item>"),
        PodcastNamespaces);
    ASSERT_TRUE(podcast->useiTunesExtension());
    // The iTunes flag is already on after parsing; the Dublin Core flag is set here so that
    // dc:creator is used.
    podcast->setUseDublinCoreExtension(true);
    const VLPreviewItemDict full = VLPreviewStyle::itemDictForItem(*podcast->items().at(0));
    EXPECT_EQ(full.title, QStringLiteral("Episode"));
    EXPECT_EQ(full.descriptionText, QStringLiteral("<p>Full</p>"));
    EXPECT_EQ(full.author, QStringLiteral("Writer"));
    // The channel title is empty, so a fixed name stands in, and with no channel link there is no
    // source URL.
    EXPECT_EQ(full.source, QStringLiteral("Untitled Feed"));
    EXPECT_FALSE(full.sourceURL);

    const VLPreviewItemDict summary = VLPreviewStyle::itemDictForItem(*podcast->items().at(1));
    // Without a description the iTunes summary is used and is given paragraph markup.
    EXPECT_TRUE(summary.descriptionText->startsWith(QStringLiteral("<p>one")));
    // The item's own source element takes precedence over the feed it was read from.
    EXPECT_EQ(summary.source, QStringLiteral("Elsewhere"));
    EXPECT_EQ(summary.sourceURL, QUrl(QStringLiteral("https://example.org/feed")));

    auto blog = feedFromRSS(QStringLiteral("<title>Blog</title><link>https://blog.example.com/</link>"
                                           "<item><title>T</title><category>First</category></item>"));
    const auto item = blog->items().first();
    auto weblog = std::make_shared<VLWeblogItemAttributes>();
    weblog->setTags({QStringLiteral("tag")});
    item->setWeblogAttributes(weblog);
    const VLPreviewItemDict tagged = VLPreviewStyle::itemDictForItem(*item);
    EXPECT_EQ(tagged.source, QStringLiteral("Blog"));
    EXPECT_EQ(tagged.sourceURL, QUrl(QStringLiteral("https://blog.example.com/")));
    // Weblog tags follow the item's own categories, so First is at 0 and tag at 1. Tags have no
    // domain and therefore no link.
    ASSERT_EQ(tagged.categories->size(), 2);
    EXPECT_EQ(tagged.categories->at(1)->name(), QStringLiteral("tag"));
    EXPECT_TRUE(tagged.categories->at(1)->domain().isEmpty());
}

TEST_F(VLPreviewStyleTest, DateInTheLocaleShortForms)
{
    const PreviewStyleFolder folder({{QStringLiteral("template.html"), QStringLiteral("[[item_date]]")}});
    auto feed = feedFromRSS(
        QStringLiteral("<item><title>T</title><pubDate>Sat, 19 Dec 2026 10:30:00 GMT</pubDate></item>"));
    // The expected text is worked out from the parsed date, since local time depends on the
    // machine: 10:30 GMT is already the next day at +14 hours.
    const QDateTime local = feed->items().first()->pubDate().toLocalTime();
    const QLocale locale;
    EXPECT_EQ(folder.style().htmlForItem(*feed->items().first(), false),
              QStringLiteral("<span class=\"item_date\">%1 %2</span>")
                  .arg(locale.toString(local.date(), QLocale::ShortFormat),
                       locale.toString(local.time(), QLocale::ShortFormat))
                  .replace(QLatin1String("&"), QLatin1String("&amp;")));
}

} // namespace
