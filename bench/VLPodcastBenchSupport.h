#pragma once

// What the benchmarks on one large podcast feed share: the library written once per size and run, opened
// and closed around a benchmark, and the skip and per-item reporting.
#include "VLLibraryPackageGenerator.h"
#include "VLPodcastLibraryGenerator.h"

#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLError.h"
#include "platform/VLUndoManager.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include <libxml/tree.h>

#include <memory>

namespace VLPodcastBench {

constexpr int TinyItemCount = 40;

// A library of the size written into a new folder of the name; none, with the error, when it cannot be
// written.
std::unique_ptr<VLPodcastLibraryGenerator>
writePodcastLibrary(int itemCount, const QString &name, VLError *error,
                    VLPodcastLibraryGenerator::Content content = VLPodcastLibraryGenerator::Content::Plain);
void skip(benchmark::State &state, const QString &what, const VLError &error);
// The shared library of the benchmark's size (its first argument), with the files earlier cases changed
// put back; none after skipping the benchmark.
const VLPodcastLibraryGenerator *
generatorFor(benchmark::State &state,
             VLPodcastLibraryGenerator::Content content = VLPodcastLibraryGenerator::Content::Plain);
// Reports the time per item of the benchmark's size.
void setTimePerItem(benchmark::State &state);

// libxml2 alone, for the bare work the feed's own is compared with: the file parsed into a tree (none when
// it does not parse), and a tree serialised and written atomically.
using XMLDocument = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;
XMLDocument parsedFeedFile(const QString &path);
bool serialiseAndWrite(xmlDoc *document, const QString &path);

// The podcast library, loaded for one benchmark and closed again afterwards (with the record writes that
// were queued), as a session of the program would leave it. Opening puts back what earlier runs changed:
// the feed file the edit rewrote, the orphan records the load deleted.
class OpenPodcastLibrary
{
public:
    explicit OpenPodcastLibrary(const VLPodcastLibraryGenerator &generator)
    {
        VLLibraryPackageGenerator::selectLibrary(generator.libraryFolder());
        VLLibraryManager &manager = VLLibraryManager::sharedManager();
        if (!generator.restoreChangedFiles(&m_error) ||
            !manager.loadLibrary(QUrl::fromLocalFile(manager.libraryFilePath()), &m_error))
            return;
        const QList<std::shared_ptr<VLFeed>> feeds = manager.library()->rootFolder()->allFeeds();
        if (feeds.size() == 1)
            m_feed = feeds.first();
        else
            m_error =
                VLError::withDescription(QStringLiteral("Benchmark"), 1,
                                         QStringLiteral("The library holds %1 feeds").arg(feeds.size()));
    }

    ~OpenPodcastLibrary()
    {
        m_feed.reset();
        VLLibraryManager &manager = VLLibraryManager::sharedManager();
        manager.operationQueue().waitUntilAllOperationsAreFinished();
        VLLibraryManager::undoManager()->removeAllActions();
        manager.closeLibrary(nullptr);
        QCoreApplication::processEvents();
    }

    OpenPodcastLibrary(const OpenPodcastLibrary &) = delete;
    OpenPodcastLibrary &operator=(const OpenPodcastLibrary &) = delete;

    // The feed, unloaded; none (see error) when the library did not load.
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    const VLError &error() const { return m_error; }

    // The feed loaded; none after skipping the benchmark with the error.
    std::shared_ptr<VLFeed> loadedFeed(benchmark::State &state)
    {
        if (!m_feed || !m_feed->loadData(&m_error)) {
            skip(state, QStringLiteral("Couldn't load the feed:"), m_error);
            return nullptr;
        }
        return m_feed;
    }

private:
    std::shared_ptr<VLFeed> m_feed;
    VLError m_error;
};

// Runs the operation on the feed once per iteration, as the iteration's time, then times one bare
// serialisation and write of the feed's tree: the one parsed before the runs when given, else the feed file
// as the operation left it. Reports the feed files written (VLFeedDidSaveNotification) as "feed_writes",
// and "<name>_ms", "bare_write_ms" and "<name>_per_bare_write" of the last iteration.
void measureAgainstBareWrite(benchmark::State &state, VLFeed &feed, const std::string &name,
                             const std::function<void()> &operation, xmlDoc *parsedBefore = nullptr);

} // namespace VLPodcastBench
