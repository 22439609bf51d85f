// Another computer's burst through a synchronised folder, taken in by an open library: a second process
// rewrites item records of many feeds and adds device records, each written as sync tools write (into a
// temporary dot-file, renamed into place), while the library manager presents the package. Measured per
// burst: the time from the writer's first write to the main thread's last block that took the burst in,
// the main-queue blocks run meanwhile, and the files the library read.
//
// Beside it, in the same iteration and with the library closed, a bare inotify loop that takes the same
// burst in: it watches the same folders and reads each file renamed into place once, nothing more (no
// property list decoded, no debounce). Which side goes first alternates from iteration to iteration.
//
// CI runs only the tiny case, once: velmor_bench --benchmark_filter=Tiny
#include "../tests/support/VLFileOpenCounter.h"
#include "VLBenchmarkHome.h"
#include "VLLibraryPackageGenerator.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLMainQueueBatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Longer than any burst takes here; a side that has not taken its burst in by then failed.
constexpr auto BurstTimeout = std::chrono::seconds(20);
// The wait after a library is opened or a burst taken in, for the changes still under way to land.
constexpr auto SettleTime = std::chrono::milliseconds(500);
// The library manager's batch window (VLMainQueueBatch), for the count of windows a burst spans.
constexpr double BatchWindowMs = 100;

// The other computer. Arguments: the package, the burst's tag, the records to rewrite per feed, the
// device records to add, the record format version. Prepares every file first, then writes them in one
// burst; prints the monotonic clock at its first and after its last write, in nanoseconds.
const QString BurstWriterScript = QStringLiteral(R"(
import os, plistlib, sys, time, uuid
package, tag = sys.argv[1], sys.argv[2]
per_feed, devices, version = (int(argument) for argument in sys.argv[3:6])
writes = []
feed_data = os.path.join(package, 'Feed Data')
for feed in sorted(os.listdir(feed_data)):
    folder = os.path.join(feed_data, feed, 'Item Attributes')
    for name in sorted(n for n in os.listdir(folder) if n.endswith('.vlitem'))[:per_feed]:
        path = os.path.join(folder, name)
        with open(path, 'rb') as f:
            record = plistlib.load(f)
        record['originalMarkdownText'] = tag
        writes.append((path, plistlib.dumps(record, fmt=plistlib.FMT_BINARY)))
for i in range(devices):
    device = str(uuid.uuid4()).upper()
    record = {'libraryObjectIdentifier': str(uuid.uuid4()).upper(), 'libraryObjectAppVersion': version,
              'deviceIdentifier': device, 'deviceName': '%s computer %d' % (tag, i)}
    writes.append((os.path.join(package, 'Devices', device + '.vldevice'),
                   plistlib.dumps(record, fmt=plistlib.FMT_BINARY)))
first = time.monotonic_ns()
for path, data in writes:
    folder, name = os.path.split(path)
    temporary = os.path.join(folder, '.' + name + '.part')
    with open(temporary, 'wb') as f:
        f.write(data)
    os.rename(temporary, path)
print(first, time.monotonic_ns())
)");

struct BurstShape
{
    int feeds;
    int itemsPerFeed;
    int rewrittenPerFeed;
    int devices;
    bool feedsLoaded;

    int files() const { return feeds * rewrittenPerFeed + devices; }
};

// The library folder of the shape, written on first use and kept for the rest of the run (the bursts
// change it as they go); empty, with the error, when it cannot be written.
QString burstLibraryFolder(const BurstShape &shape, VLError *error)
{
    static std::map<std::pair<int, int>, QString> written;
    const auto found = written.find({shape.feeds, shape.itemsPerFeed});
    if (found != written.end())
        return found->second;
    const QString folder = QDir(VLBenchmarkHome::sharedHome().librariesFolder())
                               .filePath(QStringLiteral("sync bursts in %1 feeds of %2 items")
                                             .arg(shape.feeds)
                                             .arg(shape.itemsPerFeed));
    if (!VLLibraryPackageGenerator(shape.feeds, shape.itemsPerFeed).writeLibrary(folder, error))
        return {};
    written.emplace(std::make_pair(shape.feeds, shape.itemsPerFeed), folder);
    return folder;
}

// The folders a burst writes into: "Devices" and every feed's "Item Attributes".
QStringList burstFolders(const QString &package)
{
    QStringList folders{package + QStringLiteral("/Devices")};
    const QDir feedData(package + QStringLiteral("/Feed Data"));
    for (const QString &feed : feedData.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.append(feedData.filePath(feed) + QStringLiteral("/Item Attributes"));
    return folders;
}

SteadyClock::time_point fromMonotonicNanoseconds(qint64 nanoseconds)
{
    return SteadyClock::time_point(std::chrono::nanoseconds(nanoseconds));
}

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Starts the writer; the main thread's event loop keeps running while it writes.
void startBurstWriter(QProcess &writer, const QString &package, const QString &tag, const BurstShape &shape)
{
    writer.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), BurstWriterScript, package, tag,
                  QString::number(shape.rewrittenPerFeed), QString::number(shape.devices),
                  QString::number(VLLibraryObject::ObjectFormatVersion)});
}

// When the writer wrote its first file and when it had written its last.
struct BurstTimes
{
    SteadyClock::time_point first;
    SteadyClock::time_point last;
};

// The writer's times; null time points, with the reason, when it failed.
BurstTimes burstTimes(QProcess &writer, QString *problem)
{
    // A writer that has ended already answers false to waitForFinished.
    if (writer.state() != QProcess::NotRunning)
        writer.waitForFinished(int(std::chrono::milliseconds(BurstTimeout).count()));
    if (writer.state() != QProcess::NotRunning || writer.exitStatus() != QProcess::NormalExit ||
        writer.exitCode() != 0) {
        *problem =
            QStringLiteral("the burst writer failed: ") + QString::fromUtf8(writer.readAllStandardError());
        return {};
    }
    const QList<QByteArray> times = writer.readAllStandardOutput().trimmed().split(' ');
    return {fromMonotonicNanoseconds(times.value(0).toLongLong()),
            fromMonotonicNanoseconds(times.value(1).toLongLong())};
}

// What one side measured of a burst: from the writer's first write to the side's last step, and from its
// last write to that step.
struct SideTimes
{
    double milliseconds = 0;
    double afterLastWriteMs = 0;
    double writerMs = 0;

    bool measure(const BurstTimes &burst, SteadyClock::time_point end)
    {
        if (burst.first == SteadyClock::time_point())
            return false;
        milliseconds = millisecondsBetween(burst.first, end);
        afterLastWriteMs = millisecondsBetween(burst.last, end);
        writerMs = millisecondsBetween(burst.first, burst.last);
        return true;
    }
};

// Runs the main thread's event loop until the condition holds, checking it every millisecond; false on
// timing out.
bool runEventLoopUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer elapsed;
    elapsed.start();
    bool held = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        held = condition();
        if (held || elapsed.elapsed() > timeout.count())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
    return held;
}

void runEventLoopFor(std::chrono::milliseconds duration)
{
    runEventLoopUntil([] { return false; }, duration);
}

// Counts the blocks posted to the main queue (VLMainQueue::post sends them to the application object).
class VLMainQueueBlockCounter : public QObject
{
public:
    VLMainQueueBlockCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~VLMainQueueBlockCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    int blocks() const { return m_blocks; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall)
            ++m_blocks;
        return false;
    }

private:
    int m_blocks = 0;
};

struct ModelBurst
{
    SideTimes times;
    int mainQueueBlocks = 0;
    int batchTurns = 0;
    qint64 fileReads = 0;
    qint64 filesRead = 0;
    int mostReadsOfAFile = 0;
};

// How many of the library's item records carry the burst's tag.
qsizetype recordsTagged(const VLLibrary &library, const QString &tag)
{
    qsizetype tagged = 0;
    for (const auto &feed : library.rootFolder()->allFeeds()) {
        for (const auto &record : feed->feedAttributes()->itemAttributes())
            tagged += record->originalMarkdownText() == tag;
    }
    return tagged;
}

// The library side: opens the library (and its feeds, when asked) and presents its package as the
// application does, lets the burst come, and follows the main thread's batch turns until the library holds
// all of it.
bool takeInBurstWithLibrary(const QString &package, const QString &tag, const BurstShape &shape,
                            ModelBurst *result, QString *problem)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    VLError error;
    if (!manager.loadLibrary(QUrl::fromLocalFile(manager.libraryFilePath()), &error)) {
        *problem = QStringLiteral("loadLibrary failed: ") + error.toString();
        return false;
    }
    const std::shared_ptr<VLLibrary> library = manager.library();
    // Feeds in use, as after the user opened them, when the shape asks for it: a loaded feed's item
    // records present their own files; those of a feed not loaded are heard through their feed.
    const QList<std::shared_ptr<VLFeed>> feedsToLoad =
        shape.feedsLoaded ? library->rootFolder()->allFeeds() : QList<std::shared_ptr<VLFeed>>();
    for (const auto &feed : feedsToLoad) {
        if (!feed->loadData(&error)) {
            *problem = QStringLiteral("loadData failed: ") + error.toString();
            return false;
        }
    }
    manager.startPresentingLibraryPackage();
    runEventLoopFor(SettleTime);
    const qsizetype devicesBefore = library->countOfDevices();
    VLMainQueueBatch &batch = VLMainQueueBatch::shared();
    const int turnsBefore = batch.blocksRun();

    VLFileOpenCounter::start(package);
    QProcess writer;
    std::optional<VLMainQueueBlockCounter> blocks(std::in_place);
    startBurstWriter(writer, package, tag, shape);
    // The library holds the burst once a batch turn ends with every record and device in: the turn is
    // noticed within a millisecond of its end.
    int turnsSeen = turnsBefore;
    SteadyClock::time_point lastTurn;
    const bool complete = runEventLoopUntil(
        [&] {
            const int turns = batch.blocksRun();
            if (turns == turnsSeen)
                return false;
            turnsSeen = turns;
            lastTurn = SteadyClock::now();
            return library->countOfDevices() == devicesBefore + shape.devices &&
                   recordsTagged(*library, tag) == qsizetype(shape.feeds) * shape.rewrittenPerFeed;
        },
        BurstTimeout);
    // Anything the burst still causes counts too.
    runEventLoopFor(SettleTime);
    result->mainQueueBlocks = blocks->blocks();
    blocks.reset();
    const VLFileOpenCounter::Counts opened = VLFileOpenCounter::stop();
    result->batchTurns = batch.blocksRun() - turnsBefore;
    const BurstTimes burst = burstTimes(writer, problem);
    manager.stopPresentingLibraryPackage();
    const bool closed = manager.closeLibrary(&error);
    QCoreApplication::processEvents();
    if (!complete) {
        *problem = QStringLiteral("the library did not take the burst in: %1 of %2 devices, %3 of %4 records")
                       .arg(library->countOfDevices() - devicesBefore)
                       .arg(shape.devices)
                       .arg(recordsTagged(*library, tag))
                       .arg(shape.feeds * shape.rewrittenPerFeed);
        return false;
    }
    if (!result->times.measure(burst, lastTurn))
        return false;
    if (!closed) {
        *problem = QStringLiteral("closeLibrary failed: ") + error.toString();
        return false;
    }
    result->filesRead = opened.reads.size();
    for (const int reads : opened.reads) {
        result->fileReads += reads;
        result->mostReadsOfAFile = std::max(result->mostReadsOfAFile, reads);
    }
    return true;
}

// The bare side: one thread that watches the burst's folders with inotify and reads each file renamed
// into place once; answers the time of its last read.
bool takeInBurstBare(const QString &package, const QString &tag, const BurstShape &shape, SideTimes *times,
                     QString *problem)
{
    const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify < 0) {
        *problem = QStringLiteral("inotify_init1 failed");
        return false;
    }
    QHash<int, QByteArray> watchedFolders;
    for (const QString &folder : burstFolders(package))
        watchedFolders.insert(
            ::inotify_add_watch(inotify, QFile::encodeName(folder).constData(), IN_MOVED_TO),
            QFile::encodeName(folder));

    std::atomic<int> reads{0};
    SteadyClock::time_point lastRead;
    const int expected = shape.files();
    std::thread reader([&] {
        alignas(struct inotify_event) char buffer[64 * 1024];
        QByteArray contents(64 * 1024, Qt::Uninitialized);
        const SteadyClock::time_point deadline = SteadyClock::now() + BurstTimeout;
        while (reads < expected && SteadyClock::now() < deadline) {
            struct pollfd ready = {inotify, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t length = ::read(inotify, buffer, sizeof buffer);
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + offset);
                offset += ssize_t(sizeof(struct inotify_event) + event->len);
                if (!event->len || event->name[0] == '.')
                    continue;
                const QByteArray path = watchedFolders.value(event->wd) + '/' + event->name;
                QFile file(QFile::decodeName(path));
                if (file.open(QIODevice::ReadOnly))
                    file.read(contents.data(), contents.size());
                ++reads;
            }
        }
        lastRead = SteadyClock::now();
    });
    QProcess writer;
    startBurstWriter(writer, package, tag, shape);
    const BurstTimes burst = burstTimes(writer, problem);
    reader.join();
    ::close(inotify);
    if (reads < expected) {
        *problem = QStringLiteral("the bare loop saw %1 of %2 files").arg(reads.load()).arg(expected);
        return false;
    }
    return times->measure(burst, lastRead);
}

void syncBurst(benchmark::State &state)
{
    const BurstShape shape{int(state.range(0)), int(state.range(1)), int(state.range(2)), int(state.range(3)),
                           state.range(4) != 0};
    if (!VLBenchmarkHome::sharedHome().isValid()) {
        state.SkipWithError("Couldn't make the temporary home folder.");
        return;
    }
    VLError error;
    const QString folder = burstLibraryFolder(shape, &error);
    if (folder.isEmpty()) {
        state.SkipWithError(("Couldn't write the library: " + error.toString()).toUtf8().constData());
        return;
    }
    VLLibraryPackageGenerator::selectLibrary(folder);
    const QString package = VLLibraryPackageGenerator::packagePath(folder);

    static int burstNumber = 0;
    int iteration = 0;
    double modelMs = 0;
    double bareMs = 0;
    double modelTailMs = 0;
    double bareTailMs = 0;
    double modelWriterMs = 0;
    double bareWriterMs = 0;
    ModelBurst total;
    std::vector<double> ratios;
    for (auto _ : state) {
        ModelBurst model;
        SideTimes bare;
        QString problem;
        const QString modelTag = QStringLiteral("burst %1").arg(++burstNumber);
        const QString bareTag = QStringLiteral("burst %1").arg(++burstNumber);
        const bool bareFirst = iteration++ % 2 == 1;
        const bool done = bareFirst ? takeInBurstBare(package, bareTag, shape, &bare, &problem) &&
                                          takeInBurstWithLibrary(package, modelTag, shape, &model, &problem)
                                    : takeInBurstWithLibrary(package, modelTag, shape, &model, &problem) &&
                                          takeInBurstBare(package, bareTag, shape, &bare, &problem);
        if (!done) {
            state.SkipWithError(problem.toUtf8().constData());
            return;
        }
        state.SetIterationTime(model.times.milliseconds / 1000);
        modelMs += model.times.milliseconds;
        bareMs += bare.milliseconds;
        modelTailMs += model.times.afterLastWriteMs;
        bareTailMs += bare.afterLastWriteMs;
        modelWriterMs += model.times.writerMs;
        bareWriterMs += bare.writerMs;
        ratios.push_back(model.times.milliseconds / std::max(bare.milliseconds, 0.001));
        total.mainQueueBlocks += model.mainQueueBlocks;
        total.batchTurns += model.batchTurns;
        total.fileReads += model.fileReads;
        total.filesRead += model.filesRead;
        total.mostReadsOfAFile = std::max(total.mostReadsOfAFile, model.mostReadsOfAFile);
    }
    const double bursts = double(iteration);
    state.counters["files"] = shape.files();
    state.counters["library_ms"] = modelMs / bursts;
    state.counters["bare_ms"] = bareMs / bursts;
    // Pair by pair: each iteration's library time over its bare time.
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
    // The writer's own time beside each side, and each side's time after the writer's last write.
    state.counters["library_writer_ms"] = modelWriterMs / bursts;
    state.counters["bare_writer_ms"] = bareWriterMs / bursts;
    state.counters["library_tail_ms"] = modelTailMs / bursts;
    state.counters["bare_tail_ms"] = bareTailMs / bursts;
    state.counters["main_blocks"] = total.mainQueueBlocks / bursts;
    state.counters["batch_turns"] = total.batchTurns / bursts;
    state.counters["windows"] = modelMs / bursts / BatchWindowMs;
    state.counters["reads"] = double(total.fileReads) / bursts;
    state.counters["files_read"] = double(total.filesRead) / bursts;
    state.counters["max_reads_per_file"] = total.mostReadsOfAFile;
}

BENCHMARK(syncBurst)
    ->Name("BM_SyncBurst")
    ->ArgNames({"feeds", "items", "rewritten", "devices", "loaded"})
    ->Args({100, 200, 50, 100, 0})
    ->Args({100, 200, 50, 100, 1})
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Once, to show in CI that a burst is still taken in whole.
BENCHMARK(syncBurst)
    ->Name("BM_SyncBurstTiny")
    ->ArgNames({"feeds", "items", "rewritten", "devices", "loaded"})
    ->Args({2, 5, 5, 2, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
