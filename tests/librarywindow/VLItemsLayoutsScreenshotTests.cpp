/*
 * Builds a feed of thirteen items that brings out what the item layouts can draw, shows it in the
 * library window and writes a PNG of the portrait, landscape and seasons layouts, plus one with a
 * row swiped open. The data comes first: titles, episode numbers, dates, cached artwork and
 * validation. The window is then shown and the feed selected, and the pane is switched from layout
 * to layout, with a picture taken after each switch.
 */
#include "VLItemsTestFixture.h"

#include "feedxml/VLThumbnailManager.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLItemsRowSwipeLayer.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLPortraitViewController.h"
#include "model/VLItemEnclosure.h"

#include <QDir>
#include <QTest>

using namespace std::chrono_literals;

// Not a check of its own: a picture of each layout of the item list, with about twelve items, for a
// person to look at.
TEST_F(VLItemsTestFixture, SavesThePicturesOfTheItemLayouts)
{
    QStringList titles;
    // Counts down so that index 0 is episode 12, which agrees with 12 - index below: index 11
    // gives episode 1, and the untitled item at index 12 gets 0.
    for (int number = 12; number >= 1; --number)
        titles.append(QStringLiteral("Episode %1: a conversation about feeds").arg(number));
    // Two seasons of a serial podcast, with previews, one item scheduled and one with a validation error.
    titles.append(QString());
    auto feed = feedWithItems(titles);
    feed->objectInItemsAtIndex(0)->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/episode-12.mp3")));
    feed->setUseiTunesExtension(true);
    feed->iTunesAttributes()->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
    feed->feedAttributes()->setPublishFutureItemsAction(2); // schedule future items
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype index = 0; index < feed->countOfItems(); ++index) {
        const std::shared_ptr<VLFeedItem> &item = feed->objectInItemsAtIndex(index);
        item->setDescriptionText(QStringLiteral("<p>Two people talk about <b>web feeds</b>, what readers do with "
                                                "them and why a podcast needs one.</p>"));
        // Newest first, a day apart and an hour in the past. Index 0 is moved two days ahead after
        // the loop, which makes it the scheduled one.
        item->setPubDate(now.addDays(-index).addSecs(-3600));
        item->iTunesAttributes()->setSeason(index < 6 ? 2 : 1);
        item->iTunesAttributes()->setEpisode(12 - index);
        if (index == 1)
            item->iTunesAttributes()->setEpisodeType(VLiTunesItemAttributes::TrailerEpisode);
    }
    feed->objectInItemsAtIndex(0)->setPubDate(now.addDays(2));
    // Artwork for every other item, cached as if fetched.
    QImage artwork(96, 96, QImage::Format_RGB32);
    artwork.fill(QColor(0x2e, 0x86, 0xc1));
    const QUrl artworkURL(QStringLiteral("https://example.com/artwork.jpg"));
    // The key is the fully encoded text of the URL that the items get below; another spelling
    // would miss the cached picture.
    VLThumbnailManager::sharedManager().addThumbnailToCache(artwork, artworkURL.toString(QUrl::FullyEncoded));
    for (qsizetype index = 0; index < feed->countOfItems(); index += 2)
        feed->objectInItemsAtIndex(index)->iTunesAttributes()->setImageURL(artworkURL);
    feed->feedAttributes()->setShowItemPreviewInList(true);
    feed->feedAttributes()->setShowItemThumbnails(true);
    // The last item already has no title. RSS asks for a title or a description, so without either
    // it gives validate() something to report.
    feed->objectInItemsAtIndex(feed->countOfItems() - 1)->setDescriptionText(QString());
    feed->validate();
    undoManager().removeAllActions();

    window().resize(1100, 700);
    window().showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    window().sidebarController()->selectObject(feed);
    VLLibraryItemsController *pane = window().libraryItemsController();

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    // An ASSERT in here leaves the lambda, not the test, so one failed picture does not keep the
    // later ones from being taken. The short spin lets the window lay out and paint before the
    // grab.
    const auto save = [&](const QString &name) {
        pane->itemsArrayController()->setSelectionIndexes({0});
        pane->itemsArrayController()->refreshView();
        VLTest::spinEventLoop(100ms);
        const QString path = folder + QStringLiteral("/items-%1.png").arg(name);
        ASSERT_TRUE(window().grab().save(path)) << path.toStdString();
    };
    pane->showPortraitPreview();
    save(QStringLiteral("portrait"));
    VLPortraitViewController *portrait = pane->portraitViewController();
    portrait->rowSwipeLayer()->reveal(portrait->itemsTable()->model()->index(2, 0));
    VLTest::spinEventLoop(100ms);
    // Grabbed directly, because save() would select row 0 again and refresh the view while the row
    // is swiped open.
    ASSERT_TRUE(window().grab().save(folder + QStringLiteral("/items-portrait-remove.png")));
    portrait->rowSwipeLayer()->hide();
    pane->showLandscapePreview();
    save(QStringLiteral("landscape"));
    pane->showSeasonsView();
    save(QStringLiteral("seasons"));
}
