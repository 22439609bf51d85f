#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// Watches folders with inotify on one thread of its own and reports the entries that changed in them (written
// and closed, moved or created there, given new attributes such as a touched modification time, deleted or
// moved away) once the burst of events for an entry has settled.
//
// Folders are reference counted: a folder costs one watch however many of its files are of interest. A
// retained folder that does not exist yet is watched as soon as it is seen to appear (made inside a watched
// folder) or when watchFolderIfItAppeared finds it; each entry it holds then is reported as made, since it
// may have been made before the watch existed.
//
// A retained tree is a folder watched together with every folder below it, those made later included (links
// to folders are not followed). Each folder of a tree still costs one watch, shared with retained folders.
class VLFileChangeWatcher
{
public:
    using Clock = std::chrono::steady_clock;

    struct Change
    {
        std::string folder;
        // The entry's name in the folder. When the kernel dropped events, every entry of every watched
        // folder is reported as changed.
        std::string name;
        // The entry was written, made, renamed onto or given new attributes during the burst.
        bool changed = false;
        // The entry was deleted or renamed away during the burst.
        bool removed = false;
        // The burst began with the entry's making, so nothing stood at the name before it.
        bool madeFirst = false;
        // When the watcher took in the burst's last event.
        Clock::time_point lastEvent;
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
    void retainTree(const std::string &folder);
    void releaseTree(const std::string &folder);
    // Watches the retained folder (or tree folder) if it exists by now and is not watched yet.
    void watchFolderIfItAppeared(const std::string &folder);

    // Takes in, on the caller's thread, every event the kernel holds so far. Once it returns, each change
    // made before the call is stamped with a lastEvent no later than the return.
    void readQueuedEvents();

    // Ends the thread; nothing is reported afterwards. Called at process exit, and by the destructor.
    void stop();

    // Watches in use: one per existing retained folder or folder of a retained tree.
    int watchCount() const;

private:
    struct Folder
    {
        int references = 0;
        bool inTree = false; // the folder is, or lies below, a retained tree
        int watch = -1;      // -1 while the folder does not exist
    };
    // Ordered, so that the folders below one are found together.
    using FolderMap = std::map<std::string, Folder>;
    struct PendingChange
    {
        Change change;
        Clock::time_point first;
    };

    void run();
    // Takes in every event the kernel holds; answers whether there were any.
    bool readEvents();
    void handleEvent(int watch, uint32_t mask, const char *name);
    void watchEnded(int watch);
    bool startWatching(const std::string &folder, Folder &info, bool logFailure);
    bool watchAppearedFolder(const std::string &folder);
    void watchFoldersBelow(const std::string &folder, bool reportContent);
    void addEntriesOf(const std::string &folder, uint32_t mask);
    bool isInTree(const std::string &folder) const;
    FolderMap::iterator dropFolder(FolderMap::iterator it);
    void addChange(const std::string &folder, const std::string &name, uint32_t mask);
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

    // Held while events are read and taken in, so that readQueuedEvents returns only after events another
    // thread has read are taken in too.
    std::mutex m_readMutex;
    mutable std::mutex m_mutex;
    FolderMap m_folders;
    std::unordered_map<std::string, int> m_treeReferences;
    // Several folder paths may name the same folder (through links); the kernel gives them one watch.
    std::unordered_map<int, std::vector<std::string>> m_foldersByWatch;
    // Keyed by the entry's path, so a burst of events for one entry is one change.
    std::unordered_map<std::string, PendingChange> m_pendingChanges;
};
