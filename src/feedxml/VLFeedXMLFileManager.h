#pragma once

#include "platform/VLError.h"
#include "platform/VLFilePresenter.h"
#include "platform/VLNotificationCenter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

class VLFeed;
class VLFeedItem;
class VLOperationQueue;

// Posted, with the feed as object, after the feed's RSS file was written; at most once per feed in one
// turn of the event loop, however many writes the turn made.
inline const QString VLFeedDidSaveNotification = QStringLiteral("VLFeedDidSaveNotification");

// The one object that reads and writes a feed's RSS file: every change of the feed that reaches the XML
// ends in saveFeed, which rewrites the whole file. Writing is suspended while the manager writes, loads or
// reloads, so the feed's setters, which all ask it to save, start no nested write. As the file's presenter
// it reloads the feed when another process (another installation sharing the library through a synchronised
// folder, a sync tool) changes the file, and hands the new items to the open item editors.
// The feed owns its manager. Main thread only, except presentedItemDidChange and the presenter properties.
class VLFeedXMLFileManager : public VLFilePresenter, public std::enable_shared_from_this<VLFeedXMLFileManager>
{
public:
    // Suspends saving while it lives and restores the state before it, so that nested suspensions (a load
    // inside a reload) never end an outer one early.
    class SaveSuspension
    {
    public:
        explicit SaveSuspension(VLFeedXMLFileManager &manager);
        ~SaveSuspension();
        SaveSuspension(const SaveSuspension &) = delete;
        SaveSuspension &operator=(const SaveSuspension &) = delete;

    private:
        VLFeedXMLFileManager &m_manager;
    };

    // A manager for the feed, registered as presenter of the feed's file when the feed has a file name and
    // a parent folder.
    static std::shared_ptr<VLFeedXMLFileManager> initWithFeed(VLFeed *feed);
    ~VLFeedXMLFileManager() override;
    VLFeedXMLFileManager(const VLFeedXMLFileManager &) = delete;
    VLFeedXMLFileManager &operator=(const VLFeedXMLFileManager &) = delete;

    VLFeed *feed() const { return m_feed; }
    // Stops presenting the old feed's file, then presents the new feed's when it has a file name and a
    // parent folder and the library is not closing.
    void setFeed(VLFeed *feed);

    // While any suspension (the model's switch or a SaveSuspension) holds, saveFeed writes nothing.
    bool suspendSaveOperations() const { return m_suspendedByModel || m_suspensionDepth > 0; }
    // The model's switch, used while it rebuilds a feed from data. Turning it off ends no SaveSuspension
    // that is still alive.
    void setSuspendSaveOperations(bool suspend) { m_suspendedByModel = suspend; }
    bool libraryIsClosing() const { return m_libraryIsClosing; }

    // Rewrites the feed's file (absoluteFilename) atomically under file coordination, then enqueues
    // VLFeedDidSaveNotification. YES without writing while saving is suspended or the feed is not loaded:
    // only a feed whose file was read as RSS (or that was made here) may replace that file.
    bool saveFeed(VLError *error);
    // Reads the feed from its file with saving suspended; on failure logs
    // "Error loading feed at path %@: %@" and hands out the error.
    bool loadFeed(VLError *error);

    // A file URL of the feed's absoluteFilename; empty while the feed has no file name.
    QUrl presentedItemURL() const override;
    // A serial queue of the manager's own, made on first request.
    VLOperationQueue *presentedItemOperationQueue() override;
    // Another process changed the file: when it is no longer what the manager last read or wrote (size,
    // modification time or file), its data is read here and the feed reloaded from it on the main thread.
    void presentedItemDidChange() override;

private:
    // What the presenter queue may know of the feed, kept current by the main thread.
    struct Snapshot
    {
        bool loaded = false;
        QString path;
        QString feedName;
        // What the manager's last read or write of the file left; any other file is someone else's.
        VLFileIdentity recorded;
    };
    // What the presenter queue read of a changed file.
    struct ChangedFile
    {
        QByteArray data;
        VLFileIdentity identity;
        QDateTime modified;
    };

    VLFeedXMLFileManager();

    void registerAsPresenter();
    void unregisterAsPresenter();
    void libraryManagerWillCloseLibrary();
    void updateSnapshot(const VLFileIdentity *recorded);
    Snapshot snapshot() const;
    bool readChangedFile(const Snapshot &seen, ChangedFile *changed);
    void reloadFromChangedFile(const ChangedFile &changed, const VLFileIdentity &seenRecorded);
    void updateEditors(const QList<std::shared_ptr<VLFeedItem>> &itemsBefore);

    VLFeed *m_feed = nullptr;
    bool m_suspendedByModel = false;
    int m_suspensionDepth = 0;
    bool m_libraryIsClosing = false;
    bool m_registered = false;
    VLNotificationCenter::Token m_closeObserver = 0;
    // A reload from a changed file that could not be read left the feed unloaded: the next complete file
    // is read all the same, and the editors of these items follow it.
    bool m_unloadedByFailedReload = false;
    QList<std::shared_ptr<VLFeedItem>> m_itemsBeforeFailedReload;

    mutable std::mutex m_snapshotMutex;
    Snapshot m_snapshot;
    std::unique_ptr<VLOperationQueue> m_presentedOperationQueue;
};
