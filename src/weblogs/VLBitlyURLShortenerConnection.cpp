/*
 * Asks the service for a short link with one GET request per link and reports the result through
 * the completion. shortenURL builds and starts the request; handleAnswer then checks the
 * transport, the document, the HTTP status, the service's own status and the link, in that order,
 * and the first check that fails decides the error. Started tasks are listed under m_tasksMutex so
 * that hasRunningTasks can answer, and m_lifetime keeps late answers from touching a shortener
 * that has been destroyed.
 */
#include "VLBitlyURLShortenerConnection.h"

#include "VLSharingServiceSession.h"

#include "VLBuildSettings.h"
#include "platform/VLLog.h"
#include "platform/VLURLSessionTask.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLXML.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace {

QString bitlyTr(const char *text)
{
    return QCoreApplication::translate("VLBitlyURLShortenerConnection", text);
}

// The string value of the first element along the path below the root "response"; empty when absent.
QString bitlyAnswerValue(const VLXMLDocument &document, const QStringList &path)
{
    // The path starts below the root, so {"data", "url"} reads response/data/url. A missing
    // element and one without text both give an empty string.
    VLXMLElement element = document.rootElement();
    if (element.isNull() || element.name() != QLatin1String("response"))
        return {};
    for (const QString &name : path) {
        element = element.firstChildForName(name);
        if (element.isNull())
            return {};
    }
    return element.stringValue();
}

// The description of a failed answer: the service's status text, or one naming the HTTP status.
QString bitlyFailureDescription(const QString &statusText, int statusCode)
{
    return statusText.isEmpty() ? bitlyTr("Error when trying to shorten URL: %1").arg(statusCode) : statusText;
}

QString escapedQueryValue(const QString &value)
{
    // Reserved characters are escaped too: an "&" in the long link becomes "%26" and so cannot end
    // the longURL value early.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

} // namespace

const QString VLBitlyURLShortenerConnection::ErrorDomain = QStringLiteral("VLBitlyConnectionErrorDomain");

VLBitlyURLShortenerConnection::VLBitlyURLShortenerConnection(QString userName, QString apiKey)
    : VLURLShortenerConnection(std::move(userName), std::move(apiKey)),
      m_session(std::make_unique<VLSharingServiceSession>())
{
}

// Defined here, where VLSharingServiceSession is a complete type, as the unique_ptr needs for
// deleting it.
VLBitlyURLShortenerConnection::~VLBitlyURLShortenerConnection() = default;

QUrl VLBitlyURLShortenerConnection::apiURL()
{
    return VLSharingServiceSession::serviceURLForSetting(QStringLiteral("VLBitlyAPIURL"),
                                                         QStringLiteral(VELMOR_BITLY_API_URL));
}

QString VLBitlyURLShortenerConnection::shortURLPrefix()
{
    const QString prefix =
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLBitlyShortURLPrefix"));
    // An unset or empty setting falls back to the prefix the program was built with.
    return prefix.isEmpty() ? QStringLiteral(VELMOR_BITLY_SHORT_URL_PREFIX) : prefix;
}

void VLBitlyURLShortenerConnection::shortenURL(const QUrl &url, Completion completion)
{
    // A link that is already short comes back unchanged. Here, as with an unacceptable service
    // address, the completion runs before shortenURL returns.
    if (isURLShortened(url)) {
        completion(url, {});
        return;
    }
    QUrl requestURL = apiURL();
    // Checked before the user name and API key are put into the address.
    if (!VLSharingServiceSession::isAcceptableServiceURL(requestURL)) {
        completion({}, VLSharingServiceSession::unacceptableServiceURLError(requestURL));
        return;
    }
    // One trailing slash is dropped first, so the paths "/api" and "/api/" both give
    // "/api/v3/shorten".
    requestURL.setPath(requestURL.path().chopped(requestURL.path().endsWith(QLatin1Char('/')) ? 1 : 0) +
                       QStringLiteral("/v3/shorten"));
    // Builds the query for the request and for the log, which differ only in the key. All values
    // go in with a single arg call: with chained calls, the "%2" of an escaped "%26" in the link
    // would be taken for the next placeholder.
    const auto query = [&](const QString &key) {
        return QStringLiteral("longURL=%1&login=%2&apiKey=%3&format=xml")
            .arg(escapedQueryValue(url.toString(QUrl::FullyEncoded)), escapedQueryValue(userName()), key);
    };
    requestURL.setQuery(query(escapedQueryValue(apiKey())), QUrl::StrictMode);
    QUrl loggedURL = requestURL;
    loggedURL.setQuery(query(QStringLiteral("********")), QUrl::StrictMode);
    writeLineToLog(QStringLiteral("GET %1").arg(loggedURL.toString(QUrl::FullyEncoded)));

    VLURLRequest request(requestURL);
    // The completion handler is created before the task it belongs to is known, so it reads the
    // task through this shared pointer, which is filled in right after the call.
    auto shared = std::make_shared<QPointer<VLURLSessionTask>>();
    VLURLSessionTask *task = m_session->session().dataTaskWithRequest(
        request, [this, alive = std::weak_ptr<int>(m_lifetime), shared,
                  completion](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            // Must come before any use of this: m_lifetime goes with the shortener, and the weak
            // pointer then expires.
            if (alive.expired())
                return;
            taskDidComplete(*shared);
            handleAnswer(data, response.statusCode, error, completion);
        });
    *shared = task;
    std::lock_guard lock(m_tasksMutex);
    m_runningTasks.append(task);
}

void VLBitlyURLShortenerConnection::taskDidComplete(VLURLSessionTask *task)
{
    std::lock_guard lock(m_tasksMutex);
    m_runningTasks.removeAll(task);
}

bool VLBitlyURLShortenerConnection::hasRunningTasks() const
{
    std::lock_guard lock(m_tasksMutex);
    // A QPointer turns null when its task is deleted, so a deleted task that is still listed does
    // not count as running.
    for (const QPointer<VLURLSessionTask> &task : m_runningTasks) {
        if (task)
            return true;
    }
    return false;
}

void VLBitlyURLShortenerConnection::handleAnswer(const QByteArray &data, int statusCode,
                                                 const VLError &transportError, const Completion &completion)
{
    if (!transportError.isNull()) {
        completion({}, transportError);
        return;
    }
    writeLineToLog(QString::fromUtf8(data));
    // The service's answers declare no document type; one that does could define its own entities.
    if (data.toLower().contains("<!doctype")) {
        completion({}, VLError::withDescription(ErrorDomain, HTTPFailureError,
                                                bitlyTr("The answer from bit.ly could not be read.")));
        return;
    }
    VLError parseError;
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, &parseError);
    if (!document) {
        completion({}, parseError);
        return;
    }
    // Read before the HTTP status is judged, because the failures below use it as their
    // description.
    const QString statusText = bitlyAnswerValue(*document, {QStringLiteral("status_txt")});
    // Only answers with an XML body get this far; an error page that is not XML has already been
    // reported as a parse error.
    if (statusCode >= 400) {
        VLLog::log("Bad response when shortening URL: %ld", qint64(statusCode));
        completion({}, VLError::withDescription(ErrorDomain, HTTPFailureError,
                                                bitlyFailureDescription(statusText, statusCode)));
        return;
    }
    // The service can report a failure inside an HTTP 200 answer: a status_code of 500 there
    // becomes error 500 with the service's text. A missing or non-numeric code becomes error 0.
    const QString serviceStatus = bitlyAnswerValue(*document, {QStringLiteral("status_code")});
    if (serviceStatus != QLatin1String("200")) {
        completion({}, VLError::withDescription(ErrorDomain, serviceStatus.toLongLong(), statusText));
        return;
    }
    const QUrl shortURL(bitlyAnswerValue(*document, {QStringLiteral("data"), QStringLiteral("url")}),
                        QUrl::StrictMode);
    if (!shortURL.isValid() || shortURL.isRelative()) {
        // An answer of success without a link is no success: the update would go out without its link.
        completion({}, VLError::withDescription(ErrorDomain, HTTPFailureError,
                                                bitlyFailureDescription(statusText, statusCode)));
        return;
    }
    completion(shortURL, {});
}
