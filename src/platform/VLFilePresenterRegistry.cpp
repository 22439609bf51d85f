#include "VLFilePresenterRegistry.h"

#include "VLFilePath.h"
#include "VLFilePresenter.h"
#include "VLOperationQueue.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

namespace {

// A burst of events (a save writes a temporary file, renames it, sets its times) settles this long after its
// last event; a file written without pause is reported at least this often.
constexpr std::chrono::milliseconds QuietPeriod(100);
constexpr std::chrono::milliseconds MaximumDelay(1000);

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

VLFilePresenterRegistry::FileIdentity VLFilePresenterRegistry::FileIdentity::ofPath(const std::string &path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) < 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size,
            status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
}

void VLFilePresenterRegistry::addPresenter(const std::shared_ptr<VLFilePresenter> &presenter)
{
    if (!presenter)
        return;
    // Asked before locking: the presenter's own code must not run under the registry's lock.
    const std::string path = VLFilePath::ofURL(presenter->presentedItemURL());
    std::lock_guard lock(m_mutex);
    Entry &entry = m_entries[presenter.get()];
    entry.presenter = presenter;
    if (entry.path != path)
        file(presenter.get(), entry, path);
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
}

void VLFilePresenterRegistry::unfile(const VLFilePresenter *presenter, Entry &entry)
{
    if (entry.path.empty())
        return;
    const auto it = m_presentersByPath.find(entry.path);
    auto &presenters = it->second;
    presenters.erase(std::find(presenters.begin(), presenters.end(), presenter));
    if (presenters.empty())
        m_presentersByPath.erase(it);
    m_watcher.releaseFolder(VLFilePath::parentFolder(entry.path));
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
    {
        std::lock_guard lock(m_mutex);
        for (const auto &change : changes) {
            if (!change.name.empty()) {
                collectPresentersToTell(VLFilePath::child(change.folder, change.name), false, presenters);
                continue;
            }
            std::vector<std::string> paths;
            for (const auto &[path, _] : m_presentersByPath) {
                if (VLFilePath::parentFolder(path) == change.folder)
                    paths.push_back(path);
            }
            for (const std::string &path : paths)
                collectPresentersToTell(path, true, presenters);
        }
    }
    tell(presenters);
}

void VLFilePresenterRegistry::collectPresentersToTell(const std::string &path, bool onlyIfItExists,
                                                      PresenterList &presenters)
{
    const auto it = m_presentersByPath.find(path);
    if (it == m_presentersByPath.end())
        return;
    const FileIdentity now = FileIdentity::ofPath(path);
    if (onlyIfItExists && !now.exists)
        return;
    std::vector<const VLFilePresenter *> gone;
    for (const VLFilePresenter *presenter : it->second) {
        Entry &entry = m_entries.at(presenter);
        if (entry.presenter.expired()) {
            gone.push_back(presenter);
            continue;
        }
        // Events that arrive while the presenter's own write of the file runs are that write's.
        if (entry.ownWritesUnderWay > 0)
            continue;
        if (entry.ownWrite == now)
            continue;
        entry.ownWrite.reset();
        presenters.emplace(presenter, entry.presenter);
    }
    for (const VLFilePresenter *presenter : gone)
        forget(presenter);
}

void VLFilePresenterRegistry::tell(const PresenterList &presenters)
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
        queue->addOperation([weak] {
            if (const auto alive = weak.lock())
                alive->presentedItemDidChange();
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
}
