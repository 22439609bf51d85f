// Thumbnails of large pictures through the manager beside a bare scaled decode and crop on the same pool,
// and the background save of a large M4A beside ffmpeg's stream copy of it. "Tiny" sizes run once in the
// test script.
#include "VLBenchmarkHome.h"

#include "feedxml/VLMediaFile.h"
#include "feedxml/VLMediaFileSaveDelegate.h"
#include "feedxml/VLThumbnailImageDecoder.h"
#include "feedxml/VLThumbnailManager.h"
#include "platform/VLImageExtensions.h"
#include "platform/VLOperationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <atomic>

#include <benchmark/benchmark.h>

namespace {

// Both thumbnail benchmarks use this one size, so their results compare the same work.
const QSizeF MediaBenchThumbnailSize(48, 48);

// N copies of one 3000 × 3000 JPEG (the side is smaller for the tiny run), each under its own name.
QStringList mediaBenchPictures(const QString &folder, int count, int side)
{
    // Drawn and encoded once; the other names are byte copies, so a higher count costs file copies
    // and no more JPEG encoding.
    const QString first = folder + QStringLiteral("/picture-0.jpg");
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        // Format_RGB32 stores a pixel in 32 bits, so a row can be filled as an array of QRgb. Red
        // and green rise across and down the picture (at side 3000, x = 1500 gives red 127), and
        // blue changes from pixel to pixel.
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgb(x * 255 / side, y * 255 / side, (x ^ y) & 255);
    }
    image.save(first, "JPEG", 85);
    QStringList paths{first};
    // Starts at 1, since picture-0 is the source of the copies.
    for (int index = 1; index < count; ++index) {
        paths.append(folder + QStringLiteral("/picture-%1.jpg").arg(index));
        QFile::copy(first, paths.last());
    }
    return paths;
}

// Runs the event loop, sleeping between events, until done() holds; answers the longest stretch the main
// thread was kept from a 5 ms timer beyond its interval.
qint64 mediaBenchLongestMainThreadBlock(const std::function<bool()> &done)
{
    constexpr int TickMilliseconds = 5;
    // The clock starts on entry, so time the caller spent before this call, such as queueing
    // requests, is not part of the answer.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer ticker;
    // Qt's default coarse timer may shift its ticks to save wake-ups, which would be counted here
    // as blocking.
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(TickMilliseconds);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // A tick that comes 12 ms after the one before counts as 12 - 5 = 7 ms of blocking, held
        // as 7,000,000 ns. Starting from 0 keeps early ticks, which give a negative figure, out of
        // the answer.
        longest = std::max(longest, sinceTick.nsecsElapsed() - TickMilliseconds * 1000000LL);
        sinceTick.restart();
    });
    ticker.start();
    // WaitForMoreEvents sleeps until something arrives. The ticker guarantees an event about every
    // 5 ms, so done() is asked again even if the awaited work posts nothing itself.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return longest;
}

// Asks the manager for a thumbnail of each picture and runs the event loop until as many callbacks
// have come as there are paths. A request without a callback would keep the loop running for good.
void BM_ThumbnailsThroughManager(benchmark::State &state)
{
    VLBenchmarkHome::sharedHome();
    QTemporaryDir folder;
    const QStringList paths = mediaBenchPictures(folder.path(), int(state.range(0)), int(state.range(1)));
    VLThumbnailManager &manager = VLThumbnailManager::sharedManager();
    qint64 longestBlock = 0;
    for (auto _ : state) {
        // Starts each iteration with an empty cache; otherwise the second and third would find
        // thumbnails left by the first and measure no decoding.
        manager.resetCache();
        // The callbacks hold a reference to this local, so the iteration must not end before the
        // last of them. It is a plain int, which relies on them running on this thread.
        int completions = 0;
        for (const QString &path : paths) {
            manager.thumbnailForImageAtURL(QUrl::fromLocalFile(path), MediaBenchThumbnailSize,
                                           [&completions](const QImage &, const QUrl &) { ++completions; });
        }
        longestBlock = std::max(longestBlock, mediaBenchLongestMainThreadBlock(
                                                  [&] { return completions == paths.size(); }));
    }
    // The worst block of the whole run, not an average, converted from nanoseconds to
    // milliseconds.
    state.counters["longest_main_block_ms"] = double(longestBlock) / 1e6;
}

// The baseline for the manager: the same pictures on the manager's own queue, so with the same
// threads, but without its cache or callbacks.
void BM_ThumbnailsBareDecode(benchmark::State &state)
{
    QTemporaryDir folder;
    const QStringList paths = mediaBenchPictures(folder.path(), int(state.range(0)), int(state.range(1)));
    VLOperationQueue &queue = VLThumbnailManager::sharedManager().operationQueue();
    for (auto _ : state) {
        // Atomic because operations on several pool threads increment it at once.
        std::atomic<int> done{0};
        for (const QString &path : paths) {
            queue.addOperation([path, &done] {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                const QImage image = VLThumbnailImageDecoder::decode(file, MediaBenchThumbnailSize,
                                                                     VLThumbnailImageDecoder::Fit::Covering);
                // DoNotOptimize makes the result count as used, so the compiler cannot drop the
                // crop.
                benchmark::DoNotOptimize(VLImageExtensions::croppedImageToFitSize(image, MediaBenchThumbnailSize));
                ++done;
            });
        }
        // Ends the timed work, and also keeps "done" alive until no operation can still refer to
        // it.
        queue.waitUntilAllOperationsAreFinished();
    }
}

// --- Saving tags into a large M4A.

class MediaBenchSaveWaiter : public VLMediaFileSaveDelegate
{
public:
    // "ended" is set by an error, a cancel or a finish and releases the waiting loop; "finished"
    // is set by success alone and tells the outcomes apart afterwards.
    bool ended = false;
    bool finished = false;
    void mediaFileWillStartSave(VLMediaFile &) override {}
    void mediaFileDidUpdateProgress(VLMediaFile &, double) override {}
    void mediaFileDidEncounterError(VLMediaFile &, const VLError &) override { ended = true; }
    void mediaFileDidCancelSave(VLMediaFile &) override { ended = true; }
    void mediaFileDidFinishSave(VLMediaFile &) override { ended = finished = true; }
};

// Blocks until ffmpeg ends and answers its exit code, or a negative number when it could not start
// or crashed, so 0 alone means success. "-y" overwrites an existing output without a prompt, which
// repeated runs into the same file need.
int runMediaBenchFFmpeg(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ffmpeg"),
                             QStringList{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error")} +
                                 arguments);
}

// An M4A of about the size in MiB: a short tone repeated by stream copy.
QString mediaBenchM4A(const QString &folder, qint64 mebibytes)
{
    const QString tone = folder + QStringLiteral("/tone.m4a");
    runMediaBenchFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("anoisesrc=d=60:c=white"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                         QStringLiteral("-b:a"), QStringLiteral("320k"), tone});
    // A missing file has size 0; the minimum of 1 keeps the division below valid.
    const qint64 toneSize = std::max<qint64>(1, QFileInfo(tone).size());
    // "-stream_loop" counts the repeats after the first pass, hence the - 1. With a tone of
    // 2,400,000 bytes, 1024 MiB gives 447 - 1 = 446 repeats. 1 MiB gives 0 - 1, which is raised to
    // 0 because ffmpeg takes -1 as looping without end.
    const qint64 loops = std::max<qint64>(0, mebibytes * 1024 * 1024 / toneSize - 1);
    const QString big = folder + QStringLiteral("/big.m4a");
    runMediaBenchFFmpeg({QStringLiteral("-stream_loop"), QString::number(loops), QStringLiteral("-i"), tone,
                         QStringLiteral("-c"), QStringLiteral("copy"), big});
    return big;
}

// Saves into the same file on each iteration. Loading it is part of the measured time; making it
// is not.
void BM_M4ABackgroundSave(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = mediaBenchM4A(folder.path(), state.range(0));
    int round = 0;
    for (auto _ : state) {
        const auto mediaFile =
            std::dynamic_pointer_cast<VLMediaFile>(VLEnclosureUpload::enclosureUploadForFile(path));
        mediaFile->loadFile(nullptr);
        // A new name on each round gives the save a changed tag to write.
        mediaFile->setName(QStringLiteral("Round %1").arg(++round));
        // Lives on the stack while the save reports to it, so the loop below must not be left
        // before "ended" is set.
        MediaBenchSaveWaiter waiter;
        mediaFile->saveInBackgroundWithDelegate(&waiter);
        while (!waiter.ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!waiter.finished)
            state.SkipWithError("the save failed");
    }
    // The real size, since the generated file only comes near the requested one.
    state.counters["MiB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}

// The baseline for the save: audio is copied without re-encoding, and "+faststart" has ffmpeg move
// the index to the front of the file, which takes a second pass over the output.
void BM_M4AFFmpegCopy(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = mediaBenchM4A(folder.path(), state.range(0));
    const QString copy = folder.path() + QStringLiteral("/copy.m4a");
    for (auto _ : state) {
        if (runMediaBenchFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-c"), QStringLiteral("copy"),
                                 QStringLiteral("-movflags"), QStringLiteral("+faststart"), copy}) != 0)
            state.SkipWithError("ffmpeg failed");
    }
}

} // namespace

// The arguments are the number of pictures and their side in pixels. Real time is used because the
// decoding runs on pool threads, which the main thread's CPU time would leave out.
BENCHMARK(BM_ThumbnailsThroughManager)->Args({500, 3000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ThumbnailsBareDecode)->Args({500, 3000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ThumbnailsThroughManager)->Name("BM_ThumbnailsThroughManagerTiny")->Args({3, 300})->Iterations(1);
BENCHMARK(BM_ThumbnailsBareDecode)->Name("BM_ThumbnailsBareDecodeTiny")->Args({3, 300})->Iterations(1);
// The argument is the file size in MiB.
BENCHMARK(BM_M4ABackgroundSave)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_M4AFFmpegCopy)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_M4ABackgroundSave)->Name("BM_M4ABackgroundSaveTiny")->Arg(1)->Iterations(1);
BENCHMARK(BM_M4AFFmpegCopy)->Name("BM_M4AFFmpegCopyTiny")->Arg(1)->Iterations(1);
