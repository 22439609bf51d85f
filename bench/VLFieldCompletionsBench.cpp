// Completing an item editor field on a feed of 5,000 items: the first completion, which reads every item's
// link, and a keystroke after it, which takes the kept values, adds the feed's and the enclosure's address
// and matches the typed text as the field does; against a plain prefix filter over a QStringList of the same
// values made beforehand.
//
// Run: build/bench/velmor_bench --benchmark_filter=FieldCompletions
#include "controls/VLAutoCompleteList.h"
#include "editors/VLItemFieldCompletions.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"

#include <benchmark/benchmark.h>

namespace {

// With item numbers 0 to 4999, the links that start with this text are those of items 12, 120 to
// 129 and 1200 to 1299.
const QString TypedLink = QStringLiteral("https://example.com/items/12");

// The items exist only in memory and their links differ only in the trailing number, so the item
// count alone decides how many links match the typed text.
std::shared_ptr<VLFeed> completionBenchFeed(int itemCount)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setIsLoaded(true);
    feed->setLink(QUrl(QStringLiteral("https://example.com/")));
    for (int index = 0; index < itemCount; ++index) {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setTitle(QStringLiteral("Episode %1").arg(index));
        item->setLink(QUrl(QStringLiteral("https://example.com/items/%1").arg(index)));
        // Inserting at the current count appends, so an item's position equals the number in its
        // title and link.
        feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
    }
    return feed;
}

// prefixFilterBench appends the same two addresses by hand; change both places together, or the
// two sides no longer filter the same values.
VLItemFieldCompletions::Extras completionBenchExtras()
{
    VLItemFieldCompletions::Extras extras;
    extras.feedLink = QUrl(QStringLiteral("https://example.com/"));
    extras.enclosureURL = QUrl(QStringLiteral("https://cdn.example.com/episode.mp3"));
    return extras;
}

// The partial word's length is worked out anew on each call, so it counts towards the time of both
// benchmarks that call this.
QStringList offeredForTypedLink(const QStringList &candidates)
{
    return VLAutoCompleteList::completions(TypedLink, VLAutoCompleteList::partialWordLength(TypedLink), candidates);
}

void firstCompletionBench(benchmark::State &state, int itemCount)
{
    const std::shared_ptr<VLFeed> feed = completionBenchFeed(itemCount);
    const VLItemFieldCompletions::Extras extras = completionBenchExtras();
    qsizetype offered = 0;
    for (auto _ : state) {
        // A new object in each iteration has no values kept from the one before, so every pass
        // reads the items' links again. Moved above the loop, this would measure a keystroke
        // instead.
        VLItemFieldCompletions completions(feed);
        offered = offeredForTypedLink(completions.completionsForKey(QStringLiteral("link"), extras)).size();
        benchmark::DoNotOptimize(offered);
    }
    state.counters["offered"] = double(offered);
}

void keystrokeBench(benchmark::State &state, int itemCount)
{
    const std::shared_ptr<VLFeed> feed = completionBenchFeed(itemCount);
    const VLItemFieldCompletions::Extras extras = completionBenchExtras();
    VLItemFieldCompletions completions(feed);
    // The result is dropped: the call is there to have the link values read before timing starts.
    // Without it the first iteration would pay for that read, and the tiny case, which runs only
    // one, would measure nothing else.
    completions.possibleValuesForFieldWithKey(QStringLiteral("link"));
    qsizetype offered = 0;
    for (auto _ : state) {
        offered = offeredForTypedLink(completions.completionsForKey(QStringLiteral("link"), extras)).size();
        benchmark::DoNotOptimize(offered);
    }
    state.counters["offered"] = double(offered);
}

void prefixFilterBench(benchmark::State &state, int itemCount)
{
    const std::shared_ptr<VLFeed> feed = completionBenchFeed(itemCount);
    QStringList values;
    // The links are turned into strings outside the timed loop, so that the loop holds only the
    // comparison and the copying of matches.
    for (const std::shared_ptr<VLFeedItem> &item : feed->items())
        values.append(item->link().toString(QUrl::FullyEncoded));
    values.append(QStringLiteral("https://example.com/"));
    values.append(QStringLiteral("https://cdn.example.com/episode.mp3"));
    qsizetype offered = 0;
    for (auto _ : state) {
        QStringList matches;
        for (const QString &value : std::as_const(values)) {
            // Only values longer than the typed text count, so item 12's own link is left out:
            // 5,000 items give 10 + 100 = 110 matches, and 50 items give none.
            if (value.size() > TypedLink.size() && value.startsWith(TypedLink, Qt::CaseInsensitive))
                matches.append(value);
        }
        offered = matches.size();
        benchmark::DoNotOptimize(offered);
    }
    state.counters["offered"] = double(offered);
}

void BM_FieldCompletionsFirstCall(benchmark::State &state)
{
    firstCompletionBench(state, 5000);
}

void BM_FieldCompletionsKeystroke(benchmark::State &state)
{
    keystrokeBench(state, 5000);
}

void BM_FieldCompletionsPrefixFilter(benchmark::State &state)
{
    prefixFilterBench(state, 5000);
}

void BM_FieldCompletionsFirstCallTiny(benchmark::State &state)
{
    firstCompletionBench(state, 50);
}

void BM_FieldCompletionsKeystrokeTiny(benchmark::State &state)
{
    keystrokeBench(state, 50);
}

void BM_FieldCompletionsPrefixFilterTiny(benchmark::State &state)
{
    prefixFilterBench(state, 50);
}

} // namespace

BENCHMARK(BM_FieldCompletionsFirstCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldCompletionsKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldCompletionsPrefixFilter)->Unit(benchmark::kMicrosecond);
// One iteration is enough here, as the tiny cases show that the code runs rather than give a
// steady time.
BENCHMARK(BM_FieldCompletionsFirstCallTiny)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_FieldCompletionsKeystrokeTiny)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_FieldCompletionsPrefixFilterTiny)->Unit(benchmark::kMicrosecond)->Iterations(1);
