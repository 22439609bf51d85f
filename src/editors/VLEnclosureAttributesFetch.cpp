/*
 * Finds out how long an enclosure file on a web server is and of what type, in one or two
 * requests. start() stores the address and the completion and sends HEAD; headDidEnd() either ends
 * the fetch or, when the answer names no length, keeps what it learned in m_headResult and sends a
 * one-byte GET, which rangeDidEnd() adds to it. An ending the caller hears of goes through
 * finish(), while cancel() drops the completion unrun. m_running tells an answer still awaited
 * from one that comes too late.
 */
#include "VLEnclosureAttributesFetch.h"

#include "VLEnclosureAttributeRules.h"

#include "model/VLURLRedirects.h"
#include "platform/VLCredentialsRequest.h"
#include "platform/VLURLError.h"
#include "platform/VLURLResponse.h"

namespace {

// A server that ignores the range sends the whole file: a little of it is enough to read its headers.
constexpr qint64 MaximumFirstByteAnswer = 64 * 1024;

// Joins the fields with "; " into one text for the log. Latin-1 maps each byte to one character,
// so odd bytes in a header cannot make the conversion fail.
QString headerFieldsText(const VLURLResponse &response)
{
    QStringList lines;
    for (const auto &[name, value] : response.headers)
        lines.append(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value));
    return lines.join(QStringLiteral("; "));
}

} // namespace

VLEnclosureAttributesFetch::VLEnclosureAttributesFetch(QObject *parent)
    : QObject(parent)
{
}

VLEnclosureAttributesFetch::~VLEnclosureAttributesFetch()
{
    cancel();
}

QUrl VLEnclosureAttributesFetch::requestURL(const QUrl &enclosureURL)
{
    return VLURLRedirects::URLWithoutPodTracRedirect(enclosureURL);
}

QString VLEnclosureAttributesFetch::logInMessage(const QUrl &url)
{
    return tr("Enter the user name and password to access “%1”.")
        .arg(url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
}

void VLEnclosureAttributesFetch::start(const QUrl &enclosureURL, Completion completion)
{
    // Has to come before the new values are stored: cancel() empties m_completion and clears
    // m_running, so afterwards it would wipe the fetch being started.
    cancel();
    m_completion = std::move(completion);
    m_url = requestURL(enclosureURL);
    m_headResult = {};
    m_running = true;
    send(QByteArrayLiteral("HEAD"), false);
}

void VLEnclosureAttributesFetch::cancel()
{
    // The flag falls before the session is invalidated, so a callback that still arrives finds
    // m_running false and returns without touching the result.
    m_running = false;
    m_completion = nullptr;
    if (m_session) {
        m_session->invalidateAndCancel();
        m_session.release()->deleteLater();
    }
}

void VLEnclosureAttributesFetch::send(const QByteArray &method, bool firstByteOnly)
{
    // The second request gets a session of its own. headDidEnd() calls send() from inside the old
    // session's callback, so that session is handed to deleteLater() and not destroyed while its
    // code is still on the stack.
    if (m_session) {
        m_session->invalidateAndCancel();
        m_session.release()->deleteLater();
    }
    VLURLSessionConfiguration configuration;
    configuration.inactivityTimeoutMilliseconds = m_timeoutMilliseconds;
    configuration.maximumRedirects = MaximumRedirects;
    configuration.maximumBodySize = MaximumFirstByteAnswer;
    m_session = std::make_unique<VLURLSession>(this, configuration);

    VLURLRequest request(m_url);
    request.method = method;
    // A compressed answer would name the length of the compressed body, not that of the file.
    request.setHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    if (firstByteOnly)
        request.setHeader(QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=0-0"));
    // The guarded pointer becomes null when the fetch is destroyed, so a late callback does not
    // reach a dead object.
    QPointer<VLEnclosureAttributesFetch> fetch(this);
    m_session->dataTaskWithRequest(
        request, [fetch, firstByteOnly](const QByteArray &, const VLURLResponse &response, const VLError &error) {
            if (!fetch || !fetch->m_running)
                return;
            if (firstByteOnly)
                fetch->rangeDidEnd(response, error);
            else
                fetch->headDidEnd(response, error);
        });
}

// The order of the tests decides: a cancellation also comes as an error, so it is told apart
// first, and another error counts whatever the status is. Without an error, 404 gives HTTPError,
// 304 gives TransferError and 200 gives Attributes.
VLEnclosureAttributesFetch::Result VLEnclosureAttributesFetch::resultOfFailure(const VLURLResponse &response,
                                                                               const VLError &error)
{
    Result result;
    result.statusCode = response.statusCode;
    if (VLURLError::isCancellation(error)) {
        result.kind = Result::Kind::Cancelled;
    } else if (!error.isNull()) {
        result.kind = Result::Kind::TransferError;
        result.error = error;
    } else if (response.statusCode >= 400 && response.statusCode <= 599) {
        result.kind = Result::Kind::HTTPError;
        result.statusText = VLURLError::localizedStringForStatusCode(response.statusCode);
    } else if (response.statusCode >= 300 && response.statusCode <= 399) {
        // A redirect the session could not follow (no address to go to).
        result.kind = Result::Kind::TransferError;
        result.error = VLURLError::errorWithCode(VLURLError::BadServerResponse,
                                                 VLURLError::localizedStringForStatusCode(response.statusCode));
    } else {
        result.kind = Result::Kind::Attributes;
    }
    return result;
}

void VLEnclosureAttributesFetch::headDidEnd(const VLURLResponse &response, const VLError &error)
{
    Result result = resultOfFailure(response, error);
    if (result.kind != Result::Kind::Attributes) {
        finish(result);
        return;
    }
    result.statusCode = response.statusCode;
    result.type = VLEnclosureAttributeRules::webMIMEType(m_url, response.MIMEType);
    // A negative length means the server named none. Zero is a length like any other and ends the
    // fetch here.
    if (response.expectedContentLength >= 0) {
        result.length = quint64(response.expectedContentLength);
        finish(result);
        return;
    }
    result.headersText = headerFieldsText(response);
    m_headResult = result;
    send(QByteArrayLiteral("GET"), true);
}

void VLEnclosureAttributesFetch::rangeDidEnd(const VLURLResponse &response, const VLError &error)
{
    // Starts from the type and status of the HEAD answer. A second request that fails for a reason
    // other than cancellation therefore still reports Attributes, only without a length.
    Result result = m_headResult;
    const bool cutShort = error.domain() == VLURLError::Domain && error.code() == VLURLError::DataLengthExceedsMaximum;
    if (error.isNull() || cutShort) {
        // With 206 the body is the single byte asked for, so the total comes from the range:
        // "bytes 0-0/1234" gives 1234. With 200 the server sent the whole file and its own length
        // counts, even when the body was cut off at the 64 KiB limit.
        if (response.statusCode == 206)
            result.length = VLEnclosureAttributeRules::totalOfContentRange(response.valueForHTTPHeaderField("Content-Range"));
        else if (response.statusCode == 200 && response.expectedContentLength >= 0)
            result.length = quint64(response.expectedContentLength);
    } else if (VLURLError::isCancellation(error)) {
        result.kind = Result::Kind::Cancelled;
    }
    finish(result);
}

void VLEnclosureAttributesFetch::finish(const Result &result)
{
    // The state is cleared and the completion moved out before it runs. The completion thus sees
    // isRunning() as false and may call start() again without its new completion being
    // overwritten.
    m_running = false;
    if (Completion completion = std::exchange(m_completion, nullptr))
        completion(result);
}

bool VLEnclosureAttributesFetch::willPerformHTTPRedirection(VLURLSessionTask &, const VLURLResponse &response,
                                                            const QUrl &newURL)
{
    // Never from an encrypted address to a plain one.
    return !(response.url.scheme() == QLatin1String("https") && newURL.scheme() != QLatin1String("https"));
}

VLURLChallengeAnswer VLEnclosureAttributesFetch::didReceiveChallenge(VLURLSessionTask &,
                                                                     const VLURLAuthenticationChallenge &challenge)
{
    return VLCredentialsRequest::answerChallengeForAddressAskingUser(m_url, logInMessage(m_url), challenge);
}
