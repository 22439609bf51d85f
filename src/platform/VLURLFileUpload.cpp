/*
 * Sends a local file as the body of one HTTP request with libcurl's blocking interface on a worker
 * thread, and reports back through the owner's event loop. perform() opens the file, sets up a
 * handle and blocks in curl_easy_perform(), which calls into Callbacks to read the file, collect
 * the answer and look for cancellation or silence. The worker fills m_outcome, with
 * errorOfTransfer() turning the flags left by the callbacks into an error; a queued call then
 * joins the thread, hands the outcome to onEnd and deletes the object. While the transfer runs,
 * the owner signals the worker through the atomic m_cancelled.
 */
#include "VLURLFileUpload.h"

#include "VLURLError.h"

#include <QCoreApplication>
#include <QFile>

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Progress reaches the caller at most this often (and once more at the end of the body).
constexpr qint64 FileUploadProgressIntervalMilliseconds = 50;

// Steady clock, so a change of the system time can neither trigger nor delay a timeout; only
// differences between two values mean anything.
qint64 fileUploadNowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString fileUploadTranslated(const char *text)
{
    return QCoreApplication::translate("VLURLSession", text);
}

// Gives the handle back and frees the header list whichever way an attempt ends.
struct FileUploadCurlHandles
{
    // Must stay declared before handle, whose initializer reads it: members are initialized in
    // declaration order.
    std::shared_ptr<VLURLFileUpload::HandlePool> pool;
    CURL *handle = pool ? static_cast<CURL *>(pool->take()) : curl_easy_init();
    curl_slist *headers = nullptr;
    ~FileUploadCurlHandles()
    {
        curl_slist_free_all(headers);
        if (pool)
            pool->giveBack(handle);
        else
            curl_easy_cleanup(handle);
    }
};

} // namespace

struct VLURLFileUpload::Callbacks
{
    // Returning 0 tells libcurl that the body is complete; CURL_READFUNC_ABORT fails the transfer
    // instead.
    static size_t readBody(char *buffer, size_t size, size_t count, void *context)
    {
        auto &upload = *static_cast<VLURLFileUpload *>(context);
        if (upload.m_cancelled)
            return CURL_READFUNC_ABORT;
        // Capped at what is left of the announced size, so a file that grows meanwhile is not sent
        // beyond its Content-Length: with 1000 bytes announced and 900 read, 100 are asked for
        // however large the buffer is.
        const qint64 wanted = qMin(qint64(size * count), upload.m_bodySize - upload.m_bodyRead);
        if (wanted <= 0)
            return 0;
        // A signal may interrupt the read before any byte arrives; that is no failure, so it is
        // tried again.
        ssize_t got = 0;
        do {
            got = ::read(upload.m_file, buffer, size_t(wanted));
        } while (got < 0 && errno == EINTR);
        // A read error (-1) ends the attempt the same way as an early end of the file (0).
        if (got <= 0) {
            // The file became shorter than the size announced: the server must not take a short body.
            upload.m_bodyEndedEarly = true;
            return CURL_READFUNC_ABORT;
        }
        upload.m_bodyRead += got;
        return size_t(got);
    }

    // libcurl rewinds the body when it must send it again within the attempt (a Digest log-in).
    static int seekBody(void *context, curl_off_t offset, int origin)
    {
        auto &upload = *static_cast<VLURLFileUpload *>(context);
        if (origin != SEEK_SET || ::lseek(upload.m_file, offset, SEEK_SET) < 0)
            return CURL_SEEKFUNC_FAIL;
        // Has to follow the file offset: after a full send of 1000 bytes and a rewind to 0, a
        // stale count would leave readBody() nothing to send.
        upload.m_bodyRead = offset;
        return CURL_SEEKFUNC_OK;
    }

    // libcurl passes one header line per call, with its line ending, and fails the transfer unless
    // the full length is returned.
    static size_t receiveHeader(char *buffer, size_t size, size_t count, void *context)
    {
        auto &response = static_cast<VLURLFileUpload *>(context)->m_outcome.response;
        const QByteArray line = QByteArray(buffer, qsizetype(size * count)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new answer (after "100 Continue", or a later one): only the last one's headers count.
            response.headers.clear();
            // "HTTP/1.1 404 Not Found" gives 404, and so does "HTTP/2 404"; a status line without
            // a number gives 0.
            const QList<QByteArray> parts = line.split(' ');
            response.statusCode = parts.size() > 1 ? parts.at(1).toInt() : 0;
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return size * count;
    }

    static size_t receiveBody(char *buffer, size_t size, size_t count, void *context)
    {
        auto &upload = *static_cast<VLURLFileUpload *>(context);
        const auto length = qsizetype(size * count);
        // Checked before appending, so the stored data never exceeds the maximum; a body of
        // exactly that size passes. Returning 0 for a piece that has bytes makes libcurl stop with
        // a write error, and the flag tells errorOfTransfer() why.
        if (upload.m_outcome.data.size() + length > upload.m_parameters.maximumBodySize) {
            upload.m_bodyTooLarge = true;
            return 0;
        }
        upload.m_outcome.data.append(buffer, length);
        return size * count;
    }

    // Called by libcurl after each piece and at least once a second while nothing moves.
    static int checkProgress(void *context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
    {
        auto &upload = *static_cast<VLURLFileUpload *>(context);
        if (upload.m_cancelled)
            return 1;
        const qint64 now = fileUploadNowMilliseconds();
        const std::pair<qint64, qint64> counts{downloaded, uploaded};
        // Movement in either direction counts as activity. m_lastCounts starts at -1, -1, so the
        // first call always restarts the clock. With a limit of 60000 ms and the last change at
        // 5000, the attempt is given up at the first call after 65000.
        if (counts != upload.m_lastCounts) {
            upload.m_lastCounts = counts;
            upload.m_lastActivity = now;
        } else if (now - upload.m_lastActivity > upload.m_parameters.inactivityTimeoutMilliseconds) {
            upload.m_timedOut = true;
            return 1;
        }
        // The complete count skips the interval, so the caller isn't left short of the total; a
        // count already reported is not posted twice.
        if (uploaded > 0 && uploaded != upload.m_lastReportedSent &&
            (uploaded == upload.m_bodySize || now - upload.m_lastProgressPost >= FileUploadProgressIntervalMilliseconds)) {
            upload.m_lastProgressPost = now;
            upload.postProgress(uploaded, upload.m_bodySize);
        }
        return 0;
    }
};

// Each attempt shares ownership of the pool through its parameters, so this runs after the last of
// them has let go, and no lock is needed.
VLURLFileUpload::HandlePool::~HandlePool()
{
    for (void *handle : m_idle)
        curl_easy_cleanup(static_cast<CURL *>(handle));
}

void *VLURLFileUpload::HandlePool::take()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            // The handle given back last is taken first, as its connection is the likeliest to be
            // still open.
            void *handle = m_idle.back();
            m_idle.pop_back();
            // The options go; the handle's open connections stay.
            curl_easy_reset(static_cast<CURL *>(handle));
            return handle;
        }
    }
    return curl_easy_init();
}

// No limit is needed here: take() makes a handle only when none is idle, so the pool grows no
// larger than the highest number of attempts that ran at once.
void VLURLFileUpload::HandlePool::giveBack(void *handle)
{
    std::lock_guard lock(m_mutex);
    m_idle.push_back(handle);
}

VLURLFileUpload::VLURLFileUpload(Parameters parameters) : m_parameters(std::move(parameters)) {}

// The worker uses this object's members until it returns, so they must not go before it is joined.
// After a normal end the queued call in start() has already joined it.
VLURLFileUpload::~VLURLFileUpload()
{
    m_cancelled = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Call once at most: assigning to a std::thread that is still joinable terminates the program.
void VLURLFileUpload::start()
{
    m_thread = std::thread([this] {
        perform();
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Joining first makes the worker's writes to m_outcome visible here, and
                // guarantees that it no longer touches the object about to be deleted.
                m_thread.join();
                // After the join the thread is no longer joinable, so an abandon() from inside
                // onEnd would delete the object at once and the delete below would be a second
                // one. With m_abandoned already true, it returns early.
                if (!m_abandoned) {
                    // Taken out first: the callback may abandon this object, which is deleted only below.
                    m_abandoned = true;
                    // abandon() empties onEnd; the local keeps the callable alive while it runs.
                    const auto end = std::move(onEnd);
                    onProgress = nullptr;
                    if (end)
                        end(m_outcome);
                }
                delete this;
            },
            Qt::QueuedConnection);
    });
}

void VLURLFileUpload::abandon()
{
    m_cancelled = true;
    onProgress = nullptr;
    onEnd = nullptr;
    if (m_abandoned)
        return;
    m_abandoned = true;
    // A started thread stays joinable until the queued call in start() joins it, even when the
    // transfer is already over, so deletion is left to that call. Only an object that was never
    // started is deleted here.
    if (!m_thread.joinable())
        delete this;
}

// Runs on the worker, so the counts are captured by value and onProgress is looked at only on the
// owner's thread. Calls queued before abandon() find it empty. Events for one object keep their
// order, so progress arrives before the end.
void VLURLFileUpload::postProgress(qint64 sent, qint64 total)
{
    m_lastReportedSent = sent;
    QMetaObject::invokeMethod(
        this,
        [this, sent, total] {
            if (onProgress)
                onProgress(sent, total);
        },
        Qt::QueuedConnection);
}

// An HTTP status such as 404 is no error here: m_outcome.error is set only when the file or the
// transfer fails.
void VLURLFileUpload::perform()
{
    m_file = ::open(QFile::encodeName(m_parameters.filePath).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (m_file < 0 || ::fstat(m_file, &status) != 0) {
        m_outcome.error = VLURLError::errorWithCode(
            VLURLError::CannotOpenFile,
            fileUploadTranslated("The file \u201C%1\u201D cannot be read.").arg(m_parameters.filePath));
        if (m_file >= 0)
            ::close(m_file);
        return;
    }
    // Taken once: the Content-Length, the cap in readBody() and the total in progress reports all
    // rest on this one value.
    m_bodySize = status.st_size;
    ::posix_fadvise(m_file, 0, 0, POSIX_FADV_SEQUENTIAL);

    FileUploadCurlHandles curl{m_parameters.handles};
    CURL *handle = curl.handle;
    // Starts empty, so errorOfTransfer() can tell whether libcurl wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = m_parameters.url.toEncoded();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which does not work reliably off the main
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    // CURLOPT_UPLOAD already implies PUT; for other methods only the verb changes, and the body is
    // still read through readBody().
    if (m_parameters.method != "PUT")
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, m_parameters.method.constData());
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_bodySize));
    curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, UploadBufferSize);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, Callbacks::readBody);
    curl_easy_setopt(handle, CURLOPT_READDATA, this);
    curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, Callbacks::seekBody);
    curl_easy_setopt(handle, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, Callbacks::receiveHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Callbacks::receiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    // Turns checkProgress() on; without it a silent transfer would notice neither cancellation nor
    // the inactivity limit.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Callbacks::checkProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    // Limits the connection phase only. No limit is set on the whole transfer, so a large file may
    // take as long as bytes keep moving.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(m_parameters.inactivityTimeoutMilliseconds));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads the PEM bytes in place instead of copying the bundle; m_parameters must keep
    // them unchanged until the transfer ends.
    curl_blob authorities{const_cast<char *>(m_parameters.certificateAuthorities.constData()),
                          size_t(m_parameters.certificateAuthorities.size()), CURL_BLOB_NOCOPY};
    if (!m_parameters.certificateAuthorities.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &authorities);
    if (!m_parameters.userAgent.isEmpty())
        curl_easy_setopt(handle, CURLOPT_USERAGENT, m_parameters.userAgent.constData());
    const QByteArray user = m_parameters.credential ? m_parameters.credential->user.toUtf8() : QByteArray();
    const QByteArray password = m_parameters.credential ? m_parameters.credential->password.toUtf8() : QByteArray();
    // Basic goes out with the first request. Digest needs the server's nonce first, so libcurl
    // sends a second request within the attempt, and that is when seekBody() matters.
    if (m_parameters.credential) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH,
                         m_parameters.authenticationScheme == AuthenticationScheme::Digest ? CURLAUTH_DIGEST
                                                                                            : CURLAUTH_BASIC);
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    // A refused log-in or a missing folder is answered before the body is sent, not after a gigabyte of it.
    bool namesExpect = false;
    for (const auto &[name, value] : std::as_const(m_parameters.headers)) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            continue;
        namesExpect = namesExpect || name.compare("Expect", Qt::CaseInsensitive) == 0;
        curl.headers = curl_slist_append(curl.headers, (name + ": " + value).constData());
    }
    if (!namesExpect)
        curl.headers = curl_slist_append(curl.headers, "Expect: 100-continue");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, curl.headers);

    m_lastActivity = fileUploadNowMilliseconds();
    const CURLcode result = curl_easy_perform(handle);
    ::close(m_file);
    m_file = -1;
    // checkProgress() may have held back the last count because of the interval, so the final one
    // is posted here unless already reported.
    curl_off_t sent = 0;
    curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &sent);
    if (result != CURLE_OK)
        m_outcome.error = errorOfTransfer(result, errorBuffer);
    else if (sent > 0 && sent != m_lastReportedSent)
        postProgress(sent, m_bodySize);
}

// The flags are looked at before the code, because libcurl reports a stop requested by a callback
// only in general terms: a silent server ends as "aborted by callback", and only m_timedOut says
// why. Cancellation comes first and hides the other reasons.
VLError VLURLFileUpload::errorOfTransfer(int code, const char *message) const
{
    if (m_cancelled)
        return VLURLError::cancelledError();
    if (m_timedOut || code == CURLE_OPERATION_TIMEDOUT)
        return VLURLError::errorWithCode(VLURLError::TimedOut, fileUploadTranslated("The request timed out."));
    if (m_bodyEndedEarly)
        return VLURLError::errorWithCode(
            VLURLError::RequestBodyStreamExhausted,
            fileUploadTranslated("The file \u201C%1\u201D became shorter while it was being uploaded.")
                .arg(m_parameters.filePath));
    // The division rounds down: a maximum of 52428800 bytes reads as 50 MB, one of 1500000 as 1
    // MB.
    if (m_bodyTooLarge)
        return VLURLError::errorWithCode(
            VLURLError::DataLengthExceedsMaximum,
            fileUploadTranslated("The server's answer is larger than %1 MB.")
                .arg(m_parameters.maximumBodySize / (1024 * 1024)));
    VLURLError::Code urlCode = VLURLError::Unknown;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        urlCode = VLURLError::CannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        urlCode = VLURLError::CannotConnectToHost;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        urlCode = VLURLError::ServerCertificateUntrusted;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        urlCode = VLURLError::SecureConnectionFailed;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        urlCode = VLURLError::NetworkConnectionLost;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        urlCode = VLURLError::BadServerResponse;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        urlCode = VLURLError::UnsupportedURL;
        break;
    default:
        break;
    }
    // The buffer holds details of this failure; the general text for the code stands in when
    // libcurl wrote none.
    const QString text = *message ? QString::fromUtf8(message)
                                   : QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    return VLURLError::errorWithCode(urlCode, text);
}
