/*
 * Checks the text and names that the library window's sheets produce: HTML snippets for web pages,
 * the filename proposed for an export, the remembered reorder choice and the names given to
 * downloaded feeds. The sheets report their end through a callback with an integer, which the
 * tests catch in a local variable starting at -1, so that a missing call shows. The export format
 * lives in the user defaults and the reorder choice in a shared panel, so those tests put both
 * back for the tests that follow.
 */
#include "VLLibraryWindowTestFixture.h"

#include "editing/ui/VLHTMLTextView.h"
#include "librarywindow/VLExportFeedAccessoryViewController.h"
#include "librarywindow/VLReorderItemsPanel.h"
#include "librarywindow/VLWebPageLinksController.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

class VLLibrarySheetsTest : public VLLibraryWindowTestFixture
{
protected:
    // The feed starts as the clean sample and then takes the given title and address. Each call
    // needs its own filename, because the feed is placed in the same folder each time.
    std::shared_ptr<VLFeed> feedTitled(const QString &title, const QString &address, const QString &filename)
    {
        auto feed = placedFeed(*m_folder, filename, CleanFeed);
        feed->setTitle(title);
        feed->feedAttributes()->setSourceURL(QUrl(address));
        undoManager().removeAllActions();
        return feed;
    }
};

TEST_F(VLLibrarySheetsTest, WebPageSnippetsEscapeTheTitleAndCopyWhatTheyShow)
{
    // The first case needs no escaping. The second has special characters in both fields: the & in
    // "?a=1&b=2" becomes &amp; inside the href, and the title's quotes and angle brackets become
    // entities in the attribute as well as in the link text.
    const struct
    {
        QString title;
        QString address;
        QString autoDetect;
        QString link;
    } cases[] = {
        {QStringLiteral("Morning Show"), QStringLiteral("https://example.com/feed.xml"),
         QStringLiteral("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Morning Show\" "
                        "href=\"https://example.com/feed.xml\" />"),
         QStringLiteral("<a href=\"https://example.com/feed.xml\">Subscribe to Morning Show</a>")},
        {QStringLiteral("Tom & \"Jerry\" <Live>"), QStringLiteral("https://example.com/feed.xml?a=1&b=2"),
         QStringLiteral("<link rel=\"alternate\" type=\"application/rss+xml\" "
                        "title=\"Tom &amp; &quot;Jerry&quot; &lt;Live&gt;\" "
                        "href=\"https://example.com/feed.xml?a=1&amp;b=2\" />"),
         QStringLiteral("<a href=\"https://example.com/feed.xml?a=1&amp;b=2\">"
                        "Subscribe to Tom &amp; &quot;Jerry&quot; &lt;Live&gt;</a>")},
    };
    // One sheet serves both cases, so the second also proves that showing it again replaces the
    // earlier snippets.
    VLWebPageLinksController sheet;
    int number = 0;
    for (const auto &snippet : cases) {
        int response = -1;
        sheet.showSheetOnWindow(&window(),
                                feedTitled(snippet.title, snippet.address, QStringLiteral("%1.xml").arg(++number)),
                                [&response](int r) { response = r; });
        EXPECT_EQ(sheet.autoDetectCode(), snippet.autoDetect);
        EXPECT_EQ(sheet.linkCode(), snippet.link);
        EXPECT_EQ(sheet.detectTextView()->toPlainText(), snippet.autoDetect);
        EXPECT_TRUE(sheet.detectTextView()->isReadOnly());

        sheet.findChild<QPushButton *>(QStringLiteral("detectTextViewCopy"))->click();
        // Compared with the view's own text, so that the user pastes exactly what is on display.
        EXPECT_EQ(QApplication::clipboard()->text(), sheet.detectTextView()->toPlainText());
        sheet.findChild<QPushButton *>(QStringLiteral("linkTextViewCopy"))->click();
        EXPECT_EQ(QApplication::clipboard()->text(), sheet.linkTextView()->toPlainText());
        sheet.close();
        // Closing this sheet counts as an ordinary end and reports 1.
        EXPECT_EQ(response, 1);
    }
}

TEST_F(VLLibrarySheetsTest, TheExportNameFollowsTheFormatUntilTheUserTypesOne)
{
    // A format stored earlier would become the starting format, and the check for 0 below would
    // fail.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(
        VLExportFeedAccessoryViewController::LastUsedFeedExportFormatKey);
    auto feed = placedFeed(*m_folder, QStringLiteral("acdc.xml"), CleanFeed);
    feed->setName(QStringLiteral("AC/DC News"));
    QFileDialog panel;
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    VLExportFeedAccessoryViewController accessory;
    EXPECT_EQ(accessory.exportFormat(), 0u);
    accessory.setSavePanel(&panel);
    accessory.setFeed(feed);
    auto name = [&panel] { return VLExportFeedAccessoryViewController::nameInSavePanel(&panel); };
    // Format 0 proposes the feed's own filename. Format 1 builds the name from the feed's name
    // instead, with the slash turned into a hyphen: "AC/DC News" gives "AC-DC News.vlfeed".
    EXPECT_EQ(name(), QStringLiteral("acdc.xml"));
    EXPECT_EQ(accessory.allowableFileTypesForExportFormat(), (QStringList{"xml", "rss"}));

    accessory.setExportFormat(1);
    EXPECT_EQ(name(), QStringLiteral("AC-DC News.vlfeed"));
    EXPECT_EQ(accessory.allowableFileTypesForExportFormat(), QStringList{"vlfeed"});
    EXPECT_EQ(accessory.formatDescription(),
              QStringLiteral("Exports a file containing the XML feed and all settings required to publish the feed."));
    // The choice is stored as soon as it is made, without waiting for the export to go through.
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().integerForKey(
                  VLExportFeedAccessoryViewController::LastUsedFeedExportFormatKey),
              1);
    accessory.setExportFormat(0);
    EXPECT_EQ(name(), QStringLiteral("acdc.xml"));

    // A typed name stays; the dialog gives it the new format's extension.
    panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("mine.xml"));
    accessory.setExportFormat(1);
    // Only the extension changes. Without the typed name, this switch would have proposed "AC-DC
    // News.vlfeed" as before.
    EXPECT_EQ(name(), QStringLiteral("mine.vlfeed"));

    // A new accessory starts with the format last chosen.
    EXPECT_EQ(VLExportFeedAccessoryViewController().exportFormat(), 1u);
    VLUserDefaults::standardUserDefaults().removeObjectForKey(
        VLExportFeedAccessoryViewController::LastUsedFeedExportFormatKey);
}

TEST_F(VLLibrarySheetsTest, TheReorderPanelKeepsItsChoice)
{
    VLReorderItemsPanel &panel = VLReorderItemsPanel::sharedPanel();
    // These starting values hold only while no other test leaves the shared panel changed, which
    // is why the end of this test sets them again.
    EXPECT_EQ(panel.tag(), 1u);
    EXPECT_FALSE(panel.ascending());
    int response = -1;
    panel.showSheetOnWindow(&window(), [&response](int r) { response = r; });
    panel.setTag(0);
    panel.setAscending(true);
    panel.reorderItems();
    EXPECT_EQ(response, 1);
    closeWindow();
    // The window it was shown on is gone; the panel and its choice stay.
    panel.showSheetOnWindow(&window(), [&response](int r) { response = r; });
    EXPECT_EQ(panel.tag(), 0u);
    EXPECT_TRUE(panel.ascending());
    panel.cancel();
    // Cancelling reports 0 where reordering reported 1, so the caller can tell them apart.
    EXPECT_EQ(response, 0);
    panel.setTag(1);
    panel.setAscending(false);
}

TEST_F(VLLibrarySheetsTest, DownloadedFeedsAreNamedAfterTheirTitles)
{
    const QString directory = m_folder->absoluteFilename();
    // Occupies the name feed.xml, so that the last case below has to move on to "feed 1.xml".
    writeFile(directory + QStringLiteral("/feed.xml"), MinimalChannelFile);
    const QString longTitle(300, QChar(0x00e9));
    // The title comes first, then the server filename, then the plain word "feed". A slash becomes
    // a hyphen, and .xml is added unless the name already ends in a feed extension: "News.rss"
    // stays as it is, while the dot in "Dr. Who" does not count as one.
    const struct
    {
        QString title;
        QString serverFilename;
        QString expected;
    } cases[] = {
        {QStringLiteral("A/B"), {}, QStringLiteral("A-B.xml")},
        {QStringLiteral("Dr. Who"), {}, QStringLiteral("Dr. Who.xml")},
        {QStringLiteral("News.rss"), {}, QStringLiteral("News.rss")},
        {QString(), QStringLiteral("podcast.xml"), QStringLiteral("podcast.xml")},
        {QString(), {}, QStringLiteral("feed 1.xml")},
    };
    for (const auto &naming : cases) {
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setTitle(naming.title);
        feed->feedAttributes()->setServerFilename(naming.serverFilename);
        EXPECT_EQ(VLLibraryController::filenameForDownloadedFeed(*feed, directory), naming.expected)
            << naming.title.toStdString();
    }
    // With no title, the server filename is used, but the result has to be a single name inside
    // the folder, not a path that leads out of it.
    auto hostile = VLLibraryObject::create<VLFeed>();
    hostile->feedAttributes()->setServerFilename(QStringLiteral("../../evil.xml"));
    const QString hostileName = VLLibraryController::filenameForDownloadedFeed(*hostile, directory);
    EXPECT_FALSE(hostileName.contains(u'/'));
    EXPECT_TRUE(hostileName.endsWith(QStringLiteral(".xml")));

    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setTitle(longTitle);
    const QString name = VLLibraryController::filenameForDownloadedFeed(*feed, directory);
    EXPECT_TRUE(name.endsWith(QStringLiteral(".xml")));
    // The limit is in bytes, not characters: 300 letters of two bytes each make 600 bytes in
    // UTF-8, which must shrink to at most 249 with the extension still in place.
    EXPECT_LE(name.toUtf8().size(), 255 - 6);
}
