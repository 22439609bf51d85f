#pragma once

#include "VLBloggerAuthorization.h"

#include "platform/VLError.h"
#include "platform/VLURLSessionDelegate.h"

#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <memory>

class VLURLSession;
class VLURLSessionTask;

// A small client of Blogger's API (version 3, JSON over HTTPS): the posts methods list, get, insert, update
// and delete, and the signed-in account's blogs, each answered through a completion on the main thread with the answer object or an error.
// Requests carry the authorisation's access token ("Authorization: Bearer"); an expired token is refreshed
// first, once for all the queries waiting on it, and the new value is stored. A request that fails with a
// 5xx status or a transport error is sent again at most twice after a short pause. HTTP errors become
// errors of the URL-loading domain with the status as code and the API's message as text. One per process;
// main thread only.
class VLBloggerService : private VLURLSessionDelegate
{
public:
    using Completion = std::function<void(const QJsonObject &answer, const VLError &error)>;

    // One query: cancelling it stops it, and its completion never runs.
    class Ticket
    {
    public:
        void cancel();
        bool isCancelled() const { return m_cancelled; }

    private:
        friend class VLBloggerService;
        QPointer<VLURLSessionTask> m_task;
        bool m_cancelled = false;
    };
    using TicketPointer = std::shared_ptr<Ticket>;

    static VLBloggerService &sharedService();

    // The authorisation the queries use from now on.
    void setAuthorization(const VLBloggerAuthorization &authorization) { m_authorization = authorization; }

    // The first page of the blog's posts, at most maxResults of them: the answer's "items".
    TicketPointer listPosts(const QString &blogID, int maxResults, Completion completion);
    TicketPointer getPost(const QString &blogID, const QString &postID, Completion completion);
    TicketPointer insertPost(const QString &blogID, const QJsonObject &post, Completion completion);
    TicketPointer updatePost(const QString &blogID, const QString &postID, const QJsonObject &post,
                             Completion completion);
    // Answers an empty object.
    TicketPointer deletePost(const QString &blogID, const QString &postID, Completion completion);
    // The blogs of the account the authorisation belongs to: the answer's "items".
    TicketPointer listBlogsOfSelf(Completion completion);

    // How long the pause before the first repeat lasts (the second waits twice as long).
    void setRetryDelayMilliseconds(int milliseconds) { m_retryDelayMilliseconds = milliseconds; }

private:
    struct Query;
    using QueryPointer = std::shared_ptr<Query>;

    VLBloggerService();
    ~VLBloggerService() override;

    TicketPointer startQuery(const QByteArray &method, const QString &path, const QJsonObject &body,
                             Completion completion);
    void execute(const QueryPointer &query);
    void send(const QueryPointer &query);
    void handleAnswer(const QueryPointer &query, const QByteArray &data, int statusCode,
                      const VLError &error);
    // Runs the step once the access token is fresh, with the refresh's error when it failed.
    void withFreshAccessToken(std::function<void(const VLError &error)> step);
    void handleRefreshAnswer(const QByteArray &data, int statusCode, const VLError &error);
    VLURLSession &session();

    // Requests carry the token: only within their origin.
    bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response,
                                    const QUrl &newURL) override;

    std::unique_ptr<VLURLSession> m_session;
    VLBloggerAuthorization m_authorization;
    QList<std::function<void(const VLError &error)>> m_refreshWaiters;
    int m_retryDelayMilliseconds = 250;
};
