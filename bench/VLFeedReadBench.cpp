// Reading a large podcast feed into the model, beside libxml2 parsing the same bytes into its tree with
// the options the reader uses, the two taking turns within every iteration (the order swapped every other
// one). read_ratio is our read over the bare parse (goal: within 1.5 at 5,000 and 20,000 items). Our read
// frees each item's libxml2 nodes as it streams past them, inside its time, while the bare parse's tree is
// freed after its timer: read_ratio_with_free puts the freeing of that tree into the bare side's time too,
// so that both sides count making and freeing every node libxml2 makes, and neither the freeing of what
// it leaves behind (our feed).
//
// Peak memory: the growth of the process's resident set while one side runs, from a trimmed heap and a
// reset high-water mark (/proc/self/clear_refs), for our read (the feed kept until measured) and for
// libxml2's tree of the same data; memory_ratio is ours over the tree's (goal: within 1.5 at 20,000).
//
// Results and the command line: bench/RESULTS.md. CI runs only the tiny cases, once:
// velmor_bench --benchmark_filter=Tiny
#include "VLPodcastFeedData.h"

#include "feedxml/VLFeedXMLReader.h"
#include "model/VLFeed.h"
#include "model/VLLibraryObject.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int ReadTinyItemCount = 200;
// The reader's strict parse: no network, libxml2's messages off.
constexpr int BareParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

double secondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The data parsed into libxml2's tree; none when it does not parse.
xmlDocPtr bareParse(const QByteArray &data)
{
    return xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, BareParseOptions);
}

std::shared_ptr<VLFeed> readFeed(const QByteArray &data)
{
    const std::shared_ptr<VLFeed> feed = VLLibraryObject::create<VLFeed>();
    VLError error;
    return VLFeedXMLReader::readFromData(*feed, data, &error) ? feed : nullptr;
}

void BM_FeedReadAgainstBareParse(benchmark::State &state)
{
    const QByteArray data = VLPodcastFeedData::podcastFeed(int(state.range(0)));
    double bare = 0, bareWithFree = 0, ours = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        oursFirst = !oursFirst;
        double bareTime = 0, bareWithFreeTime = 0, ourTime = 0;
        bool parsed = false, read = false;
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer timer;
            timer.start();
            if ((side == 0) == oursFirst) {
                const std::shared_ptr<VLFeed> feed = readFeed(data);
                ourTime = secondsSince(timer);
                read = feed && feed->countOfItems() == state.range(0);
            } else {
                xmlDocPtr document = bareParse(data);
                bareTime = secondsSince(timer);
                parsed = document != nullptr;
                xmlFreeDoc(document);
                bareWithFreeTime = secondsSince(timer);
            }
        }
        if (!parsed || !read) {
            state.SkipWithError(parsed ? "The feed was not read." : "libxml2 could not parse the feed.");
            return;
        }
        state.SetIterationTime(ourTime);
        bare += bareTime;
        bareWithFree += bareWithFreeTime;
        ours += ourTime;
    }
    const double rounds = double(state.iterations());
    if (rounds == 0 || bare == 0)
        return;
    state.counters["bare_parse_ms"] = 1000 * bare / rounds;
    state.counters["read_ms"] = 1000 * ours / rounds;
    state.counters["read_ratio"] = ours / bare;
    state.counters["read_ratio_with_free"] = ours / bareWithFree;
}

BENCHMARK(BM_FeedReadAgainstBareParse)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FeedReadAgainstBareParseTiny(benchmark::State &state)
{
    BM_FeedReadAgainstBareParse(state);
}

BENCHMARK(BM_FeedReadAgainstBareParseTiny)->Arg(ReadTinyItemCount)->UseManualTime()->Iterations(1);

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
qint64 statusBytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Whether the high-water mark of the resident set could be set back to the resident set now.
bool resetPeakResidentSet()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// How far the resident set rose above where it stood while the work ran, the work's result kept until
// measured.
template <typename Work> qint64 peakGrowth(const Work &work)
{
    if (!resetPeakResidentSet())
        return -1;
    const qint64 before = statusBytes("VmRSS");
    const bool done = work();
    return done ? statusBytes("VmHWM") - before : -1;
}

void BM_FeedReadPeakMemory(benchmark::State &state)
{
    const QByteArray data = VLPodcastFeedData::podcastFeed(int(state.range(0)));
    qint64 tree = 0, ours = 0;
    for (auto _ : state) {
        const qint64 treeGrowth = peakGrowth([&data] {
            xmlDocPtr document = bareParse(data);
            xmlFreeDoc(document);
            return document != nullptr;
        });
        const qint64 ourGrowth = peakGrowth([&data, &state] {
            const std::shared_ptr<VLFeed> feed = readFeed(data);
            return feed && feed->countOfItems() == state.range(0);
        });
        if (treeGrowth < 0 || ourGrowth < 0) {
            state.SkipWithError("The peak resident set could not be measured, or the feed not read.");
            return;
        }
        tree = std::max(tree, treeGrowth);
        ours = std::max(ours, ourGrowth);
    }
    if (tree <= 0)
        return;
    state.counters["tree_MiB"] = double(tree) / (1 << 20);
    state.counters["read_MiB"] = double(ours) / (1 << 20);
    state.counters["memory_ratio"] = double(ours) / double(tree);
}

BENCHMARK(BM_FeedReadPeakMemory)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FeedReadPeakMemoryTiny(benchmark::State &state)
{
    BM_FeedReadPeakMemory(state);
}

BENCHMARK(BM_FeedReadPeakMemoryTiny)->Arg(ReadTinyItemCount)->Iterations(1);

} // namespace
