/*
 * Prepares podcast libraries for benchmark cases and compares operations on a feed with bare
 * libxml2 work. A case asks for a generator by size; the library is written on the first request,
 * kept for later ones, and its changed files are put back before it is handed out. Failures travel
 * as a VLError and end as a skipped benchmark. The measuring function times an operation, then a
 * plain serialisation and write of the same feed's tree, and reports both with their ratio.
 */
#include "VLPodcastBenchSupport.h"

#include "VLBenchmarkHome.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "platform/VLNotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <libxml/parser.h>

#include <map>

namespace {

// The library of the size that the timed cases share, written on first use and kept for the rest of the
// run. They leave it as they found it (see OpenPodcastLibrary).
const VLPodcastLibraryGenerator *sharedPodcastLibrary(int itemCount, VLPodcastLibraryGenerator::Content content,
                                                      VLError *error)
{
    // Owns the generators until the program ends, so the raw pointers handed out stay valid;
    // adding to a std::map does not move its other entries.
    static std::map<std::pair<int, VLPodcastLibraryGenerator::Content>, std::unique_ptr<VLPodcastLibraryGenerator>>
        written;
    const auto key = std::make_pair(itemCount, content);
    const auto found = written.find(key);
    if (found != written.end())
        return found->second.get();
    // The name becomes the folder's name, so it must differ by size and content, or two libraries
    // would be written over each other.
    const QString name = content == VLPodcastLibraryGenerator::Content::Plain
                             ? QStringLiteral("Podcast of %1 items").arg(itemCount)
                             : QStringLiteral("Searchable podcast of %1 items").arg(itemCount);
    // A failure is not remembered: the next request for this key tries to write again.
    auto generator = VLPodcastBench::writePodcastLibrary(itemCount, name, error, content);
    return generator ? written.emplace(key, std::move(generator)).first->second.get() : nullptr;
}

} // namespace

namespace VLPodcastBench {

std::unique_ptr<VLPodcastLibraryGenerator> writePodcastLibrary(int itemCount, const QString &name, VLError *error,
                                                               VLPodcastLibraryGenerator::Content content)
{
    auto generator = std::make_unique<VLPodcastLibraryGenerator>(itemCount, content);
    if (!generator->writeLibrary(QDir(VLBenchmarkHome::sharedHome().librariesFolder()).filePath(name), error))
        return nullptr;
    return generator;
}

void skip(benchmark::State &state, const QString &what, const VLError &error)
{
    state.SkipWithError((what + u' ' + error.toString()).toUtf8().constData());
}

const VLPodcastLibraryGenerator *generatorFor(benchmark::State &state, VLPodcastLibraryGenerator::Content content)
{
    VLError error;
    // Checked first, because the libraries are written inside this home folder.
    if (!VLBenchmarkHome::sharedHome().isValid()) {
        state.SkipWithError("Couldn't make the temporary home folder.");
        return nullptr;
    }
    const VLPodcastLibraryGenerator *generator = sharedPodcastLibrary(int(state.range(0)), content, &error);
    // Restoring also runs for a library written a moment ago, so new and reused ones take the same
    // path.
    if (!generator || !generator->restoreChangedFiles(&error)) {
        skip(state, QStringLiteral("Couldn't write the library:"), error);
        return nullptr;
    }
    return generator;
}

void setTimePerItem(benchmark::State &state)
{
    // The rate is items times iterations over time, and kInvert turns it into seconds per item:
    // 1000 items at 2 s an iteration give 0.002.
    state.counters["per_item"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

XMLDocument parsedFeedFile(const QString &path)
{
    QFile file(path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // An unreadable file leaves the data empty, which parses to a null tree. NONET keeps libxml2
    // from fetching anything over the network.
    return XMLDocument(xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, XML_PARSE_NONET),
                       xmlFreeDoc);
}

bool serialiseAndWrite(xmlDoc *document, const QString &path)
{
    xmlChar *bytes = nullptr;
    int size = 0;
    // Format 0 adds no indentation, so the tree's own white space is written as it stands.
    xmlDocDumpFormatMemoryEnc(document, &bytes, &size, "utf-8", 0);
    QSaveFile file(path);
    // QSaveFile replaces the target on commit(). A failed open or short write stops the chain
    // before that and leaves an existing file untouched.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(reinterpret_cast<const char *>(bytes), size) == size && file.commit();
    xmlFree(bytes);
    return written;
}

void measureAgainstBareWrite(benchmark::State &state, VLFeed &feed, const std::string &name,
                             const std::function<void()> &operation, xmlDoc *parsedBefore)
{
    // Counts over all iterations, while the times below are overwritten by each one.
    int writes = 0;
    const VLNotificationCenter::Token token = VLNotificationCenter::defaultCenter().addObserver(
        VLFeedDidSaveNotification, nullptr, [&writes](const VLNotification &) { ++writes; });
    const QString barePath = feed.absoluteFilename() + QStringLiteral(".bare");
    double operation_ms = 0;
    double bare_ms = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        operation();
        operation_ms = double(timer.nsecsElapsed()) / 1e6;
        // Takes seconds, hence the division. The benchmark must be registered with UseManualTime
        // for this value to be used.
        state.SetIterationTime(operation_ms / 1e3);
        // Parsed between the two timed stretches, so reading the file back counts in neither.
        const XMLDocument parsedAfter = parsedBefore ? XMLDocument(nullptr, xmlFreeDoc) : parsedFeedFile(feed.absoluteFilename());
        timer.start();
        serialiseAndWrite(parsedBefore ? parsedBefore : parsedAfter.get(), barePath);
        bare_ms = double(timer.nsecsElapsed()) / 1e6;
    }
    // Lets pending events run while the observer is still registered. It must be removed before
    // returning, because it refers to the local counter.
    QCoreApplication::processEvents();
    VLNotificationCenter::defaultCenter().removeObserver(token);
    QFile::remove(barePath);
    state.counters["feed_writes"] = writes;
    state.counters[name + "_ms"] = operation_ms;
    state.counters["bare_write_ms"] = bare_ms;
    state.counters[name + "_per_bare_write"] = bare_ms > 0 ? operation_ms / bare_ms : 0;
}

} // namespace VLPodcastBench
