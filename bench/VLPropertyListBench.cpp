// Property lists the size of a large library data file, which start-up reads whole: 20,000 small
// dictionaries in an array, written and read in the binary form.
#include "platform/VLPropertyList.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

// Built by the lambda on the first call and kept; later calls answer a reference to the same
// value.
const QVariant &libraryLikeValue()
{
    static const QVariant value = [] {
        QVariantList items;
        // A fixed start in UTC gives the same dates on every run and machine.
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);
        for (int i = 0; i < 20000; ++i) {
            // Mixes strings, integers, dates, booleans, reals and nested arrays, so that each kind
            // is written and read. The identifier ends in the index padded to 12 digits, 42 giving
            // 000000000042. Most strings differ between items, but the tags repeat: "news" is in
            // each one and "tag 0" to "tag 49" come round every 50 items.
            items.append(QVariantMap{
                {QStringLiteral("libraryObjectIdentifier"),
                 QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(i, 12, 10, QLatin1Char('0'))},
                {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
                {QStringLiteral("title"), QStringLiteral("Episode %1: a title of typical length").arg(i)},
                {QStringLiteral("link"), QStringLiteral("$VLURL$ = https://example.com/episodes/%1").arg(i)},
                {QStringLiteral("datePublished"), start.addSecs(i * 3600)},
                {QStringLiteral("isDraft"), i % 7 == 0},
                {QStringLiteral("enclosureLength"), qint64(i) * 104729},
                {QStringLiteral("rating"), i * 0.5},
                {QStringLiteral("tags"),
                 QVariantList{QStringLiteral("news"), QStringLiteral("tag %1").arg(i % 50)}},
            });
        }
        return QVariant(QVariantMap{{QStringLiteral("items"), items}});
    }();
    return value;
}

// Encoded once and kept, as the input for reading and as the byte count for both benchmarks.
const QByteArray &libraryLikeBinary()
{
    static const QByteArray data = VLPropertyList::binaryData(libraryLikeValue(), nullptr);
    return data;
}

void BM_PropertyListWriteBinary(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(VLPropertyList::binaryData(libraryLikeValue(), nullptr));
    // Throughput is measured in encoded bytes, as it is for reading, so that the two rates
    // compare.
    state.SetBytesProcessed(state.iterations() * libraryLikeBinary().size());
}
BENCHMARK(BM_PropertyListWriteBinary)->Unit(benchmark::kMillisecond);

void BM_PropertyListReadBinary(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(VLPropertyList::propertyListFromData(libraryLikeBinary(), nullptr));
    state.SetBytesProcessed(state.iterations() * libraryLikeBinary().size());
}
BENCHMARK(BM_PropertyListReadBinary)->Unit(benchmark::kMillisecond);

} // namespace
