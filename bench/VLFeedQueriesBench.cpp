// Work a feed does over all its items at once, each beside the bare work it stands on, in the same run:
// searching the items against QString::contains over the same fields, and rewriting every enclosure URL
// (with the one write of the feed file it ends in) against rewriting the strings and having libxml2
// serialise and write the same feed.
//
// Goals (reported, not enforced): the search within 1.5 times the bare loop on 20,000 items, the rewrite
// within twice the bare rewrite and write on 5,000 items. Results and the command line: bench/RESULTS.md.
// CI runs only the tiny cases, once: velmor_bench --benchmark_filter=Tiny
#include "VLPodcastBenchSupport.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "model/VLURLRedirects.h"

#include <libxml/tree.h>

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace VLPodcastBench;

// Found in no item, so that every field is searched to its end.
const QString AbsentText = QStringLiteral("qzxjv");

// Runs the benchmark on the loaded feed of the podcast library of its size.
template <typename Body> void withLoadedFeed(benchmark::State &state, const Body &body)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    if (const std::shared_ptr<VLFeed> feed = library.loadedFeed(state))
        body(*feed);
    setTimePerItem(state);
}

void BM_ItemsContainingString(benchmark::State &state)
{
    withLoadedFeed(state, [&state](VLFeed &feed) {
        for (auto _ : state)
            benchmark::DoNotOptimize(feed.itemsContainingString(AbsentText));
    });
}

// The fields the search looks at, copied out of the items beforehand.
void BM_BareContains(benchmark::State &state)
{
    withLoadedFeed(state, [&state](VLFeed &feed) {
        std::vector<std::vector<QString>> fields;
        for (const auto &item : feed.items())
            fields.push_back({item->title(), item->descriptionText(), item->author(),
                              item->iTunesAttributes()->summary(), item->iTunesAttributes()->subtitle(),
                              item->iTunesAttributes()->title(), item->contentAttributes()->encoded()});
        for (auto _ : state) {
            qsizetype found = 0;
            for (const auto &itemFields : fields) {
                for (const QString &field : itemFields) {
                    if (field.contains(AbsentText, Qt::CaseInsensitive)) {
                        ++found;
                        break;
                    }
                }
            }
            benchmark::DoNotOptimize(found);
        }
    });
}

// Each run turns PodTrac on or off, so every URL is rewritten; the items lose their upload records in
// memory only (the records are not saved), so that the rewrite works on the URLs themselves.
void BM_UpdateEnclosureURLs(benchmark::State &state)
{
    withLoadedFeed(state, [&state](VLFeed &feed) {
        VLLibraryManager &manager = VLLibraryManager::sharedManager();
        manager.setSuspendLibraryDataChange(true);
        const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
        for (const auto &item : feed.items())
            item->itemAttributes()->setEnclosureUpload(nullptr);
        bool podTrac = false;
        for (auto _ : state) {
            state.PauseTiming();
            podTrac = !podTrac;
            feed.feedAttributes()->setEnablePodTrac(podTrac);
            state.ResumeTiming();
            feed.updateEnclosureURLs();
        }
        manager.setSuspendLibraryDataChange(false);
    });
}

// The same rewrite on the strings of the parsed file, set into its tree, serialised and written atomically.
void BM_BareEnclosureRewrite(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    const XMLDocument document = parsedFeedFile(generator->feedFilePath());
    if (!document) {
        state.SkipWithError("libxml2 could not parse the feed file.");
        return;
    }
    std::vector<xmlNodePtr> enclosures;
    for (xmlNodePtr channel = xmlDocGetRootElement(document.get())->children; channel;
         channel = channel->next) {
        for (xmlNodePtr item = channel->children; item; item = item->next) {
            for (xmlNodePtr child = item->children; child; child = child->next) {
                if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "enclosure"))
                    enclosures.push_back(child);
            }
        }
    }
    std::vector<QString> urls;
    for (xmlNodePtr enclosure : enclosures) {
        xmlChar *url = xmlGetProp(enclosure, BAD_CAST "url");
        urls.push_back(QString::fromUtf8(reinterpret_cast<const char *>(url)));
        xmlFree(url);
    }
    const QString prefix = VLURLRedirects::podTracRedirectPrefix() + QStringLiteral("/redirect.mp3/");
    const QString path = generator->feedFilePath() + QStringLiteral(".bare");
    for (auto _ : state) {
        for (std::size_t index = 0; index < urls.size(); ++index) {
            QString &url = urls[index];
            const qsizetype schemeEnd = url.indexOf(QStringLiteral("://"));
            url = url.startsWith(prefix) ? QStringLiteral("https://") + url.mid(prefix.size())
                                         : prefix + url.mid(schemeEnd + 3);
            xmlSetProp(enclosures[index], BAD_CAST "url", BAD_CAST url.toUtf8().constData());
        }
        if (!serialiseAndWrite(document.get(), path)) {
            state.SkipWithError("The file could not be written.");
            break;
        }
    }
    QFile::remove(path);
    setTimePerItem(state);
}

void searchSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(20000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void rewriteSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void queriesOnceTiny(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("items")->Arg(TinyItemCount)->Iterations(1);
}

BENCHMARK(BM_ItemsContainingString)->Apply(searchSizes);
BENCHMARK(BM_BareContains)->Apply(searchSizes);
BENCHMARK(BM_UpdateEnclosureURLs)->Apply(rewriteSizes);
BENCHMARK(BM_BareEnclosureRewrite)->Apply(rewriteSizes);

BENCHMARK(BM_ItemsContainingString)->Name("BM_ItemsContainingStringTiny")->Apply(queriesOnceTiny);
BENCHMARK(BM_BareContains)->Name("BM_BareContainsTiny")->Apply(queriesOnceTiny);
BENCHMARK(BM_UpdateEnclosureURLs)->Name("BM_UpdateEnclosureURLsTiny")->Apply(queriesOnceTiny);
BENCHMARK(BM_BareEnclosureRewrite)->Name("BM_BareEnclosureRewriteTiny")->Apply(queriesOnceTiny);

} // namespace
