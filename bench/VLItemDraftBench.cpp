// The item editor's draft of an item with a long description, split as the editor splits it: on the main
// thread the copy of the item and the queueing of its write, on the editor's queue the archiving and the
// coordinated write. Each iteration also writes the archive's bytes with a bare QSaveFile, so the shares
// are compared with the plain write in the same run and on the same disk.
//
// Goals (reported, not enforced): the main-thread share within 0.2 times the bare write, the worker's
// share within 2 times it. Results: bench/RESULTS.md. CI runs only the tiny case, once:
// velmor_bench --benchmark_filter=Tiny
#include "VLBenchmarkHome.h"

#include "model/VLFeedItem.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLOperationQueue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

constexpr qint64 DraftDescriptionBytes = 1024 * 1024;
constexpr qint64 TinyDraftDescriptionBytes = 1024;

// A paragraph of HTML repeated up to the size.
QString longDescription(qint64 bytes)
{
    const QString paragraph = QStringLiteral("<p>Show notes with <a href=\"https://example.com/\">a link</a>.</p>\n");
    QString text;
    text.reserve(bytes + paragraph.size());
    while (text.size() < bytes)
        text += paragraph;
    return text;
}

void BM_ItemDraftWrite(benchmark::State &state)
{
    const VLBenchmarkHome &home = VLBenchmarkHome::sharedHome();
    VLFeedItem::registerArchivedClasses();
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(nullptr);
    item->setGuid(QStringLiteral("draft-bench"));
    item->setTitle(QStringLiteral("An episode with long notes"));
    item->setDescriptionText(longDescription(state.range(0)));
    const QString folder = home.librariesFolder() + QStringLiteral("/Drafts");
    QDir().mkpath(folder);
    const QUrl draftURL = QUrl::fromLocalFile(folder + QStringLiteral("/draft-bench.vldraft"));
    const QString barePath = folder + QStringLiteral("/bare.vldraft");

    VLOperationQueue queue(1);
    double mainThread = 0;
    std::atomic<qint64> worker = 0;
    double bare = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const std::shared_ptr<VLFeedItem> draft = item->copy();
        queue.addOperation([draft, draftURL, &worker] {
            QElapsedTimer workerTimer;
            workerTimer.start();
            VLFileCoordinator(nullptr).coordinateWritingItemAtURL(
                draftURL, VLFileCoordinator::WritingNormally, nullptr,
                [&draft](const QUrl &url, VLError *error) { return draft->writeDraftToURL(url, error); });
            worker += workerTimer.nsecsElapsed();
        });
        const qint64 queued = timer.nsecsElapsed();
        queue.waitUntilAllOperationsAreFinished();
        state.SetIterationTime(double(queued) / 1e9);
        mainThread += double(queued) / 1e6;

        QFile archive(draftURL.toLocalFile());
        if (!archive.open(QIODevice::ReadOnly)) {
            state.SkipWithError("The draft was not written.");
            break;
        }
        const QByteArray bytes = archive.readAll();
        timer.start();
        QSaveFile bareFile(barePath);
        if (!bareFile.open(QIODevice::WriteOnly) || bareFile.write(bytes) != bytes.size() || !bareFile.commit()) {
            state.SkipWithError("The bare copy could not be written.");
            break;
        }
        bare += double(timer.nsecsElapsed()) / 1e6;
    }
    const double iterations = double(state.iterations());
    if (iterations == 0 || bare == 0)
        return;
    state.counters["main_ms"] = mainThread / iterations;
    state.counters["worker_ms"] = double(worker.load()) / 1e6 / iterations;
    state.counters["bare_ms"] = bare / iterations;
    state.counters["main_vs_bare"] = mainThread / bare;
    state.counters["worker_vs_bare"] = double(worker.load()) / 1e6 / bare;
}

} // namespace

// A fixed number of iterations: the timed share is small beside the waits, so timing to a minimum would
// repeat the writes for minutes.
BENCHMARK(BM_ItemDraftWrite)
    ->ArgName("bytes")
    ->Arg(DraftDescriptionBytes)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemDraftWrite)
    ->Name("BM_ItemDraftWriteTiny")
    ->ArgName("bytes")
    ->Arg(TinyDraftDescriptionBytes)
    ->Iterations(1)
    ->UseManualTime();
