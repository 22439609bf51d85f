// Writing a feed that has many stylesheets. Each is a processing instruction before the root element;
// were the root looked up afresh from the start of the document for every one, writing n of them would
// take time in n squared. One iteration writes a feed of n and one of 4n stylesheets, the order
// alternating between iterations; "ratio", the time of 4n over the time of n, stays near 4 while the
// writer is linear.
//
// Goal (reported, not enforced): ratio at most 5 for 4,000 and 16,000. Results: bench/RESULTS.md. CI runs
// only the tiny case, once: velmor_bench --benchmark_filter=Tiny
#include "VLBenchmarkHome.h"

#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeed.h"
#include "model/VLLibraryObject.h"
#include "model/VLXMLStylesheet.h"

#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::shared_ptr<VLFeed> feedWithStylesheets(qsizetype count)
{
    const std::shared_ptr<VLFeed> feed = VLLibraryObject::create<VLFeed>();
    feed->setTitle(QStringLiteral("Styled"));
    QList<std::shared_ptr<VLXMLStylesheet>> stylesheets;
    stylesheets.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        auto stylesheet = std::make_shared<VLXMLStylesheet>();
        stylesheet->setURL(QUrl(QStringLiteral("https://example.com/styles/%1.css").arg(index)));
        stylesheets.append(stylesheet);
    }
    feed->setStylesheets(stylesheets);
    return feed;
}

// Seconds to write the feed, or a negative number when it could not be written.
double writeSeconds(VLFeed &feed, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    if (!VLFeedXMLWriter::writeXMLToFile(feed, path, nullptr))
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_StylesheetWrite(benchmark::State &state)
{
    const qsizetype count = qsizetype(state.range(0));
    const std::shared_ptr<VLFeed> small = feedWithStylesheets(count);
    const std::shared_ptr<VLFeed> large = feedWithStylesheets(4 * count);
    const QString folder =
        QDir(VLBenchmarkHome::sharedHome().librariesFolder()).filePath(QStringLiteral("Stylesheets"));
    if (!QDir().mkpath(folder)) {
        state.SkipWithError("The folder for the written files could not be made.");
        return;
    }
    const QString path = folder + QStringLiteral("/feed.xml");
    double smallTime = 0, largeTime = 0;
    bool smallFirst = true;
    for (auto _ : state) {
        const double first = writeSeconds(smallFirst ? *small : *large, path);
        const double second = writeSeconds(smallFirst ? *large : *small, path);
        if (first < 0 || second < 0) {
            state.SkipWithError("The feed was not written.");
            break;
        }
        smallTime += smallFirst ? first : second;
        largeTime += smallFirst ? second : first;
        state.SetIterationTime(first + second);
        smallFirst = !smallFirst;
    }
    QFile::remove(path);
    const double rounds = double(state.iterations());
    if (rounds == 0 || smallTime == 0)
        return;
    state.counters["n_ms"] = 1000 * smallTime / rounds;
    state.counters["4n_ms"] = 1000 * largeTime / rounds;
    state.counters["ratio"] = largeTime / smallTime;
}

BENCHMARK(BM_StylesheetWrite)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StylesheetWriteTiny(benchmark::State &state)
{
    BM_StylesheetWrite(state);
}

BENCHMARK(BM_StylesheetWriteTiny)->Arg(40)->UseManualTime()->Iterations(1);

} // namespace
