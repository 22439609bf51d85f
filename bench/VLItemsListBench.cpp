// The item list of the library window on a large podcast feed, with the real list controller, its model
// and an offscreen table and preview: typing a search word letter by letter and deleting it again (each
// keystroke one rearrange and one refresh), the sorts, errors only, and removing 500 items. Each case also
// measures the bare work in the same run: a plain QString::contains loop over the same fields, a
// std::stable_sort of the same item pointers, one serialisation and write of the feed's tree by libxml2.
//
// Goals (reported, not enforced; results in bench/RESULTS.md): a keystroke within 1.5 times the bare
// filter plus the bare sort of its matches; each sort within twice the bare sort; 20,000 items about twice
// 10,000; removing 500 items one feed write, within twice the bare write; the seasons list's rearrange
// within 1.5 times the plain list's. CI runs only the tiny cases,
// once: velmor_bench --benchmark_filter=Tiny
#include "VLPodcastBenchSupport.h"

#include "editing/ui/VLPreviewView.h"
#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLItemsListModel.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLSeasonsItemsArrayController.h"
#include "model/VLFeedItem.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

using namespace VLPodcastBench;
using SortDescriptor = VLItemsArrangement::SortDescriptor;

constexpr int ItemsListTinyCount = 200;
const QString SearchWord = QStringLiteral("interview");

// The list as the window has it: controller, table and preview, offscreen, ten items selected.
template <typename Controller = VLItemsArrayController>
struct VLBenchItemsList
{
    explicit VLBenchItemsList(const std::shared_ptr<VLFeed> &feed)
    {
        table.setModel(controller.model());
        table.setSelectionModel(controller.selectionModel());
        controller.setItemsTable(&table);
        controller.setPreviewView(&preview);
        controller.setSelectedFeed(feed);
        controller.setSelectionIndexes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    }
    Controller controller;
    VLItemsTableView table;
    VLPreviewView preview;
};

// The bare search: the same fields, the same case-blind containment, no list around it.
std::vector<VLFeedItem *> bareMatches(const QList<std::shared_ptr<VLFeedItem>> &items, const QString &text)
{
    std::vector<VLFeedItem *> matches;
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        const bool found = item->title().contains(text, Qt::CaseInsensitive) ||
                           item->descriptionText().contains(text, Qt::CaseInsensitive) ||
                           item->author().contains(text, Qt::CaseInsensitive) ||
                           item->iTunesAttributes()->summary().contains(text, Qt::CaseInsensitive) ||
                           item->iTunesAttributes()->subtitle().contains(text, Qt::CaseInsensitive) ||
                           item->iTunesAttributes()->title().contains(text, Qt::CaseInsensitive) ||
                           item->contentAttributes()->encoded().contains(text, Qt::CaseInsensitive);
        if (found)
            matches.push_back(item.get());
    }
    return matches;
}

std::shared_ptr<VLFeed> searchableFeed(benchmark::State &state, std::unique_ptr<OpenPodcastLibrary> &library)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state, VLPodcastLibraryGenerator::Content::Searchable);
    if (!generator)
        return nullptr;
    library = std::make_unique<OpenPodcastLibrary>(*generator);
    return library->loadedFeed(state);
}

void BM_ItemsListKeystrokes(benchmark::State &state)
{
    std::unique_ptr<OpenPodcastLibrary> library;
    const std::shared_ptr<VLFeed> feed = searchableFeed(state, library);
    if (!feed)
        return;
    VLBenchItemsList<> list(feed);
    QStringList texts;
    for (qsizetype length = 1; length <= SearchWord.size(); ++length)
        texts.append(SearchWord.left(length));
    for (qsizetype length = SearchWord.size() - 1; length >= 0; --length)
        texts.append(SearchWord.left(length));

    double list_ms = 0;
    double bare_ms = 0;
    double slowest_ms = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        double iteration = 0;
        for (const QString &text : std::as_const(texts)) {
            timer.start();
            list.controller.setSearchString(text);
            list.controller.rearrangeObjects();
            list.controller.refreshView();
            const double keystroke = double(timer.nsecsElapsed()) / 1e6;
            iteration += keystroke;
            slowest_ms = std::max(slowest_ms, keystroke);

            timer.start();
            std::vector<VLFeedItem *> matches =
                text.isEmpty() ? std::vector<VLFeedItem *>() : bareMatches(feed->items(), text);
            std::stable_sort(matches.begin(), matches.end(), [](const VLFeedItem *a, const VLFeedItem *b) {
                return a->pubDate() < b->pubDate();
            });
            benchmark::DoNotOptimize(matches.data());
            bare_ms += double(timer.nsecsElapsed()) / 1e6;
        }
        list_ms += iteration;
        state.SetIterationTime(iteration / 1e3);
    }
    const double keystrokes = double(state.iterations() * texts.size());
    if (keystrokes == 0)
        return;
    state.counters["keystroke_ms"] = list_ms / keystrokes;
    state.counters["slowest_keystroke_ms"] = slowest_ms;
    state.counters["bare_ms"] = bare_ms / keystrokes;
    state.counters["keystroke_per_bare"] = bare_ms > 0 ? list_ms / bare_ms : 0;
}

// One sort of the whole feed by the descriptor, against std::stable_sort of the items by the same key.
void measureSort(benchmark::State &state, const SortDescriptor &descriptor, bool errorsOnly)
{
    std::unique_ptr<OpenPodcastLibrary> library;
    const std::shared_ptr<VLFeed> feed = searchableFeed(state, library);
    if (!feed)
        return;
    VLBenchItemsList<> list(feed);
    list.controller.setShowErrorsOnly(errorsOnly);
    const auto bareLess = [&descriptor](const VLFeedItem *a, const VLFeedItem *b) {
        int comparison = 0;
        if (descriptor.key == u"title")
            comparison = a->title().compare(b->title(), descriptor.caseInsensitive ? Qt::CaseInsensitive
                                                                                   : Qt::CaseSensitive);
        else if (descriptor.key == u"pubDate")
            comparison = a->pubDate() < b->pubDate() ? -1 : (b->pubDate() < a->pubDate() ? 1 : 0);
        return descriptor.ascending ? comparison < 0 : comparison > 0;
    };
    double list_ms = 0;
    double bare_ms = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        list.controller.setSortDescriptors({descriptor});
        const double sorted = double(timer.nsecsElapsed()) / 1e6;
        list_ms += sorted;
        state.SetIterationTime(sorted / 1e3);

        std::vector<VLFeedItem *> items;
        items.reserve(size_t(feed->countOfItems()));
        for (const std::shared_ptr<VLFeedItem> &item : feed->items())
            items.push_back(item.get());
        // An item's number is its position in the feed: the bare sort gets it beside the pointer, taken
        // before the clock starts.
        std::vector<std::pair<qsizetype, VLFeedItem *>> numbered;
        if (descriptor.key == u"itemNumber") {
            numbered.reserve(items.size());
            for (VLFeedItem *item : items)
                numbered.emplace_back(qsizetype(numbered.size()) + 1, item);
        }
        timer.start();
        if (descriptor.key == u"itemNumber")
            std::stable_sort(numbered.begin(), numbered.end(), [&descriptor](const auto &a, const auto &b) {
                return descriptor.ascending ? a.first < b.first : b.first < a.first;
            });
        else
            std::stable_sort(items.begin(), items.end(), bareLess);
        benchmark::DoNotOptimize(items.data());
        benchmark::DoNotOptimize(numbered.data());
        bare_ms += double(timer.nsecsElapsed()) / 1e6;
    }
    const double iterations = double(state.iterations());
    if (iterations == 0)
        return;
    state.counters["list_ms"] = list_ms / iterations;
    state.counters["bare_sort_ms"] = bare_ms / iterations;
    state.counters["list_per_bare"] = bare_ms > 0 ? list_ms / bare_ms : 0;
    state.counters["arranged"] = double(list.controller.arrangedObjects().size());
}

void BM_ItemsListSortByNumberDescending(benchmark::State &state)
{
    measureSort(state, {QStringLiteral("itemNumber"), false, false}, false);
}

void BM_ItemsListSortByTitle(benchmark::State &state)
{
    measureSort(state, {QStringLiteral("title"), true, true}, false);
}

void BM_ItemsListSortByDateDescending(benchmark::State &state)
{
    measureSort(state, {QStringLiteral("pubDate"), false, false}, false);
}

// The landscape list's first order: the feed's own.
void BM_ItemsListSortLandscapeDefault(benchmark::State &state)
{
    measureSort(state, VLItemsArrangement::defaultSortDescriptors().first(), false);
}

void BM_ItemsListErrorsOnly(benchmark::State &state)
{
    measureSort(state, {QStringLiteral("pubDate"), false, false}, true);
}

// Removing 500 selected items, once per run on a freshly opened library: the feed writes are counted.
void BM_ItemsListRemove500(benchmark::State &state)
{
    std::unique_ptr<OpenPodcastLibrary> library;
    const std::shared_ptr<VLFeed> feed = searchableFeed(state, library);
    if (!feed)
        return;
    const XMLDocument document = parsedFeedFile(feed->absoluteFilename());
    VLBenchItemsList<> list(feed);
    const int count = std::min(500, int(feed->countOfItems()) / 2);
    measureAgainstBareWrite(
        state, *feed, "remove", [&] { list.controller.removeItems(feed->items().mid(0, count), false); },
        document.get());
    state.counters["removed"] = count;
}

// A whole rearrange of the seasons list (the base arrangement grouped into seasons, header rows and all)
// against the plain list's rearrange of the same items by the same order, and against the plain list sorted
// by date (a base arrangement that sorts, as grouping does), interleaved in one run. With
// yearsAsSeasons the items' seasons are the years 2000-2024 first, which gives 2,024 header rows.
void measureSeasons(benchmark::State &state, bool yearsAsSeasons)
{
    std::unique_ptr<OpenPodcastLibrary> library;
    const std::shared_ptr<VLFeed> feed = searchableFeed(state, library);
    if (!feed)
        return;
    if (yearsAsSeasons) {
        const QList<std::shared_ptr<VLFeedItem>> &items = feed->items();
        for (qsizetype index = 0; index < items.size(); ++index)
            items.at(index)->iTunesAttributes()->setSeason(2000 + index % 25);
    }
    VLBenchItemsList<VLSeasonsItemsArrayController> seasons(feed);
    VLBenchItemsList<> plain(feed);
    // The base arrangement when it sorts: grouping sorts every item too, by date last.
    VLBenchItemsList<> sorted(feed);
    sorted.controller.setSortDescriptors({{QStringLiteral("pubDate"), false, false}});
    double seasons_ms = 0;
    double plain_ms = 0;
    double sorted_ms = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        seasons.controller.rearrangeObjects();
        const double grouped = double(timer.nsecsElapsed()) / 1e6;
        seasons_ms += grouped;
        state.SetIterationTime(grouped / 1e3);
        timer.start();
        plain.controller.rearrangeObjects();
        plain_ms += double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        sorted.controller.rearrangeObjects();
        sorted_ms += double(timer.nsecsElapsed()) / 1e6;
    }
    const double iterations = double(state.iterations());
    if (iterations == 0)
        return;
    state.counters["seasons_ms"] = seasons_ms / iterations;
    state.counters["plain_ms"] = plain_ms / iterations;
    state.counters["sorted_by_date_ms"] = sorted_ms / iterations;
    state.counters["seasons_per_plain"] = plain_ms > 0 ? seasons_ms / plain_ms : 0;
    state.counters["seasons_per_sorted"] = sorted_ms > 0 ? seasons_ms / sorted_ms : 0;
    state.counters["rows"] = double(seasons.controller.arrangedObjects().size());
}

void BM_ItemsListSeasons(benchmark::State &state)
{
    measureSeasons(state, false);
}

void BM_ItemsListSeasonsOfYears(benchmark::State &state)
{
    measureSeasons(state, true);
}

void itemsListSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void itemsListOnce(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(10000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void itemsListTiny(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(ItemsListTinyCount)->Iterations(1)->UseManualTime();
}

BENCHMARK(BM_ItemsListKeystrokes)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListSortByNumberDescending)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListSortByTitle)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListSortByDateDescending)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListSortLandscapeDefault)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListErrorsOnly)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListRemove500)->Apply(itemsListOnce);
BENCHMARK(BM_ItemsListSeasons)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListSeasonsOfYears)->Apply(itemsListSizes);
BENCHMARK(BM_ItemsListKeystrokes)->Name("BM_ItemsListKeystrokesTiny")->Apply(itemsListTiny);
BENCHMARK(BM_ItemsListSortByTitle)->Name("BM_ItemsListSortByTitleTiny")->Apply(itemsListTiny);
BENCHMARK(BM_ItemsListErrorsOnly)->Name("BM_ItemsListErrorsOnlyTiny")->Apply(itemsListTiny);
BENCHMARK(BM_ItemsListRemove500)->Name("BM_ItemsListRemove500Tiny")->Apply(itemsListTiny);
BENCHMARK(BM_ItemsListSeasons)->Name("BM_ItemsListSeasonsTiny")->Apply(itemsListTiny);

} // namespace
