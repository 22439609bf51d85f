#pragma once

#include "VLWeblogConnection.h"

#include "platform/VLURLSessionDelegate.h"

#include <QPointer>
#include <QVariant>

class VLMetaWeblogRequest;
class VLURLSession;
class VLURLSessionTask;
struct VLURLResponse;

// The weblog connection of MetaWeblog, WordPress and MovableType weblogs: XML-RPC over HTTP POST to the
// weblog's endpoint (the MetaWeblog methods, "wp.getTags" and "blogger.deletePost"). New and edited
// posts are fetched back, so the delegate gets the post as the weblog now holds it. Every request carries
// the password: certificates are always verified, redirects are followed only within the endpoint's
// origin, and a transfer without progress for a minute ends with a timeout.
class VLMetaWeblogConnection : public VLWeblogConnection, private VLURLSessionDelegate
{
public:
    ~VLMetaWeblogConnection() override;

    bool getCategories(VLError *error) override;
    bool getTags(VLError *error) override;
    bool getRecentPosts(VLError *error) override;
    bool getPostWithID(const QString &postID, VLError *error) override;
    bool newPost(const VLWeblogEntryPointer &post, VLError *error) override;
    bool updatePost(const VLWeblogEntryPointer &post, VLError *error) override;
    bool deletePost(const VLWeblogEntryPointer &post, VLError *error) override;
    // Stops the transfer in progress, which then reports its cancellation as an error.
    void cancel() override;

    // How long a transfer may go without progress; a minute unless changed before the first request.
    void setInactivityTimeoutMilliseconds(int milliseconds)
    {
        m_inactivityTimeoutMilliseconds = milliseconds;
    }

private:
    friend class VLWeblogConnection;
    VLMetaWeblogConnection();

    // What the answer of a request is turned into: the first parameter's object value.
    using AnswerStep = void (VLMetaWeblogConnection::*)(const QVariant &value);

    // YES when the record has a user name and password, asking the delegate when it lacks them.
    bool checkAuthenticationDetails(VLError *error);
    std::shared_ptr<VLMetaWeblogRequest> requestWithBlogID(qint32 requestType, const QString &methodName);
    std::shared_ptr<VLMetaWeblogRequest> requestWithPostID(qint32 requestType, const QString &methodName,
                                                           const QString &postID);
    void sendMetaWeblogRequest(const std::shared_ptr<VLMetaWeblogRequest> &request, AnswerStep step);
    void handleAnswer(const QByteArray &data, const VLURLResponse &response, const VLError &error,
                      AnswerStep step);
    // The HTTP status line to the publish log; NO (and the error reported) for a status of 400 to 599.
    bool checkURLResponse(const VLURLResponse &response);
    void informDelegateOfError(const VLError &error);
    VLURLSession &session();

    void getCategoriesFromResponse(const QVariant &value);
    void getTagsFromResponse(const QVariant &value);
    void getRecentPostsFromResponse(const QVariant &value);
    void getPostFromResponse(const QVariant &value);
    void getNewPostFromWeblogUsingResponse(const QVariant &value);
    void getUpdatedPostFromWeblogUsingResponse(const QVariant &value);
    void processDeletePostResponse(const QVariant &value);

    // Only within the endpoint's scheme, host and port: the body carries the password.
    bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response,
                                    const QUrl &newURL) override;

    std::unique_ptr<VLURLSession> m_session;
    QPointer<VLURLSessionTask> m_currentTask;
    std::shared_ptr<VLMetaWeblogRequest> m_currentRequest;
    bool m_gettingUpdatedPost = false;
    bool m_warnedOfPlainHTTP = false;
    int m_inactivityTimeoutMilliseconds = 60 * 1000;
};
