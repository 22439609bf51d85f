// Completing a keyword in the podcast pane on a feed of 5,000 episodes, each with a few keywords of a
// shared vocabulary: a keystroke, which matches the typed text against the keywords gathered once (the
// pane keeps them until the feed's items change), and the gathering itself; against a plain prefix filter
// over a QStringList of the same keywords made beforehand.
//
// Run: build/bench/velmor_bench --benchmark_filter=KeywordCompletions
#include "editors/VLiTunesItemEditRules.h"

#include <benchmark/benchmark.h>

namespace {

const QString TypedKeyword = QStringLiteral("sci");

// Every episode's keyword list: four of 2,000 words, a few of which start with the typed text.
QStringList keywordBenchLists(int itemCount)
{
    QStringList lists;
    for (int index = 0; index < itemCount; ++index) {
        QStringList words;
        for (int word = 0; word < 4; ++word) {
            const int number = (index * 7 + word * 131) % 2000;
            words.append((number % 40 == 0 ? QStringLiteral("Science %1") : QStringLiteral("Topic %1")).arg(number));
        }
        lists.append(words.join(QStringLiteral(", ")));
    }
    return lists;
}

void gatheringBench(benchmark::State &state, int itemCount)
{
    const QStringList lists = keywordBenchLists(itemCount);
    qsizetype gathered = 0;
    for (auto _ : state) {
        gathered = VLiTunesItemEditRules::keywordsOfLists(lists).size();
        benchmark::DoNotOptimize(gathered);
    }
    state.counters["keywords"] = double(gathered);
}

void keywordKeystrokeBench(benchmark::State &state, int itemCount)
{
    const QStringList keywords = VLiTunesItemEditRules::keywordsOfLists(keywordBenchLists(itemCount));
    const QStringList tokens{QStringLiteral("Topic 1")};
    qsizetype offered = 0;
    for (auto _ : state) {
        offered = VLiTunesItemEditRules::keywordCompletions(keywords, TypedKeyword, tokens).size();
        benchmark::DoNotOptimize(offered);
    }
    state.counters["offered"] = double(offered);
}

void keywordPrefixFilterBench(benchmark::State &state, int itemCount)
{
    const QStringList keywords = VLiTunesItemEditRules::keywordsOfLists(keywordBenchLists(itemCount));
    const QStringList values = keywords;
    qsizetype offered = 0;
    for (auto _ : state) {
        QStringList matches;
        for (const QString &value : values) {
            if (value.startsWith(TypedKeyword, Qt::CaseInsensitive))
                matches.append(value);
        }
        offered = matches.size();
        benchmark::DoNotOptimize(offered);
    }
    state.counters["offered"] = double(offered);
}

void BM_KeywordCompletionsGathering(benchmark::State &state)
{
    gatheringBench(state, 5000);
}

void BM_KeywordCompletionsKeystroke(benchmark::State &state)
{
    keywordKeystrokeBench(state, 5000);
}

void BM_KeywordCompletionsPrefixFilter(benchmark::State &state)
{
    keywordPrefixFilterBench(state, 5000);
}

void BM_KeywordCompletionsKeystrokeTiny(benchmark::State &state)
{
    keywordKeystrokeBench(state, 50);
}

void BM_KeywordCompletionsPrefixFilterTiny(benchmark::State &state)
{
    keywordPrefixFilterBench(state, 50);
}

} // namespace

BENCHMARK(BM_KeywordCompletionsGathering)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeywordCompletionsKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeywordCompletionsPrefixFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeywordCompletionsKeystrokeTiny)->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_KeywordCompletionsPrefixFilterTiny)->Unit(benchmark::kMicrosecond)->Iterations(1);
