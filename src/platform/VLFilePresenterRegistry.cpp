#include "VLFilePresenterRegistry.h"

#include "VLFilePath.h"
#include "VLFilePresenter.h"
#include "VLOperationQueue.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace {

// A burst of events (a save writes a temporary file, renames it, sets its times) settles this long after its
// last event; a file written without pause is reported at least this often.
constexpr std::chrono::milliseconds QuietPeriod(100);
constexpr std::chrono::milliseconds MaximumDelay(1000);
// How long a presenter's finished write of its sub-items is remembered: far beyond the delivery of every
// change it caused, which comes at most MaximumDelay after the change was taken in.
constexpr std::chrono::milliseconds SubitemWriteMemory(10 * MaximumDelay);

void removeOne(std::vector<const VLFilePresenter *> &presenters, const VLFilePresenter *presenter)
{
    presenters.erase(std::find(presenters.begin(), presenters.end(), presenter));
}

bool isAtOrBelow(const std::string &path, const std::string &folder)
{
    return path == folder || VLFilePath::isBelow(path, folder);
}

} // namespace

VLFilePresenterRegistry &VLFilePresenterRegistry::shared()
{
    // Never destroyed: presenters may unregister from destructors that run during exit. Only the watcher's
    // thread is ended at exit, before the objects it could reach are gone.
    static VLFilePresenterRegistry *registry = [] {
        auto *made = new VLFilePresenterRegistry;
        std::atexit([] { shared().m_watcher.stop(); });
        return made;
    }();
    return *registry;
}

VLFilePresenterRegistry::VLFilePresenterRegistry()
    : m_watcher([this](const std::vector<VLFileChangeWatcher::Change> &changes) { itemsDidChange(changes); },
                QuietPeriod, MaximumDelay)
{
}

void VLFilePresenterRegistry::addPresenter(const std::shared_ptr<VLFilePresenter> &presenter)
{
    if (!presenter)
        return;
    // Asked before locking: the presenter's own code must not run under the registry's lock.
    const std::string path = VLFilePath::ofURL(presenter->presentedItemURL());
    const bool presentsSubitems = presenter->presentsSubitems();
    std::lock_guard lock(m_mutex);
    Entry &entry = m_entries[presenter.get()];
    entry.presenter = presenter;
    if (entry.path != path || entry.presentsSubitems != presentsSubitems) {
        unfile(presenter.get(), entry);
        entry.presentsSubitems = presentsSubitems;
        file(presenter.get(), entry, path);
    }
}

void VLFilePresenterRegistry::removePresenter(const VLFilePresenter *presenter)
{
    std::lock_guard lock(m_mutex);
    forget(presenter);
}

int VLFilePresenterRegistry::watchCount() const
{
    return m_watcher.watchCount();
}

void VLFilePresenterRegistry::file(const VLFilePresenter *presenter, Entry &entry, const std::string &path)
{
    unfile(presenter, entry);
    entry.path = path;
    entry.ownWrite.reset();
    if (path.empty())
        return;
    m_presentersByPath[path].push_back(presenter);
    m_watcher.retainFolder(VLFilePath::parentFolder(path));
    if (entry.presentsSubitems) {
        m_subitemPresentersByPath[path].push_back(presenter);
        m_watcher.retainTree(path);
    }
    // Every event so far is taken in first, so that a change made before now is stamped before this.
    m_watcher.readQueuedEvents();
    entry.presentingSince = Clock::now();
}

void VLFilePresenterRegistry::unfile(const VLFilePresenter *presenter, Entry &entry)
{
    if (entry.path.empty())
        return;
    const auto it = m_presentersByPath.find(entry.path);
    removeOne(it->second, presenter);
    if (it->second.empty())
        m_presentersByPath.erase(it);
    m_watcher.releaseFolder(VLFilePath::parentFolder(entry.path));
    if (entry.presentsSubitems) {
        const auto subitemIt = m_subitemPresentersByPath.find(entry.path);
        removeOne(subitemIt->second, presenter);
        if (subitemIt->second.empty())
            m_subitemPresentersByPath.erase(subitemIt);
        m_watcher.releaseTree(entry.path);
        entry.subitemWrites.clear();
    }
    entry.path.clear();
}

void VLFilePresenterRegistry::forget(const VLFilePresenter *presenter)
{
    const auto it = m_entries.find(presenter);
    if (it == m_entries.end())
        return;
    unfile(presenter, it->second);
    m_entries.erase(it);
}

void VLFilePresenterRegistry::itemsDidChange(const std::vector<VLFileChangeWatcher::Change> &changes)
{
    PresenterList presenters;
    PresenterList deletedFolderPresenters;
    std::vector<SubitemCallback> subitemCallbacks;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &change : changes) {
            const std::string path = VLFilePath::child(change.folder, change.name);
            // A deletion is no change of the item itself.
            if (change.changed)
                collectPresentersToTell(path, change.lastEvent, presenters);
            if (change.removed)
                collectDeletedFolderPresenters(path, deletedFolderPresenters);
            collectSubitemCallbacks(path, change, subitemCallbacks);
        }
    }
    tell(presenters, [](VLFilePresenter &presenter) { presenter.presentedItemDidChange(); });
    tell(subitemCallbacks);
    tell(deletedFolderPresenters, [](VLFilePresenter &presenter) {
        // The folder is gone already: nothing waits for the presenter to let go of it.
        presenter.accommodatePresentedItemDeletion([](const VLError &) {});
    });
}

void VLFilePresenterRegistry::collectDeletedFolderPresenters(const std::string &path, PresenterList &presenters)
{
    const auto it = m_subitemPresentersByPath.find(path);
    // Gone for good: a folder renamed away and back within the burst is still there.
    if (it == m_subitemPresentersByPath.end() || FileIdentity::ofPath(path).exists)
        return;
    for (const VLFilePresenter *presenter : it->second) {
        const Entry &entry = m_entries.at(presenter);
        if (!entry.presenter.expired())
            presenters.emplace(presenter, entry.presenter);
    }
}

void VLFilePresenterRegistry::collectSubitemCallbacks(const std::string &path,
                                                      const VLFileChangeWatcher::Change &change,
                                                      std::vector<SubitemCallback> &callbacks)
{
    if (m_subitemPresentersByPath.empty())
        return;
    std::vector<const VLFilePresenter *> candidates;
    for (std::string folder = VLFilePath::parentFolder(path);; folder = VLFilePath::parentFolder(folder)) {
        if (const auto it = m_subitemPresentersByPath.find(folder); it != m_subitemPresentersByPath.end())
            candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        if (folder == "/")
            break;
    }
    if (candidates.empty())
        return;

    // What the entry is now decides: an entry made and gone again within the burst was never there.
    SubitemEvent event;
    if (FileIdentity::ofPath(path).exists)
        event = change.madeFirst ? SubitemEvent::Appeared : SubitemEvent::Changed;
    else if (change.removed && !change.madeFirst)
        event = SubitemEvent::Deleted;
    else
        return;
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(path.c_str()));

    std::vector<const VLFilePresenter *> gone;
    for (const VLFilePresenter *presenter : candidates) {
        const Entry &entry = m_entries.at(presenter);
        if (entry.presenter.expired())
            gone.push_back(presenter);
        else if (change.lastEvent >= entry.presentingSince && !entry.isOwnSubitemChange(path, change.lastEvent))
            callbacks.push_back({entry.presenter, url, event});
    }
    for (const VLFilePresenter *presenter : gone)
        forget(presenter);
}

bool VLFilePresenterRegistry::Entry::isOwnSubitemChange(const std::string &path,
                                                        Clock::time_point lastEvent) const
{
    for (const std::string &written : subitemWritesUnderWay) {
        if (isAtOrBelow(path, written))
            return true;
    }
    for (const SubitemWrite &write : subitemWrites) {
        if (lastEvent <= write.ended && isAtOrBelow(path, write.path))
            return true;
    }
    return false;
}

void VLFilePresenterRegistry::collectPresentersToTell(const std::string &path, Clock::time_point lastEvent,
                                                      PresenterList &presenters)
{
    const auto it = m_presentersByPath.find(path);
    if (it == m_presentersByPath.end())
        return;
    const FileIdentity now = FileIdentity::ofPath(path);
    std::vector<const VLFilePresenter *> gone;
    for (const VLFilePresenter *presenter : it->second) {
        Entry &entry = m_entries.at(presenter);
        if (entry.presenter.expired()) {
            gone.push_back(presenter);
            continue;
        }
        // Events that arrive while the presenter's own write of the file runs are that write's.
        if (entry.ownWritesUnderWay > 0 || lastEvent < entry.presentingSince)
            continue;
        if (entry.ownWrite == now)
            continue;
        entry.ownWrite.reset();
        presenters.emplace(presenter, entry.presenter);
    }
    for (const VLFilePresenter *presenter : gone)
        forget(presenter);
}

void VLFilePresenterRegistry::tell(const PresenterList &presenters,
                                   const std::function<void(VLFilePresenter &)> &callback)
{
    for (const auto &[_, weak] : presenters) {
        // Destroying the last reference here runs the presenter's destructor, which may unregister it; the
        // registry's lock is not held.
        const auto presenter = weak.lock();
        if (!presenter)
            continue;
        VLOperationQueue *queue = presenter->presentedItemOperationQueue();
        if (!queue)
            continue;
        queue->addOperation([weak, callback] {
            if (const auto alive = weak.lock())
                callback(*alive);
        });
    }
}

void VLFilePresenterRegistry::tell(const std::vector<SubitemCallback> &callbacks)
{
    for (const SubitemCallback &callback : callbacks) {
        const auto presenter = callback.presenter.lock();
        if (!presenter)
            continue;
        VLOperationQueue *queue = presenter->presentedItemOperationQueue();
        if (!queue)
            continue;
        queue->addOperation([weak = callback.presenter, url = callback.url, event = callback.event] {
            const auto alive = weak.lock();
            if (!alive)
                return;
            switch (event) {
            case SubitemEvent::Appeared:
                alive->presentedSubitemDidAppearAtURL(url);
                break;
            case SubitemEvent::Changed:
                alive->presentedSubitemDidChangeAtURL(url);
                break;
            case SubitemEvent::Deleted:
                // The entry is gone already: nothing waits for the presenter to let go of it.
                alive->accommodatePresentedSubitemDeletionAtURL(url, [](const VLError &) {});
                break;
            }
        });
    }
}

VLFilePresenterRegistry::CoordinatedAccess::CoordinatedAccess(VLFilePresenter *presenter,
                                                              const std::string &path, bool writing)
    : m_presenter(presenter), m_path(path)
{
    if (!presenter)
        return;
    VLFilePresenterRegistry &registry = shared();
    // The presented URL may have changed since the presenter was added.
    const std::string presentedPath = VLFilePath::ofURL(presenter->presentedItemURL());
    std::lock_guard lock(registry.m_mutex);
    const auto it = registry.m_entries.find(presenter);
    if (it == registry.m_entries.end())
        return;
    Entry &entry = it->second;
    if (entry.path != presentedPath)
        registry.file(presenter, entry, presentedPath);
    if (presentedPath.empty())
        return;
    registry.m_watcher.watchFolderIfItAppeared(VLFilePath::parentFolder(presentedPath));
    m_writesOwnItem = writing && path == presentedPath;
    if (m_writesOwnItem)
        ++entry.ownWritesUnderWay;
    m_writesSubitems = writing && entry.presentsSubitems && isAtOrBelow(path, presentedPath);
    if (m_writesSubitems) {
        // The write may make the missing folders on the way to its item: they are its too.
        m_subitemScope = path;
        while (m_subitemScope != presentedPath &&
               !FileIdentity::ofPath(VLFilePath::parentFolder(m_subitemScope)).exists)
            m_subitemScope = VLFilePath::parentFolder(m_subitemScope);
        entry.subitemWritesUnderWay.push_back(m_subitemScope);
    }
}

VLFilePresenterRegistry::CoordinatedAccess::~CoordinatedAccess()
{
    if (!m_presenter)
        return;
    VLFilePresenterRegistry &registry = shared();
    std::lock_guard lock(registry.m_mutex);
    const auto it = registry.m_entries.find(m_presenter);
    if (it == registry.m_entries.end())
        return;
    Entry &entry = it->second;
    if (m_writesOwnItem && entry.ownWritesUnderWay > 0) {
        --entry.ownWritesUnderWay;
        // Recorded under the registry's lock, so that no delivery sees the write finished but not recorded.
        // A presenter that moved to another path meanwhile has no record of this one.
        if (entry.path == m_path)
            entry.ownWrite = FileIdentity::ofPath(m_path);
    }
    // A write may have made the folder; after the record, so the appearance is not reported back either.
    if (!entry.path.empty())
        registry.m_watcher.watchFolderIfItAppeared(VLFilePath::parentFolder(entry.path));
    if (m_writesSubitems)
        registry.recordSubitemWrite(entry, m_subitemScope);
}

void VLFilePresenterRegistry::recordSubitemWrite(Entry &entry, const std::string &path)
{
    auto &underWay = entry.subitemWritesUnderWay;
    // Not there when the presenter was removed and added again while the write ran.
    if (const auto it = std::find(underWay.begin(), underWay.end(), path); it != underWay.end())
        underWay.erase(it);
    // Refiled meanwhile: the write was of a folder the presenter no longer presents.
    if (!isAtOrBelow(path, entry.path))
        return;
    // Every event of the write is taken in, the folders it made watched, before the write's end is stamped.
    m_watcher.watchFolderIfItAppeared(entry.path);
    m_watcher.readQueuedEvents();
    // The folder as its own item: a write inside it changed its modification date, and so it is as the
    // presenter's own write left it, like after a write of the folder itself.
    entry.ownWrite = FileIdentity::ofPath(entry.path);
    const auto ended = Clock::now();
    std::erase_if(entry.subitemWrites, [&](const SubitemWrite &write) {
        return write.path == path || write.ended + SubitemWriteMemory < ended;
    });
    entry.subitemWrites.push_back({path, ended});
}
