#pragma once

#include "VLFileChangeWatcher.h"
#include "VLFilePresenter.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The process's registered file presenters, held weakly, and the delivery of outside changes to them.
//
// Each presenter is filed under the path of its item, taken from presentedItemURL() when it is added and
// again whenever a coordinator naming it runs; the folder of that path is watched for it. When a change of
// the path settles, every live presenter of it gets presentedItemDidChange on its own queue, except one whose
// own coordinated write left the file as it is now (its write is not reported back to it) and one whose
// coordinated write of it is still under way. A presenter hears only of changes whose events came after it
// was filed under its path: it read the item as those before had left it.
//
// A presenter that presents sub-items has its folder watched with every folder below it. When a change of an
// entry somewhere below settles, the presenter gets presentedSubitemDidAppearAtURL or
// presentedSubitemDidChangeAtURL while the entry exists, and accommodatePresentedSubitemDeletionAtURL once
// it is gone, each on its own queue, and accommodatePresentedItemDeletion when the folder itself is gone;
// again except for entries its own coordinated writes (and deletions) of
// its folder or of something inside it changed, while they run and once they are done, until someone else
// changes the entry anew.
class VLFilePresenterRegistry
{
public:
    static VLFilePresenterRegistry &shared();

    void addPresenter(const std::shared_ptr<VLFilePresenter> &presenter);
    void removePresenter(const VLFilePresenter *presenter);

    // Folder watches in use.
    int watchCount() const;

    // Brackets a coordinated access naming a presenter (none when null). It refreshes the presenter's path
    // and watches its folder if that has appeared meanwhile; for a write of the presenter's own item it
    // records, when it ends, what the write left, so that the change is not reported to that presenter.
    class CoordinatedAccess
    {
    public:
        CoordinatedAccess(VLFilePresenter *presenter, const std::string &path, bool writing);
        ~CoordinatedAccess();
        CoordinatedAccess(const CoordinatedAccess &) = delete;
        CoordinatedAccess &operator=(const CoordinatedAccess &) = delete;

    private:
        VLFilePresenter *m_presenter;
        std::string m_path;
        bool m_writesOwnItem = false;
        bool m_writesSubitems = false;
        // The entries at or below this path are the write's.
        std::string m_subitemScope;
    };

private:
    using Clock = VLFileChangeWatcher::Clock;
    using FileIdentity = VLFileIdentity;
    // A coordinated write of the presenter's folder, or of something inside it: the entries at or below the
    // path that the watcher took in by the time the write ended are the write's.
    struct SubitemWrite
    {
        std::string path;
        Clock::time_point ended;
    };
    struct Entry
    {
        std::weak_ptr<VLFilePresenter> presenter;
        std::string path;
        bool presentsSubitems = false;
        int ownWritesUnderWay = 0;
        // What the presenter's last coordinated write left; cleared once the file is seen otherwise.
        std::optional<FileIdentity> ownWrite;
        std::vector<std::string> subitemWritesUnderWay;
        std::vector<SubitemWrite> subitemWrites;
        // When the presenter was filed under its path: what changed before, it found in place.
        Clock::time_point presentingSince;

        bool isOwnSubitemChange(const std::string &path, Clock::time_point lastEvent) const;
    };
    // Keyed by presenter, so that one presenter is told once however many of the settled changes concern it.
    using PresenterList = std::unordered_map<const VLFilePresenter *, std::weak_ptr<VLFilePresenter>>;
    enum class SubitemEvent { Appeared, Changed, Deleted };
    struct SubitemCallback
    {
        std::weak_ptr<VLFilePresenter> presenter;
        QUrl url;
        SubitemEvent event;
    };

    VLFilePresenterRegistry();

    void itemsDidChange(const std::vector<VLFileChangeWatcher::Change> &changes);
    void collectPresentersToTell(const std::string &path, Clock::time_point lastEvent, PresenterList &presenters);
    void collectSubitemCallbacks(const std::string &path, const VLFileChangeWatcher::Change &change,
                                 std::vector<SubitemCallback> &callbacks);
    void collectDeletedFolderPresenters(const std::string &path, PresenterList &presenters);
    // Runs the callback for each presenter on its queue.
    static void tell(const PresenterList &presenters, const std::function<void(VLFilePresenter &)> &callback);
    static void tell(const std::vector<SubitemCallback> &callbacks);
    void file(const VLFilePresenter *presenter, Entry &entry, const std::string &path);
    void unfile(const VLFilePresenter *presenter, Entry &entry);
    void forget(const VLFilePresenter *presenter);
    void recordSubitemWrite(Entry &entry, const std::string &path);

    mutable std::mutex m_mutex;
    std::unordered_map<const VLFilePresenter *, Entry> m_entries;
    std::unordered_map<std::string, std::vector<const VLFilePresenter *>> m_presentersByPath;
    // The presenters of sub-items, by the path of their folder.
    std::unordered_map<std::string, std::vector<const VLFilePresenter *>> m_subitemPresentersByPath;
    VLFileChangeWatcher m_watcher;
};
