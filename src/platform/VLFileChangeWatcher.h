#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// Watches folders with inotify on one thread of its own and reports the entries that changed in them (written
// and closed, moved or created there, or given new attributes such as a touched modification time) once the
// burst of events for an entry has settled.
//
// Folders are reference counted: a folder costs one watch however many of its files are of interest. A
// retained folder that does not exist yet is watched as soon as it is seen to appear (made inside a watched
// folder) or when watchFolderIfItAppeared finds it; its whole content is then reported as possibly changed,
// since files may have been made in it before the watch existed.
class VLFileChangeWatcher
{
public:
    struct Change
    {
        std::string folder;
        // The entry's name in the folder; empty when anything in the folder may have changed (the folder
        // appeared after it was retained, or the kernel dropped events).
        std::string name;
    };
    using ChangeHandler = std::function<void(const std::vector<Change> &changes)>;

    // An entry is reported once it has been quiet for quietPeriod, and at the latest maximumDelay after the
    // first event of its burst, so that a file written without pause is still reported now and then.
    VLFileChangeWatcher(ChangeHandler handler, std::chrono::milliseconds quietPeriod,
                        std::chrono::milliseconds maximumDelay);
    ~VLFileChangeWatcher();
    VLFileChangeWatcher(const VLFileChangeWatcher &) = delete;
    VLFileChangeWatcher &operator=(const VLFileChangeWatcher &) = delete;

    void retainFolder(const std::string &folder);
    void releaseFolder(const std::string &folder);
    void watchFolderIfItAppeared(const std::string &folder);

    // Ends the thread; nothing is reported afterwards. Called at process exit, and by the destructor.
    void stop();

    // Watches in use: one per existing retained folder.
    int watchCount() const;

private:
    struct Folder
    {
        int references = 0;
        int watch = -1; // -1 while the folder does not exist
    };
    struct PendingChange
    {
        Change change;
        std::chrono::steady_clock::time_point first;
        std::chrono::steady_clock::time_point last;
    };

    void run();
    void readEvents();
    void handleEvent(int watch, uint32_t mask, const char *name);
    void watchEnded(int watch);
    bool startWatching(const std::string &folder, Folder &info, bool logFailure);
    bool watchAppearedFolder(const std::string &folder);
    void addChange(const std::string &folder, const std::string &name);
    int millisecondsUntilNextDelivery() const;
    void deliverSettledChanges();
    void wake();

    const ChangeHandler m_handler;
    const std::chrono::milliseconds m_quietPeriod;
    const std::chrono::milliseconds m_maximumDelay;
    int m_inotifyFd = -1;
    int m_wakeFd = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Folder> m_folders;
    // Several folder paths may name the same folder (through links); the kernel gives them one watch.
    std::unordered_map<int, std::vector<std::string>> m_foldersByWatch;
    // Keyed by folder and name, so a burst of events for one entry is one change.
    std::unordered_map<std::string, PendingChange> m_pendingChanges;
};
