/*
 * Carries one feed's publish from collecting files to the last upload, as a chain in which each
 * finished file starts the next. main prepares and starts the work, uploadFile hands one file to
 * the connection, and connectionDidFinishUploadingFile takes the next from m_files or goes to
 * didFinishLastFile, which picks the weblog stage, the announcements or completion. Once m_ended
 * is set, the server connection's callbacks return without effect. Failures and cancellation pass
 * through failWithError and endCancelled, and both lead to setFinished, which gives the queue's
 * slot back under its own flag and mutex.
 */
#include "VLPublishJob.h"

#include "VLEnclosureUpload.h"
#include "VLFeedImageUpload.h"
#include "VLFileUpload.h"
#include "VLImageUpload.h"
#include "VLMediaThumbnailImageUpload.h"
#include "VLPublishJobNotifications.h"
#include "VLPublishManager.h"
#include "VLPublishingErrors.h"
#include "VLTemporaryUploadFiles.h"
#include "VLiTunesImageUpload.h"

#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLStringFileNames.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"
#include "servers/VLServer.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLWeblogConnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

// Items dated this far ahead already go up with a publish, as the feed file's publish form keeps them.
constexpr qint64 DueItemLeewaySeconds = 60;

QString publishJobTr(const char *text)
{
    return QCoreApplication::translate("VLPublishJob", text);
}

QString joinedPath(const QString &folder, const QString &name)
{
    return VLString::stringByAppendingPathComponents(folder, {name});
}

// Cuts site and folder off the full server path: "/www/feeds/a.xml" gives "a.xml".
QString serverFilename(const VLUploadDictionary &file)
{
    return QFileInfo(file.serverFilePath).fileName();
}

} // namespace

std::shared_ptr<VLPublishJob> VLPublishJob::publishJobWithFeed(const std::shared_ptr<VLFeed> &feed)
{
    // The constructor is private, so std::make_shared cannot call it. The job has to be owned by a
    // shared pointer, because addToQueue and uploadFile take further references from it.
    return std::shared_ptr<VLPublishJob>(new VLPublishJob(feed));
}

VLPublishJob::VLPublishJob(std::shared_ptr<VLFeed> feed) : m_feed(std::move(feed)) {}

VLPublishJob::~VLPublishJob() = default;

QUrl VLPublishJob::feedSourceURL() const
{
    return QUrl(m_feed->feedAttributes()->feedURLPreview());
}

void VLPublishJob::addToQueue(VLOperationQueue &queue)
{
    // The captured pointer keeps the job alive while the queue holds the operation, even if the
    // caller lets go of it.
    queue.addAsynchronousOperation([job = shared_from_this()](const std::function<void()> &reportFinished) {
        job->main(reportFinished);
    });
}

// --- Start

void VLPublishJob::main(const std::function<void()> &reportFinished)
{
    {
        // If the job has finished already, setFinished found no function to call, so the slot is
        // given back here. Otherwise the function is stored for setFinished. The lock makes the
        // test and the store one step; without it an end arriving between them would leave the
        // slot taken.
        std::lock_guard lock(m_finishMutex);
        if (m_finished) {
            reportFinished();
            return;
        }
        m_reportFinished = reportFinished;
    }
    m_executing = true;

    // The model belongs to the main thread, where windows change it: loading, collecting and writing the
    // publish form happen there in one step, while this thread waits.
    bool prepared = false;
    // The block writes to a local variable of this thread, which is possible only because the call
    // waits for it.
    VLMainQueue::addOperationWithBlockAndWaitUntilFinished([this, &prepared] { prepared = prepareFiles(); });
    if (!prepared)
        return;
    postNotification(VLPublishJobWillStartNotification);
    VLMainQueue::addOperationWithBlockAndWaitUntilFinished([this] { beginUploading(); });
}

bool VLPublishJob::prepareFiles()
{
    if (hasEnded())
        return false;
    if (!m_feed->isLoaded()) {
        VLError loadError;
        if (!m_feed->loadData(&loadError)) {
            QString description = loadError.userInfo().value(VLError::LocalizedDescriptionKey).toString();
            if (description.isEmpty())
                description = publishJobTr("An unknown error occurred.");
            const QString message = publishJobTr("Error loading feed.");
            QVariantMap userInfo = VLError::dictionaryWithErrorDescription(description);
            userInfo.insert(VLPublishJobErrorMessage, message);
            // The job keeps a publishing error made of both texts, while observers get the feed's
            // own load error beside the message.
            m_error = VLError(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed, userInfo);
            failWithError(
                {{VLPublishJobError, QVariant::fromValue(loadError)}, {VLPublishJobErrorMessage, message}},
                FailureReport::AfterFinishing);
            return false;
        }
    }
    if (isCancelled()) {
        // Does nothing if the cancel has already finished the job, so no further test is needed.
        setFinished();
        return false;
    }
    VLError error;
    // updateFileUploads returns nothing, so the comma expression runs it and then judges by the
    // error: null means the files were collected. A list given through setFiles is not collected
    // again.
    const bool collected =
        m_files.isEmpty() ? (updateFileUploads(&error), error.isNull()) : prepareGivenFiles(&error);
    if (!collected) {
        m_error = error;
        failWithError({{VLPublishJobError, QVariant::fromValue(error)}});
        return false;
    }
    m_numFilesWritten = 0;
    // Counted while the feed file is still in the list. With two images and the feed the total is
    // 3, even when beginUploading then takes the feed file out for the weblog stage; the byte
    // total is summed before that removal too.
    m_numFilesToWrite = quint64(m_files.size());
    m_bytesWritten = 0;
    m_bytesToWrite = 0;
    m_weblogTimeInterval = 0;
    return true;
}

void VLPublishJob::beginUploading()
{
    // The job may have been cancelled since prepareFiles, for instance by an observer of the
    // will-start notification.
    if (hasEnded())
        return;
    m_isError = false;
    for (const VLUploadDictionaryPointer &file : std::as_const(m_files)) {
        // A file that is not there counts nothing; its transfer reports the problem.
        const QFileInfo info(file->localFilename);
        m_bytesToWrite += info.isFile() ? info.size() : 0;
    }
    if (postingToWeblog() && m_files.size() == 1 && m_files.first() == m_feedUploadDictionary) {
        // The feed file is the only file: the posts come first, then it goes up.
        updateWeblog();
        return;
    }
    if (postingToWeblog())
        m_files.removeAll(m_feedUploadDictionary);
    // first() needs a list with something in it; with nothing to send, the job goes on as if the
    // last file were up.
    if (m_files.isEmpty())
        didFinishLastFile();
    else
        uploadFile(m_files.first());
}

// --- Collecting

QList<std::shared_ptr<VLFileUpload>> VLPublishJob::markedUploadsOfFeed(const VLFeed &feed)
{
    const std::shared_ptr<VLFeedAttributes> &attributes = feed.feedAttributes();
    const bool useiTunes = feed.useiTunesExtension();
    const bool useMedia = feed.useMediaExtension();

    // The order of this list becomes the order of upload, since updateFileUploads appends the
    // files as they come.
    QList<std::shared_ptr<VLFileUpload>> records;
    const auto addMarked = [&records](const std::shared_ptr<VLFileUpload> &record) {
        if (record && record->uploadNextTime())
            records.append(record);
    };

    const qint32 action = attributes->publishFutureItemsAction();
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(DueItemLeewaySeconds);
    for (const std::shared_ptr<VLFeedItemAttributes> &itemAttributes : attributes->itemAttributes()) {
        const std::shared_ptr<VLFeedItem> item = itemAttributes->item();
        // Action 0 lets every item through. Otherwise an item that is gone, undated or dated past
        // the limit is left out with all its files: at 12:00:00 UTC an item dated 12:01:00 still
        // goes up, one dated 12:01:01 does not.
        if (action != 0 && (!item || !item->pubDate().isValid() || item->pubDate() > limit))
            continue;
        addMarked(itemAttributes->enclosureUpload());
        // With action 0 a record whose item is gone gets this far, hence the test of the item
        // before its attributes.
        if (useiTunes && item && item->iTunesAttributes())
            addMarked(item->iTunesAttributes()->imageUpload());
        if (useMedia)
            addMarked(itemAttributes->mediaThumbnailUpload());
    }
    if (useiTunes && feed.iTunesAttributes())
        addMarked(feed.iTunesAttributes()->imageUpload());
    if (feed.image())
        addMarked(feed.image()->imageUpload());
    return records;
}

void VLPublishJob::updateFileUploads(VLError *error)
{
    m_files.clear();
    m_feedUpload = nullptr;
    m_feedUploadDictionary = nullptr;
    const std::shared_ptr<VLFeedAttributes> &attributes = m_feed->feedAttributes();
    const QList<std::shared_ptr<VLFileUpload>> records = markedUploadsOfFeed(*m_feed);

    for (const std::shared_ptr<VLFileUpload> &record : std::as_const(records)) {
        VLUploadDictionaryPointer file = fileDictionaryForUpload(record);
        // A generated picture that cannot be written leaves a path with no file: its upload then fails
        // with the connection's error, as a missing enclosure does.
        if (const auto *image = dynamic_cast<const VLImageUpload *>(record.get()))
            file->localFilename = image->generatedImageFilename();
        m_files.append(file);
    }

    // This record is made anew from the feed's attributes at each collection and marked by hand,
    // as markedUploadsOfFeed does not include the feed file.
    m_feedUpload = VLFileUpload::fileUploadWithPath(m_feed->absoluteFilename());
    m_feedUpload->setServer(attributes->server());
    m_feedUpload->setServerPath(attributes->serverPath());
    m_feedUpload->setServerFilename(attributes->serverFilename());
    m_feedUpload->setUploadNextTime(true);
    VLUploadDictionaryPointer feedFile = fileDictionaryForUpload(m_feedUpload);
    // Replaces the path taken from the record: what goes up is the form written for the publish
    // address, not the feed's own file.
    feedFile->localFilename = writePublishForm(error);
    // prepareFiles learns of the failure from the error alone. m_feedUploadDictionary stays null
    // and m_files holds the other files only.
    if (feedFile->localFilename.isEmpty())
        return;
    feedFile->isFeed = true;
    m_feedUploadDictionary = feedFile;
    // Last in the list, so that the pictures and enclosures go up before the feed file.
    m_files.append(feedFile);
}

VLUploadDictionaryPointer
VLPublishJob::fileDictionaryForUpload(const std::shared_ptr<VLFileUpload> &upload) const
{
    std::shared_ptr<VLServer> server = upload->actualServer();
    QString folder = upload->serverPath();
    // A record without a server of its own loses its own folder as well: both then come from the
    // feed's server, and with no server there either the folder is empty.
    if (!server) {
        server = m_feed->feedAttributes()->server();
        if (!server)
            folder.clear();
        else if (dynamic_cast<const VLImageUpload *>(upload.get()))
            folder = server->defaultImagesPath();
        else if (dynamic_cast<const VLEnclosureUpload *>(upload.get()))
            folder = server->defaultEnclosuresPath();
        else
            folder = upload->defaultPathForServer(*server);
    }
    auto file = std::make_shared<VLUploadDictionary>();
    file->fileUpload = upload;
    file->filePath = joinedPath(folder, upload->serverFilename());
    const QString sitePath = server ? server->path() : QString();
    // With the site path "/www", the folder "img" and the name "a.png", filePath is "img/a.png"
    // and serverFilePath "/www/img/a.png". Without a site path the two are equal.
    file->serverFilePath = sitePath.isEmpty() ? file->filePath : joinedPath(sitePath, file->filePath);
    file->localFilename = upload->localFilename();
    file->server = server;
    return file;
}

bool VLPublishJob::prepareGivenFiles(VLError *error)
{
    const QString feedPath = m_feed->absoluteFilename();
    for (const VLUploadDictionaryPointer &file : std::as_const(m_files)) {
        // Both paths must be the feed's own file. A dictionary already pointed at another local
        // file is sent as it stands.
        if (file->fileUpload && file->fileUpload->localFilename() == feedPath &&
            file->localFilename == feedPath) {
            file->localFilename = writePublishForm(error);
            if (file->localFilename.isEmpty())
                return false;
        }
        // The flag comes from whoever made the dictionary and is not derived from the paths. If
        // several files carry it, the last one becomes the feed file of this job.
        if (file->isFeed) {
            m_feedUploadDictionary = file;
            m_feedUpload = file->fileUpload;
        }
    }
    return true;
}

QString VLPublishJob::writePublishForm(VLError *error)
{
    return VLFeedXMLWriter::generateUploadFilenameWithUploadURL(*m_feed, feedSourceURL(), error);
}

// --- Uploading

void VLPublishJob::uploadFile(const VLUploadDictionaryPointer &file)
{
    // An observer of the notification posted between two files may cancel. The job then ends here
    // instead of handing over the next file, and the connection's later confirmation is ignored.
    if (isCancelled()) {
        endCancelled();
        return;
    }
    m_status = VLPublishJobStatusUploading;
    const std::shared_ptr<VLServer> &server = file->server;
    // Files in a row for the same server object share one connection. Name and password are set
    // again for each file, so the values the server holds at that moment are used.
    if (m_connection && server && m_connection->server() == server) {
        m_connection->setUserName(server->userName());
        m_connection->setPassword(server->password());
    } else {
        // The previous connection is released, which ends it; its late reports no longer reach the job.
        dropConnection();
        if (server) {
            m_connection = VLServerConnection::initWithServer(server);
            if (m_connection) {
                m_connection->setRunLoopMode(QStringLiteral("kCFRunLoopDefaultMode"));
                // A scheduled run has nobody at the screen to accept a new host key.
                m_connection->setMayAskUser(!VLPublishManager::sharedManager().scheduledJobForPublishJob(this));
                m_connection->setDelegate(weak_from_this());
            }
        }
    }
    // Stays empty when there is no server or no connection could be made; failToStartUpload then
    // fills in its general texts.
    VLError error;
    if (!m_connection || !m_connection->writeFiles({file}, &error))
        failToStartUpload(error, server ? server->name() : QString());
}

void VLPublishJob::connectionDidOpen(VLServerConnection &connection)
{
    if (hasEnded() || !isCurrentConnection(connection))
        return;
    // A connection may report opening more than once before its first file (a login per request): the
    // job started once.
    if (m_numFilesWritten == 0 && !m_didPostStart) {
        m_didPostStart = true;
        postNotification(VLPublishJobDidStartNotification);
    }
}

void VLPublishJob::connectionWillStartUploadingFile(VLServerConnection &connection,
                                                    const VLUploadDictionaryPointer &file)
{
    if (hasEnded() || !isCurrentConnection(connection))
        return;
    // Set by the first file only. isRunning goes by this date, so opening the connection does not
    // yet count as running; a connection error or a cancel clears it.
    if (!m_startDate.isValid())
        m_startDate = QDateTime::currentDateTimeUtc();
    m_currentFilename = serverFilename(*file);
    postNotification(VLPublishJobWillStartUploadingFileNotitication,
                     {{VLPublishJobFilename, m_currentFilename}});
}

void VLPublishJob::connectionDidProcessDataOfLength(VLServerConnection &connection, quint64 length)
{
    if (hasEnded() || !isCurrentConnection(connection))
        return;
    m_bytesWritten += qint64(length);
    postNotification(VLPublishJobDidUpdateProgressNotification);
}

void VLPublishJob::connectionDidFinishUploadingFile(VLServerConnection &connection,
                                                    const VLUploadDictionaryPointer &file)
{
    if (hasEnded() || !isCurrentConnection(connection))
        return;
    ++m_numFilesWritten;
    // Records are stamped file by file, so if a later file fails, those already up are not marked
    // for the next publish.
    if (file->fileUpload) {
        file->fileUpload->setDateLastUploaded(QDateTime::currentDateTimeUtc());
        file->fileUpload->setUploadNextTime(false);
    }
    // Only files of our own private folder: a user's enclosure may well sit in the system's temporary
    // folder. A file that cannot be deleted is left behind, which does not fail the publish.
    VLTemporaryUploadFiles::removeTemporaryFile(file->localFilename);

    const qsizetype position = m_files.indexOf(file);
    // Of three files, position 1 leads to position 2, while position 2 or a file not in the list
    // (-1) leads to didFinishLastFile. The did-finish notification is posted only when another
    // file follows.
    if (position >= 0 && position + 1 < m_files.size()) {
        postNotification(VLPublishJobDidFinishUploadingFileNotitication,
                         {{VLPublishJobFilename, serverFilename(*file)}});
        uploadFile(m_files.at(position + 1));
        return;
    }
    didFinishLastFile();
}

void VLPublishJob::didFinishLastFile()
{
    if (hasEnded())
        return;
    // True only while the feed file is held back. Once it is in the list again the test fails and
    // the job moves on, so the posts are not started a second time after its upload.
    if (postingToWeblog() && !m_files.contains(m_feedUploadDictionary)) {
        updateWeblog();
        return;
    }
    if (needsToSendAnnouncements()) {
        startSendingAnnouncements();
        return;
    }
    finishPublishJob();
}

// --- Failures and cancellation

void VLPublishJob::connectionDidEncounterError(VLServerConnection &connection, const VLError &error)
{
    if (hasEnded() || !isCurrentConnection(connection))
        return;
    const QString serverName = connection.server() ? connection.server()->name() : QString();
    // Its own report of the cancel below must not reach the job.
    connection.setDelegate({});
    connection.cancel();
    // May release the last reference to the connection, so nothing after this line may use it; the
    // server's name is copied above.
    dropConnection();
    m_startDate = QDateTime();
    m_error = error;
    failWithError(
        {{VLPublishJobErrorServerName, serverName}, {VLPublishJobError, QVariant::fromValue(error)}});
}

void VLPublishJob::failToStartUpload(const VLError &connectionError, const QString &serverName)
{
    // A message brought by the connection is kept. Otherwise one is made from the server's name,
    // which is empty when the file has no server.
    QString message = connectionError.userInfo().value(VLPublishJobErrorMessage).toString();
    if (message.isEmpty())
        message = publishJobTr("Error connecting to \"%1\" server.").arg(serverName);
    // The error's own text: localizedDescription() always has one, a generic line for an error without it.
    QString description = connectionError.userInfo().value(VLError::LocalizedDescriptionKey).toString();
    if (description.isEmpty())
        description = publishJobTr("Check connection and server settings and try again.");
    QVariantMap userInfo = VLError::dictionaryWithErrorDescription(description);
    userInfo.insert(VLPublishJobErrorMessage, message);
    dropConnection();
    // Only the texts of the connection's error are carried over; its domain and code are replaced
    // by these.
    m_error = VLError(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed, userInfo);
    failWithError({{VLPublishJobError, QVariant::fromValue(m_error)}});
}

void VLPublishJob::failWithError(const QVariantMap &userInfo, FailureReport report)
{
    // Set before observers run, so that a cancel from one of them, or a late callback, changes
    // nothing. Callers store m_error first, because observers may read it during the notification.
    m_ended = true;
    m_isError = true;
    m_status = VLPublishJobStatusError;
    if (report == FailureReport::AfterFinishing)
        setFinished();
    postNotification(VLPublishJobDidEncounterErrorNotification, userInfo);
    // Has no effect after AfterFinishing, where m_finished is already set.
    setFinished();
}

void VLPublishJob::cancel()
{
    if (hasEnded() || isCancelled())
        return;
    // Set before the notification, so that an observer calling cancel again returns at once.
    m_cancelled = true;
    m_status = VLPublishJobStatusCancelled;
    postNotification(VLPublishJobWillCancelNotification);
    // The end is tested again because the observers just notified may have brought it about. In
    // that case both branches are skipped and endCancelled does nothing.
    if (m_weblogConnection && !hasEnded()) {
        // A post in flight is abandoned: its answer, the cancellation error included, no longer reaches
        // the job, which ends cancelled at once.
        const std::shared_ptr<VLWeblogConnection> weblogConnection = m_weblogConnection;
        // The local pointer keeps the connection alive for the cancel call after the job has let
        // go of it.
        dropWeblogConnection();
        weblogConnection->cancel();
        dropConnection();
        endCancelled();
        return;
    }
    if (m_connection && !hasEnded()) {
        // The job ends when the connection confirms, in connectionDidCancel.
        m_connection->cancel();
        return;
    }
    endCancelled();
}

void VLPublishJob::connectionDidCancel(VLServerConnection &connection)
{
    if (hasEnded() || !isCurrentConnection(connection))
        return;
    endCancelled();
}

void VLPublishJob::endCancelled()
{
    if (hasEnded())
        return;
    m_ended = true;
    dropConnection();
    postNotification(VLPublishJobDidCancelNotification);
    // Cleared after the notification, so its observers still see whether the job was running;
    // connectionDidEncounterError clears the date before it reports.
    m_startDate = QDateTime();
    setFinished();
}

void VLPublishJob::dropConnection()
{
    if (!m_connection)
        return;
    // Others may still hold the connection through connection(), so releasing it here need not end
    // it; without a delegate it cannot report to the job.
    m_connection->setDelegate({});
    m_connection = nullptr;
}

void VLPublishJob::setFinished()
{
    std::function<void()> reportFinished;
    {
        std::lock_guard lock(m_finishMutex);
        if (m_finished)
            return;
        m_finished = true;
        m_executing = false;
        // Taken out under the lock but called after it, so that code run by the queue can come
        // back to the job without meeting a held mutex. It is empty if main has not stored it yet,
        // and main then gives the slot back itself.
        reportFinished = std::move(m_reportFinished);
    }
    if (reportFinished)
        reportFinished();
}

void VLPublishJob::postNotification(const QString &name, const QVariantMap &userInfo)
{
    // The block borrows name and userInfo by reference, which holds only because this call waits
    // until it has run.
    VLMainQueue::addOperationWithBlockAndWaitUntilFinished(
        [&] { VLNotificationCenter::defaultCenter().postNotification(name, this, userInfo); });
}
