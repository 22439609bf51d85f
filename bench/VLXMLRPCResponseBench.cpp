// Reading a weblog's answer to metaWeblog.getRecentPosts (10 posts with 20 KB bodies) into values, against a
// bare libxml2 parse of the same bytes. Both sides run in each iteration, the order alternating; the goal is
// at most twice the bare parse. velmor_bench --benchmark_filter=BM_XMLRPCRecentPosts/10
#include "weblogs/VLXMLRPCArrayValue.h"
#include "weblogs/VLXMLRPCRequest.h"
#include "weblogs/VLXMLRPCResponse.h"
#include "weblogs/VLXMLRPCStructValue.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

namespace {

// An answer of that many posts.
QByteArray recentPostsAnswer(int count)
{
    auto posts = std::make_shared<VLXMLRPCArrayValue>();
    // One line is 54 characters, so 400 of them make 21,600. That is more than the 20,480 taken
    // for each description below, which therefore ends inside a paragraph.
    const QString body =
        QStringLiteral("<p>A paragraph of an episode's notes &amp; links.</p>\n").repeated(400);
    for (int index = 0; index < count; ++index) {
        auto post = std::make_shared<VLXMLRPCStructValue>();
        post->setValueForMemberName(VLXMLRPCValue::valueWithStringValue(QString::number(100 + index)),
                                    QStringLiteral("postid"));
        post->setValueForMemberName(
            VLXMLRPCValue::valueWithStringValue(QStringLiteral("Episode %1").arg(index)),
            QStringLiteral("title"));
        post->setValueForMemberName(VLXMLRPCValue::valueWithStringValue(body.left(20 * 1024)),
                                    QStringLiteral("description"));
        // Dates count up from a fixed second, one day per post, and not from the present time, so
        // that the answer holds the same dates in every run.
        post->setValueForMemberName(VLXMLRPCValue::valueWithISO8601DateValue(
                                        QDateTime::fromSecsSinceEpoch(1700000000 + index * 86400, Qt::UTC)),
                                    QStringLiteral("dateCreated"));
        post->setValueForMemberName(
            VLXMLRPCArrayValue::arrayWithStrings({QStringLiteral("News"), QStringLiteral("Episodes")}),
            QStringLiteral("categories"));
        post->setValueForMemberName(VLXMLRPCValue::valueWithStringValue(QStringLiteral("audio, notes")),
                                    QStringLiteral("mt_keywords"));
        posts->addValue(post);
    }
    // The reader does not look at the root's name: a call document reads as an answer.
    VLXMLRPCRequest document;
    document.addParamWithValue(posts);
    return document.xmlData();
}

// Both readers are timed through this one function, so the cost of calling the work is the same on
// either side.
double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The library's own time for an iteration covers both reads together. The comparison lies in the
// counters, whose sums are taken with a separate timer around each read.
void BM_XMLRPCRecentPosts(benchmark::State &state)
{
    const QByteArray answer = recentPostsAnswer(int(state.range(0)));
    double ours = 0;
    double bare = 0;
    // Whoever reads first may find the answer's bytes outside the processor's caches, so the first
    // place changes hands after every iteration.
    bool oursFirst = true;
    for (auto _ : state) {
        const auto readOurs = [&] {
            ours += millisecondsOf([&] {
                // The response goes out of scope inside the timed work, so letting go of it
                // counts, just as xmlFreeDoc does for the bare parse. DoNotOptimize keeps the
                // compiler from dropping a result nobody uses.
                const auto response = VLXMLRPCResponse::initWithXMLData(answer);
                benchmark::DoNotOptimize(response->paramsObjectValue());
            });
        };
        const auto readBare = [&] {
            bare += millisecondsOf([&] {
                // Without an encoding argument the parser goes by the document itself, and
                // XML_PARSE_NONET keeps it from fetching anything over the network.
                xmlDocPtr document =
                    xmlReadMemory(answer.constData(), int(answer.size()), nullptr, nullptr, XML_PARSE_NONET);
                benchmark::DoNotOptimize(document);
                xmlFreeDoc(document);
            });
        };
        if (oursFirst) {
            readOurs();
            readBare();
        } else {
            readBare();
            readOurs();
        }
        oursFirst = !oursFirst;
    }
    const double iterations = double(state.iterations());
    state.counters["ours_ms"] = ours / iterations;
    state.counters["bare_ms"] = bare / iterations;
    // The ratio is taken from the sums, so long iterations weigh more than short ones: 30 ms
    // against 20 ms over 10 iterations reports 3, 2 and 1.5.
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.SetBytesProcessed(qint64(state.iterations()) * answer.size());
}
BENCHMARK(BM_XMLRPCRecentPosts)->Arg(10)->Unit(benchmark::kMillisecond);
// With a single iteration the order never alternates: our reader goes first.
BENCHMARK(BM_XMLRPCRecentPosts)->Name("BM_XMLRPCRecentPostsTiny")->Arg(1)->Iterations(1);

} // namespace
