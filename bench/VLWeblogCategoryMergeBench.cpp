// A weblog's categories and tags merged into a large feed that posts to it, as the weblog manager does after
// every fetch: 200 categories (each merge gives them other addresses, so every category changes) and 100 tags
// into a feed of 5,000 items, 100 of which carry a category named like a tag the first time. Each iteration
// also writes the feed once through its file manager, for the plain write the merge is compared with, and
// counts the merge's writes of the feed file.
//
// Goals (reported, not enforced): one feed-file write per merge ("writes_per_merge" 1) and a merge within
// three times one plain write of the feed ("merge_per_write" <= 3). Results: bench/RESULTS.md. CI runs only
// the tiny case, once: velmor_bench --benchmark_filter=Tiny
#include "VLPodcastBenchSupport.h"

#include "../tests/support/VLFileOpenCounter.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogCategoryMerge.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

using namespace VLPodcastBench;

constexpr int MergedCategoryCount = 200;
constexpr int MergedTagCount = 100;

QList<QVariantMap> weblogCategories(int round)
{
    QList<QVariantMap> categories;
    for (int index = 0; index < MergedCategoryCount; ++index)
        categories.append({{QStringLiteral("categoryName"), QStringLiteral("Topic %1").arg(index)},
                           {QStringLiteral("htmlUrl"), QStringLiteral("https://blog.example/%1/topic-%2").arg(round).arg(index)}});
    return categories;
}

void BM_MergeWeblogCategoriesIntoFeed(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    QStringList tags;
    for (int index = 0; index < MergedTagCount; ++index)
        tags.append(QStringLiteral("tag %1").arg(index));
    // A hundred items carry a tag as a category: the first merge moves them into their weblog tags.
    for (int index = 0; index < MergedTagCount && index < feed->countOfItems(); ++index) {
        auto category = VLCategory::categoryWithName(tags.at(index), QString());
        feed->addItemCategory(category);
        feed->objectInItemsAtIndex(index)->addCategory(category);
    }
    auto weblog = VLWeblog::weblog();
    weblog->setTags(tags);
    const QString folder = QFileInfo(generator->feedFilePath()).absolutePath();
    double merge = 0;
    double plain = 0;
    int writes = 0;
    int round = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // No weblog manager runs here: the record's setter only stores the list, and the merge is called.
        weblog->setCategories(weblogCategories(++round));
        VLFileOpenCounter::start(QFileInfo(folder).absolutePath());
        timer.start();
        VLWeblogCategoryMerge::mergeWeblogIntoFeed(*weblog, *feed);
        const qint64 merged = timer.nsecsElapsed();
        writes += VLFileOpenCounter::writesOfFile(VLFileOpenCounter::stop(), generator->feedFilePath());
        feed->feedXMLFileManager()->saveFeed(nullptr);
        const qint64 written = timer.nsecsElapsed();
        state.SetIterationTime(double(merged) / 1e9);
        merge += double(merged) / 1e6;
        plain += double(written - merged) / 1e6;
    }
    const double iterations = double(state.iterations());
    if (iterations == 0)
        return;
    state.counters["merge_ms"] = merge / iterations;
    state.counters["plain_write_ms"] = plain / iterations;
    state.counters["merge_per_write"] = plain > 0 ? merge / plain : 0;
    state.counters["writes_per_merge"] = double(writes) / iterations;
}

BENCHMARK(BM_MergeWeblogCategoriesIntoFeed)->ArgName("items")->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeWeblogCategoriesIntoFeed)
    ->Name("BM_MergeWeblogCategoriesIntoFeedTiny")
    ->ArgName("items")
    ->Arg(TinyItemCount)
    ->Iterations(1)
    ->UseManualTime();

} // namespace
