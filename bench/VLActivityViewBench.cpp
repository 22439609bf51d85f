// Adding a row to the activity window that already holds n rows of publish jobs: the row is made, placed
// below the last one and the window refitted. A row's cost must not grow with the rows above it, so the
// add to 499 rows is set against the add to 9 rows (goal: at most twice as long).
//
// Run: build/bench/velmor_bench --benchmark_filter=ActivityViewAddRow
#include "model/VLFeed.h"
#include "publishing/VLPublishJob.h"
#include "publishing/ui/VLActivityView.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

void BM_ActivityViewAddRow(benchmark::State &state)
{
    const auto rowsBefore = int(state.range(0));
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setTitle(QStringLiteral("Show"));
    QWidget window(nullptr, Qt::Tool);
    auto *view = new VLActivityView;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(400, 74);
    QList<std::shared_ptr<VLPublishJob>> jobs;
    for (int index = 0; index < rowsBefore; ++index) {
        jobs.append(VLPublishJob::publishJobWithFeed(feed));
        view->addJob(jobs.last());
    }
    for (auto _ : state) {
        state.PauseTiming();
        const auto job = VLPublishJob::publishJobWithFeed(feed);
        state.ResumeTiming();
        view->addJob(job);
        state.PauseTiming();
        view->removeJob(job.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rowsBefore"] = rowsBefore;
}

} // namespace

BENCHMARK(BM_ActivityViewAddRow)->Arg(9)->Arg(499)->Unit(benchmark::kMicrosecond);
