// Cut, paste and drop of many items in a large podcast feed, with the real list controller: pasting 200
// copied items, dropping 200 items in the RSS flavour, cutting 200 selected items. Each runs once on a
// freshly opened library; the feed writes are counted, and the bare work is measured in the same run:
// one serialisation and write of the resulting feed's tree by libxml2, as VLFeedSaveBench measures it.
//
// Goals (reported, not enforced; results in bench/RESULTS.md): each operation one feed write and within
// 1.5 times the bare write. CI runs only the tiny cases, once: velmor_bench --benchmark_filter=Tiny
#include "VLPodcastBenchSupport.h"

#include "librarywindow/VLItemDrops.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLItemsTableView.h"
#include "model/VLFeedItem.h"

#include <QMimeData>

#include <functional>

namespace {

using namespace VLPodcastBench;

constexpr int ItemsMoved = 200;
constexpr int PasteboardTinyCount = 20;

// The operation on the list's controller, given the feed and the number of items it takes.
using PasteboardOperation = std::function<void(VLItemsArrayController &controller, VLFeed &feed, int count)>;

void measurePasteboardOperation(benchmark::State &state, const PasteboardOperation &operation)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    VLItemsArrayController controller;
    VLItemsTableView table;
    table.setModel(controller.model());
    table.setSelectionModel(controller.selectionModel());
    controller.setItemsTable(&table);
    controller.setSelectedFeed(feed);
    const int count = std::min(ItemsMoved, int(feed->countOfItems()));
    // The first save after loading encodes every item, which the items keep for the saves after it: that
    // one is left out, as in VLFeedSaveBench.
    feed->save();
    QCoreApplication::processEvents();

    measureAgainstBareWrite(state, *feed, "operation", [&] { operation(controller, *feed, count); });
    state.counters["moved"] = count;
}

// What Paste does with the item type: fresh copies of the copied items at the top of the feed.
void BM_ItemsPasteboardPasteCopies(benchmark::State &state)
{
    measurePasteboardOperation(state, [](VLItemsArrayController &, VLFeed &feed, int count) {
        VLItemDrops::addCopiesOfItems(feed.sharedFeed(), feed.items().mid(0, count), QStringLiteral("Paste"));
    });
}

void BM_ItemsPasteboardDropRSSItems(benchmark::State &state)
{
    measurePasteboardOperation(state, [](VLItemsArrayController &controller, VLFeed &feed, int count) {
        QMimeData data;
        feed.writeItemsToPasteboard(feed.items().mid(0, count), data);
        controller.acceptDrop(data, -1);
    });
}

void BM_ItemsPasteboardCut(benchmark::State &state)
{
    measurePasteboardOperation(state, [](VLItemsArrayController &controller, VLFeed &, int count) {
        QList<qsizetype> rows;
        for (int row = 0; row < count; ++row)
            rows.append(row);
        controller.setSelectionIndexes(rows);
        controller.copySelectedItems(true);
    });
}

void pasteboardOnce(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void pasteboardTiny(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(PasteboardTinyCount)->Iterations(1)->UseManualTime();
}

BENCHMARK(BM_ItemsPasteboardPasteCopies)->Apply(pasteboardOnce);
BENCHMARK(BM_ItemsPasteboardDropRSSItems)->Apply(pasteboardOnce);
BENCHMARK(BM_ItemsPasteboardCut)->Apply(pasteboardOnce);
BENCHMARK(BM_ItemsPasteboardPasteCopies)->Name("BM_ItemsPasteboardPasteCopiesTiny")->Apply(pasteboardTiny);
BENCHMARK(BM_ItemsPasteboardDropRSSItems)->Name("BM_ItemsPasteboardDropRSSItemsTiny")->Apply(pasteboardTiny);
BENCHMARK(BM_ItemsPasteboardCut)->Name("BM_ItemsPasteboardCutTiny")->Apply(pasteboardTiny);

} // namespace
