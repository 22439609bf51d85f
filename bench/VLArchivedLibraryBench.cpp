// Reading old single-file libraries and drafts, both keyed archives, against the bare property-list parse
// of the same bytes: a library of feeds with 200 item records each (50 and 100 feeds: twice the size
// should take about twice the time), and 1,000 draft files. The goal is at most 3 × the bare parse.
//
// The library archive is written here by a small encoder of archived objects (the program only reads such
// libraries); item records encode themselves, as drafts do. CI runs only the tiny cases, once:
// velmor_bench --benchmark_filter=Tiny
#include "VLBenchmarkHome.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibrary.h"
#include "platform/VLCoding.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLPropertyList.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int ArchivedRecordsPerFeed = 200;
constexpr int ArchivedDraftCount = 1000;
constexpr int TinyArchivedDraftCount = 10;

// An object of an old library: a class name and its keyed values (strings, integers, booleans, objects
// and lists of objects).
class VLBenchArchivedObject : public VLCoding
{
public:
    VLBenchArchivedObject(QString className, QVariantMap values)
        : m_className(std::move(className)), m_values(std::move(values))
    {
    }

    QString className() const override { return m_className; }

    void encodeWithCoder(VLKeyedArchiver &coder) const override
    {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            const QVariant &value = it.value();
            if (value.typeId() == QMetaType::QString)
                coder.encodeString(it.key(), value.toString());
            else if (value.typeId() == QMetaType::Bool)
                coder.encodeBool(it.key(), value.toBool());
            else if (value.typeId() == QMetaType::LongLong)
                coder.encodeInt64(it.key(), value.toLongLong());
            else if (value.canConvert<VLCodingPointer>() && value.typeId() != QMetaType::QVariantList)
                coder.encodeObject(it.key(), value.value<VLCodingPointer>());
            else
                coder.encodeArray(it.key(), value.toList());
        }
    }

private:
    QString m_className;
    QVariantMap m_values;
};

QVariant archivedObject(const QString &className, const QVariantMap &values)
{
    return QVariant::fromValue(VLCodingPointer(std::make_shared<VLBenchArchivedObject>(className, values)));
}

// The archive of a library of version 300 whose root folder holds the feeds.
const QByteArray &archivedLibrary(int feedCount)
{
    static std::map<int, QByteArray> archives;
    const auto found = archives.find(feedCount);
    if (found != archives.end())
        return found->second;

    VLFeedItem::registerArchivedClasses();
    // The archiver writes only registered classes; nothing in this process decodes these through the
    // registry, since the library's unarchiver has factories of its own for them.
    for (const char *name : {"VLLibrary", "VLFolder", "VLFeed", "VLFeedAttributes"}) {
        VLCodingRegistry::registerClass(QString::fromLatin1(name),
                                        {QString::fromLatin1(name), QStringLiteral("NSObject")},
                                        [](VLKeyedUnarchiver &) { return VLCodingPointer(); });
    }
    QVariantList feeds;
    for (int feed = 0; feed < feedCount; ++feed) {
        QVariantList records;
        for (int item = 0; item < ArchivedRecordsPerFeed; ++item) {
            const auto record = VLLibraryObject::create<VLFeedItemAttributes>();
            record->setItemGUID(QStringLiteral("https://example.com/feed-%1/episode-%2").arg(feed).arg(item));
            records.append(QVariant::fromValue(VLCodingPointer(record)));
        }
        const QVariant attributes =
            archivedObject(QStringLiteral("VLFeedAttributes"),
                           {{QStringLiteral("filename"), QStringLiteral("feed %1.xml").arg(feed)},
                            {QStringLiteral("limitNumberOfItems"), true},
                            {QStringLiteral("maxNumberOfItems"), qint64(50)},
                            {QStringLiteral("itemAttributes"), records}});
        feeds.append(archivedObject(QStringLiteral("VLFeed"),
                                    {{QStringLiteral("title"), QStringLiteral("Feed %1").arg(feed)},
                                     {QStringLiteral("feedAttributes"), attributes}}));
    }
    const QVariant root =
        archivedObject(QStringLiteral("VLFolder"),
                       {{QStringLiteral("name"), QStringLiteral("Feeds")}, {QStringLiteral("items"), feeds}});
    const auto library = std::make_shared<VLBenchArchivedObject>(
        QStringLiteral("VLLibrary"),
        QVariantMap{{QStringLiteral("libraryVersion"), qint64(300)}, {QStringLiteral("rootFolder"), root}});
    return archives.emplace(feedCount, VLKeyedArchiver::archivedDataWithRootObject(library, nullptr))
        .first->second;
}

void BM_ArchivedLibraryDecode(benchmark::State &state)
{
    const QByteArray &data = archivedLibrary(int(state.range(0)));
    for (auto _ : state) {
        VLError error;
        const auto library = VLLibrary::libraryWithArchiveData(data, &error);
        if (!library) {
            state.SkipWithError(error.toString().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(library.get());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ArchivedLibraryDecode)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchivedLibraryDecode)->Name("BM_ArchivedLibraryDecodeTiny")->Arg(1)->Iterations(1);

void BM_ArchivedLibraryBareParse(benchmark::State &state)
{
    const QByteArray &data = archivedLibrary(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            VLPropertyList::propertyListFromData(data, nullptr, VLPropertyList::ReadOption::AllowUIDs));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ArchivedLibraryBareParse)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// Draft files of items with a title, a description of some length and a GUID, written once per count.
QStringList draftFiles(int count)
{
    static std::map<int, QStringList> written;
    const auto found = written.find(count);
    if (found != written.end())
        return found->second;

    const QString folder = QDir(VLBenchmarkHome::sharedHome().librariesFolder())
                               .filePath(QStringLiteral("%1 drafts").arg(count));
    QDir().mkpath(folder);
    const auto feed = VLLibraryObject::create<VLFeed>();
    QStringList files;
    for (int index = 0; index < count; ++index) {
        const auto item = VLFeedItem::initWithFeed(feed);
        item->setTitle(QStringLiteral("Episode %1: a title of typical length").arg(index));
        item->setDescriptionText(
            QStringLiteral("<p>What this episode is about, in a few sentences.</p>").repeated(8));
        item->setGuid(QStringLiteral("https://example.com/episodes/%1").arg(index));
        const QString path = QDir(folder).filePath(QStringLiteral("%1.vldraft").arg(index));
        if (!item->writeDraftToURL(QUrl::fromLocalFile(path), nullptr))
            return {};
        files.append(path);
    }
    return written.emplace(count, files).first->second;
}

void BM_DraftsDecode(benchmark::State &state)
{
    const QStringList files = draftFiles(int(state.range(0)));
    const auto feed = VLLibraryObject::create<VLFeed>();
    for (auto _ : state) {
        for (const QString &file : files)
            benchmark::DoNotOptimize(VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(file), feed, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_DraftsDecode)->Arg(ArchivedDraftCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftsDecode)->Name("BM_DraftsDecodeTiny")->Arg(TinyArchivedDraftCount)->Iterations(1);

void BM_DraftsBareParse(benchmark::State &state)
{
    const QStringList files = draftFiles(int(state.range(0)));
    for (auto _ : state) {
        for (const QString &file : files) {
            QFile draft(file);
            if (draft.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(VLPropertyList::propertyListFromData(
                    draft.readAll(), nullptr, VLPropertyList::ReadOption::AllowUIDs));
        }
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_DraftsBareParse)->Arg(ArchivedDraftCount)->Unit(benchmark::kMillisecond);

} // namespace
