/*
 * Sends WebDAV requests and turns their outcomes into delegate calls. The public methods check the
 * path, begin an operation and build a request; startRequest sends it, and its completion passes
 * through checkResponse before the handler for that step runs. A created folder leads on to a
 * listing, and a finished file to the next one. m_operation ties a completion to the operation it
 * was started for, so an answer that comes after the end is dropped. Errors found before an
 * operation begins are returned to the caller, later ones go to the delegate.
 */
#include "VLWebDAVConnection.h"

#include "model/VLApplicationInfo.h"
#include "platform/VLLog.h"
#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLFTPRequestURL.h"
#include "servers/VLWebDAVListingParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString webDAVTranslated(const char *text)
{
    return QCoreApplication::translate("VLWebDAVConnection", text);
}

// allprop asks for properties without naming them; the listing parser picks out the few it knows.
const QByteArray PropfindBody = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                  "<D:propfind xmlns:D=\"DAV:\"><D:allprop/></D:propfind>");
// 300,000 ms, so five minutes without activity, not a limit on the whole transfer.
constexpr int WebDAVTimeoutMilliseconds = 300 * 1000;

QString webDAVHeadersText(const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QStringList lines;
    for (const auto &[name, value] : headers)
        lines << QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value);
    return lines.join(u'\n');
}

// Needed because QUrl reports no port when the address names none, while a log-in challenge is
// compared by a real number: an https address without a port counts as 443.
int defaultPortOfScheme(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

} // namespace

VLWebDAVConnection::VLWebDAVConnection(const std::shared_ptr<VLServer> &server) : VLServerConnection(server)
{
    setHomeDirectory(QStringLiteral("/"));
}

// The weak pointers to this object have expired by now, so a completion set off by this cancel
// returns before it touches a member.
VLWebDAVConnection::~VLWebDAVConnection()
{
    if (m_currentTask)
        m_currentTask->cancel();
}

// Created at first use and then kept, so the requests of this connection share one session and a
// log-in given for the session can serve the later ones.
VLURLSession &VLWebDAVConnection::session()
{
    if (!m_session) {
        VLURLSession::Configuration configuration;
        configuration.userAgent = VLApplicationInfo::userAgent().toUtf8();
        configuration.inactivityTimeoutMilliseconds = WebDAVTimeoutMilliseconds;
        // The delegate base is private, so the conversion has to be made inside this class;
        // make_unique could not do it.
        m_session = std::make_unique<VLURLSession>(static_cast<VLURLSessionDelegate *>(this), configuration);
    }
    return *m_session;
}

QUrl VLWebDAVConnection::requestURLFromPath(const QString &path) const
{
    const QUrl address = URL();
    QString joined = address.path(QUrl::FullyDecoded);
    if (!path.isEmpty()) {
        // An address path of "/dav" and the path "a.txt" give "/dav/a.txt". An empty path leaves
        // the address path as it is.
        if (path.startsWith(u'/') || address.toString().endsWith(u'/') || joined.endsWith(u'/'))
            joined += path;
        else
            joined += u'/' + path;
    }
    // Each segment is encoded alone: "#", "?" and "%" in a name stay part of the path.
    QStringList segments = joined.split(u'/');
    // Splitting comes first because toPercentEncoding would encode the slashes as well. A file
    // called "50% #1" becomes "50%25%20%231".
    for (QString &segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    QUrl url = address;
    // The text is already encoded, and TolerantMode keeps it so. QUrl's default mode for setPath
    // would take each "%" literally and turn "%23" into "%2523".
    url.setPath(segments.join(u'/'), QUrl::TolerantMode);
    return url;
}

// The operation begins only after the path has passed, so a refused path is reported through the
// error argument alone. The path and the mode have changed by then all the same.
bool VLWebDAVConnection::listFilesAtPath(const QString &path, VLError *error)
{
    setPath(path);
    setConnectionMode(ListingMode);
    if (!VLFTPRequestURL::checkPath(path, error))
        return false;
    m_operation = beginOperation();
    startListing();
    return true;
}

bool VLWebDAVConnection::createDirectoryAtPath(const QString &path, VLError *error)
{
    setPath(path);
    setConnectionMode(CreatingDirectoryMode);
    if (!VLFTPRequestURL::checkPath(path, error))
        return false;
    m_operation = beginOperation();
    m_currentURL = requestURLFromPath(path);
    VLURLRequest request(m_currentURL);
    request.method = QByteArrayLiteral("MKCOL");
    request.ignoresCachedData = true;
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml"));
    // startListing reads path(), which holds the new folder, so success is reported as the listing
    // of that folder. Both requests belong to the same operation, and the listing ends it.
    startRequest(request, [this](const QByteArray &, const VLURLResponse &) { startListing(); });
    return true;
}

void VLWebDAVConnection::startListing()
{
    // A folder's address ends with "/": servers answer the other form with a redirect.
    m_currentURL = requestURLFromPath(path());
    // The encoded path is extended, not the decoded one: a name with a literal "%20" in it would
    // otherwise be read back as a space.
    if (!m_currentURL.path().endsWith(u'/'))
        m_currentURL.setPath(m_currentURL.path(QUrl::FullyEncoded) + u'/', QUrl::TolerantMode);
    VLURLRequest request(m_currentURL);
    request.method = QByteArrayLiteral("PROPFIND");
    request.ignoresCachedData = true;
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml"));
    request.setHeader(QByteArrayLiteral("Depth"), QByteArrayLiteral("1"));
    request.body = PropfindBody;
    startRequest(request, [this](const QByteArray &data, const VLURLResponse &) {
        writeLineToLog(data.isEmpty() ? webDAVTranslated("No Data Received.")
                                      : VLLog::format(webDAVTranslated("Data Received:\n%@"),
                                                      {QString::fromUtf8(data)}));
        VLRemoteFileList entries;
        VLError error;
        if (!VLWebDAVListingParser::parseDirectoryListing(data, m_currentURL, &entries, &error)) {
            informDelegateDidEncounterError(error);
            return;
        }
        // The entries and the path are copied into the call, so it does not depend on this
        // handler's locals or on a later setPath.
        deliver(m_operation, Delivery::Post, Ending::Yes,
                [entries, path = path()](VLServerConnection &c, VLServerConnectionDelegate &d) {
                    d.connectionDidRetrieveFileList(c, entries, path);
                });
    });
}

bool VLWebDAVConnection::writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error)
{
    VLURLRequest request;
    if (files.isEmpty()) {
        VLError::set(error, VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                                     webDAVTranslated("There are no files to upload.")));
        return false;
    }
    setFilesToWrite(files);
    // Preparing the first file before the operation begins lets its errors go straight to the
    // caller as false. Problems with later files reach the delegate through uploadDidFinish.
    if (!prepareUpload(files.first(), &request, error))
        return false;
    m_operation = beginOperation();
    // Delivered here and not in writeFile, so it comes once per batch and ahead of the first
    // file's start.
    deliver(m_operation, Delivery::Post, Ending::No,
            [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidOpen(c); });
    startUpload(request);
    return true;
}

// Continues the running batch with a further file. It must not begin an operation, or the batch
// would no longer be one operation for the delegate.
bool VLWebDAVConnection::writeFile(const VLUploadDictionaryPointer &file, VLError *error)
{
    VLURLRequest request;
    if (!prepareUpload(file, &request, error))
        return false;
    startUpload(request);
    return true;
}

bool VLWebDAVConnection::prepareUpload(const VLUploadDictionaryPointer &file, VLURLRequest *request,
                                       VLError *error)
{
    setConnectionMode(WritingMode);
    setCurrentFileValue(file);
    setPath(file->serverFilePath);
    writeLineToLog(VLLog::format(webDAVTranslated("Writing file: %@"), {file->serverFilePath}));
    if (!VLFTPRequestURL::checkPath(file->serverFilePath, error))
        return false;
    // Opened only to prove that the file can be read and to learn its size. It closes on return,
    // and the request carries the file's path instead of its bytes.
    QFile body(file->localFilename);
    if (!body.open(QIODevice::ReadOnly)) {
        // The error code follows from existence alone: ENOENT for a missing file, EACCES for one
        // that exists but does not open.
        VLError::set(error, VLError::fromErrno(QFileInfo::exists(file->localFilename) ? EACCES : ENOENT,
                                               webDAVTranslated("The file \u201C%1\u201D cannot be read.")
                                                   .arg(file->localFilename)));
        return false;
    }
    m_currentURL = requestURLFromPath(file->serverFilePath);
    writeLineToLog(VLLog::format(webDAVTranslated("PUT %@"), {m_currentURL.toString()}));
    *request = VLURLRequest(m_currentURL);
    request->method = QByteArrayLiteral("PUT");
    request->setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream"));
    request->setHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));
    request->bodyFilePath = file->localFilename;
    if (debugMode())
        VLLog::log("Headers: %@", webDAVHeadersText(request->headers));
    return true;
}

void VLWebDAVConnection::startUpload(const VLURLRequest &request)
{
    deliver(m_operation, Delivery::Post, Ending::No, [file = currentFile()](VLServerConnection &c, VLServerConnectionDelegate &d) {
        d.connectionWillStartUploadingFile(c, file);
    });
    // No request may go out once the operation has ended, or a file would be sent for a batch that
    // is already over.
    if (hasOperationEnded(m_operation))
        return;
    startRequest(request, [this](const QByteArray &, const VLURLResponse &) { uploadDidFinish(); });
    // The pointer clears itself when the task is deleted, so it is tested before progress reports
    // are attached.
    if (m_currentTask)
        reportUploadProgressOfTask(m_currentTask, m_operation);
}

void VLWebDAVConnection::uploadDidFinish()
{
    // writeFile is handed over as the way to start the next file. An error that comes back has no
    // caller left to receive it, so it goes to the delegate.
    const VLError error = finishFileAndWriteNext(
        m_operation, [this](const VLUploadDictionaryPointer &next, VLError *e) { return writeFile(next, e); });
    if (!error.isNull())
        informDelegateDidEncounterError(error);
}

void VLWebDAVConnection::startRequest(const VLURLRequest &request,
                                      std::function<void(const QByteArray &, const VLURLResponse &)> onSuccess)
{
    // The flag lasts as long as the connection, so a batch of many files logs this warning once.
    if (!m_notedPlainHTTP && request.url.scheme() == QLatin1String("http")) {
        m_notedPlainHTTP = true;
        writeLineToLog(webDAVTranslated("The address uses plain http: the password and the files travel "
                                        "unencrypted."));
    }
    // A 3xx kept from an earlier request must not be taken for the answer to this one.
    m_redirectResponse.reset();
    // The completion can arrive after the connection is gone, so it checks this weak pointer
    // before using "this". The locked pointer then keeps the connection alive while the handler
    // runs. The operation number is captured by value, so the test concerns the operation this
    // request was made for, even if m_operation has moved on.
    std::weak_ptr<VLServerConnection> weakConnection = weak_from_this();
    m_currentTask = session().dataTaskWithRequest(
        request, [this, weakConnection, operation = m_operation, onSuccess = std::move(onSuccess)](
                     const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            const std::shared_ptr<VLServerConnection> alive = weakConnection.lock();
            if (!alive || hasOperationEnded(operation))
                return;
            if (checkResponse(response, error))
                onSuccess(data, response);
        });
}

bool VLWebDAVConnection::checkResponse(const VLURLResponse &givenResponse, const VLError &transportError)
{
    // A refused redirect arrives as a transport error. The 3xx response saved by
    // willPerformHTTPRedirection takes its place, so the delegate is told the status, such as 301,
    // and not the refusal.
    const bool redirected = transportError.code() == VLURLError::RedirectRefused && m_redirectResponse;
    if (!transportError.isNull() && !redirected) {
        informDelegateDidEncounterError(transportError);
        return false;
    }
    const VLURLResponse &response = redirected ? *m_redirectResponse : givenResponse;
    // Without an HTTP status there is nothing to judge, so the request counts as successful.
    if (!response.isHTTPResponse())
        return true;
    const QString headers = webDAVHeadersText(response.headers);
    if (debugMode())
        VLLog::log("Status code: %ld\nHeaders: %@", response.statusCode, headers);
    const QString statusText = VLURLError::localizedStringForStatusCode(response.statusCode);
    writeLineToLog(VLLog::format(webDAVTranslated("Response %ld (%@) from %@"),
                                 {QString::number(response.statusCode), statusText, response.url.toString()}));
    // Redirects are not followed: the record's password must reach its own address only.
    if (response.statusCode < 300)
        return true;
    writeLineToLog(VLLog::format(webDAVTranslated("Headers:\n%@"), {headers}));
    informDelegateDidEncounterError(VLError::withDescription(VLURLError::Domain, response.statusCode, statusText));
    return false;
}

void VLWebDAVConnection::informDelegateDidEncounterError(const VLError &error)
{
    // A cancellation is not reported as an error, because cancel() delivers its own ending to the
    // delegate.
    if (VLURLError::isCancellation(error))
        return;
    deliver(m_operation, Delivery::Post, Ending::Yes, [error](VLServerConnection &c, VLServerConnectionDelegate &d) {
        d.connectionDidEncounterError(c, error);
    });
}

// The completion of the cancelled task adds no second ending: it is dropped once the operation has
// ended, and its cancellation error is ignored otherwise.
void VLWebDAVConnection::cancel()
{
    if (m_currentTask)
        m_currentTask->cancel();
    deliver(m_operation, Delivery::Post, Ending::Yes,
            [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidCancel(c); });
}

// The response is copied because checkResponse needs it later, when the completion arrives; false
// refuses the redirect.
bool VLWebDAVConnection::willPerformHTTPRedirection(VLURLSessionTask &, const VLURLResponse &response,
                                                    const QUrl &)
{
    m_redirectResponse = std::make_unique<VLURLResponse>(response);
    return false;
}

VLURLChallengeAnswer VLWebDAVConnection::didReceiveChallenge(VLURLSessionTask &,
                                                             const VLURLAuthenticationChallenge &challenge)
{
    const VLURLProtectionSpace &space = challenge.protectionSpace;
    const QUrl address = URL();
    const QString scheme = address.scheme().toLower();
    // The host is compared in its ASCII form and in lower case, so "bücher.example" in the record
    // matches "xn--bcher-kva.example" in the challenge.
    const bool ownOrigin = space.scheme == scheme &&
                           space.host == QString::fromLatin1(QUrl::toAce(address.host())).toLower() &&
                           space.port == address.port(defaultPortOfScheme(scheme));
    // Once an attempt has failed the password is not offered again, which keeps a wrong one from
    // being sent over and over. Other methods and other origins get the default handling without
    // seeing it.
    if (space.authenticationMethod != VLURLProtectionSpace::AuthenticationMethod::HTTPBasic || !ownOrigin ||
        challenge.previousFailureCount > 0)
        return VLURLChallengeAnswer::performDefaultHandling();
    return VLURLChallengeAnswer::useCredential(
        {userName(), password(), VLURLCredential::Persistence::ForSession});
}
