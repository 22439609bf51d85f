#include "VLCURLFTPSession.h"

#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLFTPReplies.h"
#include "servers/VLFTPRequestURL.h"
#include "servers/VLFTPTranscript.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Four times libcurl's default: a big file costs a quarter of the reads and progress callbacks, while the
// buffer still fits the processor's cache (2 MiB, libcurl's largest, measured slower than curl itself).
constexpr long UploadBufferSize = 256 * 1024;

QString ftpSessionTr(const char *text)
{
    return QCoreApplication::translate("VLCURLFTPConnection", text);
}

const char *yesOrNo(bool value)
{
    return value ? "YES" : "NO";
}

} // namespace

VLCURLFTPSession::VLCURLFTPSession(const Settings &settings)
    : m_settings(settings), m_postQuote(curl_slist_append(nullptr, "PWD"))
{
}

VLCURLFTPSession::~VLCURLFTPSession()
{
    releaseHandle();
    curl_slist_free_all(m_postQuote);
}

void VLCURLFTPSession::releaseHandle()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
    m_handle = nullptr;
    // Closing sends "QUIT".
    flushTranscript();
}

VLCURLFTPSession::Outcome VLCURLFTPSession::fetchHomeDirectory(const VLFTPRequest &request, VLError *error)
{
    CURL *handle = createNewCURLHandle(error);
    if (!handle) {
        VLLog::log("Error creating curl handle to get home directory: %@", *error);
        return Outcome::Failed;
    }
    VLFTPRequest listing = request;
    listing.mode = VLServerConnection::ListingMode;
    listing.localFile.reset();
    const QByteArray url = VLFTPRequestURL::URLText(m_settings.serverURL, QStringLiteral("/"), error);
    Outcome outcome = Outcome::Failed;
    if (!url.isEmpty()) {
        setRequestOptions(handle, listing, url, -1);
        outcome = run(handle, listing, nullptr, error);
    }
    curl_easy_cleanup(handle);
    flushTranscript();
    if (outcome != Outcome::Finished)
        return outcome;

    m_homeDirectory = VLFTPReplies::currentDirectory(m_replies);
    if (m_homeDirectory.isEmpty()) {
        // Asking again would get the same answer on every request; the login folder is "/" to most servers.
        m_homeDirectory = QStringLiteral("/");
        log(ftpSessionTr("The server did not name its home directory; using \"/\".") + QLatin1Char('\n'));
        flushTranscript();
    }
    if (m_settings.debugMode)
        VLLog::log("Home directory is %@", m_homeDirectory);
    return Outcome::Finished;
}

VLCURLFTPSession::Outcome VLCURLFTPSession::perform(const VLFTPRequest &request, const QByteArray &url,
                                                    const DataSink &dataSink, VLError *error)
{
    if (m_handle && !m_settings.reuseConnections)
        releaseHandle();
    if (!m_handle) {
        if (m_settings.debugMode)
            VLLog::log("Creating curlHandle with URL: %@ user: %@", QString::fromUtf8(url), request.userName);
        m_handle = createNewCURLHandle(error);
        if (!m_handle)
            return Outcome::Failed;
    }
    if (m_settings.debugMode)
        VLLog::log("Setting URL: %@", QString::fromUtf8(url));
    const qint64 uploadSize = request.localFile ? request.localFile->size() : -1;
    setRequestOptions(m_handle, request, url, uploadSize);
    return run(m_handle, request, &dataSink, error);
}

CURL *VLCURLFTPSession::createNewCURLHandle(VLError *error)
{
    CURL *handle = curl_easy_init();
    if (!handle) {
        VLError::set(error,
                     VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                              ftpSessionTr("Couldn't create CURLHandle instance.")));
        return nullptr;
    }
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, curlWriteHeaderPtr);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curlWritePtr);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, curlReadPtr);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, curlProgress);
    curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, UploadBufferSize);
    if (m_settings.usePassiveMode) {
        if (m_settings.debugMode)
            VLLog::log("Using EPSV: %@", yesOrNo(m_settings.useEPSV));
        curl_easy_setopt(handle, CURLOPT_FTP_USE_EPSV, long(m_settings.useEPSV));
    } else {
        if (m_settings.debugMode)
            VLLog::log("Using EPRT: %@", yesOrNo(m_settings.useEPRT));
        curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(handle, CURLOPT_FTP_USE_EPRT, long(m_settings.useEPRT));
    }
    if (m_settings.overTLS) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(handle, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_DEFAULT));
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, long(m_settings.verifyPeerCertificate));
        if (m_settings.verifyPeerCertificate)
            curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        else
            log(ftpSessionTr("Certificate verification is off: the server's identity is not checked.") +
                QLatin1Char('\n'));
        // As the curl tool does, so a user (or a test) can name the certificates to trust.
        const QByteArray certificateFile = qgetenv("SSL_CERT_FILE");
        if (!certificateFile.isEmpty())
            curl_easy_setopt(handle, CURLOPT_CAINFO, certificateFile.constData());
        const QByteArray certificateFolder = qgetenv("SSL_CERT_DIR");
        if (!certificateFolder.isEmpty())
            curl_easy_setopt(handle, CURLOPT_CAPATH, certificateFolder.constData());
        // vsftpd and others refuse a data connection that does not resume the control connection's session.
        curl_easy_setopt(handle, CURLOPT_SSL_SESSIONID_CACHE, 1L);
        // On a kept control connection libcurl resumes each later data connection with the previous data
        // connection's TLS 1.3 ticket instead of the control connection's session, which such servers refuse
        // ("522 ... session reuse required"). TLS 1.2 resumes the control connection's session.
        if (m_settings.reuseConnections)
            curl_easy_setopt(handle, CURLOPT_SSLVERSION,
                             long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    }
    // No proxy option: libcurl itself follows "ftp_proxy" and "no_proxy" from the environment.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, curlDebug);
    return handle;
}

void VLCURLFTPSession::setRequestOptions(CURL *handle, const VLFTPRequest &request, const QByteArray &url,
                                         qint64 uploadSize)
{
    // A reused handle keeps every option of its previous request, so each one a request depends on is set
    // here every time: an upload after a listing must read the file, a listing after an upload must not send.
    const bool upload = request.mode == VLServerConnection::WritingMode;
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_USERNAME, request.userName.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, request.password.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, request.namesFolder() ? m_postQuote : nullptr);
    curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     long(request.mode == VLServerConnection::CreatingDirectoryMode
                              ? CURLFTP_CREATE_DIR
                              : CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(handle, CURLOPT_UPLOAD, long(upload));
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload ? uploadSize : -1));
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, long(upload && m_settings.keepAlive));
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &m_transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &m_transfer);
    curl_easy_setopt(handle, CURLOPT_READDATA, &m_transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &m_transfer);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &m_transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

VLCURLFTPSession::Outcome VLCURLFTPSession::run(CURL *handle, const VLFTPRequest &request,
                                                const DataSink *dataSink, VLError *error)
{
    // Fresh buffers rather than cleared ones: the previous transfer's bytes may still be on their way to
    // main.
    m_replies = QByteArray();
    m_replies.reserve(1024);
    m_resourceData = QByteArray();
    m_resourceData.reserve(1024);
    m_errorBuffer[0] = '\0';
    m_transfer = Transfer{this, &request, dataSink, 0, false};
    if (request.isCancelled()) {
        if (m_settings.debugMode)
            VLLog::log("CURL operation is cancelled.");
        return Outcome::Cancelled;
    }

    CURLcode code = curl_easy_perform(handle);
    m_transfer.request = nullptr;
    flushTranscript();
    long replyCode = 0;
    // libcurl can end a transfer well whose data connection the server refused ("522" after "150"): that
    // would be an empty listing or file reported as a success.
    if (code == CURLE_OK && curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &replyCode) == CURLE_OK &&
        replyCode >= 400) {
        std::snprintf(m_errorBuffer, sizeof m_errorBuffer, "%s", lastReplyLine().constData());
        code = CURLE_FTP_COULDNT_RETR_FILE;
    }
    if (code == CURLE_OK)
        return Outcome::Finished;
    if (request.isCancelled())
        return Outcome::Cancelled;
    if (m_transfer.readFailed) {
        VLError::set(error, VLError::withDescription(
                                VLPublishingErrorDomain, VLPublishingErrorLocalFileUnavailable,
                                ftpSessionTr("Cannot read \u201D%1\u201D for uploading: %2")
                                    .arg(request.file->localFilename, request.localFile->errorString())));
        return Outcome::Failed;
    }
    const QString reason = errorText(code);
    if (m_settings.debugMode)
        VLLog::log("curlOperationDidReturnErrorCode: %ld reason: %@", int(code), reason);
    VLError::set(
        error, VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed, reason));
    return Outcome::Failed;
}

QByteArray VLCURLFTPSession::lastReplyLine() const
{
    return m_replies.trimmed().split('\n').last().trimmed();
}

QString VLCURLFTPSession::errorText(CURLcode code) const
{
    if (m_errorBuffer[0] != '\0')
        return QString::fromUtf8(m_errorBuffer).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
}

void VLCURLFTPSession::log(const QString &text)
{
    m_transcript += text;
}

void VLCURLFTPSession::flushTranscript()
{
    if (m_transcript.isEmpty())
        return;
    VLMainQueue::post([text = std::move(m_transcript)] {
        VLPublishLogController::sharedLogController().writeStringToLog(text);
    });
    m_transcript = QString();
}

size_t VLCURLFTPSession::curlWriteHeaderPtr(char *data, size_t size, size_t count, void *transfer)
{
    const size_t length = size * count;
    static_cast<Transfer *>(transfer)->session->m_replies.append(data, qsizetype(length));
    return length;
}

size_t VLCURLFTPSession::curlWritePtr(char *data, size_t size, size_t count, void *transfer)
{
    auto *t = static_cast<Transfer *>(transfer);
    if (t->request->isCancelled())
        return 0;
    const size_t length = size * count;
    t->session->m_resourceData.append(data, qsizetype(length));
    return length;
}

size_t VLCURLFTPSession::curlReadPtr(char *buffer, size_t size, size_t count, void *transfer)
{
    auto *t = static_cast<Transfer *>(transfer);
    const bool debugMode = t->session->m_settings.debugMode;
    if (t->request->isCancelled()) {
        if (debugMode)
            VLLog::log("Connection cancelled.");
        return CURL_READFUNC_ABORT;
    }
    if (!t->request->localFile) {
        if (debugMode)
            VLLog::log("Connection cancelled because no current file.");
        return CURL_READFUNC_ABORT;
    }
    // The commands that opened the transfer show in the log while a long upload runs.
    if (t->bytesUploaded == 0)
        t->session->flushTranscript();
    const qint64 length = t->request->localFile->read(buffer, qint64(size * count));
    if (length < 0) {
        // Never a short success: the server would keep a truncated file as if it were whole.
        t->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    t->bytesUploaded += quint64(length);
    if (debugMode)
        VLLog::log("Bytes uploaded: %lu New length: %ld", t->bytesUploaded, length);
    if (t->dataSink && !(*t->dataSink)(quint64(length)))
        return CURL_READFUNC_ABORT;
    return size_t(length);
}

int VLCURLFTPSession::curlProgress(void *transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Also called while a handle closes its connection, when no request is in progress.
    const VLFTPRequest *request = static_cast<Transfer *>(transfer)->request;
    return request && request->isCancelled() ? 1 : 0;
}

int VLCURLFTPSession::curlDebug(CURL *, curl_infotype type, char *data, size_t size, void *transfer)
{
    VLFTPTranscript::Kind kind;
    switch (type) {
    case CURLINFO_TEXT:
        kind = VLFTPTranscript::Kind::Text;
        break;
    case CURLINFO_HEADER_IN:
        kind = VLFTPTranscript::Kind::Incoming;
        break;
    case CURLINFO_HEADER_OUT:
        kind = VLFTPTranscript::Kind::Outgoing;
        break;
    default:
        return 0;
    }
    static_cast<Transfer *>(transfer)->session->log(
        VLFTPTranscript::lineForPiece(kind, QByteArrayView(data, qsizetype(size))));
    return 0;
}
