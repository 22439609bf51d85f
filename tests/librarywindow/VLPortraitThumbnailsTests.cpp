/*
 * Shows that the portrait list picks, fetches and paints a thumbnail for each item. A local HTTP
 * server hands out plain red pictures and logs the requests it gets. The tests put its addresses
 * into item descriptions, show the list, and judge the result by the colour of a pixel and by the
 * number of logged requests. The server lives for the whole suite while the shared thumbnail cache
 * is reset before each test, so requests keep adding up and each counting test uses paths of its
 * own.
 */
#include "VLItemsTestFixture.h"

#include "../feedxml/VLTestMedia.h"
#include "VLHTTPHelperServer.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLThumbnailManager.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLPortraitItemCellDelegate.h"
#include "librarywindow/VLPortraitItemThumbnails.h"
#include "librarywindow/VLPortraitViewController.h"
#include "model/VLItemEnclosure.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {

class VLPortraitThumbnailsTest : public VLItemsTestFixture
{
protected:
    static void SetUpTestSuite()
    {
        // Must exist before any test asks for an address or a count; TearDownTestSuite releases
        // it.
        s_server = new VLHTTPHelperServer;
        QString problem;
        ASSERT_TRUE(s_server->start(QStringLiteral("u"), QStringLiteral("p"), &problem))
            << problem.toStdString();
        // One name per use keeps the counts absolute: a test can expect exactly 0 or 1 requests
        // without subtracting those of earlier tests. The files go into the server's own folder,
        // so red.jpg is reached as /red.jpg.
        for (const QString &name :
             {QStringLiteral("red.jpg"), QStringLiteral("off.jpg"), QStringLiteral("never.jpg")})
            VLTestMedia::makeJPEG(s_server->documentFolder(), name, 200, 200, QStringLiteral("red"));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        VLItemsTestFixture::SetUp();
        // The manager is shared by the whole process. A picture or a failure remembered from an
        // earlier test would suppress the request that the next one waits for.
        VLThumbnailManager::sharedManager().resetCache();
        settle();
    }

    // Counts over the whole log, not just the current test, and matches the path exactly. Each
    // comparison adds 0 or 1.
    static int requestsFor(const QString &path)
    {
        int count = 0;
        for (const QJsonObject &request : s_server->requests())
            count += request.value(QStringLiteral("path")).toString() == path;
        return count;
    }

    // The portrait list of the feed with previews and thumbnails on, shown.
    void showList(VLPortraitViewController &layout, const std::shared_ptr<VLFeed> &feed)
    {
        // Both switches are set before the feed is selected, so the list is first painted with
        // thumbnails already allowed.
        feed->feedAttributes()->setShowItemPreviewInList(true);
        feed->feedAttributes()->setShowItemThumbnails(true);
        layout.setSelectedFeed(feed);
        layout.resize(500, 400);
        layout.show();
        // An unexposed window may not paint, and the tests rely on painting. A failure here
        // returns from this helper only, not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
        settle();
    }

    // Whether the row's thumbnail place shows red (the served picture's colour).
    static bool showsRedThumbnail(VLItemsTableView &table, int row)
    {
        // The row's rectangle is in viewport coordinates, the same as those of the grabbed image,
        // so the centre of the thumbnail place can be used directly as a pixel position.
        const QRect place =
            VLPortraitItemCellDelegate::thumbnailRect(table.visualRect(table.model()->index(row, 0)));
        // Grabbing paints the viewport afresh, so polling this function both looks at the row and
        // gives it another chance to draw. The colour limits leave room for JPEG and scaling
        // losses.
        const QColor centre = table.viewport()->grab().toImage().pixelColor(place.center());
        return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
    }

    static VLHTTPHelperServer *s_server;
};

VLHTTPHelperServer *VLPortraitThumbnailsTest::s_server = nullptr;

} // namespace

// The first candidate wins: web images of the description, largest first; only then the iTunes image of an
// iTunes feed, then the media thumbnail of a Media RSS feed. Local, data and malformed images never count.
TEST_F(VLPortraitThumbnailsTest, CandidatesComeFromTheDescriptionThenITunesThenMediaRSS)
{
    auto feed = feedWithItems({QStringLiteral("A")});
    VLFeedItem &item = *feed->items().first();
    feed->setUseiTunesExtension(true);
    feed->setUseMediaExtension(true);
    // Both fallback images stay set for all cases; the extension switches alone decide whether
    // they count.
    item.iTunesAttributes()->setImageURL(QUrl(QStringLiteral("https://example.com/itunes.jpg")));
    item.mediaAttributes()->setThumbnailURL(QUrl(QStringLiteral("https://example.com/media.jpg")));
    VLItemsTableView table;
    VLPortraitItemThumbnails thumbnails(&table);
    const QUrl itunes(QStringLiteral("https://example.com/itunes.jpg"));
    const QUrl media(QStringLiteral("https://example.com/media.jpg"));
    struct Case
    {
        QString description;
        bool iTunes;
        bool mediaRSS;
        QList<QUrl> expected;
    };
    // In the first case the big picture is written second but must come first: 300 x 200 against
    // 10 x 10. It also has both extensions on, yet neither fallback is listed. The second has only
    // unusable images, so iTunes wins over Media RSS. The fourth has an unclosed tag, and the last
    // a relative address with both extensions off, which leaves nothing.
    const QList<Case> cases{
        {QStringLiteral("<p><img src=\"http://a.example/small.png\" width=10 height=10>"
                        "<img src=\"https://a.example/big.png\" width=300 height=200 /></p>"),
         true,
         true,
         {QUrl(QStringLiteral("https://a.example/big.png")),
          QUrl(QStringLiteral("http://a.example/small.png"))}},
        {QStringLiteral("<img src=\"file:///etc/passwd\"><img src=\"data:image/png;base64,AAAA\">"),
         true,
         true,
         {itunes}},
        {QStringLiteral("<p>no pictures</p>"), false, true, {media}},
        {QStringLiteral("<img src=\"http://a.example/x.png\""), false, true, {media}},
        {QStringLiteral("<img src=\"/relative.png\">"), false, false, {}},
    };
    for (const Case &c : cases) {
        item.setDescriptionText(c.description);
        feed->setUseiTunesExtension(c.iTunes);
        feed->setUseMediaExtension(c.mediaRSS);
        EXPECT_EQ(thumbnails.thumbnailCandidates(item), c.expected) << c.description.toStdString();
    }
    // The description is read once until it changes.
    const int reads = thumbnails.descriptionReadCount();
    thumbnails.thumbnailCandidates(item);
    EXPECT_EQ(thumbnails.descriptionReadCount(), reads);
    item.setDescriptionText(QStringLiteral("<img src=\"https://a.example/new.png\">"));
    EXPECT_EQ(thumbnails.thumbnailCandidates(item),
              QList<QUrl>{QUrl(QStringLiteral("https://a.example/new.png"))});
    EXPECT_EQ(thumbnails.descriptionReadCount(), reads + 1);
}

// A description's picture served on loopback arrives and repaints its row; one that fails leaves its row
// without a thumbnail and is asked for again only after the cache was reset, which reloads the list.
TEST_F(VLPortraitThumbnailsTest, ALoopbackPictureArrivesAndAFailureWaitsForAReset)
{
    auto feed = feedWithItems({QStringLiteral("Served"), QStringLiteral("Missing")});
    feed->items().at(0)->setDescriptionText(
        QStringLiteral("<img src=\"%1\">").arg(s_server->url(QStringLiteral("/red.jpg")).toString()));
    feed->items().at(1)->setDescriptionText(
        QStringLiteral("<img src=\"%1\">").arg(s_server->url(QStringLiteral("/status/404")).toString()));
    VLPortraitViewController layout(nullptr);
    showList(layout, feed);
    VLItemsTableView &table = *layout.itemsTable();
    EXPECT_TRUE(VLTest::waitUntil([&] { return showsRedThumbnail(table, 0); }));
    // Row 1 may look empty just because its request is still running. Waiting until no operation
    // is left makes the missing thumbnail below mean a failed one.
    EXPECT_TRUE(VLTest::waitUntil([] { return VLThumbnailManager::sharedManager().operationCount() == 0; }));
    EXPECT_FALSE(showsRedThumbnail(table, 1));
    // The wait above may have painted the rows many times, yet each address must have been asked
    // for once.
    EXPECT_EQ(requestsFor(QStringLiteral("/red.jpg")), 1);
    EXPECT_EQ(requestsFor(QStringLiteral("/status/404")), 1);

    // Painting again asks nothing: the picture is cached, the failure remembered.
    table.viewport()->repaint();
    settle();
    EXPECT_EQ(requestsFor(QStringLiteral("/red.jpg")), 1);
    EXPECT_EQ(requestsFor(QStringLiteral("/status/404")), 1);

    VLThumbnailManager::sharedManager().resetCache();
    // This wait only reads the log and paints nothing itself, so the second request has to come
    // from the list reloading after the reset.
    EXPECT_TRUE(VLTest::waitUntil([&] { return requestsFor(QStringLiteral("/status/404")) == 2; }));
    EXPECT_TRUE(VLTest::waitUntil([&] { return showsRedThumbnail(table, 0); }));
    // One request before the reset and one after it: the cached picture was dropped along with the
    // remembered failure.
    EXPECT_EQ(requestsFor(QStringLiteral("/red.jpg")), 2);
}

// Without the preview, or with thumbnails off, a row shows and asks for no thumbnail.
TEST_F(VLPortraitThumbnailsTest, NoThumbnailWithoutBothSwitches)
{
    auto feed = feedWithItems({QStringLiteral("Served")});
    feed->items().at(0)->setDescriptionText(
        QStringLiteral("<img src=\"%1\">").arg(s_server->url(QStringLiteral("/off.jpg")).toString()));
    VLPortraitViewController layout(nullptr);
    showList(layout, feed);
    VLItemsTableView &table = *layout.itemsTable();
    // Proves that the thumbnail can appear in this setup; otherwise the checks for its absence
    // below would pass for no reason.
    ASSERT_TRUE(VLTest::waitUntil([&] { return showsRedThumbnail(table, 0); }));
    feed->feedAttributes()->setShowItemPreviewInList(false);
    settle();
    EXPECT_FALSE(showsRedThumbnail(table, 0));
    // Swaps the switches instead of turning both off, so each one is shown to hide the thumbnail
    // on its own.
    feed->feedAttributes()->setShowItemPreviewInList(true);
    feed->feedAttributes()->setShowItemThumbnails(false);
    settle();
    EXPECT_FALSE(showsRedThumbnail(table, 0));

    auto other = feedWithItems({QStringLiteral("Other")}, QStringLiteral("other.xml"));
    other->items().at(0)->setDescriptionText(
        QStringLiteral("<img src=\"%1\">").arg(s_server->url(QStringLiteral("/never.jpg")).toString()));
    // Set before the feed is selected, so this list is at no time shown with both switches on and
    // even one early request would count as an error.
    other->feedAttributes()->setShowItemPreviewInList(false);
    other->feedAttributes()->setShowItemThumbnails(true);
    layout.setSelectedFeed(other);
    settle();
    // Forces a paint, the moment at which a thumbnail could be asked for; without it a count of 0
    // would say little.
    table.viewport()->grab();
    EXPECT_TRUE(VLTest::waitUntil([] { return VLThumbnailManager::sharedManager().operationCount() == 0; }));
    EXPECT_EQ(requestsFor(QStringLiteral("/never.jpg")), 0);
}

// Without a candidate the row shows the thumbnail of its enclosure file: an MP3's cover art.
TEST_F(VLPortraitThumbnailsTest, WithoutACandidateTheEnclosureCoverShows)
{
    const QString folder = s_server->documentFolder();
    const QString cover =
        VLTestMedia::makeJPEG(folder, QStringLiteral("cover.jpg"), 300, 300, QStringLiteral("red"));
    // The arguments are ffmpeg options: the cover is a further input, the sound is taken from the
    // first input and the picture from the second, copied without encoding it again and marked as
    // attached cover art.
    const QString song = VLTestMedia::makeTone(
        folder, QStringLiteral("song.mp3"),
        {QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"),
         QStringLiteral("1:v"), QStringLiteral("-c:v"), QStringLiteral("copy"),
         QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")});
    auto feed = feedWithItems({});
    auto item = VLFeedItem::feedItemWithFeed(feed, QUrl::fromLocalFile(song));
    item->setTitle(QStringLiteral("Song"));
    // The enclosure gets a web address, but the cover has to come from the local file: the item
    // keeps its upload, as checked below, and nothing serves this address.
    item->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/song.mp3")));
    feed->insertObjectInItemsAtIndex(item, 0);
    settle();
    ASSERT_TRUE(item->itemAttributes()->enclosureUpload());
    VLPortraitViewController layout(nullptr);
    showList(layout, feed);
    // The item was given no description and no image address, so red here can only be the cover
    // inside the MP3.
    EXPECT_TRUE(VLTest::waitUntil([&] { return showsRedThumbnail(*layout.itemsTable(), 0); }));
}
