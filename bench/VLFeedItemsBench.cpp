// A podcast feed of many items and its item records: reading the feed's library folder, loading the feed
// file, validating, one channel edit with the validation that follows every save, and, for comparison in
// the same run, libxml2 alone parsing and writing the same file. Counters tell how many record files the
// bulk operations write and delete.
//
// Goals (reported, not enforced): loading within 1.5 times the bare parse, the edit within twice the bare
// write, 20,000 items about four times 5,000 (nothing quadratic), at most one write per changed record in
// a burst. Results and the command line: bench/RESULTS.md. CI runs only the tiny cases, once:
// velmor_bench --benchmark_filter=Tiny
#include "VLBenchmarkHome.h"
#include "VLLibraryPackageGenerator.h"
#include "VLPodcastBenchSupport.h"
#include "VLPodcastLibraryGenerator.h"
#include "VLRecordFileCounter.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace VLPodcastBench;

void BM_ReadFeedLibraryFolder(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    const QUrl folder = QUrl::fromLocalFile(generator->feedLibraryFolder());
    for (auto _ : state) {
        VLError error;
        std::shared_ptr<VLFeed> feed = VLFeed::initWithFileAtURL(folder, &error);
        state.PauseTiming();
        const qsizetype records = feed->feedAttributes()->itemAttributes().size();
        feed.reset();
        if (records != generator->itemCount() + generator->orphanCount()) {
            skip(state, QStringLiteral("Read %1 records:").arg(records), error);
            break;
        }
        state.ResumeTiming();
    }
    setTimePerItem(state);
}

void BM_LoadFeed(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        bool loaded = false;
        {
            OpenPodcastLibrary library(*generator);
            if (!library.feed()) {
                skip(state, QStringLiteral("Couldn't open the library:"), library.error());
                break;
            }
            VLError error;
            state.ResumeTiming();
            loaded = library.feed()->loadData(&error);
            state.PauseTiming();
            if (!loaded || library.feed()->countOfItems() != generator->itemCount())
                skip(state, QStringLiteral("Couldn't load the feed:"), error);
        }
        if (!loaded)
            break;
        state.ResumeTiming();
    }
    setTimePerItem(state);
}

void BM_ValidateFeed(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(feed->validate());
    setTimePerItem(state);
}

// setTitle rewrites the feed file; the library window validates the feed when it hears of the save.
void BM_SetTitleAndValidate(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    const QString titles[] = {QStringLiteral("The Long Show"), QStringLiteral("The Long Show (Archive)")};
    for (auto _ : state) {
        feed->setTitle(feed->title() == titles[0] ? titles[1] : titles[0]);
        feed->validate();
        state.PauseTiming();
        VLLibraryManager::undoManager()->removeAllActions();
        state.ResumeTiming();
    }
}

// libxml2 alone: reading the file and parsing it into a tree, as the feed's load does before the model.
void BM_BareParse(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    for (auto _ : state) {
        QFile file(generator->feedFilePath());
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        xmlDocPtr document =
            xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!document) {
            state.SkipWithError("libxml2 could not parse the feed file.");
            break;
        }
        xmlFreeDoc(document);
    }
}

// libxml2 alone: serialising the parsed file and writing it atomically beside it, as saving the feed does
// after building its tree.
void BM_BareWrite(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    QFile feedFile(generator->feedFilePath());
    const QByteArray data = feedFile.open(QIODevice::ReadOnly) ? feedFile.readAll() : QByteArray();
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
        xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!document) {
        state.SkipWithError("libxml2 could not parse the feed file.");
        return;
    }
    const QString path = generator->feedFilePath() + QStringLiteral(".bare");
    for (auto _ : state) {
        xmlChar *bytes = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(document.get(), &bytes, &size, "utf-8", 0);
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) &&
                             file.write(reinterpret_cast<const char *>(bytes), size) == size && file.commit();
        xmlFree(bytes);
        if (!written) {
            state.SkipWithError("The file could not be written.");
            break;
        }
    }
    QFile::remove(path);
}

// --- Record files written and deleted by bulk operations on a loaded feed.

using Burst = void (*)(VLFeed &feed, benchmark::State &state);

void countRecordFilesInLibrary(benchmark::State &state, const VLPodcastLibraryGenerator &generator,
                               Burst prepare, Burst burst)
{
    OpenPodcastLibrary library(generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    if (prepare)
        prepare(*feed, state);
    manager.operationQueue().waitUntilAllOperationsAreFinished();
    VLRecordFileCounter counter(generator.itemRecordsFolder());
    if (!counter.isValid()) {
        state.SkipWithError("Couldn't watch the item records folder.");
        return;
    }
    for (auto _ : state) {
        burst(*feed, state);
        manager.operationQueue().waitUntilAllOperationsAreFinished();
    }
    const VLRecordFileCounter::Counts counts = counter.stop();
    if (counts.overflowed)
        state.SkipWithError("The kernel dropped file events; raise fs.inotify.max_queued_events.");
    state.counters["writes"] = double(counts.writes);
    state.counters["records_written"] = double(counts.recordsWritten);
    state.counters["deletes"] = double(counts.deletes);
}

// Runs the burst on the loaded feed of a library of its own, written for this run (so that every run
// starts from the same records), and reports the record files written and deleted until the save queue
// is idle, with the number of records whose data the burst changed ("changed", set by the burst).
void countRecordFiles(benchmark::State &state, Burst prepare, Burst burst)
{
    VLError error;
    const std::unique_ptr<VLPodcastLibraryGenerator> generator = writePodcastLibrary(
        int(state.range(0)), QStringLiteral("Counting in %1 items").arg(state.range(0)), &error);
    if (!generator) {
        skip(state, QStringLiteral("Couldn't write the library:"), error);
        return;
    }
    countRecordFilesInLibrary(state, *generator, prepare, burst);
    QDir(generator->libraryFolder()).removeRecursively();
}

void reloadFromTheFile(VLFeed &feed, benchmark::State &state)
{
    QFile file(feed.absoluteFilename());
    VLError error;
    if (!file.open(QIODevice::ReadOnly) ||
        !feed.reloadFromData(file.readAll(), QStringLiteral("application/rss+xml"), &error))
        skip(state, QStringLiteral("Couldn't reload the feed:"), error);
    state.counters["changed"] = 0;
}

void BM_RecordFilesReloadingTheFeed(benchmark::State &state)
{
    countRecordFiles(state, nullptr, reloadFromTheFile);
}

void BM_RecordFilesAddingItems(benchmark::State &state)
{
    // Rewriting the feed file after every insertion is another matter (timed by the edit above); held
    // back here, so that the burst is the records'.
    countRecordFiles(state, nullptr, [](VLFeed &feed, benchmark::State &state) {
        const int count = int(state.range(1));
        feed.feedXMLFileManager()->setSuspendSaveOperations(true);
        for (int index = 0; index < count; ++index) {
            const std::shared_ptr<VLFeedItem> item = VLFeedItem::feedItemWithFeed(feed.sharedFeed());
            item->setTitle(QStringLiteral("Bonus episode %1").arg(index + 1));
            item->generateGUID();
            feed.addItem(item);
        }
        feed.feedXMLFileManager()->setSuspendSaveOperations(false);
        state.counters["changed"] = count;
    });
}

void BM_RecordFilesResettingUploads(benchmark::State &state)
{
    countRecordFiles(state, nullptr, [](VLFeed &feed, benchmark::State &state) {
        feed.resetFileUploadsIgnoringMissingFiles(false);
        state.counters["changed"] = double(feed.countOfItems());
    });
}

void passOverItemStatus(VLFeed &feed)
{
    for (const std::shared_ptr<VLFeedItem> &item : feed.items())
        item->itemAttributes()->itemStatus();
}

// Every item edited after the feed's last publish, so that each needs publishing.
void editEveryItem(VLFeed &feed, benchmark::State &)
{
    const QDateTime edited = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const std::shared_ptr<VLFeedItem> &item : feed.items())
        item->itemAttributes()->setLastEdited(edited);
    passOverItemStatus(feed);
}

void BM_RecordFilesPublishingAndStatus(benchmark::State &state)
{
    // A publish stamps the feed and every record, then the item list asks every item for its status,
    // which is now published again.
    countRecordFiles(state, editEveryItem, [](VLFeed &feed, benchmark::State &state) {
        const QDateTime published = QDateTime::currentDateTimeUtc();
        feed.feedAttributes()->setLastPublished(published);
        for (const std::shared_ptr<VLFeedItem> &item : feed.items())
            item->itemAttributes()->setLastPublished(published);
        passOverItemStatus(feed);
        state.counters["changed"] = double(feed.countOfItems());
    });
}

// The timed cases at both sizes; the record-file counts once, on the 5,000-item feed (adding 1,000 items
// where items are added); every case once at the tiny size for CI.
void itemSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(5000)->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void onceAt5000Items(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
}

void adding1000At5000Items(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"items", "added"})->Args({5000, 1000})->Iterations(1)->Unit(benchmark::kMillisecond);
}

void onceTiny(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(TinyItemCount)->Iterations(1);
}

void addingTiny(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"items", "added"})->Args({TinyItemCount, 5})->Iterations(1);
}

BENCHMARK(BM_ReadFeedLibraryFolder)->Apply(itemSizes);
BENCHMARK(BM_LoadFeed)->Apply(itemSizes);
BENCHMARK(BM_ValidateFeed)->Apply(itemSizes);
BENCHMARK(BM_SetTitleAndValidate)->Apply(itemSizes);
BENCHMARK(BM_BareParse)->Apply(itemSizes);
BENCHMARK(BM_BareWrite)->Apply(itemSizes);
BENCHMARK(BM_RecordFilesReloadingTheFeed)->Apply(onceAt5000Items);
BENCHMARK(BM_RecordFilesAddingItems)->Apply(adding1000At5000Items);
BENCHMARK(BM_RecordFilesResettingUploads)->Apply(onceAt5000Items);
BENCHMARK(BM_RecordFilesPublishingAndStatus)->Apply(onceAt5000Items);

BENCHMARK(BM_ReadFeedLibraryFolder)->Name("BM_ReadFeedLibraryFolderTiny")->Apply(onceTiny);
BENCHMARK(BM_LoadFeed)->Name("BM_LoadFeedTiny")->Apply(onceTiny);
BENCHMARK(BM_ValidateFeed)->Name("BM_ValidateFeedTiny")->Apply(onceTiny);
BENCHMARK(BM_SetTitleAndValidate)->Name("BM_SetTitleAndValidateTiny")->Apply(onceTiny);
BENCHMARK(BM_BareParse)->Name("BM_BareParseTiny")->Apply(onceTiny);
BENCHMARK(BM_BareWrite)->Name("BM_BareWriteTiny")->Apply(onceTiny);
BENCHMARK(BM_RecordFilesReloadingTheFeed)->Name("BM_RecordFilesReloadingTheFeedTiny")->Apply(onceTiny);
BENCHMARK(BM_RecordFilesAddingItems)->Name("BM_RecordFilesAddingItemsTiny")->Apply(addingTiny);
BENCHMARK(BM_RecordFilesResettingUploads)->Name("BM_RecordFilesResettingUploadsTiny")->Apply(onceTiny);
BENCHMARK(BM_RecordFilesPublishingAndStatus)->Name("BM_RecordFilesPublishingAndStatusTiny")->Apply(onceTiny);

} // namespace
