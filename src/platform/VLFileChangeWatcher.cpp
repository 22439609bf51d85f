#include "VLFileChangeWatcher.h"

#include "VLAtomicFileWriter.h"
#include "VLFilePath.h"
#include "VLLog.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes of an entry: a write finished, a file moved or renamed onto it (an atomic replace), made anew, or
// its attributes set (a touched modification time).
constexpr uint32_t ChangeEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ATTRIB;
// The entry went away: deleted, or renamed to another name or folder.
constexpr uint32_t RemovalEvents = IN_DELETE | IN_MOVED_FROM;
// The watched folder itself went away or moved; its watch no longer tells about the path.
constexpr uint32_t WatchEndEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;
constexpr uint32_t WatchMask =
    ChangeEvents | RemovalEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// The prefix every path below the folder starts with.
std::string prefixBelow(const std::string &folder)
{
    return folder == "/" ? folder : folder + '/';
}

bool startsWith(const std::string &path, const std::string &prefix)
{
    return path.compare(0, prefix.size(), prefix) == 0;
}

// The names of the entries directly inside the folder, or of its folders only; links to folders do not count
// as folders.
std::vector<std::string> entryNames(const std::string &folder, bool foldersOnly)
{
    std::vector<std::string> names;
    DIR *directory = ::opendir(folder.c_str());
    if (!directory)
        return names;
    while (const dirent *entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (foldersOnly && entry->d_type == DT_UNKNOWN) {
            struct stat status;
            isFolder =
                ::lstat(VLFilePath::child(folder, name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder || !foldersOnly)
            names.push_back(name);
    }
    ::closedir(directory);
    return names;
}

void logSystemError(const char *what, int errnum, const std::string &path = {})
{
    const QString text = QString::fromUtf8(what);
    const QString reason = QString::fromLocal8Bit(std::strerror(errnum));
    if (path.empty())
        VLLog::log("%@: %@", text, reason);
    else
        VLLog::log("%@ %@: %@", text, QFile::decodeName(path.c_str()), reason);
}

} // namespace

VLFileChangeWatcher::VLFileChangeWatcher(ChangeHandler handler, std::chrono::milliseconds quietPeriod,
                                         std::chrono::milliseconds maximumDelay)
    : m_handler(std::move(handler)), m_quietPeriod(quietPeriod), m_maximumDelay(maximumDelay)
{
    m_inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotifyFd < 0) {
        logSystemError("Couldn't watch files for changes", errno);
        return;
    }
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        logSystemError("Couldn't watch files for changes", errno);
        return;
    }
    m_thread = std::thread([this] { run(); });
}

VLFileChangeWatcher::~VLFileChangeWatcher()
{
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_inotifyFd >= 0)
        ::close(m_inotifyFd);
}

void VLFileChangeWatcher::stop()
{
    m_stopping = true;
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    wake();
    m_thread.join();
}

void VLFileChangeWatcher::wake()
{
    const uint64_t one = 1;
    // A full counter already means a wake-up is pending, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void VLFileChangeWatcher::retainFolder(const std::string &folder)
{
    bool reportsAppearance = false;
    {
        std::lock_guard lock(m_mutex);
        auto [it, inserted] = m_folders.try_emplace(folder);
        ++it->second.references;
        if (inserted)
            startWatching(folder, it->second, true);
        else
            reportsAppearance = watchAppearedFolder(folder);
    }
    if (reportsAppearance)
        wake();
}

void VLFileChangeWatcher::releaseFolder(const std::string &folder)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_folders.find(folder);
    if (it == m_folders.end() || --it->second.references > 0 || it->second.inTree)
        return;
    dropFolder(it);
}

void VLFileChangeWatcher::retainTree(const std::string &folder)
{
    std::lock_guard lock(m_mutex);
    if (++m_treeReferences[folder] > 1)
        return;
    Folder &info = m_folders[folder];
    info.inTree = true;
    if (info.watch < 0)
        startWatching(folder, info, true);
    // Nothing is reported: what is there now is no change.
    if (info.watch >= 0)
        watchFoldersBelow(folder, false);
}

void VLFileChangeWatcher::releaseTree(const std::string &folder)
{
    std::lock_guard lock(m_mutex);
    const auto tree = m_treeReferences.find(folder);
    if (tree == m_treeReferences.end() || --tree->second > 0)
        return;
    m_treeReferences.erase(tree);
    const auto leaveTree = [this](FolderMap::iterator it) {
        // Another tree may hold the folder still.
        if (isInTree(it->first))
            return std::next(it);
        it->second.inTree = false;
        return it->second.references > 0 ? std::next(it) : dropFolder(it);
    };
    if (const auto it = m_folders.find(folder); it != m_folders.end())
        leaveTree(it);
    const std::string prefix = prefixBelow(folder);
    for (auto it = m_folders.lower_bound(prefix); it != m_folders.end() && startsWith(it->first, prefix);)
        it = leaveTree(it);
}

bool VLFileChangeWatcher::isInTree(const std::string &folder) const
{
    for (std::string path = folder;; path = VLFilePath::parentFolder(path)) {
        if (m_treeReferences.count(path))
            return true;
        if (path == "/")
            return false;
    }
}

VLFileChangeWatcher::FolderMap::iterator VLFileChangeWatcher::dropFolder(FolderMap::iterator it)
{
    const int watch = it->second.watch;
    if (watch >= 0) {
        auto &aliases = m_foldersByWatch[watch];
        aliases.erase(std::find(aliases.begin(), aliases.end(), it->first));
        if (aliases.empty()) {
            m_foldersByWatch.erase(watch);
            ::inotify_rm_watch(m_inotifyFd, watch);
        }
    }
    return m_folders.erase(it);
}

void VLFileChangeWatcher::watchFolderIfItAppeared(const std::string &folder)
{
    bool reportsAppearance;
    {
        std::lock_guard lock(m_mutex);
        reportsAppearance = watchAppearedFolder(folder);
    }
    if (reportsAppearance)
        wake();
}

int VLFileChangeWatcher::watchCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_foldersByWatch.size());
}

bool VLFileChangeWatcher::startWatching(const std::string &folder, Folder &info, bool logFailure)
{
    if (m_inotifyFd < 0)
        return false;
    const int watch = ::inotify_add_watch(m_inotifyFd, folder.c_str(), WatchMask);
    if (watch < 0) {
        // A folder that does not exist yet is expected; it is watched once it appears.
        if (logFailure && errno != ENOENT && errno != ENOTDIR)
            logSystemError("Couldn't watch folder", errno, folder);
        return false;
    }
    info.watch = watch;
    m_foldersByWatch[watch].push_back(folder);
    return true;
}

bool VLFileChangeWatcher::watchAppearedFolder(const std::string &folder)
{
    const auto it = m_folders.find(folder);
    if (it == m_folders.end() || it->second.watch >= 0 || !startWatching(folder, it->second, false))
        return false;
    addEntriesOf(folder, IN_CREATE);
    // Folders below it may have been made before this watch could see them.
    if (it->second.inTree || isInTree(folder)) {
        it->second.inTree = true;
        watchFoldersBelow(folder, true);
    }
    std::vector<std::string> below;
    const std::string prefix = prefixBelow(folder);
    for (auto next = m_folders.lower_bound(prefix);
         next != m_folders.end() && startsWith(next->first, prefix); ++next) {
        if (next->second.watch < 0)
            below.push_back(next->first);
    }
    for (const std::string &path : below)
        watchAppearedFolder(path);
    return true;
}

void VLFileChangeWatcher::watchFoldersBelow(const std::string &folder, bool reportContent)
{
    for (const std::string &name : entryNames(folder, true)) {
        const std::string path = VLFilePath::child(folder, name);
        const auto [it, inserted] = m_folders.try_emplace(path);
        it->second.inTree = true;
        if (it->second.watch < 0) {
            if (!startWatching(path, it->second, false)) {
                // Gone again already; made anew, it is seen like any new folder of the tree.
                if (it->second.references == 0)
                    m_folders.erase(it);
                continue;
            }
            if (reportContent)
                addEntriesOf(path, IN_CREATE);
        }
        watchFoldersBelow(path, reportContent);
    }
}

void VLFileChangeWatcher::addEntriesOf(const std::string &folder, uint32_t mask)
{
    // Each entry under its own name, so that the events a new watch sees for it join the same burst.
    for (const std::string &name : entryNames(folder, false))
        addChange(folder, name, mask);
}

void VLFileChangeWatcher::addChange(const std::string &folder, const std::string &name, uint32_t mask)
{
    // The hidden file of an atomic write is no entry of its own: the rename that ends the write reports
    // the target.
    if (VLAtomicFileWriter::isTemporaryFileName(name))
        return;
    const auto now = Clock::now();
    Change made;
    made.folder = folder;
    made.name = name;
    auto [it, inserted] =
        m_pendingChanges.try_emplace(VLFilePath::child(folder, name), PendingChange{std::move(made), now});
    Change &change = it->second.change;
    if (inserted)
        change.madeFirst = mask & IN_CREATE;
    change.changed |= (mask & ChangeEvents) != 0;
    change.removed |= (mask & RemovalEvents) != 0;
    change.lastEvent = now;
}

void VLFileChangeWatcher::run()
{
    for (;;) {
        pollfd fds[2] = {{m_inotifyFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, millisecondsUntilNextDelivery());
        if (ready < 0 && errno != EINTR) {
            logSystemError("Stopped watching files for changes", errno);
            return;
        }
        if (m_stopping)
            return;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count;
            [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
        }
        if (ready > 0 && (fds[0].revents & POLLIN))
            readEvents();
        deliverSettledChanges();
    }
}

void VLFileChangeWatcher::readQueuedEvents()
{
    if (m_inotifyFd < 0)
        return;
    // Changes taken in here have no delivery time on the watcher's thread yet.
    if (readEvents())
        wake();
}

bool VLFileChangeWatcher::readEvents()
{
    std::lock_guard readLock(m_readMutex);
    alignas(inotify_event) char buffer[64 * 1024];
    for (bool read = false;; read = true) {
        const ssize_t length = ::read(m_inotifyFd, buffer, sizeof buffer);
        if (length <= 0)
            return read; // EAGAIN: all read
        std::lock_guard lock(m_mutex);
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            handleEvent(event->wd, event->mask, event->len > 0 ? event->name : nullptr);
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

void VLFileChangeWatcher::handleEvent(int watch, uint32_t mask, const char *name)
{
    if (mask & IN_Q_OVERFLOW) {
        // Events were dropped: anything in any watched folder may have changed.
        for (const auto &[_, folders] : m_foldersByWatch) {
            for (const std::string &folder : folders)
                addEntriesOf(folder, IN_ATTRIB);
        }
        return;
    }
    const auto it = m_foldersByWatch.find(watch);
    if (it == m_foldersByWatch.end())
        return;
    if (mask & WatchEndEvents) {
        watchEnded(watch);
        return;
    }
    if (!(mask & (ChangeEvents | RemovalEvents)) || !name)
        return;
    const std::vector<std::string> folders = it->second;
    for (const std::string &folder : folders) {
        addChange(folder, name, mask);
        if ((mask & IN_ISDIR) && (mask & (IN_CREATE | IN_MOVED_TO))) {
            const std::string child = VLFilePath::child(folder, name);
            // A folder made inside a tree belongs to it.
            if (!m_folders.count(child) && isInTree(child))
                m_folders[child].inTree = true;
            watchAppearedFolder(child);
        }
    }
}

void VLFileChangeWatcher::watchEnded(int watch)
{
    const std::vector<std::string> folders = std::move(m_foldersByWatch[watch]);
    m_foldersByWatch.erase(watch);
    // A moved folder keeps its watch, which would then report another path's entries.
    ::inotify_rm_watch(m_inotifyFd, watch);
    for (const std::string &folder : folders) {
        const auto it = m_folders.find(folder);
        if (it == m_folders.end())
            continue;
        it->second.watch = -1;
        // Something new may already stand at the path.
        watchAppearedFolder(folder);
        // A folder that only its tree wanted is forgotten; made anew inside the tree, it is added again.
        if (it->second.watch < 0 && it->second.references == 0 && !m_treeReferences.count(folder))
            m_folders.erase(it);
    }
}

int VLFileChangeWatcher::millisecondsUntilNextDelivery() const
{
    std::lock_guard lock(m_mutex);
    if (m_pendingChanges.empty())
        return -1;
    auto next = std::chrono::steady_clock::time_point::max();
    for (const auto &[_, pending] : m_pendingChanges)
        next = std::min({next, pending.change.lastEvent + m_quietPeriod, pending.first + m_maximumDelay});
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void VLFileChangeWatcher::deliverSettledChanges()
{
    std::vector<Change> settled;
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_pendingChanges.begin(); it != m_pendingChanges.end();) {
            if (now >= it->second.change.lastEvent + m_quietPeriod ||
                now >= it->second.first + m_maximumDelay) {
                settled.push_back(std::move(it->second.change));
                it = m_pendingChanges.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!settled.empty())
        m_handler(settled);
}
