// The publish log under a connection's transcript: lines written from another thread, as the transfer
// queues write them, until the main queue has appended the last one; with the log window showing and without.
#include "publishing/VLPublishLogController.h"
#include "publishing/ui/VLPublishLogWindow.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace {

// A line as long as a typical FTP trace line.
QString traceLine(int n)
{
    return QStringLiteral("< 150 Ok to send data. (transfer %1 of the feed's enclosures)").arg(n);
}

void BM_PublishLogAppend(benchmark::State &state, bool withWindow, int lineCount)
{
    VLPublishLogController &log = VLPublishLogController::sharedLogController();
    std::unique_ptr<VLPublishLogWindow> window;
    if (withWindow) {
        window = std::make_unique<VLPublishLogWindow>(log);
        window->resize(800, 600);
        window->show();
    }
    const QString last = traceLine(lineCount - 1) + QLatin1Char('\n');
    for (auto _ : state) {
        state.PauseTiming();
        log.clear();
        state.ResumeTiming();
        std::thread writer([&log, lineCount] {
            for (int n = 0; n < lineCount; ++n)
                log.writeLineToLog(traceLine(n));
        });
        while (!log.text().endsWith(last))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        writer.join();
    }
    log.clear();
    state.SetItemsProcessed(state.iterations() * lineCount);
}

} // namespace

BENCHMARK_CAPTURE(BM_PublishLogAppend, Lines100k, false, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PublishLogAppend, Lines100kWithWindow, true, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// CI's quick check: the same paths with a thousand lines, once.
BENCHMARK_CAPTURE(BM_PublishLogAppend, Tiny, false, 1000)->Iterations(1);
BENCHMARK_CAPTURE(BM_PublishLogAppend, TinyWithWindow, true, 1000)->Iterations(1);
