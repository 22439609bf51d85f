#include "VLFileChangeWatcher.h"

#include "VLFilePath.h"
#include "VLLog.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Changes of an entry: a write finished, a file moved or renamed onto it (an atomic replace), made anew, or
// its attributes set (a touched modification time).
constexpr uint32_t ChangeEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ATTRIB;
// The watched folder itself went away or moved; its watch no longer tells about the path.
constexpr uint32_t WatchEndEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;
constexpr uint32_t WatchMask = ChangeEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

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
    if (it == m_folders.end() || --it->second.references > 0)
        return;
    const int watch = it->second.watch;
    m_folders.erase(it);
    if (watch < 0)
        return;
    auto &aliases = m_foldersByWatch[watch];
    aliases.erase(std::find(aliases.begin(), aliases.end(), folder));
    if (aliases.empty()) {
        m_foldersByWatch.erase(watch);
        ::inotify_rm_watch(m_inotifyFd, watch);
    }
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
    addChange(folder, {});
    // Folders below it may have been made before this watch could see them.
    std::vector<std::string> below;
    for (const auto &[path, info] : m_folders) {
        if (info.watch < 0 && VLFilePath::isBelow(path, folder))
            below.push_back(path);
    }
    for (const std::string &path : below)
        watchAppearedFolder(path);
    return true;
}

void VLFileChangeWatcher::addChange(const std::string &folder, const std::string &name)
{
    const auto now = std::chrono::steady_clock::now();
    // The NUL byte cannot occur in a path, so folder-wide changes never meet an entry's.
    auto [it, inserted] =
        m_pendingChanges.try_emplace(folder + '\0' + name, PendingChange{{folder, name}, now, now});
    if (!inserted)
        it->second.last = now;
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

void VLFileChangeWatcher::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_inotifyFd, buffer, sizeof buffer);
        if (length <= 0)
            return; // EAGAIN: all read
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
                addChange(folder, {});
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
    if (!(mask & ChangeEvents) || !name)
        return;
    const std::vector<std::string> folders = it->second;
    for (const std::string &folder : folders) {
        addChange(folder, name);
        if ((mask & IN_ISDIR) && (mask & (IN_CREATE | IN_MOVED_TO)))
            watchAppearedFolder(VLFilePath::child(folder, name));
    }
}

void VLFileChangeWatcher::watchEnded(int watch)
{
    const std::vector<std::string> folders = std::move(m_foldersByWatch[watch]);
    m_foldersByWatch.erase(watch);
    // A moved folder keeps its watch, which would then report another path's entries.
    ::inotify_rm_watch(m_inotifyFd, watch);
    for (const std::string &folder : folders) {
        m_folders[folder].watch = -1;
        // Something new may already stand at the path.
        watchAppearedFolder(folder);
    }
}

int VLFileChangeWatcher::millisecondsUntilNextDelivery() const
{
    std::lock_guard lock(m_mutex);
    if (m_pendingChanges.empty())
        return -1;
    auto next = std::chrono::steady_clock::time_point::max();
    for (const auto &[_, pending] : m_pendingChanges)
        next = std::min({next, pending.last + m_quietPeriod, pending.first + m_maximumDelay});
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
            if (now >= it->second.last + m_quietPeriod || now >= it->second.first + m_maximumDelay) {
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
