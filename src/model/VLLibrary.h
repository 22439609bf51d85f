#pragma once

#include "model/VLLibraryObject.h"
#include "platform/VLObserverList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class VLFeed;
class VLFolder;
class VLLibraryDevice;
class VLLibraryImportDelegate;
class VLPingService;
class VLScheduledPublishJob;
class VLServer;
class VLTemplate;
class VLWeblog;

inline const QString VLLibraryErrorDomain = QStringLiteral("VLLibraryErrorDomain");

// Posted (sender: the library) after a change that another process made to the library data file was merged.
inline const QString VLLibraryDidUpdateNotification = QStringLiteral("VLLibraryDidUpdateNotification");
// Posted (sender: the server or weblog) before it leaves the library's list.
inline const QString VLLibraryWillRemoveServerNotification =
    QStringLiteral("VLLibraryWillRemoveServerNotification");
inline const QString VLLibraryWillRemoveWeblogNotification =
    QStringLiteral("VLLibraryWillRemoveWeblogNotification");
// Posted (sender: the library) after a template was inserted into or removed from the list.
inline const QString VLLibraryDidAddTemplateNotification =
    QStringLiteral("VLLibraryDidAddTemplateNotification");

// The root object of the open library: the folder tree and the library-wide lists of servers, weblogs,
// item templates, ping services, scheduled publish jobs and devices. It is stored in "Library.vllibdata"
// inside the package; devices and feeds have files of their own. The library manager owns the one open
// library. Main thread only, except where said.
class VLLibrary : public VLLibraryObject
{
public:
    // The layout version this program writes, and the newest it reads.
    static constexpr qint64 CurrentLibraryVersion = 300;

    enum ErrorCode {
        // The data file was written by a newer version (its "libraryVersion" is above CurrentLibraryVersion).
        NewerLibraryVersionError = 40001,
        // An old library's archive was not upgraded: the user chose Quit at the alert for libraries too
        // old to upgrade.
        UpgradeDeclinedError = 40002,
    };

    static const QString RootFolderKey;
    static const QString DefaultTemplateKey;
    static const QString LibraryVersionKey;
    static const QString DeviceForScheduledFeedsKey;
    static const QString ServersKey;
    static const QString WeblogsKey;
    static const QString PingServicesKey;
    static const QString TemplatesKey;
    static const QString ScheduledJobsKey;
    static const QString BuildVersionKey;

    ~VLLibrary() override;

    // --- Reading and writing the library data file ---

    // The manager's "Library.vllibdata". Any thread.
    QUrl libraryFileURL() const override;
    // Fills a library made by create() from a data file. A file of a newer layout fails with
    // NewerLibraryVersionError and leaves the lists as they were, unless newer versions are accepted.
    bool readFromURL(const QUrl &url, VLError *error) override;
    // For a library the user chose to open although a newer version wrote it; the manager then keeps the
    // session read-only, so that the newer data is never written back in the older form.
    void setAcceptsNewerLibraryVersion(bool accepts) { m_acceptsNewerLibraryVersion = accepts; }
    QVariantMap propertyListRepresentation() const override;
    // Takes only "libraryObjectIdentifier" and "libraryVersion" (0 when missing).
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;
    // Another process rewrote the data file: it is parsed here, on the presenter's queue, and merged on
    // the main thread in one block that ends in VLLibraryDidUpdateNotification.
    void presentedItemDidChange() override;
    // Also forgets the feed index: every change of the folder tree arrives here.
    void dataDidChange() override;

    qint64 libraryVersion() const { return m_libraryVersion; }
    void setLibraryVersion(qint64 version) { m_libraryVersion = version; }

    const std::shared_ptr<VLFolder> &rootFolder() const { return m_rootFolder; }
    std::shared_ptr<VLFeed> selectedFeed() const { return m_selectedFeed.lock(); }
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);

    // --- Lists (the live lists; change them only through the operations below) ---

    const QList<std::shared_ptr<VLServer>> &servers() const { return m_servers; }
    qsizetype countOfServers() const { return m_servers.size(); }
    std::shared_ptr<VLServer> objectInServersAtIndex(qsizetype index) const { return m_servers.at(index); }
    // Undoable; saves.
    void insertObjectInServersAtIndex(const std::shared_ptr<VLServer> &server, qsizetype index);
    // Undoable; posts VLLibraryWillRemoveServerNotification first and clears the server from every feed
    // record that used it; saves.
    void removeObjectFromServersAtIndex(qsizetype index);
    // Appends unless the server is listed already.
    void addServer(const std::shared_ptr<VLServer> &server);
    void removeServer(const std::shared_ptr<VLServer> &server);

    const QList<std::shared_ptr<VLWeblog>> &weblogs() const { return m_weblogs; }
    qsizetype countOfWeblogs() const { return m_weblogs.size(); }
    std::shared_ptr<VLWeblog> objectInWeblogsAtIndex(qsizetype index) const { return m_weblogs.at(index); }
    // Undoable; saves.
    void insertObjectInWeblogsAtIndex(const std::shared_ptr<VLWeblog> &weblog, qsizetype index);
    // Undoable; posts VLLibraryWillRemoveWeblogNotification first and clears the weblog from every feed
    // record that used it; saves.
    void removeObjectFromWeblogsAtIndex(qsizetype index);
    // Appends unless the weblog is listed already.
    void addWeblog(const std::shared_ptr<VLWeblog> &weblog);
    void removeWeblog(const std::shared_ptr<VLWeblog> &weblog);

    const QList<std::shared_ptr<VLTemplate>> &templates() const { return m_templates; }
    qsizetype countOfTemplates() const { return m_templates.size(); }
    std::shared_ptr<VLTemplate> objectInTemplatesAtIndex(qsizetype index) const
    {
        return m_templates.at(index);
    }
    // Both save and post VLLibraryDidAddTemplateNotification; no undo.
    void insertObjectInTemplatesAtIndex(const std::shared_ptr<VLTemplate> &itemTemplate, qsizetype index);
    void removeObjectFromTemplatesAtIndex(qsizetype index);
    void addTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);
    void removeTemplate(const std::shared_ptr<VLTemplate> &itemTemplate);

    const QList<std::shared_ptr<VLPingService>> &pingServices() const { return m_pingServices; }
    qsizetype countOfPingServices() const { return m_pingServices.size(); }
    std::shared_ptr<VLPingService> objectInPingServicesAtIndex(qsizetype index) const
    {
        return m_pingServices.at(index);
    }
    // Saves; no undo.
    void insertObjectInPingServicesAtIndex(const std::shared_ptr<VLPingService> &service, qsizetype index);
    // Also takes the service out of every feed record that pings it; saves; no undo.
    void removeObjectFromPingServicesAtIndex(qsizetype index);
    void addPingService(const std::shared_ptr<VLPingService> &service);
    // Removes the first listed service equal to it (same name, method name and URL).
    void removePingService(const std::shared_ptr<VLPingService> &service);

    const QList<std::shared_ptr<VLScheduledPublishJob>> &scheduledJobs() const { return m_scheduledJobs; }
    qsizetype countOfScheduledJobs() const { return m_scheduledJobs.size(); }
    std::shared_ptr<VLScheduledPublishJob> objectInScheduledJobsAtIndex(qsizetype index) const
    {
        return m_scheduledJobs.at(index);
    }
    // Save; no undo.
    void insertObjectInScheduledJobsAtIndex(const std::shared_ptr<VLScheduledPublishJob> &job,
                                            qsizetype index);
    void removeObjectFromScheduledJobsAtIndex(qsizetype index);
    void addScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);
    void removeScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);

    const QList<std::shared_ptr<VLLibraryDevice>> &devices() const { return m_devices; }
    qsizetype countOfDevices() const { return m_devices.size(); }
    std::shared_ptr<VLLibraryDevice> objectInDevicesAtIndex(qsizetype index) const
    {
        return m_devices.at(index);
    }
    // Change the list only: each device has a record file of its own.
    void insertObjectInDevicesAtIndex(const std::shared_ptr<VLLibraryDevice> &device, qsizetype index);
    void removeObjectFromDevicesAtIndex(qsizetype index);
    void addDevice(const std::shared_ptr<VLLibraryDevice> &device);
    void removeDevice(const std::shared_ptr<VLLibraryDevice> &device);

    // --- Observing the record lists that the Servers window and the publishing views show ---

    enum class RecordList { Servers, Weblogs, PingServices };
    enum class RecordListChange { Insertion, Removal };
    // Told after the list changed (also by undo and by merging another process's changes), with the index
    // the record had: for an insertion its new index, for a removal its old one.
    using RecordListObserver = std::function<void(RecordListChange change, qsizetype index)>;
    // The answer is the token that removes the observer; an observer may remove itself while it is called.
    qint64 addRecordListObserver(RecordList list, RecordListObserver observer);
    void removeRecordListObserver(qint64 token);

    // --- Adding files ---
    // Turns each file into a feed of the folder, in list order: a feed document is imported whole (and
    // skipped when it lies inside the library package); an RSS or Atom file is copied into the folder's
    // directory, or with asLinks represented there by a symbolic link to it, under its name made unique.
    // A failed file is reported to the delegate, whose NO (or no delegate) stops the import. Afterwards
    // nothing can be undone and the library is saved once. Answers the new feeds.
    QList<std::shared_ptr<VLFeed>> addURLs(const QList<QUrl> &urls, bool asLinks,
                                           const std::shared_ptr<VLFolder> &folder,
                                           VLLibraryImportDelegate *delegate);

    // --- Lookups: the first match in list order, or none ---
    // The record lists are short (the user's own accounts and services), so these scan them.

    std::shared_ptr<VLServer> serverWithIdentifier(const QString &identifier) const;
    std::shared_ptr<VLWeblog> weblogWithIdentifier(const QString &identifier) const;
    std::shared_ptr<VLPingService> pingServiceWithIdentifier(const QString &identifier) const;
    // By libraryObjectIdentifier.
    std::shared_ptr<VLTemplate> templateWithLibraryObjectIdentifier(const QString &identifier) const;
    // By the built-in kind ("VLSparkleTemplate").
    std::shared_ptr<VLTemplate> templateWithIdentifier(const QString &identifier) const;
    // By deviceIdentifier.
    std::shared_ptr<VLLibraryDevice> deviceWithIdentifier(const QString &identifier) const;
    // Through an index of the tree's feeds, made again after the tree changed.
    std::shared_ptr<VLFeed> feedWithIdentifier(const QString &identifier) const;
    // By the full path of the feed's file.
    std::shared_ptr<VLFeed> feedWithFilename(const QString &filename) const;

    // The feeds of the tree whose records use the record, in tree order, each once.
    QList<std::shared_ptr<VLFeed>> feedsUsingServer(const VLServer *server) const;
    QList<std::shared_ptr<VLFeed>> feedsUsingWeblog(const VLWeblog *weblog) const;
    QList<std::shared_ptr<VLFeed>> feedsUsingPingService(const VLPingService &service) const;
    QList<std::shared_ptr<VLFeed>> feedsUsingTemplate(const VLTemplate *itemTemplate) const;

    // A name for the server that no listed server bears: its name (or, unnamed, a name from its kind),
    // followed by a number when that is taken.
    QString uniqueNameForServer(const VLServer &server) const;

    // Refreshes the library's copies of built-in templates that this version has newer (same objects and
    // identifiers), adds built-in templates introduced after the library's version that it lacks, and drops
    // the retired iTunes U template. Changes the list directly: no save, no notification. Run on every read
    // of the data file.
    void upgradeTemplates();

    // --- Old single-file libraries, which were keyed archives.
    // The library decoded from the archive data, upgraded to this version's layout in memory: versions 140
    // to 199 lose their weblogs, take their feeds' default upload paths, template rows and built-in ping
    // services; below 300 this computer becomes the only device, MovableType user names and MobileMe
    // servers go. Versions 1 to 139 cannot be upgraded: an alert offers a new empty library (the answer)
    // or Quit (none, with UpgradeDeclinedError). Nothing is saved, posted or registered for undo. None
    // with the unarchiver's error for an archive that cannot be read.
    static std::shared_ptr<VLLibrary> libraryWithArchiveData(const QByteArray &data, VLError *error);
    // The classes an old library's archive may hold.
    static const QSet<QString> &archivedClasses();
    // Libraries of the second layout kept one "iTunesOptions" row for what are now the advisory and block
    // rows: every template that showed it shows both instead.
    void upgradeTemplatesForVersion2();
    // Appends, through the saving list operation, every built-in ping service the library lacks (by name,
    // method name and URL, or by identifier, so that no two services share a record file).
    void upgradePingServices();
    // The template of feeds that name none; made, put first in the list and saved when there is none.
    std::shared_ptr<VLTemplate> defaultTemplate();

    // The computer that runs the scheduled publish jobs. Setting another one starts this computer's jobs
    // when it becomes that computer, and stops them when another computer (or none) does; saves.
    const std::shared_ptr<VLLibraryDevice> &deviceForScheduledFeeds() const
    {
        return m_deviceForScheduledFeeds;
    }
    void setDeviceForScheduledFeeds(const std::shared_ptr<VLLibraryDevice> &device);

    // Load every scheduled job's feed, then arm (or disarm) every job.
    void schedulePublishJobs();
    void unschedulePublishJobs();

    // Forgets every computer but this one, deleting the others' record files, and makes this computer the
    // one that runs the scheduled jobs.
    void resetDevices();

protected:
    VLLibrary() = default;

    // A new library: a root folder named "Feeds", the standard and default templates, the built-in ping
    // services, and this computer as the only device and the device for scheduled feeds.
    void init() override;
    // The archive's library keys after the version gate of libraryWithArchiveData, then the upgrade.
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;
    class UpdateScope;
    std::shared_ptr<VLFeed> addFeedFile(const QUrl &url, bool asLinks, VLFolder &folder, VLError *error);

    static std::shared_ptr<VLFolder> makeRootFolder();
    bool readDictionary(const QVariantMap &dictionary, VLError *error);
    void readDevicesFolder();
    void readScheduledJobs(const QVariant &value);
    // Merges the file's dictionary unless a newer version wrote it.
    void mergeChangedFile(const QVariantMap &dictionary);
    void merge(const QVariantMap &dictionary);
    // The device the stored "deviceForScheduledFeeds" names: a listed device, a record that holds the
    // identifier of a computer whose record has not arrived yet, or (absent or null) this computer.
    std::shared_ptr<VLLibraryDevice> deviceForScheduledFeedsFromValue(const QVariant &value) const;
    std::shared_ptr<VLLibraryDevice> currentDeviceRecord() const;
    void appendCurrentDeviceIfMissing();

    // Registers the inverse on the library manager's undo manager; it reaches the library only while it
    // lives.
    void registerUndo(std::function<void(VLLibrary &)> inverse);
    void clearRemovedServerFromFeeds(const VLServer *server);
    void recordListDidChange(RecordList list, RecordListChange change, qsizetype index);
    void rebuildFeedIndex() const;

    std::shared_ptr<VLFolder> m_rootFolder;
    QList<std::shared_ptr<VLServer>> m_servers;
    QList<std::shared_ptr<VLWeblog>> m_weblogs;
    QList<std::shared_ptr<VLTemplate>> m_templates;
    std::shared_ptr<VLTemplate> m_defaultTemplate;
    QList<std::shared_ptr<VLPingService>> m_pingServices;
    VLObserverList<RecordList, RecordListChange, qsizetype> m_recordListObservers;
    QList<std::shared_ptr<VLScheduledPublishJob>> m_scheduledJobs;
    QList<std::shared_ptr<VLLibraryDevice>> m_devices;
    std::shared_ptr<VLLibraryDevice> m_deviceForScheduledFeeds;
    qint64 m_libraryVersion = 0;
    std::weak_ptr<VLFeed> m_selectedFeed;
    bool m_acceptsNewerLibraryVersion = false;

    mutable QHash<QString, std::weak_ptr<VLFeed>> m_feedIndex;
    mutable bool m_feedIndexIsCurrent = false;

    // Digest of the data file's content that the library last read, merged or wrote; a change that leaves
    // the file with this content is the library's own and is not merged. Written on the main thread, read
    // on the presenter's queue.
};
