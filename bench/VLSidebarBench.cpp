// The library window's sidebar on a large library: 500 feeds in 50 folders, every folder open. A refresh
// (the reload that library changes bring, at most one per event-loop turn) must stay well inside a frame
// (16 ms) and look at each feed's file at most once; painting every row must not reach the disk at all.
// The counters say how many file system look-ups by path each makes.
//
// Run: build/bench/velmor_bench --benchmark_filter=Sidebar
#include "VLBenchmarkHome.h"
#include "VLFileCheckCounter.h"
#include "VLLibraryPackageGenerator.h"

#include "librarywindow/VLSidebarController.h"
#include "librarywindow/VLSidebarControllerDelegate.h"
#include "librarywindow/VLSidebarModel.h"
#include "librarywindow/VLSidebarOutlineView.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <QDir>
#include <QFile>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

constexpr int FolderCount = 50;
constexpr int FeedsPerFolder = 10;
constexpr int FeedCount = FolderCount * FeedsPerFolder;

class NoWindow : public VLSidebarControllerDelegate
{
public:
    void sidebarControllerSelectedFeedDidChange(VLSidebarController *,
                                                const std::shared_ptr<VLFeed> &) override
    {
    }
    QString windowTitle() const override { return {}; }
    void showItemsView() override {}
    bool commitFeedEditing() override { return true; }
    void showErrorAlertForPublishJob(const std::shared_ptr<VLPublishJob> &) override {}
};

QByteArray feedFile(int index)
{
    // Every seventh feed has neither title nor description: an error row.
    const QByteArray title = index % 7 == 0 ? QByteArray()
                                            : "<title>Feed " + QByteArray::number(index) +
                                                  "</title>"
                                                  "<description>About it</description>";
    QByteArray items;
    for (int item = 0; item < 5; ++item)
        items += "<item><title>Item " + QByteArray::number(item) + "</title><guid>g" +
                 QByteArray::number(item) + "</guid></item>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>" + title +
           "<link>https://example.com/</link>" + items + "</channel></rss>\n";
}

// The library, made once: folders and feed files on disk, every feed loaded, nothing written by the model
// (the library counts as not loaded, so it saves nothing).
bool makeLibrary(QString *problem)
{
    static bool made = false;
    if (made)
        return true;
    const QString folder =
        QDir(VLBenchmarkHome::sharedHome().librariesFolder()).filePath(QStringLiteral("Sidebar"));
    VLLibraryPackageGenerator::selectLibrary(folder);
    QDir().mkpath(VLLibraryPackageGenerator::packagePath(folder));
    QDir().mkpath(folder + QStringLiteral("/Feeds"));
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    auto library = VLLibraryObject::create<VLLibrary>();
    manager.setLibrary(library);
    manager.setLibraryLoaded(false);
    const std::shared_ptr<VLFolder> root = library->rootFolder();
    for (int folderIndex = 0; folderIndex < FolderCount; ++folderIndex) {
        auto subfolder = VLLibraryObject::create<VLFolder>();
        root->insertObjectInItemsAtIndex(subfolder, root->countOfItems());
        subfolder->setName(QStringLiteral("Folder %1").arg(folderIndex));
        subfolder->setIsExpanded(true);
        for (int feedIndex = 0; feedIndex < FeedsPerFolder; ++feedIndex) {
            const int index = folderIndex * FeedsPerFolder + feedIndex;
            const QString filename = QStringLiteral("feed%1.xml").arg(index);
            QFile file(subfolder->absoluteFilename() + u'/' + filename);
            if (!file.open(QIODevice::WriteOnly) || file.write(feedFile(index)) < 0) {
                *problem = QStringLiteral("Couldn't write ") + file.fileName();
                return false;
            }
            file.close();
            auto feed = VLLibraryObject::create<VLFeed>();
            feed->setFilename(filename);
            subfolder->addFeed(feed);
            VLError error;
            if (!feed->loadData(&error)) {
                *problem = error.toString();
                return false;
            }
        }
    }
    VLLibraryManager::undoManager()->removeAllActions();
    made = true;
    return true;
}

struct Sidebar
{
    NoWindow window;
    VLSidebarController controller{&window};
};

void BM_SidebarRefresh(benchmark::State &state)
{
    QString problem;
    if (!makeLibrary(&problem)) {
        state.SkipWithError(problem.toUtf8().constData());
        return;
    }
    Sidebar sidebar;
    if (sidebar.controller.sidebarModel()->items().size() != FeedCount + FolderCount) {
        state.SkipWithError("The sidebar does not show the whole library.");
        return;
    }
    for (auto _ : state)
        sidebar.controller.reloadData();

    VLFileCheckCounter::start();
    sidebar.controller.reloadData();
    const VLFileCheckCounter::Counts counts = VLFileCheckCounter::stop();
    // One existence check per row: each feed's file and each folder's directory, looked at once.
    state.counters["existence_checks_per_row"] = double(counts.existenceChecks) / (FeedCount + FolderCount);
    state.counters["file_checks_per_refresh"] = double(counts.existenceChecks);
    // What the model's path operations add (link tests, the library folder's resolution).
    state.counters["other_lookups_per_refresh"] = double(counts.lookups);
}

void BM_SidebarRepaint(benchmark::State &state)
{
    QString problem;
    if (!makeLibrary(&problem)) {
        state.SkipWithError(problem.toUtf8().constData());
        return;
    }
    Sidebar sidebar;
    VLSidebarOutlineView &outline = *sidebar.controller.sidebarOutline();
    // Tall enough that every row of the open folders is painted.
    sidebar.controller.resize(260, (FeedCount + FolderCount + 2) * 24);
    sidebar.controller.show();
    QPixmap canvas(outline.viewport()->size());
    const QModelIndex lastFolder = outline.model()->index(FolderCount - 1, 0);
    const QModelIndex lastRow = outline.model()->index(FeedsPerFolder - 1, 0, lastFolder);
    if (!outline.viewport()->rect().contains(outline.visualRect(lastRow))) {
        state.SkipWithError("Not every row is on screen.");
        return;
    }
    for (auto _ : state)
        outline.viewport()->render(&canvas);

    VLFileCheckCounter::start();
    outline.viewport()->render(&canvas);
    const VLFileCheckCounter::Counts counts = VLFileCheckCounter::stop();
    state.counters["file_checks_per_repaint"] = double(counts.existenceChecks + counts.lookups);
}

BENCHMARK(BM_SidebarRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SidebarRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
