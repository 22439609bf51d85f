#pragma once

#include "platform/VLError.h"
#include "publishing/VLUploadDictionary.h"
#include "servers/VLServerConnection.h"
#include "weblogs/VLSharingConnection.h"
#include "weblogs/VLWeblogConnectionDelegate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class VLFeed;
class VLFeedItem;
class VLFeedSharingSettings;
class VLFileUpload;
class QTimer;
class VLOperationQueue;
class VLTwitterConnection;
class VLWeblogConnection;

// Publishes one feed, once: uploads its pending files and a fresh feed file one after another, stamps each
// record, and tells the rest of the program through the notifications of VLPublishJobNotifications.h. An
// asynchronous operation: `main` runs on a queue's worker thread only until the first upload is started,
// everything after runs in the connection's callbacks on the main thread, and the queue's slot is held until
// the job reports finished. Made and cancelled on the main thread; held by shared pointer, because the
// connections it drives hold their delegate weakly. A feed that names a weblog has its new and changed
// items posted there before its feed file goes up, which is held back until then.
class VLPublishJob : public VLServerConnectionDelegate,
                     public VLWeblogConnectionDelegate,
                     public VLSharingConnectionDelegate,
                     public std::enable_shared_from_this<VLPublishJob>
{
public:
    enum Status : quint64 {
        VLPublishJobStatusInitial = 0,
        VLPublishJobStatusUploading = 1,
        VLPublishJobStatusUpdatingWeblog = 2,
        VLPublishJobStatusSendingAnnouncements = 3,
        VLPublishJobStatusSendingPings = 4,
        VLPublishJobStatusRunningScript = 5,
        VLPublishJobStatusError = 6,
        VLPublishJobStatusCancelled = 7,
    };

    static std::shared_ptr<VLPublishJob> publishJobWithFeed(const std::shared_ptr<VLFeed> &feed);
    ~VLPublishJob() override;
    VLPublishJob(const VLPublishJob &) = delete;
    VLPublishJob &operator=(const VLPublishJob &) = delete;

    // Adds the job to the queue as an asynchronous operation.
    void addToQueue(VLOperationQueue &queue);
    // The start, on the queue's worker thread; reportFinished gives the queue's slot back, once.
    void main(const std::function<void()> &reportFinished);
    // Main thread. Stops the job: at once without a connection, else when the connection confirms. Does
    // nothing once the job has ended.
    void cancel();

    // Before the job is queued: publish exactly these files instead of collecting them. A dictionary whose
    // record's local file is the feed's own file and still points there gets a freshly written feed file.
    void setFiles(const QList<VLUploadDictionaryPointer> &files) { m_files = files; }

    // The feed's records marked for the next upload: those of its due items (all items, unless the feed
    // leaves out items dated more than a minute ahead), then its podcast image and its image.
    static QList<std::shared_ptr<VLFileUpload>> markedUploadsOfFeed(const VLFeed &feed);
    // Collects every marked file of the due items and of the feed, and the feed file last.
    void updateFileUploads(VLError *error);
    // Where the record's file goes: its own server and folder, else the feed's server and the default
    // folder of the record's kind.
    VLUploadDictionaryPointer fileDictionaryForUpload(const std::shared_ptr<VLFileUpload> &upload) const;

    // State for observers, read on the main thread.
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    const QList<VLUploadDictionaryPointer> &files() const { return m_files; }
    const std::shared_ptr<VLFileUpload> &feedUpload() const { return m_feedUpload; }
    const VLUploadDictionaryPointer &feedUploadDictionary() const { return m_feedUploadDictionary; }
    const std::shared_ptr<VLServerConnection> &connection() const { return m_connection; }
    quint64 status() const { return m_status; }
    bool isError() const { return m_isError; }
    const VLError &error() const { return m_error; }
    const QDateTime &startDate() const { return m_startDate; }
    bool isRunning() const { return m_startDate.isValid(); }
    qint64 bytesWritten() const { return m_bytesWritten; }
    qint64 bytesToWrite() const { return m_bytesToWrite; }
    quint64 numFilesWritten() const { return m_numFilesWritten; }
    quint64 numFilesToWrite() const { return m_numFilesToWrite; }
    const QString &currentFilename() const { return m_currentFilename; }
    double weblogTimeInterval() const { return m_weblogTimeInterval; }
    // The address the feed is published at.
    QUrl feedSourceURL() const;
    // YES when the feed's record names a weblog and the feed file is part of this publish.
    bool postingToWeblog() const;
    // The announcement stage, in VLPublishJobAnnouncements.cpp: YES when the feed's Twitter settings send
    // updates with an authorized account and an item is due to be announced.
    bool needsToSendAnnouncements() const;
    // Never published, and status 1, or status 2 with a date before now.
    static bool shouldAnnounceItem(VLFeedItem &item);
    const std::shared_ptr<VLFeedItem> &currentAnnouncementItem() const { return m_currentAnnouncementItem; }
    const std::shared_ptr<VLTwitterConnection> &twitterConnection() const { return m_twitterConnection; }
    qsizetype numberOfItemsToAnnounce() const { return m_itemsToAnnounce.size(); }
    qsizetype numberOfItemsAnnounced() const;
    // How long one announcement may take before the stage gives up on it.
    static constexpr int AnnouncementTimeLimitMilliseconds = 120 * 1000;

    // The weblog stage, in VLPublishJobWeblog.cpp.
    const std::shared_ptr<VLWeblogConnection> &weblogConnection() const { return m_weblogConnection; }
    const std::shared_ptr<VLFeedItem> &currentWeblogItem() const { return m_currentWeblogItem; }
    // The items to post, and the position (from 0) of the one being posted (0 when none is).
    qsizetype numberOfWeblogPostsToUpdate() const { return m_itemsToPost.size(); }
    qsizetype numberOfWeblogPostsUpdated() const;
    // Status 1, or status 2 with a date before now: items in no other status are posted.
    static bool shouldPostItemToWeblog(VLFeedItem &item);

    // Any thread.
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    // Server connection callbacks (main thread).
    void connectionDidOpen(VLServerConnection &connection) override;
    void connectionWillStartUploadingFile(VLServerConnection &connection,
                                          const VLUploadDictionaryPointer &file) override;
    void connectionDidProcessDataOfLength(VLServerConnection &connection, quint64 length) override;
    void connectionDidFinishUploadingFile(VLServerConnection &connection,
                                          const VLUploadDictionaryPointer &file) override;
    void connectionDidEncounterError(VLServerConnection &connection, const VLError &error) override;
    void connectionDidCancel(VLServerConnection &connection) override;

    // Weblog connection callbacks (main thread).
    void weblogConnectionDidGetRecentPosts(VLWeblogConnection &connection,
                                           const QList<VLWeblogEntryPointer> &entries) override;
    void weblogConnectionDidGetPost(VLWeblogConnection &connection,
                                    const VLWeblogEntryPointer &post) override;
    void weblogConnectionDidUpdatePost(VLWeblogConnection &connection,
                                       const VLWeblogEntryPointer &post) override;
    void weblogConnectionDidEncounterError(VLWeblogConnection &connection, const VLError &error) override;

    // Twitter connection callbacks (main thread).
    void sharingConnectionDidEnd(VLSharingConnection &connection) override;
    void sharingConnectionDidEncounterAuthorizationError(VLSharingConnection &connection,
                                                         const VLError &error) override;
    void sharingConnectionDidEncounterError(VLSharingConnection &connection, const VLError &error) override;

private:
    explicit VLPublishJob(std::shared_ptr<VLFeed> feed);

    // The steps of the start, each run on the main thread; NO when the job is over.
    bool prepareFiles();
    void beginUploading();
    bool prepareGivenFiles(VLError *error);
    // The feed written for its upload address into the private temporary folder.
    QString writePublishForm(VLError *error);
    void uploadFile(const VLUploadDictionaryPointer &file);
    void didFinishLastFile();

    // The weblog stage: the items to post, the recent posts, one post per item, the answers written back
    // into the items, then the feed file written again and uploaded.
    void updateWeblog();
    void startPostingItemsToWeblog();
    void postItemToWeblog(const std::shared_ptr<VLFeedItem> &item);
    // Creates the post, or updates the known one.
    void sendPostForItem(const VLFeedItem &item, const VLWeblogEntryPointer &knownPost);
    void updateCurrentItemFromWeblogEntry(const VLWeblogEntryPointer &post);
    void finishUpdatingWeblog();
    // Saves the feed with the answers and writes its publish form again for the upload.
    void rewriteFeedFileAfterPosting();
    void reportWeblogError(const VLError &error);
    void dropWeblogConnection();
    bool isCurrentWeblogConnection(const VLWeblogConnection &connection) const
    {
        return m_weblogConnection.get() == &connection;
    }

    // The announcement stage: the due items newest first, one update each, then completion. Failures end
    // the stage, never the job.
    void startSendingAnnouncements();
    void sendAnnouncementForItem(const std::shared_ptr<VLFeedItem> &item);
    // The line names the service (%1) and the reason (%2).
    void announcementDidFail(const QString &lineFormat, const VLFeedSharingSettings &settings,
                             const QString &reason);
    // Ends the stage once and goes to completion.
    void finishSendingAnnouncements();
    bool isCurrentTwitterConnection(const VLSharingConnection &connection) const;

    // Completion, in VLPublishJobCompletion.cpp: the only way a job ends successfully. Runs once.
    void finishPublishJob();
    // Sets the feed record's source URL to the published address when the record asks for it; answers the
    // end notification's user info (empty when the address stayed).
    QVariantMap updateSourceURL();
    void sendPings();
    // Stamps the feed and the items that went out with the publish date.
    void markPublished();
    // Starts the feed's script from the user scripts folder with the feed's address; does not wait for it.
    void runScriptAfterPublishing();

    // Ends the job once: posts the one ending notification and gives the queue's slot back. Anything
    // arriving after the end (a late callback, a second cancel) is ignored.
    bool hasEnded() const { return m_ended; }
    // A job that could not load its feed finishes before it tells; every other failure is told while the
    // job still holds its place in the queue.
    enum class FailureReport { BeforeFinishing, AfterFinishing };
    void failWithError(const QVariantMap &userInfo, FailureReport report = FailureReport::BeforeFinishing);
    void failToStartUpload(const VLError &connectionError, const QString &serverName);
    void endCancelled();
    void dropConnection();
    void setFinished();

    // Posts on the main thread and returns once every observer has run.
    void postNotification(const QString &name, const QVariantMap &userInfo = {});
    bool isCurrentConnection(const VLServerConnection &connection) const
    {
        return m_connection.get() == &connection;
    }

    const std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFileUpload> m_feedUpload;
    VLUploadDictionaryPointer m_feedUploadDictionary;
    std::shared_ptr<VLServerConnection> m_connection;
    QList<VLUploadDictionaryPointer> m_files;
    qint64 m_bytesWritten = 0;
    qint64 m_bytesToWrite = 0;
    bool m_isError = false;
    VLError m_error;
    QDateTime m_startDate;
    double m_weblogTimeInterval = 0;
    quint64 m_numFilesWritten = 0;
    quint64 m_numFilesToWrite = 0;
    quint64 m_status = VLPublishJobStatusInitial;
    QString m_currentFilename;

    std::shared_ptr<VLWeblogConnection> m_weblogConnection;
    QList<std::shared_ptr<VLFeedItem>> m_itemsToPost;
    std::shared_ptr<VLFeedItem> m_currentWeblogItem;
    QDateTime m_weblogStartDate;
    // Set while the post of the current item is fetched by the ID its GUID names, because it is older
    // than the recent posts.
    bool m_lookingUpPostOfItem = false;

    QList<std::shared_ptr<VLFeedItem>> m_itemsToAnnounce;
    std::shared_ptr<VLFeedItem> m_currentAnnouncementItem;
    std::shared_ptr<VLTwitterConnection> m_twitterConnection;
    std::unique_ptr<QTimer> m_announcementTimer;
    bool m_announcementStageEnded = false;

    bool m_ended = false;
    bool m_didPostStart = false;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
    // The queue's slot is given back by whichever comes last: the start handing the function over, or
    // the end (a cancel may end the job before the queue starts it).
    std::mutex m_finishMutex;
    std::function<void()> m_reportFinished;
};
