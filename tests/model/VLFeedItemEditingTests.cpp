/*
 * Checks how a feed item's description moves between its stored HTML and the text an editor shows,
 * along with image addresses, autosave URLs and episode numbers. The tests share a feed whose
 * editor format is Markdown, and a helper builds items whose description, stored format and
 * Markdown source may disagree on purpose. Undo is tested by wrapping a change in an explicit
 * group on the fixture's own undo manager. SetUp fixes the Markdown preferences before any test
 * converts text, so the expected strings do not hang on earlier settings.
 */
#include "VLLibraryTestFixture.h"

#include "editing/VLMarkdownExtensions.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLMarkdownStyle.h"
#include "model/VLStringHTMLParagraphs.h"
#include "model/VLStringMarkdown.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"

namespace {

using EpisodeNumbers = std::pair<qint64, qint64>;

// An item storing this value takes its format from the feed. With the Markdown feed made in SetUp
// it resolves to 2, as the "feed's Markdown" row of the first test shows.
constexpr quint64 EditorFormatFollowsFeed = VLFeedAttributes::FollowsDefaultEditorTextFormat;

// Holds what an editing test needs: a loaded Markdown feed and an undo manager that records
// nothing until an item is given it.
class VLFeedItemEditingTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("**"), VLMarkdownStyle::PreferredStrongKey);
        defaults.setObject(QStringLiteral("_"), VLMarkdownStyle::PreferredEmphasisKey);
        for (const QString &key : {VLMarkdownUseAutoLinkedURLs, VLMarkdownUseHardNewLines,
                                   VLMarkdownUseStrikethroughs, VLMarkdownUseTables})
            defaults.setObject(false, key);
        m_feed = VLLibraryObject::create<VLFeed>();
        m_feed->setIsLoaded(true);
        m_feed->feedAttributes()->setEditorTextFormat(VLFeedAttributes::MarkdownFormat);
        // With grouping by event off, a test decides where a step begins and ends, so one undo()
        // takes back exactly what asOneStep wrapped.
        m_undo.setGroupsByEvent(false);
    }

    // The three values are set one by one, with no check that they fit together. This lets a test
    // build an item whose Markdown source no longer matches its HTML. No undo manager is attached
    // yet, so the preparation is not recorded.
    std::shared_ptr<VLFeedItem> itemWith(const QString &description, quint64 storedFormat,
                                         const QString &markdown = {})
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setDescriptionText(description);
        item->itemAttributes()->setEditorTextFormat(storedFormat);
        item->itemAttributes()->setOriginalMarkdownText(markdown);
        return item;
    }

    // One undo step of the change, on the item's undo manager.
    void asOneStep(VLFeedItem &item, const std::function<void()> &change)
    {
        // The manager stays attached after the step. A test that later calls setters outside a
        // group detaches it first.
        item.setUndoManager(&m_undo);
        m_undo.beginUndoGrouping();
        change();
        m_undo.endUndoGrouping();
    }

    std::shared_ptr<VLFeed> m_feed;
    VLUndoManager m_undo;
};

// One row of the first test: what is put on the item, then what the editor must be given and what
// the item must hold afterwards.
struct EditorTextCase
{
    const char *name;
    quint64 storedFormat;
    const char *markdown;
    const char *description;
    const char *text;
    // True when the Markdown source could not be used and the description was turned into plain
    // text instead.
    bool converted;
    // The format reported to the caller. It can differ from the stored one: 7 is reported as 0,
    // and the follows-feed value as 2.
    quint64 format;
    // Differs from storedFormat where asking for the text switches the item to plain text.
    quint64 storedFormatAfter;
};

} // namespace

// Asking for the editor's text is not a pure read. A Markdown source is handed out only while it
// still fits the stored HTML; otherwise the HTML is reduced to plain text and the item's stored
// format becomes 1.
TEST_F(VLFeedItemEditingTest, TheEditorGetsTheDescriptionInItsFormat)
{
    // "*x*" is "<p><em>x</em></p>\n" as HTML; the feed's format is Markdown.
    const char *html = "<p><em>x</em></p>\n";
    // The source "*x*" does not convert to this, so it plays a description that was changed
    // without its Markdown.
    const char *elsewhere = "<p>changed</p><p>elsewhere</p>";
    // Two rows with "*x*" and format 2 show the choice: with the matching HTML the editor gets
    // "*x*" and format 2, with the changed HTML it gets "changed\n\nelsewhere" and format 1.
    // Reducing to plain text removes paragraphs only, which is why one row still has "<em>x</em>".
    // An empty source fits an empty description, so the last row is not converted.
    const EditorTextCase cases[] = {
        {"HTML", 0, "", elsewhere, elsewhere, false, 0, 0},
        {"HTML with a stale source", 0, "*x*", elsewhere, elsewhere, false, 0, 0},
        {"unknown format", 7, "*x*", html, html, false, 0, 7},
        {"plain text", 1, "", elsewhere, "changed\n\nelsewhere", false, 1, 1},
        {"Markdown", 2, "*x*", html, "*x*", false, 2, 2},
        {"feed's Markdown", EditorFormatFollowsFeed, "*x*", html, "*x*", false, 2, EditorFormatFollowsFeed},
        {"Markdown changed elsewhere", 2, "*x*", elsewhere, "changed\n\nelsewhere", true, 1, 1},
        {"feed's Markdown changed elsewhere", EditorFormatFollowsFeed, "*x*", elsewhere, "changed\n\nelsewhere", true, 1, 1},
        {"Markdown without source", 2, "", elsewhere, "changed\n\nelsewhere", true, 1, 1},
        {"feed's Markdown without source", EditorFormatFollowsFeed, "", html, "<em>x</em>", true, 1, 1},
        {"empty Markdown", 2, "", "", "", false, 2, 2},
    };
    for (const EditorTextCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = itemWith(QString::fromUtf8(c.description), c.storedFormat, QString::fromUtf8(c.markdown));
        // Both variables start with values the call must replace: the opposite flag, and a format
        // no row expects. An output left unwritten then fails the test.
        bool converted = !c.converted;
        quint64 format = 99;
        const QString text = item->descriptionTextForEditorWasConverted(&converted, &format);
        EXPECT_EQ(text.toStdString(), c.text);
        // Needed for the empty Markdown row, where comparing the text alone would accept a null
        // string as well.
        EXPECT_FALSE(text.isNull());
        EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(item->itemAttributes()->editorTextFormat(), c.storedFormatAfter);
        // Even where the format was switched, the HTML itself has to stay as it was.
        EXPECT_EQ(item->descriptionText().toStdString(), c.description);
        // The out-parameters are optional.
        EXPECT_EQ(item->descriptionTextForEditorWasConverted(nullptr, nullptr).toStdString(), c.text);
    }
}

// One item goes through all the blocks, so each starts from the state the one before left. The
// HTML is always rewritten from the editor's text, while the Markdown source is kept only for
// format 2.
TEST_F(VLFeedItemEditingTest, StoringTheEditorsTextKeepsHTMLAndMarkdownSource)
{
    const auto item = itemWith(QString(), EditorFormatFollowsFeed);
    const QString markdown = QStringLiteral("An *emphasised* word");
    asOneStep(*item, [&] { item->setDescriptionTextForEditorTextFormat(markdown, 2); });
    EXPECT_EQ(item->descriptionText(), QStringLiteral("<p>An <em>emphasised</em> word</p>\n"));
    EXPECT_EQ(item->itemAttributes()->originalMarkdownText(), markdown);
    // The effective format resolves the follows-feed value, so this holds whether the item stores
    // 2 itself or still follows the Markdown feed.
    EXPECT_EQ(item->itemAttributes()->effectiveEditorTextFormat(), 2u);
    EXPECT_TRUE(m_undo.canUndo());
    // The description's step has no name of its own.
    EXPECT_EQ(m_undo.undoActionName(), QString());

    // The same HTML again: no undo step, the format and source set all the same.
    m_undo.removeAllActions();
    asOneStep(*item, [&] { item->setDescriptionTextForEditorTextFormat(markdown, 2); });
    // The Markdown converts to the HTML already stored, so the group closes without a registered
    // change and there is nothing to undo.
    EXPECT_FALSE(m_undo.canUndo());
    // The calls from here on run outside any undo group, so the item must not register steps.
    item->setUndoManager(nullptr);
    // Emptied so that finding the source again below proves it is written even when the HTML does
    // not change.
    item->itemAttributes()->setOriginalMarkdownText(QString());
    item->setDescriptionTextForEditorTextFormat(markdown, 2);
    EXPECT_EQ(item->itemAttributes()->originalMarkdownText(), markdown);

    // Plain text gets paragraphs and drops the Markdown source.
    item->setDescriptionTextForEditorTextFormat(QStringLiteral("a\n\nb"), 1);
    // The blank line splits the text into two paragraphs and stays between them. Unlike the
    // Markdown result above, there is no newline at the end.
    EXPECT_EQ(item->descriptionText(), QStringLiteral("<p>a</p>\n\n<p>b</p>"));
    EXPECT_EQ(item->itemAttributes()->effectiveEditorTextFormat(), 1u);
    EXPECT_TRUE(item->itemAttributes()->originalMarkdownText().isEmpty());

    // Formats outside 0 to 2 are logged and store the text as it is.
    for (const quint64 format : {quint64(3), quint64(9999), quint64(-1)}) {
        // A new capture for each format keeps the count of one line valid in every round.
        VLLogCapture log;
        item->setDescriptionTextForEditorTextFormat(QStringLiteral("*raw*\n"), format);
        EXPECT_EQ(item->descriptionText(), QStringLiteral("*raw*\n"));
        // A fatal check, because first() must not be called on an empty list.
        ASSERT_EQ(log.lines().size(), 1);
        // The message prints the format as a signed number, so quint64(-1) appears as -1 and not
        // as 18446744073709551615.
        EXPECT_EQ(log.lines().first(),
                  QStringLiteral("Cannot convert description text to format: %1").arg(qint64(format)));
    }
}

// Undo must bring back the HTML, the format and the Markdown source together. Going round twice
// also shows that a redo registers a full undo of its own.
TEST_F(VLFeedItemEditingTest, UndoAndRedoOfAFormatSwitchRestoreEverythingExactly)
{
    struct Switch
    {
        const char *name;
        quint64 format;
        // Makes the text an editor would hold after the switch, from the HTML the item has before
        // it.
        QString (*editorText)(const QString &);
    };
    const Switch switches[] = {
        {"plain text", 1, VLString::stringByRemovingHTMLParagraphsAndLineBreaks},
        {"Markdown", 2, VLString::stringByConvertingHTMLToMarkdown},
    };
    // Chosen so that both switches change the HTML. For plain text the two paragraphs come back
    // with a blank line between them, where the original has none.
    const QString html = QStringLiteral("<p>Hello <b>you</b> and <u>them</u></p><p>Second</p>");
    for (const Switch &change : switches) {
        SCOPED_TRACE(change.name);
        // Steps left by the previous switch belong to another item and must not be undone in this
        // round.
        m_undo.removeAllActions();
        const auto item = itemWith(html, VLFeedAttributes::HTMLFormat);
        const QString text = change.editorText(html);
        asOneStep(*item, [&] { item->setDescriptionTextForEditorTextFormat(text, change.format); });
        const QString newHTML = item->descriptionText();
        // If the HTML came back unchanged, no description step would be registered and the undo
        // checks below would prove nothing.
        ASSERT_NE(newHTML, html);
        const QString newMarkdown = item->itemAttributes()->originalMarkdownText();

        for (int round = 0; round < 2; ++round) {
            m_undo.undo();
            EXPECT_EQ(item->descriptionText(), html);
            // The raw stored value is compared here, since undo has to restore exactly what was
            // there. After redo the effective format is enough.
            EXPECT_EQ(item->itemAttributes()->editorTextFormat(), quint64(VLFeedAttributes::HTMLFormat));
            EXPECT_TRUE(item->itemAttributes()->originalMarkdownText().isEmpty());
            ASSERT_TRUE(m_undo.canRedo());
            m_undo.redo();
            EXPECT_EQ(item->descriptionText(), newHTML);
            EXPECT_EQ(item->itemAttributes()->effectiveEditorTextFormat(), change.format);
            EXPECT_EQ(item->itemAttributes()->originalMarkdownText(), newMarkdown);
        }
    }
}

// Goes the whole way from HTML to Markdown, back to HTML by storing, and again to the editor,
// which must receive the very same Markdown.
TEST_F(VLFeedItemEditingTest, AMarkdownDescriptionOpensAgainAsItsSource)
{
    const auto item = itemWith(QStringLiteral("<p>Intro with <b>bold</b>, a <a href=\"https://example.com/\">link</a> "
                                              "and <u>underline</u>.</p><ul><li>one</li><li>two</li></ul>"),
                               VLFeedAttributes::HTMLFormat);
    const QString markdown = VLString::stringByConvertingHTMLToMarkdown(item->descriptionText());
    item->setDescriptionTextForEditorTextFormat(markdown, VLFeedAttributes::MarkdownFormat);
    // Markdown has no notation for underlining, so the tag has to pass through both conversions as
    // HTML.
    EXPECT_TRUE(item->descriptionText().contains(QStringLiteral("<u>underline</u>")));
    EXPECT_TRUE(item->descriptionText().contains(QStringLiteral("<li>one</li>")));

    // Started as true and 0, the opposite of what is expected, so that the call has to write both.
    bool converted = true;
    quint64 format = 0;
    EXPECT_EQ(item->descriptionTextForEditorWasConverted(&converted, &format), markdown);
    EXPECT_FALSE(converted);
    EXPECT_EQ(format, quint64(VLFeedAttributes::MarkdownFormat));
}

TEST_F(VLFeedItemEditingTest, ImageAddressesComeLargestFirst)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    // Every call replaces the description of the same item, so the addresses must be read from the
    // current text and not remembered from an earlier one.
    const auto urls = [&](const QString &description) {
        item->setDescriptionText(description);
        QStringList addresses;
        for (const QUrl &url : item->imagesURLsFromDescription())
            addresses << url.toString();
        return addresses;
    };
    // The second image is larger in both directions, 300 by 200 against 10 by 10, so it moves to
    // the front. The two tags also differ in their quotes and in how they end.
    EXPECT_EQ(urls(QStringLiteral("<img src=\"http://a.example/1.png\" width=10 height=10> text "
                                  "<img src='https://b.example/2.png' width=300 height=200 />")),
              (QStringList{QStringLiteral("https://b.example/2.png"), QStringLiteral("http://a.example/1.png")}));
    // Quoted sizes read as 0; equal sizes keep their order; the last attribute is read like the others.
    EXPECT_EQ(urls(QStringLiteral("<img src=http://a.example/1.png width=\"300\" height='200'>"
                                  "<img\tsrc=\"http://a.example/2.png\">")),
              (QStringList{QStringLiteral("http://a.example/1.png"), QStringLiteral("http://a.example/2.png")}));
    // A query keeps its "=".
    EXPECT_EQ(urls(QStringLiteral("<img src=\"http://a.example/img.php?id=3&amp;s=2\"/>")),
              QStringList{QStringLiteral("http://a.example/img.php?id=3&amp;s=2")});
    // Capitals, other schemes, no address, addresses that make no URL and a tag without ">" give nothing.
    EXPECT_EQ(urls(QStringLiteral("<IMG SRC=\"http://a.example/1.png\"><img src=\"/local.png\">"
                                  "<img src=\"ftp://a.example/x.png\"><img width=5><img src=\"http://a.example/%zz.png\">"
                                  "<img src=\"http://a.example/late.png\"")),
              QStringList());
    EXPECT_EQ(urls(QString()), QStringList());
}

// Asking for an autosave URL also makes the folder when it is missing. The file name comes from
// the identifier alone, so the answer is the same with or without a feed.
TEST_F(VLFeedItemEditingTest, AutosaveFilesLieInTheAutosaveFolderUnderTheirRecordsIdentifier)
{
    const QString folder = manager().autosavePath();
    // Must be a generated UUID in its original case: its lower-case form is among the identifiers
    // refused at the end.
    const QString identifier = VLString::UUIDString();
    EXPECT_EQ(VLFeedItem::autosaveURLForItemInFeed(m_feed, identifier),
              QUrl::fromLocalFile(folder + u'/' + identifier + QStringLiteral(".vlautosave")));
    const auto item = VLFeedItem::initWithFeed(m_feed);
    // The name uses the identifier of the item's attributes record, not the item's own
    // identifier().
    EXPECT_EQ(item->autosaveURL().fileName(),
              item->itemAttributes()->libraryObjectIdentifier() + QStringLiteral(".vlautosave"));

    // A missing folder is made again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(VLFeedItem::autosaveURLForItemInFeed(nullptr, identifier).toLocalFile(),
              folder + u'/' + identifier + QStringLiteral(".vlautosave"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A file in its place: logged, and the URL answered all the same.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file with the folder's name makes creating the folder fail.
    writeFile(folder, QByteArray("blocking"));
    {
        VLLogCapture log;
        EXPECT_EQ(VLFeedItem::autosaveURLForItemInFeed(m_feed, identifier).toLocalFile(),
                  folder + u'/' + identifier + QStringLiteral(".vlautosave"));
        EXPECT_TRUE(log.lines().filter(QStringLiteral("Error creating autosave folder: ")).size() == 1)
            << log.lines().join(u'\n').toStdString();
    }
    // Left in place, the file could add its folder error to the single log line counted below.
    QFile::remove(folder);

    // An identifier from a file that is not a UUID never names a path.
    for (const QString &hostile : {QStringLiteral("../../escape"), QStringLiteral(""),
                                   identifier.toLower(), QStringLiteral("/etc/passwd")}) {
        VLLogCapture log;
        // A refused identifier gives an empty URL, so callers have to be ready for one.
        EXPECT_TRUE(VLFeedItem::autosaveURLForItemInFeed(m_feed, hostile).isEmpty());
        EXPECT_EQ(log.lines().size(), 1);
    }
}

// The new numbers come from the episodes already in the feed, and only if the feed is a podcast
// and has a season above 0. The same feed is filled step by step to meet these conditions one
// after the other.
TEST_F(VLFeedItemEditingTest, NewEpisodesContinueTheCurrentSeason)
{
    const auto numbers = [](const VLFeedItem &item) {
        return EpisodeNumbers(item.iTunesAttributes()->season(), item.iTunesAttributes()->episode());
    };
    // Starts at season 9, episode 9, which no calculation here produces, so an untouched item can
    // be told from a numbered one.
    const auto newItem = [&] {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->iTunesAttributes()->setSeason(9);
        item->iTunesAttributes()->setEpisode(9);
        return item;
    };
    // A podcast without seasons, or a feed that is no podcast, leaves the new item alone.
    for (const auto &[season, episode] : {EpisodeNumbers(0, 4), EpisodeNumbers(0, 7)}) {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->iTunesAttributes()->setSeason(season);
        item->iTunesAttributes()->setEpisode(episode);
        m_feed->appendReadItem(item);
    }
    m_feed->setUseiTunesExtension(true);
    auto item = newItem();
    item->addSeasonAndEpisodeIfNecessary();
    EXPECT_EQ(numbers(*item), EpisodeNumbers(9, 9));

    // Season 2 has the highest episode number of all, 12. It must not count, since only the
    // highest season is continued: 3 and 8, not 3 and 13.
    for (const auto &[season, episode] : {EpisodeNumbers(3, 5), EpisodeNumbers(3, 7), EpisodeNumbers(2, 12)}) {
        auto episodeItem = VLFeedItem::initWithFeed(m_feed);
        episodeItem->iTunesAttributes()->setSeason(season);
        episodeItem->iTunesAttributes()->setEpisode(episode);
        m_feed->appendReadItem(episodeItem);
    }
    // Now there are seasons but the podcast switch is off, so this is the other condition on its
    // own.
    m_feed->setUseiTunesExtension(false);
    item->addSeasonAndEpisodeIfNecessary();
    EXPECT_EQ(numbers(*item), EpisodeNumbers(9, 9));

    // Season 3 with episode 7 as its highest: season 3, episode 8, as two undoable steps.
    m_feed->setUseiTunesExtension(true);
    item = newItem();
    // The undo manager arrives only here, after newItem set its 9 and 9, so a single undo returns
    // to those values.
    asOneStep(*item, [&] { item->addSeasonAndEpisodeIfNecessary(); });
    EXPECT_EQ(numbers(*item), EpisodeNumbers(3, 8));
    m_undo.undo();
    EXPECT_EQ(numbers(*item), EpisodeNumbers(9, 9));
}
