#pragma once

#include "platform/VLError.h"
#include "platform/VLFilePresenter.h"
#include "platform/VLOperationQueue.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class VLFeed;
class VLFolder;
class VLLibrary;
class VLLibraryManagerDelegate;
class VLLibraryObject;
class VLUndoManager;

inline const QString VLLibraryManagerErrorDomain = QStringLiteral("VLLibraryManagerErrorDomain");

// Posted (sender: the manager) before the open library closes; library objects stop presenting their files.
inline const QString VLLibraryManagerWillCloseLibraryNotification =
    QStringLiteral("VLLibraryManagerWillCloseLibraryNotification");
// Posted on the main thread (sender: the feed) after a feed whose library folder another computer deleted
// has left its folder.
inline const QString VLLibraryManagerDidRemoveFeedNotification =
    QStringLiteral("VLLibraryManagerDidRemoveFeedNotification");

// The process-wide manager of the open library: every path of the library and of this computer's own
// folders, and the saving of changed library objects. Used on the main thread only, except for the
// presenter callbacks, which arrive on the manager's presenter queue.
//
// Once a library is loaded, the manager presents its whole package and hears what another computer adds,
// changes or deletes in it through a synchronised folder. Files that have an object of their own (the
// library data file, each record, each feed's library folder) are heard by that object; the manager takes
// in new devices and whole feeds that were deleted, and ends the program when the package itself goes.
class VLLibraryManager : public VLFilePresenter
{
public:
    enum ErrorCode {
        NoLibraryToSaveError = 10002,
        ArchivedLibraryUnreadableError = 10003,
    };

    static VLLibraryManager &sharedManager();
    // The undo manager of the library's model; null off the main thread.
    static VLUndoManager *undoManager();

    const std::shared_ptr<VLLibrary> &library() const { return m_library; }
    // Setting none also leaves the loaded state.
    void setLibrary(std::shared_ptr<VLLibrary> library);
    bool isLibraryLoaded() const { return m_libraryLoaded; }
    void setLibraryLoaded(bool loaded) { m_libraryLoaded = loaded; }
    // The package was deleted or moved away while the library was open: nothing is written any more, so
    // that nothing makes it anew, and the program ends.
    bool isLibraryGone() const { return m_libraryGone; }
    // While set, changed objects are not queued for writing (outside changes are being merged).
    bool suspendLibraryDataChange() const { return m_suspendLibraryDataChange; }
    void setSuspendLibraryDataChange(bool suspend) { m_suspendLibraryDataChange = suspend; }
    VLLibraryManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLLibraryManagerDelegate *delegate) { m_delegate = delegate; }
    // The save queue: changed objects are written on it one at a time.
    VLOperationQueue &operationQueue() { return m_operationQueue; }
    // Whether the object's file is yet to take its state in memory: a write is queued or under way. Any
    // thread.
    bool hasUnwrittenChanges(VLLibraryObject *object);

    // A library saved by a newer version is opened read-only: nothing in the package is written, and
    // saving answers YES as for an unloaded library.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    bool loadLibrary(const QUrl &url, VLError *error);
    // Reads an old single-file library (VLLibrary::libraryWithArchiveData) and makes it the library. An
    // unreadable archive gives ArchivedLibraryUnreadableError; a declined upgrade VLLibrary's error.
    bool loadArchivedLibrary(const QUrl &url, VLError *error);
    bool saveLibrary(VLError *error);
    bool saveFullLibrary(VLError *error);
    bool closeLibrary(VLError *error);
    bool rebuildLibrary(VLError *error);
    void rebuildFolder(VLFolder *folder);
    bool checkLibraryFolder(bool *created, VLError *error);
    bool checkLibraryFilePackage(bool *created, VLError *error);

    // A library object's persistent data changed: its file is queued for writing when a library is loaded,
    // saving is not suspended and the object wants saving.
    void libraryDataDidChange(VLLibraryObject *object);
    // The object's file is to go: its deletion takes the place of a write still waiting on the save
    // queue, or joins the queue, so that it is ordered with every write of the object (a write queued
    // later, such as an undo's, lands after it). The URL is the object's file, or where its file lies when
    // the object can no longer tell (a record whose item is gone).
    void removeObjectFileFromLibrary(VLLibraryObject *object);
    void removeObjectFileFromLibrary(VLLibraryObject *object, const QUrl &url);

    // While one is alive, the thread that made it works out where the library lies once, not for every
    // record a command of many items touches (each answer reads the settings and checks the folder).
    // Other threads are not affected.
    class LocationScope
    {
    public:
        LocationScope();
        LocationScope(const LocationScope &) = delete;
        LocationScope &operator=(const LocationScope &) = delete;
        ~LocationScope();

    private:
        bool m_outermost;
    };

    // The library package and the folders around it. Every path of the library comes from here.
    QString defaultLibraryFolderPath() const;
    QString defaultLibraryFilename() const;
    QString defaultLibraryFilePath() const;
    QString libraryFilePath() const;
    QString libraryFolderPath() const;
    bool libraryIsInDefaultLocation() const;
    QString libraryDataFilePath() const;
    QString devicesFolderPath() const;
    QString feedDataFolderPath() const;
    QString feedsFolderPath() const;

    // This computer's folders outside the library, created when missing.
    QString globalSettingsPath() const;
    QString autosavePath() const;
    QUrl userScriptsFolderURL() const;

    // Where conflict copies the user kept go once resolved, out of the synchronised folder.
    QString resolvedConflictsPath() const;

    // --- Presenting the package ---

    // Registers the manager as presenter of the loaded library's package, and takes it away again (also
    // done when the library closes).
    void startPresentingLibraryPackage();
    void stopPresentingLibraryPackage();
    QUrl presentedItemURL() const override;
    VLOperationQueue *presentedItemOperationQueue() override { return &m_presentedOperationQueue; }
    bool presentsSubitems() const override { return true; }
    void accommodatePresentedItemDeletion(const std::function<void(const VLError &)> &completion) override;
    void accommodatePresentedSubitemDeletionAtURL(const QUrl &url,
                                                  const std::function<void(const VLError &)> &completion) override;
    void presentedSubitemDidAppearAtURL(const QUrl &url) override;
    void presentedSubitemDidChangeAtURL(const QUrl &url) override;

    // The feed left the library on another computer (its library folder was deleted there, or the library
    // data no longer lists it): its publishing stops, its editors close and the sidebar is told. It is
    // taken out of its folder when it is still in one, with no undo step and nothing written for it.
    void feedWasRemovedElsewhere(const std::shared_ptr<VLFeed> &feed);

    // --- The feed list for desktop helpers ---

    // "FeedsInfo.plist" in the application-support folder.
    QUrl shareExtensionInfoFileURL() const;
    // Writes every feed of the tree by name and identifier; failures are only logged.
    void saveSharedLibraryInfo();

    // Libraries of the older layouts, found for upgrading.
    QString version1LibraryFolderPath() const;
    QString version2LibraryPath(bool *copyToDefaultFolder) const;

private:
    // The latest state an object's file is to take: the bytes to write, or its deletion.
    struct PendingWrite
    {
        std::shared_ptr<VLLibraryObject> object;
        QUrl url;
        QByteArray data;
        bool removesFile = false;
    };

    VLLibraryManager() = default;
    bool refusesWriting();
    bool acceptsPresentedChanges() const;
    void addDeviceFromFile(const QString &path);
    void libraryPackageWasRemoved();
    bool writeLibraryDataFile(VLError *error);
    bool readLibraryPackage(const QUrl &url, VLError *error);
    bool finishLoading(bool createdFolders, VLError *error);
    bool recoverFromFailedLoad(const QUrl &url, const VLError &loadError, VLError *error);
    // Makes the write the object's pending one, queueing an operation unless one is waiting already.
    void queuePendingWrite(VLLibraryObject *object, PendingWrite write);

    QString workedOutLibraryFilePath() const;

    std::shared_ptr<VLLibrary> m_library;
    // The location scope's thread and the path it worked out (empty until first asked).
    std::atomic<std::thread::id> m_locationScopeThread;
    mutable QString m_scopedLibraryFilePath;
    std::atomic<bool> m_libraryLoaded = false;
    std::atomic<bool> m_libraryGone = false;
    bool m_suspendLibraryDataChange = false;
    VLLibraryManagerDelegate *m_delegate = nullptr;
    bool m_readOnly = false;
    bool m_readOnlyLogged = false;
    VLOperationQueue m_operationQueue{1};
    std::mutex m_pendingWritesMutex;
    QHash<VLLibraryObject *, PendingWrite> m_pendingWrites;
    // Objects whose write the save queue has taken and not finished.
    QSet<VLLibraryObject *> m_writesUnderWay;

    // Holds the manager for the presenter registry, which keeps presenters weakly; it owns nothing.
    std::shared_ptr<VLFilePresenter> m_presenterHandle;
    VLOperationQueue m_presentedOperationQueue{1};
};
