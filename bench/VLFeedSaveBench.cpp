// One channel edit of a loaded podcast feed as the user makes it: the setter, which rewrites the feed file,
// then the validation that the library window runs when it hears of the save. Each iteration also has
// libxml2 alone serialise the same file's tree and write its bytes, so that the rewrite is compared with
// the bare work in the same run and on the same disk.
//
// Goals (reported, not enforced): the setter's rewrite within twice the bare serialisation and write, the
// rewrite and the validation after it within three times, and every term at 20,000 items about four times
// its value at 5,000. Results: bench/RESULTS.md. CI runs only
// the tiny cases, once: velmor_bench --benchmark_filter=Tiny
#include "VLPodcastBenchSupport.h"

#include "model/VLFeedImage.h"

#include <QElapsedTimer>
#include <QFile>

#include <functional>

namespace {

using namespace VLPodcastBench;

// Changes one channel value to something else each time it is called; the change rewrites the file.
using ChannelEdit = std::function<void(VLFeed &feed)>;

void measureChannelEdit(benchmark::State &state, const ChannelEdit &edit)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    const XMLDocument document = parsedFeedFile(generator->feedFilePath());
    if (!document) {
        state.SkipWithError("libxml2 could not parse the feed file.");
        return;
    }
    // The first save after loading encodes every item, which the items keep for the saves after it: that
    // one is left out, as the user's edits of a loaded feed after their first are what is measured.
    edit(*feed);
    feed->validate();
    const QString barePath = generator->feedFilePath() + QStringLiteral(".bare");
    double rewrite = 0;
    double validation = 0;
    double bare = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        edit(*feed);
        const qint64 edited = timer.nsecsElapsed();
        feed->validate();
        const qint64 validated = timer.nsecsElapsed();
        state.SetIterationTime(double(validated) / 1e9);

        const bool written = serialiseAndWrite(document.get(), barePath);
        bare += double(timer.nsecsElapsed() - validated) / 1e6;
        rewrite += double(edited) / 1e6;
        validation += double(validated - edited) / 1e6;
        VLLibraryManager::undoManager()->removeAllActions();
        if (!written) {
            state.SkipWithError("The bare copy could not be written.");
            break;
        }
    }
    QFile::remove(barePath);
    const double iterations = double(state.iterations());
    if (iterations == 0)
        return;
    state.counters["rewrite_ms"] = rewrite / iterations;
    state.counters["validate_ms"] = validation / iterations;
    state.counters["bare_ms"] = bare / iterations;
    state.counters["rewrite_per_bare"] = bare > 0 ? rewrite / bare : 0;
    state.counters["rewrite_and_validate_per_bare"] = bare > 0 ? (rewrite + validation) / bare : 0;
}

void BM_SetTitleSaveAndValidate(benchmark::State &state)
{
    measureChannelEdit(state, [](VLFeed &feed) {
        feed.setTitle(feed.title() == QStringLiteral("The Long Show")
                          ? QStringLiteral("The Long Show (Archive)")
                          : QStringLiteral("The Long Show"));
    });
}

// A channel element's setter: the image saves its feed through saveData.
void BM_SetImageTitleSaveAndValidate(benchmark::State &state)
{
    measureChannelEdit(state, [](VLFeed &feed) {
        VLFeedImage &image = *feed.image();
        image.setTitle(image.title() == QStringLiteral("Logo") ? QStringLiteral("Cover")
                                                               : QStringLiteral("Logo"));
    });
}

void saveItemSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void saveOnceTiny(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(TinyItemCount)->Iterations(1)->UseManualTime();
}

BENCHMARK(BM_SetTitleSaveAndValidate)->Apply(saveItemSizes);
BENCHMARK(BM_SetImageTitleSaveAndValidate)->Apply(saveItemSizes);
BENCHMARK(BM_SetTitleSaveAndValidate)->Name("BM_SetTitleSaveAndValidateTiny")->Apply(saveOnceTiny);
BENCHMARK(BM_SetImageTitleSaveAndValidate)->Name("BM_SetImageTitleSaveAndValidateTiny")->Apply(saveOnceTiny);

} // namespace
