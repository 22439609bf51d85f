// The string helpers on 100 KB texts, the size of a long item description or a whole feed file.
#include "model/VLStringEntities.h"
#include "model/VLStringFileNames.h"
#include "model/VLStringText.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Counted in UTF-16 units, not bytes: 102,400 units take 204,800 bytes in a QString.
constexpr qsizetype TextSize = 100 * 1024;

// Prose with every kind of character the helpers act on: markup, references, accents, line breaks.
const QString &sampleText()
{
    // Built on the first call and then shared, so all benchmarks here work on the same text.
    static const QString text = [] {
        const QString paragraph =
            QStringLiteral("Caf\u00E9 & cr\u00E8me: <b>\"Fish\" & 'Chips'</b> &amp; more &lt;tags&gt; \u2014 "
                           "na\u00EFve \u20AC5;\r\n"
                           "A second  line with   spaces, a/path:name~ and #hash? marks.\n\u2028");
        QString t;
        while (t.size() < TextSize)
            t += paragraph;
        // The loop adds whole paragraphs and overshoots; cutting back gives the exact size,
        // possibly in the middle of a paragraph or reference.
        t.truncate(TextSize);
        return t;
    }();
    return text;
}

// Takes helpers that map one string to a new one; those with another signature need a loop of
// their own below.
void run(benchmark::State &state, QString (*operation)(const QString &), const QString &input)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(operation(input));
    // Throughput is measured on the input, at two bytes a unit, however long the result is.
    state.SetBytesProcessed(state.iterations() * input.size() * qsizetype(sizeof(QChar)));
}

void BM_EncodeEntities(benchmark::State &state)
{
    run(state, VLString::stringByEncodingEntities, sampleText());
}
BENCHMARK(BM_EncodeEntities);

void BM_DecodeEntities(benchmark::State &state)
{
    // The argument is evaluated before run starts its loop, so encoding is not timed. The byte
    // count is that of the encoded text.
    run(state, VLString::stringByDecodingEntities, VLString::stringByEncodingEntities(sampleText()));
}
BENCHMARK(BM_DecodeEntities);

void BM_EncodeXMLEntities(benchmark::State &state)
{
    run(state, VLString::stringByEncodingXMLEntities, sampleText());
}
BENCHMARK(BM_EncodeXMLEntities);

void BM_DecodeXMLEntities(benchmark::State &state)
{
    run(state, VLString::stringByDecodingXMLEntities, VLString::stringByEncodingXMLEntities(sampleText()));
}
BENCHMARK(BM_DecodeXMLEntities);

// Many "&#" without a decimal reference after them, the worst case for the reference search.
void BM_DecodeXMLEntitiesWithoutReferences(benchmark::State &state)
{
    QString text;
    // Three units at a time, 34,134 rounds reach 102,402. The only semicolon comes after them, so
    // a search for the end of any reference finds none before the end of the text.
    while (text.size() < TextSize)
        text += QStringLiteral("&#x");
    text += QLatin1Char(';');
    run(state, VLString::stringByDecodingXMLEntities, text);
}
BENCHMARK(BM_DecodeXMLEntitiesWithoutReferences);

void BM_SanitizeForFileName(benchmark::State &state)
{
    // Without line breaks, or the name would end at the first of them.
    run(state, VLString::stringSanitizedForFileName, VLString::stringByRemovingNewlines(sampleText()));
}
BENCHMARK(BM_SanitizeForFileName);

void BM_SanitizeForOnlineFileName(benchmark::State &state)
{
    // Line breaks stay in here, unlike in BM_SanitizeForFileName.
    run(state, VLString::stringSanitizedForOnlineFileName, sampleText());
}
BENCHMARK(BM_SanitizeForOnlineFileName);

void BM_RemoveControlAndIllegalCharacters(benchmark::State &state)
{
    run(state, VLString::stringByRemovingControlAndIllegalCharacters, sampleText());
}
BENCHMARK(BM_RemoveControlAndIllegalCharacters);

void BM_CountOccurrences(benchmark::State &state)
{
    // Each full paragraph holds five ampersands: two bare ones and three that open references.
    const QString &text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(VLString::numberOfOccurencesOfString(text, QStringLiteral("&")));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_CountOccurrences);

void BM_SplitLines(benchmark::State &state)
{
    // A full paragraph brings three kinds of break: CR LF, a lone LF and U+2028.
    const QString &text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(VLString::componentsSeparatedByLineSeparators(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_SplitLines);

void BM_CollapseRepeatedSpaces(benchmark::State &state)
{
    const QString &text = sampleText();
    for (auto _ : state) {
        // The helper edits its argument in place, so each round needs a fresh copy; otherwise
        // later rounds would find the runs of two and three spaces already collapsed. QString
        // shares data until it is changed, so the real copying happens at the first edit and is
        // part of the measured time.
        QString copy = text;
        VLString::removeDuplicateConsecutiveOccurrencesOfString(copy, QStringLiteral(" "));
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_CollapseRepeatedSpaces);

} // namespace
