/*
 * Sends Blogger API calls as JSON over HTTP with the account's bearer token. Each call becomes a
 * Query that startQuery builds, execute holds until the access token is usable, send transmits,
 * and handleAnswer retries or completes. The queries share one session and one authorisation;
 * those that find the token expired wait together in m_refreshWaiters for a single refresh. The
 * ticket given to the caller is checked at each of these stages, and once it is cancelled the
 * completion is not called.
 */
#include "VLBloggerService.h"

#include "VLWeblogAddresses.h"
#include "VLWeblogConnection.h"
#include "VLWeblogSettings.h"

#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"

#include <QJsonDocument>
#include <QTimer>

namespace {

// Retries come on top of the first attempt, so a query is sent three times at most.
constexpr int BloggerMaximumRetries = 2;

QString bloggerPathComponent(const QString &text)
{
    // Escapes "/" as well, so an identifier stays a single component of the path.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// An HTTP error status with the API's own message ("error.message", or an OAuth "error_description").
VLError bloggerStatusError(int statusCode, const QByteArray &data)
{
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    QString message;
    // The API sends "error" as an object with a message, OAuth as a plain string beside
    // "error_description"; hence the type check. A body that is not JSON gives an empty object and
    // ends with the general text for the status.
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isObject())
        message = error.toObject().value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = object.value(QStringLiteral("error_description")).toString();
    if (message.isEmpty())
        message = VLURLError::localizedStringForStatusCode(statusCode);
    return VLError::withDescription(VLURLError::Domain, statusCode, message);
}

} // namespace

// All that is needed to send a request again. The callbacks share ownership, so a query lives
// until the last step that refers to it is done.
struct VLBloggerService::Query
{
    QByteArray method;
    QUrl url;
    QByteArray body;
    Completion completion;
    TicketPointer ticket;
    int retries = 0;
};

void VLBloggerService::Ticket::cancel()
{
    // Set before the task is cancelled, so that an answer caused by the cancelling already finds
    // it. For a query waiting for a token or a retry, the flag alone stops it.
    m_cancelled = true;
    if (m_task)
        m_task->cancel();
}

VLBloggerService &VLBloggerService::sharedService()
{
    // Never deleted, so the plain this captured by the callbacks and timers stays valid.
    static VLBloggerService *service = new VLBloggerService;
    return *service;
}

VLBloggerService::VLBloggerService() = default;
VLBloggerService::~VLBloggerService() = default;

VLURLSession &VLBloggerService::session()
{
    // Created on first use with this service as its delegate, which brings redirects to
    // willPerformHTTPRedirection.
    if (!m_session)
        m_session.reset(new VLURLSession(static_cast<VLURLSessionDelegate *>(this)));
    return *m_session;
}

VLBloggerService::TicketPointer VLBloggerService::listPosts(const QString &blogID, int maxResults,
                                                            Completion completion)
{
    return startQuery(
        QByteArrayLiteral("GET"),
        QStringLiteral("/blogs/%1/posts?maxResults=%2").arg(bloggerPathComponent(blogID)).arg(maxResults), {},
        std::move(completion));
}

VLBloggerService::TicketPointer VLBloggerService::getPost(const QString &blogID, const QString &postID,
                                                          Completion completion)
{
    return startQuery(
        QByteArrayLiteral("GET"),
        QStringLiteral("/blogs/%1/posts/%2").arg(bloggerPathComponent(blogID), bloggerPathComponent(postID)),
        {}, std::move(completion));
}

VLBloggerService::TicketPointer VLBloggerService::insertPost(const QString &blogID, const QJsonObject &post,
                                                             Completion completion)
{
    return startQuery(QByteArrayLiteral("POST"),
                      QStringLiteral("/blogs/%1/posts/").arg(bloggerPathComponent(blogID)), post,
                      std::move(completion));
}

VLBloggerService::TicketPointer VLBloggerService::updatePost(const QString &blogID, const QString &postID,
                                                             const QJsonObject &post, Completion completion)
{
    return startQuery(
        QByteArrayLiteral("PUT"),
        QStringLiteral("/blogs/%1/posts/%2").arg(bloggerPathComponent(blogID), bloggerPathComponent(postID)),
        post, std::move(completion));
}

VLBloggerService::TicketPointer VLBloggerService::deletePost(const QString &blogID, const QString &postID,
                                                             Completion completion)
{
    return startQuery(
        QByteArrayLiteral("DELETE"),
        QStringLiteral("/blogs/%1/posts/%2").arg(bloggerPathComponent(blogID), bloggerPathComponent(postID)),
        {}, std::move(completion));
}

VLBloggerService::TicketPointer VLBloggerService::listBlogsOfSelf(Completion completion)
{
    return startQuery(QByteArrayLiteral("GET"), QStringLiteral("/users/self/blogs"), {}, std::move(completion));
}

VLBloggerService::TicketPointer VLBloggerService::startQuery(const QByteArray &method, const QString &path,
                                                             const QJsonObject &body, Completion completion)
{
    const auto query = std::make_shared<Query>();
    query->method = method;
    query->url = QUrl(VLWeblogSettings::bloggerAPIURL().toString() + path);
    // An empty object means no body, and send then leaves out the Content-Type as well.
    if (!body.isEmpty())
        query->body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    query->completion = std::move(completion);
    // Needed before execute, whose steps check the ticket and store the running task in it.
    query->ticket = std::make_shared<Ticket>();
    execute(query);
    return query->ticket;
}

void VLBloggerService::execute(const QueryPointer &query)
{
    withFreshAccessToken([this, query](const VLError &error) {
        // The caller may have cancelled during the refresh. Only this query drops out; the others
        // waiting for the token go on.
        if (query->ticket->isCancelled())
            return;
        if (!error.isNull())
            query->completion({}, error);
        else
            send(query);
    });
}

void VLBloggerService::send(const QueryPointer &query)
{
    VLURLRequest request(query->url);
    request.method = query->method;
    // The token is read at sending time, not kept in the query, so a retry uses the one current by
    // then.
    request.setHeader(QByteArrayLiteral("Authorization"),
                      QByteArrayLiteral("Bearer ") + m_authorization.accessToken.toUtf8());
    if (!query->body.isEmpty()) {
        request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        request.body = query->body;
    }
    query->ticket->m_task = session().dataTaskWithRequest(
        request, [this, query](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            handleAnswer(query, data, response.statusCode, error);
        });
}

void VLBloggerService::handleAnswer(const QueryPointer &query, const QByteArray &data, int statusCode,
                                    const VLError &error)
{
    if (query->ticket->isCancelled())
        return;
    // Worth another try are server errors (5xx) and transfers that failed without any HTTP status.
    // A 404, or a failure after a status below 500 arrived, is final.
    const bool transient = (error.isNull() && statusCode >= 500) || (!error.isNull() && statusCode == 0);
    if (transient && query->retries < BloggerMaximumRetries) {
        ++query->retries;
        // The wait grows with each retry: with a delay of 500 ms it is 500 ms before the first and
        // 1000 ms before the second. The ticket is checked again afterwards, as it may be
        // cancelled meanwhile.
        QTimer::singleShot(m_retryDelayMilliseconds * query->retries, [this, query] {
            if (!query->ticket->isCancelled())
                send(query);
        });
        return;
    }
    // Comes before the transport error, so that the service's own message wins when both are
    // present.
    if (statusCode >= 400) {
        query->completion({}, bloggerStatusError(statusCode, data));
        return;
    }
    if (!error.isNull()) {
        query->completion({}, error);
        return;
    }
    // A deletion may succeed without a body. For the other methods an empty body falls through and
    // is reported as unreadable.
    if (data.trimmed().isEmpty() && query->method == "DELETE") {
        query->completion({}, {});
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject()) {
        query->completion({}, VLWeblogConnection::errorWithCode(VLWeblogConnection::UnreadableAnswerError));
        return;
    }
    query->completion(document.object(), {});
}

void VLBloggerService::withFreshAccessToken(std::function<void(const VLError &error)> step)
{
    // With a valid token the step runs at once, before this function returns.
    if (!m_authorization.accessTokenHasExpired()) {
        step({});
        return;
    }
    m_refreshWaiters.append(std::move(step));
    // Only the first waiter starts a refresh; the rest just queue. Three queries that meet an
    // expired token thus cause one token request.
    if (m_refreshWaiters.size() > 1)
        return;
    VLURLRequest request(VLWeblogSettings::googleOAuthTokenURL());
    request.method = QByteArrayLiteral("POST");
    request.setHeader(QByteArrayLiteral("Content-Type"),
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const std::pair<const char *, QString> fields[] = {
        {"grant_type", QStringLiteral("refresh_token")},
        {"client_id", VLWeblogSettings::googleOAuthClientID()},
        {"client_secret", VLWeblogSettings::googleOAuthClientSecret()},
        {"refresh_token", m_authorization.refreshToken},
    };
    for (const auto &[name, value] : fields) {
        if (!request.body.isEmpty())
            request.body += '&';
        // Values are percent-encoded so that "&" or "=" inside a secret or token cannot split the
        // form's fields.
        request.body += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // No ticket holds this task, so cancelling one query leaves the refresh running for the
    // others.
    session().dataTaskWithRequest(
        request, [this](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            handleRefreshAnswer(data, response.statusCode, error);
        });
}

void VLBloggerService::handleRefreshAnswer(const QByteArray &data, int statusCode, const VLError &error)
{
    VLError failure = error;
    if (statusCode >= 400) {
        failure = bloggerStatusError(statusCode, data);
    } else if (failure.isNull()) {
        const QJsonObject answer = QJsonDocument::fromJson(data).object();
        const QString accessToken = answer.value(QStringLiteral("access_token")).toString();
        // Also covers an answer that is not JSON, which reads as an empty object.
        if (accessToken.isEmpty()) {
            failure = VLWeblogConnection::errorWithCode(VLWeblogConnection::UnreadableAnswerError);
        } else {
            m_authorization.accessToken = accessToken;
            // Counted in seconds from now, with one hour assumed when the answer gives no whole
            // number: 1800 received at 12:00 makes the token expire at 12:30.
            const qint64 lifetime = answer.value(QStringLiteral("expires_in")).toInteger(3600);
            m_authorization.expiresAt = QDateTime::currentDateTimeUtc().addSecs(lifetime);
            // An answer may leave out the refresh token; the old one is then kept, as the next
            // refresh depends on it.
            if (const QString refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
                !refreshToken.isEmpty())
                m_authorization.refreshToken = refreshToken;
            if (const QString scope = answer.value(QStringLiteral("scope")).toString(); !scope.isEmpty())
                m_authorization.scope = scope;
            m_authorization.storeInKeychain();
        }
    }
    // The list is emptied before the waiters run, because a waiter's completion may start a new
    // query that needs a refresh. If the old entries were still there, that query would not be the
    // first and no refresh would start. On failure each waiter gets the same error.
    const auto waiters = std::exchange(m_refreshWaiters, {});
    for (const auto &waiter : waiters)
        waiter(failure);
}

bool VLBloggerService::willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &,
                                                  const QUrl &newURL)
{
    // The requests carry the bearer token or, for a refresh, the client secret and refresh token,
    // so a redirect to another origin is refused. The comparison is with the original address, not
    // with the previous hop.
    return VLWeblogAddresses::isSameOrigin(task.originalRequest().url, newURL);
}
