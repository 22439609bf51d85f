// The search field over the feed view's and the settings view's twelve panes of a podcast feed: one
// keystroke filters every pane's sections by the words of their fields. The pane keeps each section's
// folded words between keystrokes, so a keystroke should cost no more than twice a plain containment test
// over the same words folded beforehand (BM_FeedInfoSearchFoldedTerms).
//
// Run: build/bench/velmor_bench --benchmark_filter=FeedInfoSearch
#include "VLBenchmarkHome.h"
#include "VLLibraryPackageGenerator.h"

#include "controls/VLDisclosureItemView.h"
#include "editors/VLFeedInfoViewController.h"
#include "editors/VLFeedViewController.h"
#include "platform/VLSearchFolding.h"
#include "editors/VLSettingsViewController.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// The term grows by a letter each time and then wraps back to "c", so the runs mix wide matches
// with narrower ones. The terms are plain ASCII while the feed's title holds "Café", so matching
// "cafe" against it depends on the accent being folded away.
const QStringList FeedInfoSearchKeystrokes = {QStringLiteral("c"), QStringLiteral("ca"),
                                              QStringLiteral("caf"), QStringLiteral("cafe")};

// The count is capped at the 14 names listed: 14 writes them all, 1 writes only Arts, and 0 gives
// a feed without categories.
QByteArray podcastFeedFile(int categoryCount)
{
    const QStringList categories = {"Arts",       "Business", "Comedy",     "Education", "Fiction",
                                    "Government", "History",  "Leisure",    "Music",     "News",
                                    "Science",    "Sports",   "Technology", "True Crime"};
    QByteArray chosen;
    for (int index = 0; index < std::min(categoryCount, int(categories.size())); ++index)
        chosen += "<itunes:category text=\"" + categories.at(index).toUtf8() + "\"/>";
    // The literals' bytes go into the file as they are, so the accented letters agree with the
    // declared encoding only while this source is saved as UTF-8.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
           "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel><title>Café Society</title>"
           "<link>https://example.com/</link><description>Talks about the été and everything "
           "after</description>"
           "<itunes:author>Jane Doe</itunes:author>" +
           chosen + "</channel></rss>\n";
}

struct FeedInfoViews
{
    VLFeedViewController feedView;
    VLSettingsViewController settingsView;

    // Joins the two views' lists anew on each call, so both benchmarks call it before their timed
    // loop.
    QList<VLFeedInfoViewController *> panes() const
    {
        return feedView.infoControllers() + settingsView.infoControllers();
    }
};

// Both views on a podcast feed of that many categories, made once per size.
FeedInfoViews *feedInfoViews(int categoryCount, QString *problem)
{
    // Both benchmarks share the views of an equal count, so whichever runs first pays for the
    // setup. A failed setup isn't stored, and the next call tries again.
    static std::map<int, std::unique_ptr<FeedInfoViews>> made;
    // The windows go with the application, not after it.
    static const bool cleanupAdded = [] {
        // The static's initialiser runs once, so a second category count doesn't register the
        // routine again. The map has static storage, so the lambda needs no capture and still
        // converts to a plain function pointer.
        qAddPostRoutine([] { made.clear(); });
        return true;
    }();
    Q_UNUSED(cleanupAdded);
    if (auto found = made.find(categoryCount); found != made.end())
        return found->second.get();
    const QString folder = QDir(VLBenchmarkHome::sharedHome().librariesFolder())
                               .filePath(QStringLiteral("FeedInfoSearch%1").arg(categoryCount));
    VLLibraryPackageGenerator::selectLibrary(folder);
    // QFile doesn't create missing directories, so the folders are made before the feed file is
    // opened for writing.
    QDir().mkpath(VLLibraryPackageGenerator::packagePath(folder));
    QDir().mkpath(folder + QStringLiteral("/Feeds"));
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    auto library = VLLibraryObject::create<VLLibrary>();
    // The manager is shared: making a second size replaces the library set for the first, whose
    // views stay in the map.
    manager.setLibrary(library);
    manager.setLibraryLoaded(false);
    const std::shared_ptr<VLFolder> root = library->rootFolder();
    QFile file(root->absoluteFilename() + QStringLiteral("/podcast.xml"));
    if (!file.open(QIODevice::WriteOnly) || file.write(podcastFeedFile(categoryCount)) < 0) {
        *problem = QStringLiteral("Couldn't write ") + file.fileName();
        return nullptr;
    }
    // Closing flushes QFile's buffer, so that loading below finds the whole file on disk.
    file.close();
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setFilename(QStringLiteral("podcast.xml"));
    // The feed knows only a bare file name, so it joins the root folder, where the file was
    // written, before it is loaded.
    root->addFeed(feed);
    VLError error;
    if (!feed->loadData(&error)) {
        *problem = error.toString();
        return nullptr;
    }
    feed->setUseiTunesExtension(true);
    VLLibraryManager::undoManager()->removeAllActions();
    auto views = std::make_unique<FeedInfoViews>();
    views->feedView.setSelectedFeed(feed);
    views->settingsView.setSelectedFeed(feed);
    // The map owns the views through a unique_ptr, so the returned pointer stays good when other
    // sizes are added.
    return made.emplace(categoryCount, std::move(views)).first->second.get();
}

void BM_FeedInfoSearchKeystroke(benchmark::State &state)
{
    QString problem;
    FeedInfoViews *views = feedInfoViews(int(state.range(0)), &problem);
    if (!views) {
        state.SkipWithError(problem.toUtf8().constData());
        return;
    }
    const QList<VLFeedInfoViewController *> panes = views->panes();
    qsizetype keystroke = 0;
    qsizetype visible = 0;
    for (auto _ : state) {
        // The counter runs on across iterations: 0 to 3 give "c" to "cafe", and 4 % 4 = 0 starts
        // again at "c".
        const QString &term = FeedInfoSearchKeystrokes.at(keystroke++ % FeedInfoSearchKeystrokes.size());
        // One iteration is one keystroke over all panes, so the reported time is per keystroke,
        // not per pane.
        for (VLFeedInfoViewController *pane : panes) {
            pane->setSearchTerm(term);
            visible += pane->visibleItemViews().size();
        }
    }
    // Using the sum keeps the compiler from dropping the work that leads to it.
    benchmark::DoNotOptimize(visible);
    state.counters["panes"] = double(panes.size());
}

// The baseline: the sections' words are folded before timing starts, and no pane is touched inside
// the loop.
void BM_FeedInfoSearchFoldedTerms(benchmark::State &state)
{
    QString problem;
    FeedInfoViews *views = feedInfoViews(int(state.range(0)), &problem);
    if (!views) {
        state.SkipWithError(problem.toUtf8().constData());
        return;
    }
    QList<QStringList> foldedSections;
    for (const VLFeedInfoViewController *pane : views->panes()) {
        for (const VLDisclosureItemView *section : pane->itemViews())
            foldedSections.append(VLSearchFolding::foldedTexts(section->searchableTerms()));
    }
    qsizetype keystroke = 0;
    qsizetype visible = 0;
    for (auto _ : state) {
        // The term is folded inside the timed loop, since each keystroke brings a new one.
        const QString term = VLSearchFolding::foldedText(
            FeedInfoSearchKeystrokes.at(keystroke++ % FeedInfoSearchKeystrokes.size()));
        for (const QStringList &terms : std::as_const(foldedSections))
            visible += VLSearchFolding::anyContains(terms, term) ? 1 : 0;
    }
    benchmark::DoNotOptimize(visible);
}

} // namespace

// Both benchmarks take the same argument, 14, so they search the same sections and their times can
// be compared.
BENCHMARK(BM_FeedInfoSearchKeystroke)->Arg(14)->Unit(benchmark::kMicrosecond);
// A single iteration over a one-category feed, which tries only the term "c".
BENCHMARK(BM_FeedInfoSearchKeystroke)->Name("BM_FeedInfoSearchKeystroke/Tiny")->Arg(1)->Iterations(1);
BENCHMARK(BM_FeedInfoSearchFoldedTerms)->Arg(14)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedInfoSearchFoldedTerms)->Name("BM_FeedInfoSearchFoldedTerms/Tiny")->Arg(1)->Iterations(1);
