#pragma once

#include "VLWeblogConnectionDelegate.h"
#include "VLWeblogEntry.h"

#include "platform/VLError.h"
#include "platform/VLLog.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class VLWeblog;

// The client of one weblog: the publish job and the weblog jobs ask it for categories, tags and posts and
// get the answers through their VLWeblogConnectionDelegate. initWithWeblog makes the connection of the
// weblog's protocol. An operation answers YES when it sent its request, and then exactly one result or
// error follows; NO puts the reason into the error and nothing follows. One operation at a time. Held by
// shared pointer; the delegate is held weakly, so an answer arriving after its owner has gone reaches
// nobody. Main thread only.
class VLWeblogConnection : public std::enable_shared_from_this<VLWeblogConnection>
{
public:
    enum RequestType : qint32 {
        GetCategoriesRequest = 1,
        GetPostRequest = 2,
        GetRecentPostsRequest = 3,
        NewPostRequest = 4,
        UpdatePostRequest = 5,
        DeletePostRequest = 6,
        GetTagsRequest = 7,
    };

    // "WeblogConnection"; also the domain of HTTP error statuses, whose code is the status.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        RequestInProgressError = 10001,
        UnreadableAnswerError = 10002,
        PostUnavailableError = 10003,
        BloggerTokenUnavailableError = 10005,
        AutoDetectionError = 10006,
        TagsUnavailableError = 10007,
        IncompleteCredentialsError = 10008,
    };
    // The error of the code with its message; for 10005, the token that could not be obtained.
    static VLError errorWithCode(qint64 code);
    // 10005 for a token that came but could not be read.
    static VLError bloggerTokenUnreadableError();
    // "The blog request failed with the error: %@ (%ld)" with the status's standard text.
    static VLError errorForHTTPStatus(int statusCode);

    // The connection of the weblog's protocol: MetaWeblog for 0 to 2, Atom for 3, Blogger for 4; this base
    // class, whose operations all answer NO without an error, for the others. Writes the connection header to the publish log.
    static std::shared_ptr<VLWeblogConnection> initWithWeblog(const std::shared_ptr<VLWeblog> &weblog);

    virtual ~VLWeblogConnection() = default;
    VLWeblogConnection(const VLWeblogConnection &) = delete;
    VLWeblogConnection &operator=(const VLWeblogConnection &) = delete;

    const std::shared_ptr<VLWeblog> &weblog() const { return m_weblog; }
    void setDelegate(const std::weak_ptr<VLWeblogConnectionDelegate> &delegate) { m_delegate = delegate; }
    // "WeblogLogging", read when the connection was made: every step is traced to the application log.
    bool loggingEnabled() const { return m_loggingEnabled; }
    // The request in progress; set first by every operation.
    qint32 requestType() const { return m_requestType; }

    virtual bool getCategories(VLError *error);
    virtual bool getTags(VLError *error);
    virtual bool getRecentPosts(VLError *error);
    virtual bool getPostWithID(const QString &postID, VLError *error);
    virtual bool newPost(const VLWeblogEntryPointer &post, VLError *error);
    virtual bool updatePost(const VLWeblogEntryPointer &post, VLError *error);
    virtual bool deletePost(const VLWeblogEntryPointer &post, VLError *error);
    virtual void cancel() {}

    // Appends the line to the shared publish log.
    void writeLineToLog(const QString &line) const;

    // Detects a weblog's settings from its home page: an Atom "service.post" link, else the RSD document
    // of an "EditURI" link. The handler runs once, later, on the main thread: a free-standing record (not
    // in the library) and no error, or no record and the error.
    using AutoDetectionHandler =
        std::function<void(const std::shared_ptr<VLWeblog> &weblog, const VLError &error)>;
    static void autoDetectWeblogForURL(const QUrl &url, AutoDetectionHandler handler);

protected:
    VLWeblogConnection() = default;

    void setRequestType(qint32 requestType) { m_requestType = requestType; }
    std::shared_ptr<VLWeblogConnectionDelegate> delegate() const { return m_delegate.lock(); }
    // A trace line in the application log, when logging is on.
    template <typename... Args> void trace(const char *format, const Args &...arguments) const;

private:
    std::shared_ptr<VLWeblog> m_weblog;
    std::weak_ptr<VLWeblogConnectionDelegate> m_delegate;
    bool m_loggingEnabled = false;
    qint32 m_requestType = 0;
};

template <typename... Args> void VLWeblogConnection::trace(const char *format, const Args &...arguments) const
{
    if (m_loggingEnabled)
        VLLog::log(format, arguments...);
}
