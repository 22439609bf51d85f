// Reading and writing one large podcast feed file, each beside libxml2 doing the bare part of the same work
// in the same run: parsing the data with the options the reader uses, and serialising the parsed document
// with the writer's format option and writing it atomically, as the writer does.
//
// Goals (reported, not enforced): readFromData within twice the bare parse, the writer within twice the
// bare serialisation. Results and the command line: bench/RESULTS.md. CI runs only the tiny case, once:
// velmor_bench --benchmark_filter=Tiny
#include "VLBenchmarkHome.h"
#include "VLPodcastFeedData.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeed.h"
#include "model/VLLibraryObject.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int TinyItemCount = 200;

double elapsedSeconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The four steps of one round, each timed on its own; the iteration's time is our read and write.
void BM_FeedXMLReadWrite(benchmark::State &state)
{
    const QByteArray data = VLPodcastFeedData::podcastFeed(int(state.range(0)));
    const QString folder =
        QDir(VLBenchmarkHome::sharedHome().librariesFolder()).filePath(QStringLiteral("FeedXML"));
    if (!QDir().mkpath(folder)) {
        state.SkipWithError("The folder for the written files could not be made.");
        return;
    }
    const QString barePath = folder + QStringLiteral("/bare.xml");
    const QString ourPath = folder + QStringLiteral("/ours.xml");
    // The reader's strict parse: no network, libxml2's messages off.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    double bareParse = 0, read = 0, bareWrite = 0, write = 0;

    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        xmlDocPtr document =
            xmlCtxtReadMemory(context, data.constData(), int(data.size()), nullptr, nullptr, options);
        xmlFreeParserCtxt(context);
        const double bareParseTime = elapsedSeconds(timer);
        if (!document) {
            state.SkipWithError("libxml2 could not parse the feed.");
            break;
        }

        timer.restart();
        xmlChar *bytes = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(document, &bytes, &size, "utf-8", 0);
        QSaveFile bareFile(barePath);
        const bool bareWritten = bytes && bareFile.open(QIODevice::WriteOnly) &&
                                 bareFile.write(reinterpret_cast<const char *>(bytes), size) == size &&
                                 bareFile.commit();
        const double bareWriteTime = elapsedSeconds(timer);
        xmlFree(bytes);
        xmlFreeDoc(document);
        if (!bareWritten) {
            state.SkipWithError("libxml2's serialisation could not be written.");
            break;
        }

        const std::shared_ptr<VLFeed> feed = VLLibraryObject::create<VLFeed>();
        VLError error;
        timer.restart();
        const bool wasRead = VLFeedXMLReader::readFromData(*feed, data, &error);
        const double readTime = elapsedSeconds(timer);
        if (!wasRead || feed->countOfItems() != state.range(0)) {
            state.SkipWithError(("The feed was not read: " + error.toString()).toUtf8().constData());
            break;
        }

        timer.restart();
        const bool written = VLFeedXMLWriter::writeXMLToFile(*feed, ourPath, &error);
        const double writeTime = elapsedSeconds(timer);
        if (!written) {
            state.SkipWithError(("The feed was not written: " + error.toString()).toUtf8().constData());
            break;
        }

        state.SetIterationTime(readTime + writeTime);
        bareParse += bareParseTime;
        read += readTime;
        bareWrite += bareWriteTime;
        write += writeTime;
    }

    const double rounds = double(state.iterations());
    if (rounds == 0 || bareParse == 0 || bareWrite == 0)
        return;
    state.counters["bare_parse_ms"] = 1000 * bareParse / rounds;
    state.counters["read_ms"] = 1000 * read / rounds;
    state.counters["read_ratio"] = read / bareParse;
    state.counters["bare_write_ms"] = 1000 * bareWrite / rounds;
    state.counters["write_ms"] = 1000 * write / rounds;
    state.counters["write_ratio"] = write / bareWrite;
    QFile::remove(barePath);
    QFile::remove(ourPath);
}

BENCHMARK(BM_FeedXMLReadWrite)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FeedXMLReadWriteTiny(benchmark::State &state)
{
    BM_FeedXMLReadWrite(state);
}

BENCHMARK(BM_FeedXMLReadWriteTiny)->Arg(TinyItemCount)->UseManualTime()->Iterations(1);

} // namespace
