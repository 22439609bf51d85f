// Loading the library at start-up: a package of feeds in a folder tree, each with its feed record and its
// item records, loaded with its files in the page cache (warm: repeated loads in one process) and with
// their pages dropped before each load (cold: as after a restart). At 100, 200 and 400 feeds the time
// should grow in step with the feeds. Each iteration loads the library and closes it; closing saves the
// data file and is not timed. Beside each load, in the same cache state and taking turns with it, every
// file of the package is read whole (untimed for the benchmark itself): read_ratio is the load's time over
// that bare reading of what the load could need (goal: cold at 100 feeds within twice).
//
// CI runs only the tiny case, once: velmor_bench --benchmark_filter=Tiny
#include "VLBenchmarkHome.h"
#include "VLLibraryPackageGenerator.h"

#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <map>
#include <utility>

namespace {

// The library folder of the size, written on first use and kept for the rest of the run; empty, with the
// error, when it cannot be written.
QString libraryFolder(int feedCount, int itemsPerFeed, VLError *error)
{
    static std::map<std::pair<int, int>, QString> written;
    const auto found = written.find({feedCount, itemsPerFeed});
    if (found != written.end())
        return found->second;

    const QString folder =
        QDir(VLBenchmarkHome::sharedHome().librariesFolder())
            .filePath(QStringLiteral("%1 feeds of %2 items").arg(feedCount).arg(itemsPerFeed));
    if (!VLLibraryPackageGenerator(feedCount, itemsPerFeed).writeLibrary(folder, error))
        return {};
    written.emplace(std::make_pair(feedCount, itemsPerFeed), folder);
    return folder;
}

// A memory file system keeps its pages whatever is advised: a cold load there is a warm one.
bool isOnMemoryFileSystem(const QString &path)
{
    struct statfs info = {};
    return ::statfs(QFile::encodeName(path).constData(), &info) == 0 &&
           (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC);
}

// Drops the cached pages of every file below the folder, without root and without touching any other
// file. Dirty pages cannot be dropped, so what closing wrote is written back first. Directories and inodes
// stay cached: only a root-wide cache drop would empty those.
void dropCachedPages(const QString &folder)
{
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const int descriptor =
            ::open(QFile::encodeName(entries.next()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        ::sync_file_range(descriptor, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        ::close(descriptor);
    }
}

// Reads every file below the folder whole; answers the seconds it took.
double readEveryFile(const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        QFile file(entries.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    benchmark::DoNotOptimize(bytes);
    return double(timer.nsecsElapsed()) / 1e9;
}

bool closeLibrary(VLError *error)
{
    const bool closed = VLLibraryManager::sharedManager().closeLibrary(error);
    // What file watchers posted meanwhile runs now, as the event loop would run it between launches.
    QCoreApplication::processEvents();
    return closed;
}

// A first, untimed load: it settles what loading writes, and shows that the whole library comes in, so
// that the timed loads are not those of a library that silently lost its feeds.
QString firstLoadProblem(const QUrl &url, int feedCount)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    VLError error;
    if (!manager.loadLibrary(url, &error))
        return QStringLiteral("loadLibrary failed: ") + error.toString();
    const qsizetype loadedFeeds = manager.library()->rootFolder()->allFeeds().size();
    const qsizetype scheduledJobs = manager.library()->scheduledJobs().size();
    if (!closeLibrary(&error))
        return QStringLiteral("closeLibrary failed: ") + error.toString();
    if (loadedFeeds != feedCount || scheduledJobs == 0)
        return QStringLiteral("loaded %1 of %2 feeds and %3 scheduled jobs")
            .arg(loadedFeeds)
            .arg(feedCount)
            .arg(scheduledJobs);
    return {};
}

enum class PageCache { Warm, Cold };

void loadLibraryRepeatedly(benchmark::State &state, PageCache cache)
{
    const int feedCount = int(state.range(0));
    const int itemsPerFeed = int(state.range(1));
    if (!VLBenchmarkHome::sharedHome().isValid()) {
        state.SkipWithError("Couldn't make the temporary home folder.");
        return;
    }
    VLError error;
    const QString folder = libraryFolder(feedCount, itemsPerFeed, &error);
    if (folder.isEmpty()) {
        state.SkipWithError(("Couldn't write the library: " + error.toString()).toUtf8().constData());
        return;
    }
    // Still run there, so that the case keeps working, but never pass for a cold load.
    if (cache == PageCache::Cold && isOnMemoryFileSystem(folder))
        state.SetLabel("not cold: TMPDIR is on a memory file system, whose pages cannot be dropped");
    VLLibraryPackageGenerator::selectLibrary(folder);
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    const QUrl url = QUrl::fromLocalFile(manager.libraryFilePath());
    if (const QString problem = firstLoadProblem(url, feedCount); !problem.isEmpty()) {
        state.SkipWithError(problem.toUtf8().constData());
        return;
    }

    QElapsedTimer loadTimer;
    double loading = 0, bareReading = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cache == PageCache::Cold)
            dropCachedPages(folder);
        bareReading += readEveryFile(VLLibraryPackageGenerator::packagePath(folder));
        if (cache == PageCache::Cold)
            dropCachedPages(folder);
        state.ResumeTiming();
        loadTimer.start();
        const bool loaded = manager.loadLibrary(url, &error);
        loading += double(loadTimer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        if (!loaded || !closeLibrary(&error)) {
            const QString failed =
                loaded ? QStringLiteral("closeLibrary failed: ") : QStringLiteral("loadLibrary failed: ");
            state.SkipWithError((failed + error.toString()).toUtf8().constData());
            break;
        }
        state.ResumeTiming();
    }
    // Time per feed: equal at every size when loading grows linearly.
    state.counters["per_feed"] = benchmark::Counter(feedCount, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    if (bareReading > 0) {
        state.counters["ms_per_feed"] = 1000 * loading / double(state.iterations()) / feedCount;
        state.counters["read_ratio"] = loading / bareReading;
    }
}

void BM_LoadLibraryCold(benchmark::State &state)
{
    loadLibraryRepeatedly(state, PageCache::Cold);
}

void BM_LoadLibraryWarm(benchmark::State &state)
{
    loadLibraryRepeatedly(state, PageCache::Warm);
}

BENCHMARK(BM_LoadLibraryCold)
    ->ArgNames({"feeds", "items"})
    ->Args({100, 200})
    ->Args({200, 200})
    ->Args({400, 200})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLibraryWarm)
    ->ArgNames({"feeds", "items"})
    ->Args({100, 200})
    ->Args({200, 200})
    ->Args({400, 200})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Once each, to show in CI that generating and loading a library still works.
BENCHMARK(BM_LoadLibraryCold)
    ->Name("BM_LoadLibraryColdTiny")
    ->ArgNames({"feeds", "items"})
    ->Args({2, 5})
    ->Iterations(1);
BENCHMARK(BM_LoadLibraryWarm)
    ->Name("BM_LoadLibraryWarmTiny")
    ->ArgNames({"feeds", "items"})
    ->Args({2, 5})
    ->Iterations(1);

} // namespace
