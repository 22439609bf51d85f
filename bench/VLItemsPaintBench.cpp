// Painting the portrait item list: every page of a large podcast feed's list with previews, through the
// real layout and its row delegate, with previews and cached thumbnails, into an offscreen image, against a
// plain QListView of the same titles with Qt's default delegate painting the same rows, interleaved in one
// run.
//
// Goal (reported, not enforced; results in bench/RESULTS.md): within three times the plain list. CI runs
// only the tiny case, once: velmor_bench --benchmark_filter=Tiny
#include "VLPodcastBenchSupport.h"

#include "feedxml/VLThumbnailManager.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLPortraitItemCellDelegate.h"
#include "librarywindow/VLPortraitItemThumbnails.h"
#include "librarywindow/VLPortraitRowTexts.h"
#include "librarywindow/VLPortraitViewController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>
#include <QStringListModel>

namespace {

using namespace VLPodcastBench;

constexpr int PortraitPaintTinyCount = 200;
// The items share this many pictures, all in the thumbnail cache before painting.
constexpr int PortraitPaintArtworkCount = 50;

// Gives every item an iTunes image and puts each picture in the thumbnail cache.
void cacheItemArtwork(VLFeed &feed)
{
    feed.setUseiTunesExtension(true);
    QImage picture(VLPortraitItemThumbnails::ThumbnailSize, VLPortraitItemThumbnails::ThumbnailSize,
                   QImage::Format_RGB32);
    for (int index = 0; index < PortraitPaintArtworkCount; ++index) {
        picture.fill(QColor::fromHsv(index * 360 / PortraitPaintArtworkCount, 200, 200));
        VLThumbnailManager::sharedManager().addThumbnailToCache(
            picture, QStringLiteral("https://cdn.example/artwork/%1.jpg").arg(index));
    }
    int index = 0;
    for (const std::shared_ptr<VLFeedItem> &item : feed.items())
        item->iTunesAttributes()->setImageURL(QUrl(
            QStringLiteral("https://cdn.example/artwork/%1.jpg").arg(index++ % PortraitPaintArtworkCount)));
}

// Scrolls the view page by page from the top and paints each page into the canvas; answers the pages.
int paintEveryPage(QAbstractItemView &view, QPixmap &canvas)
{
    const int rows = view.model()->rowCount();
    int pages = 0;
    for (int row = 0; row < rows;) {
        const QModelIndex top = view.model()->index(row, 0);
        view.scrollTo(top, QAbstractItemView::PositionAtTop);
        view.viewport()->render(&canvas);
        ++pages;
        // The first row below the page.
        const QModelIndex below = view.indexAt(QPoint(1, view.viewport()->height() - 1));
        row = below.isValid() && below.row() > row ? below.row() + 1 : rows;
    }
    return pages;
}

void BM_ItemsListPortraitPaint(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator =
        generatorFor(state, VLPodcastLibraryGenerator::Content::Searchable);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    feed->feedAttributes()->setShowItemPreviewInList(true);
    feed->feedAttributes()->setShowItemThumbnails(true);
    cacheItemArtwork(*feed);

    VLPortraitViewController portrait(nullptr);
    portrait.setSelectedFeed(feed);
    portrait.resize(700, 800);
    portrait.show();
    VLItemsTableView &table = *portrait.itemsTable();
    const auto &delegate = *static_cast<VLPortraitItemCellDelegate *>(table.itemDelegate());

    QStringList titles;
    for (const std::shared_ptr<VLFeedItem> &item : feed->items())
        titles.append(item->title());
    QStringListModel plainModel(titles);
    QListView plain;
    plain.setModel(&plainModel);
    plain.setUniformItemSizes(true);
    plain.resize(table.viewport()->size());
    plain.show();

    QPixmap canvas(table.viewport()->size());
    // The first scroll also strips every description's markup once; the items keep the plain text.
    QElapsedTimer timer;
    timer.start();
    paintEveryPage(table, canvas);
    state.counters["first_scroll_ms"] = double(timer.nsecsElapsed()) / 1e6;
    const int descriptionReads = delegate.thumbnails().descriptionReadCount();
    const int rowsLaidOut = delegate.rowTexts().madeCount();
    double portrait_ms = 0;
    double plain_ms = 0;
    int portraitPages = 0;
    int plainPages = 0;
    for (auto _ : state) {
        timer.start();
        portraitPages = paintEveryPage(table, canvas);
        const double painted = double(timer.nsecsElapsed()) / 1e6;
        portrait_ms += painted;
        state.SetIterationTime(painted / 1e3);
        timer.start();
        plainPages = paintEveryPage(plain, canvas);
        plain_ms += double(timer.nsecsElapsed()) / 1e6;
    }
    const double iterations = double(state.iterations());
    if (iterations == 0)
        return;
    state.counters["portrait_ms"] = portrait_ms / iterations;
    state.counters["plain_ms"] = plain_ms / iterations;
    state.counters["portrait_per_plain"] = plain_ms > 0 ? portrait_ms / plain_ms : 0;
    state.counters["portrait_pages"] = portraitPages;
    // Per scroll after the first: none of either.
    state.counters["description_reads_per_scroll"] =
        double(delegate.thumbnails().descriptionReadCount() - descriptionReads) / iterations;
    state.counters["rows_laid_out_per_scroll"] =
        double(delegate.rowTexts().madeCount() - rowsLaidOut) / iterations;
    state.counters["plain_pages"] = plainPages;
}

BENCHMARK(BM_ItemsListPortraitPaint)
    ->ArgName("items")
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsListPortraitPaint)
    ->Name("BM_ItemsListPortraitPaintTiny")
    ->ArgName("items")
    ->Arg(PortraitPaintTinyCount)
    ->Iterations(1)
    ->UseManualTime();

} // namespace
