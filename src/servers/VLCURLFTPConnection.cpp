/*
 * Runs FTP listings, downloads, folder creation and uploads through libcurl on an operation queue
 * and reports to the delegate on main. A public method checks its input, begins an operation and
 * queues a request; runRequest then fetches the login folder if it is not yet known, performs the
 * transfer and delivers the ending. An upload of several files is one operation:
 * processWriteComplete, on main, queues the next file after the previous one finishes. Queued work
 * shares the session, the request and its cancel flag, and reaches the connection through a
 * delivery channel that knows whether the operation has ended.
 */
#include "VLCURLFTPConnection.h"

#include "platform/VLLog.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLCURLFTPSession.h"
#include "servers/VLFTPListingParser.h"
#include "servers/VLFTPReplies.h"
#include "servers/VLFTPRequest.h"
#include "servers/VLFTPRequestURL.h"
#include "servers/VLFTPServer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <curl/curl.h>

#include <mutex>

namespace {

QString ftpConnectionTr(const char *text)
{
    return QCoreApplication::translate("VLCURLFTPConnection", text);
}

// libcurl's global set-up, once, before the first handle: the first connection is made on main, before any
// of the connection queues' threads can use libcurl.
void initializeCURL()
{
    static std::once_flag once;
    // A failure is logged and not tried again, as call_once counts the call as done.
    std::call_once(once, [] {
        const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
        if (result != CURLE_OK)
            VLLog::log("curl_global_init failed, result = %d", int(result));
    });
}

// Takes the settings as they are now; later edits of the server record do not reach this session.
// The credentials are left to makeRequest, which reads them for each request.
std::shared_ptr<VLCURLFTPSession> makeSession(const VLFTPServer &server, bool debugMode)
{
    initializeCURL();
    VLCURLFTPSession::Settings settings;
    settings.serverURL = server.URL();
    settings.overTLS = server.protocol() == VLServerProtocolFTPOverTLS;
    settings.usePassiveMode = server.usePassiveMode();
    settings.useEPSV = server.useEPSV();
    settings.useEPRT = server.useEPRT();
    settings.reuseConnections = server.reuseConnections();
    settings.keepAlive = server.keepAlive();
    settings.verifyPeerCertificate = server.verifyPeerCertificate();
    settings.debugMode = debugMode;
    return std::make_shared<VLCURLFTPSession>(settings);
}

// The request's URL under the login folder, logged in debug mode; empty, with the error, when it cannot be
// made.
QByteArray ftpRequestURLText(const VLFTPRequest &request, const QUrl &serverURL, const QString &homeDirectory,
                             bool debugMode, VLError *error)
{
    const QString remotePath =
        VLFTPRequestURL::remotePath(request.path, homeDirectory, request.namesFolder());
    const QByteArray url = VLFTPRequestURL::URLText(serverURL, remotePath, error);
    if (!url.isEmpty() && debugMode)
        VLLog::log("URL string is %@", QString::fromUtf8(url));
    return url;
}

QString entryDescription(const QVariantMap &entry)
{
    // The three texts go into one arg() call, so a file name that contains "%2" is not mistaken
    // for a placeholder. A missing key gives an empty text.
    return QStringLiteral("%1 %2 %3")
        .arg(entry.value(VLRemoteFile::FilenameKey).toString(),
             entry.value(VLRemoteFile::FileTypeKey).toString(),
             entry.value(VLRemoteFile::FileSizeKey).toString());
}

} // namespace

// The session sits behind a shared pointer because queued work takes its own copy and needs the
// session for as long as that work lasts.
VLCURLFTPConnection::VLCURLFTPConnection(const std::shared_ptr<VLFTPServer> &server)
    : VLServerConnection(server), m_usePassiveMode(server->usePassiveMode()), m_useEPSV(server->useEPSV()),
      m_useEPRT(server->useEPRT()), m_reuseConnections(server->reuseConnections()),
      m_keepAlive(server->keepAlive()), m_verifyPeerCertificate(server->verifyPeerCertificate()),
      m_session(makeSession(*server, debugMode()))
{
}

VLCURLFTPConnection::~VLCURLFTPConnection()
{
    // Signals the latest operation. The work holds its own share of the flag, so it can still read
    // it after the connection is gone.
    cancel();
}

bool VLCURLFTPConnection::listFilesAtPath(const QString &path, VLError *error)
{
    return startRequest(ListingMode, path, "Listing files at path: %@", error);
}

bool VLCURLFTPConnection::readFileAtPath(const QString &path, VLError *error)
{
    return startRequest(ReadingMode, path, "Reading file at path: %@", error);
}

// Ends like a listing: deliverFinish parses the session's data and reports a file list, so the
// delegate gets no separate callback for a created folder.
bool VLCURLFTPConnection::createDirectoryAtPath(const QString &path, VLError *error)
{
    return startRequest(CreatingDirectoryMode, path, "Creating directory at path: %@", error);
}

// Queues just the first file; processWriteComplete takes the others from the list set here. True
// means that the first file was opened and queued, not that anything was sent.
bool VLCURLFTPConnection::writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error)
{
    if (files.isEmpty()) {
        VLError::set(error,
                     VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                              ftpConnectionTr("There are no files to upload.")));
        return false;
    }
    setConnectionMode(WritingMode);
    setFilesToWrite(files);
    // Made before the operation begins, so that a missing file or bad path returns false without
    // superseding an operation under way.
    const std::shared_ptr<VLFTPRequest> request = makeUploadRequest(files.first(), error);
    if (!request)
        return false;
    beginNewOperation();
    // makeRequest took the flag of the previous operation, or none. Without this line cancel()
    // would not reach the first upload, and an earlier cancel could stop it.
    request->cancelled = m_cancelled;
    queueRequest(request);
    return true;
}

void VLCURLFTPConnection::cancel()
{
    // There is no flag before the first operation. Setting it does not end anything here: the
    // queued work notices it and the delegate hears of the cancel later.
    if (m_cancelled)
        m_cancelled->store(true);
}

void VLCURLFTPConnection::disconnect()
{
    // Sent through the queue that runs the transfers, so the handle is not released from the
    // calling thread. The captured pointer keeps the session alive until then.
    m_operationQueue.addOperation([session = m_session] { session->releaseHandle(); });
}

// The common start for everything but uploads. True means queued; the result comes through the
// delegate.
bool VLCURLFTPConnection::startRequest(ConnectionMode mode, const QString &path, const char *logFormat,
                                       VLError *error)
{
    setPath(path);
    setConnectionMode(mode);
    writeLineToLog(VLLog::format(ftpConnectionTr(logFormat), {path}));
    // Checked before the operation begins, so a bad path fails at once and leaves an earlier
    // operation running.
    if (!VLFTPRequestURL::checkPath(path, error))
        return false;
    beginNewOperation();
    // The request is made after beginNewOperation because it takes the cancel flag created there.
    queueRequest(makeRequest(mode, path));
    return true;
}

std::shared_ptr<VLFTPRequest> VLCURLFTPConnection::makeUploadRequest(const VLUploadDictionaryPointer &file,
                                                                     VLError *error)
{
    // Opens the local file first, so an unreadable file is reported before a bad server path.
    if (!setCurrentFile(file, error))
        return nullptr;
    setPath(file->serverFilePath);
    if (!VLFTPRequestURL::checkPath(file->serverFilePath, error))
        return nullptr;
    std::shared_ptr<VLFTPRequest> request = makeRequest(WritingMode, file->serverFilePath);
    request->file = file;
    // Shared with m_localFile, which setCurrentFile resets for the next file; the request keeps
    // this file open for its own transfer.
    request->localFile = m_localFile;
    return request;
}

std::shared_ptr<VLFTPRequest> VLCURLFTPConnection::makeRequest(ConnectionMode mode, const QString &path) const
{
    auto request = std::make_shared<VLFTPRequest>();
    request->mode = mode;
    request->path = path;
    // Read now: the publishing side may set new credentials before each upload.
    request->userName = userName();
    request->password = password();
    // The flag itself is shared, not its value, so a cancel after queuing is seen by the transfer.
    request->cancelled = m_cancelled;
    return request;
}

bool VLCURLFTPConnection::setCurrentFile(const VLUploadDictionaryPointer &file, VLError *error)
{
    // Dropped first, so that a failure below cannot leave the previous file as the one to upload.
    m_localFile.reset();
    setCurrentFileValue(file);
    const QString localFilename = file ? file->localFilename : QString();
    // A null upload or an empty name ends up here as a file that does not exist. The distinction
    // picks the message: "cannot be found" for those, "Cannot open" for a file that is there but
    // fails to open.
    const bool exists = !localFilename.isEmpty() && QFileInfo::exists(localFilename);
    if (exists) {
        auto localFile = std::make_shared<QFile>(localFilename);
        if (localFile->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            m_localFile = std::move(localFile);
    } else {
        VLLog::log("File to upload does not exist: %@", localFilename);
    }
    if (m_localFile)
        return true;
    VLLog::log("Unable to open file for uploading %@", localFilename);
    const char *message =
        exists ? "Cannot open \u201D%1\u201D for uploading" : "The file \u201D%1\u201D cannot be found.";
    VLError::set(error,
                 VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorLocalFileUnavailable,
                                          ftpConnectionTr(message).arg(localFilename)));
    return false;
}

void VLCURLFTPConnection::beginNewOperation()
{
    // The new number supersedes the previous operation, whose queued work then stops at its
    // hasOperationEnded check.
    m_operation = beginOperation();
    // A flag of its own for every operation: cancelling one never touches the one queued behind it.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
}

void VLCURLFTPConnection::queueRequest(const std::shared_ptr<const VLFTPRequest> &request)
{
    // Captures copies and not the connection itself: runRequest is static and gets to the
    // connection through the channel, which can tell when it is gone.
    m_operationQueue.addOperation(
        [channel = deliveryChannel(), operation = m_operation, session = m_session, request,
         debugMode = debugMode()] { runRequest(channel, operation, *session, request, debugMode); });
}

void VLCURLFTPConnection::runRequest(const DeliveryChannel &channel, quint64 operation,
                                     VLCURLFTPSession &session,
                                     const std::shared_ptr<const VLFTPRequest> &request, bool debugMode)
{
    // Superseded by a later operation, or the connection is gone: nobody waits for this one any more.
    if (channel.hasOperationEnded(operation))
        return;

    VLError error;
    // Empty until the session has logged in once, so later requests on the same session skip this
    // step.
    if (session.homeDirectory().isEmpty()) {
        channel.deliver(operation, Delivery::Wait, Ending::No,
                        [request](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            if (!request->isCancelled())
                                d.connectionDidOpen(c);
                        });
        const VLCURLFTPSession::Outcome outcome = session.fetchHomeDirectory(*request, &error);
        if (outcome != VLCURLFTPSession::Outcome::Finished) {
            deliverFailure(channel, operation, outcome == VLCURLFTPSession::Outcome::Cancelled, error,
                           debugMode);
            return;
        }
        // Gives the connection its own copy on main, where announceAndQueueUpload reads it. This
        // thread goes on with the session's copy and need not wait.
        channel.deliver(
            operation, Delivery::Post, Ending::No,
            [home = session.homeDirectory()](VLServerConnection &c, VLServerConnectionDelegate &) {
                c.setHomeDirectory(home);
            });
        if (debugMode)
            VLLog::log("Continuing load after getting home directory");
    }

    // A URL already present means that announceAndQueueUpload made it and announced the start on
    // main. Otherwise both happen here, so the start is announced in one of the two places and not
    // in both.
    QByteArray url = request->announcedURL;
    if (url.isEmpty()) {
        url = ftpRequestURLText(*request, session.serverURL(), session.homeDirectory(), debugMode, &error);
        if (url.isEmpty()) {
            deliverFailure(channel, operation, false, error, debugMode);
            return;
        }
        // Waits for main, so the delegate has heard of the start before the transfer begins.
        channel.deliver(operation, Delivery::Wait, Ending::No,
                        [request, debugMode](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            announceStart(*request, debugMode, c, d);
                        });
    }

    // Pieces go to main without waiting, in order, so an upload runs at the speed of the line; the transfer
    // stops once nobody is left to hear of it.
    quint64 lastLength = 1;
    // Holds channel and lastLength by reference, so the sink must not be used after runRequest
    // returns. lastLength starts at 1 so that an upload for which the sink was not called still
    // gets its closing 0. Lengths of 4096 and 100 also get one added, while 4096, 100 and 0 do
    // not.
    const VLCURLFTPSession::DataSink dataSink = [&channel, operation, request, &lastLength](quint64 length) {
        lastLength = length;
        channel.deliver(operation, Delivery::Post, Ending::No,
                        [request, length](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            // Checked again on main, because a cancel may arrive between the
                            // posting and this call.
                            if (!request->isCancelled())
                                d.connectionDidProcessDataOfLength(c, length);
                        });
        return !channel.hasOperationEnded(operation);
    };
    const VLCURLFTPSession::Outcome outcome = session.perform(*request, url, dataSink, &error);
    // libcurl stops reading once it has the announced size; the delegate still hears the read at the end of
    // the file, of nothing, that closes every upload.
    if (outcome == VLCURLFTPSession::Outcome::Finished && request->mode == WritingMode && lastLength != 0)
        dataSink(0);
    if (outcome == VLCURLFTPSession::Outcome::Finished)
        deliverFinish(channel, operation, session, request, debugMode);
    else
        deliverFailure(channel, operation, outcome == VLCURLFTPSession::Outcome::Cancelled, error, debugMode);
}

// Must run on main, as it calls the delegate directly: runRequest delivers it there, and
// announceAndQueueUpload is there already. A request cancelled by then is not announced.
void VLCURLFTPConnection::announceStart(const VLFTPRequest &request, bool debugMode,
                                        VLServerConnection &connection, VLServerConnectionDelegate &delegate)
{
    if (request.isCancelled())
        return;
    if (debugMode)
        VLLog::log("curlOperationDidStart");
    delegate.connectionDidOpen(connection);
    if (request.mode == WritingMode) {
        if (debugMode)
            VLLog::log("curlOperationDidStart will start uploading file.");
        delegate.connectionWillStartUploadingFile(connection, request.file);
    }
}

void VLCURLFTPConnection::deliverFinish(const DeliveryChannel &channel, quint64 operation,
                                        const VLCURLFTPSession &session,
                                        const std::shared_ptr<const VLFTPRequest> &request, bool debugMode)
{
    if (debugMode)
        VLLog::log("curlOperationDidFinish");
    // A cancel that came after the transfer had already succeeded still ends the operation as cancelled.
    switch (request->mode) {
    case ListingMode:
    case CreatingDirectoryMode:
        // The data and replies are copied into the block now, on the queue, because the session
        // may be busy with another transfer by the time main runs it.
        channel.deliver(operation, Delivery::Post, Ending::Yes,
                        [request, debugMode, data = session.resourceData(),
                         replies = session.replies()](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            if (request->isCancelled())
                                return d.connectionDidCancel(c);
                            const VLRemoteFileList entries = VLFTPListingParser::parseDirectoryListing(data);
                            if (debugMode) {
                                VLLog::log("parseDirectoryListing");
                                for (const QVariantMap &entry : entries)
                                    VLLog::write(entryDescription(entry));
                            }
                            d.connectionDidRetrieveFileList(c, entries,
                                                            VLFTPReplies::currentDirectory(replies));
                        });
        break;
    case ReadingMode:
        channel.deliver(operation, Delivery::Post, Ending::Yes,
                        [request, debugMode, data = session.resourceData()](VLServerConnection &c,
                                                                            VLServerConnectionDelegate &d) {
                            if (request->isCancelled())
                                return d.connectionDidCancel(c);
                            if (debugMode)
                                VLLog::log("returnFileData");
                            d.connectionDidFinishDownloadingData(c, data);
                        });
        break;
    case WritingMode:
        // Not an ending, since more files may follow; processWriteComplete decides whether the
        // operation goes on. The cast holds because queueRequest takes the channel from a
        // connection of this class.
        channel.deliver(operation, Delivery::Post, Ending::No,
                        [operation, request](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            static_cast<VLCURLFTPConnection &>(c).processWriteComplete(operation, request, d);
                        });
        break;
    }
}

// Ends the operation in either case. When cancelled, the error is ignored and the delegate hears
// of the cancel alone.
void VLCURLFTPConnection::deliverFailure(const DeliveryChannel &channel, quint64 operation, bool cancelled,
                                         const VLError &error, bool debugMode)
{
    if (cancelled) {
        channel.deliver(operation, Delivery::Wait, Ending::Yes,
                        [debugMode](VLServerConnection &c, VLServerConnectionDelegate &d) {
                            if (debugMode)
                                VLLog::log("curlOperationDidCancel");
                            d.connectionDidCancel(c);
                        });
        return;
    }
    channel.deliver(operation, Delivery::Wait, Ending::Yes,
                    [error](VLServerConnection &c, VLServerConnectionDelegate &d) {
                        d.connectionDidEncounterError(c, error);
                    });
}

// Runs on main after each uploaded file and either queues the next one or ends the operation. With
// three files it runs three times: twice it queues another upload, and the third time it reports
// that uploading has finished.
void VLCURLFTPConnection::processWriteComplete(quint64 operation,
                                               const std::shared_ptr<const VLFTPRequest> &request,
                                               VLServerConnectionDelegate &delegate)
{
    // The delivery that led here was marked Ending::No, so the operation has to be ended by a
    // delivery of its own.
    const auto endWithCancel = [this, operation] {
        deliver(operation, Delivery::Post, Ending::Yes,
                [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidCancel(c); });
    };
    if (request->isCancelled())
        return endWithCancel();
    if (debugMode())
        VLLog::log("processWriteComplete");
    writeLineToLog(ftpConnectionTr("File written successfully"));
    delegate.connectionDidFinishUploadingFile(*this, request->file);
    // The delegate may have started another operation or cancelled this one from its callback.
    if (hasOperationEnded(operation))
        return;
    if (request->isCancelled())
        return endWithCancel();

    const VLUploadDictionaryPointer next = nextFileToWrite();
    if (!next) {
        deliver(
            operation, Delivery::Post, Ending::Yes,
            [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidFinishUploading(c); });
        return;
    }
    VLError error;
    // No new operation begins, so the next file keeps the operation number and cancel flag of the
    // first, and one cancel() stops the rest of the list. If this file cannot be prepared, the
    // whole upload ends with the error and the files after it are not tried.
    const std::shared_ptr<VLFTPRequest> nextRequest = makeUploadRequest(next, &error);
    if (!nextRequest) {
        deliver(operation, Delivery::Post, Ending::Yes,
                [error](VLServerConnection &c, VLServerConnectionDelegate &d) {
                    d.connectionDidEncounterError(c, error);
                });
        return;
    }
    announceAndQueueUpload(operation, nextRequest, delegate);
}

void VLCURLFTPConnection::announceAndQueueUpload(quint64 operation, const std::shared_ptr<VLFTPRequest> &request,
                                                 VLServerConnectionDelegate &delegate)
{
    // The login folder is known once a transfer has run: the URL is worked out and the start announced
    // here, on main already, so that the transfer need not wait for main to announce itself.
    if (!homeDirectory().isEmpty()) {
        VLError error;
        // Set before queuing, since the queue gets the request as const, and read by runRequest as
        // the sign that the start has been announced.
        request->announcedURL =
            ftpRequestURLText(*request, m_session->serverURL(), homeDirectory(), debugMode(), &error);
        if (request->announcedURL.isEmpty()) {
            deliver(operation, Delivery::Post, Ending::Yes,
                    [error](VLServerConnection &c, VLServerConnectionDelegate &d) {
                        d.connectionDidEncounterError(c, error);
                    });
            return;
        }
        // Called directly, not through the channel, as this already runs on main.
        announceStart(*request, debugMode(), *this, delegate);
        // The delegate may have started another operation from its callback; a cancel reaches the queue,
        // which stops the transfer before it starts.
        if (hasOperationEnded(operation))
            return;
    }
    // Without a known login folder the request goes out with no URL, and runRequest makes the URL
    // and announces the start.
    queueRequest(request);
}
