#pragma once

#include "VLBloggerService.h"
#include "VLWeblogConnection.h"

#include <QJsonObject>

// The weblog connection of Blogger weblogs: the posts methods of Blogger's API through the shared
// VLBloggerService, for the weblog's blog ID. The sign-in's authorisation is read from the secret store
// before every operation, so signing in or out takes effect at once; without one (or without the program's
// OAuth client) every operation refuses with "Not signed into Blogger.". Operations are not serialised:
// one started while another runs is sent too. Every delegate message is queued on the main queue, so it
// arrives after the operation has returned, weblogConnectionDidStart first. Main thread only.
class VLBloggerWeblogConnection : public VLWeblogConnection
{
public:
    // "VLBloggerConnectionErrorDomain".
    static const QString ErrorDomain;
    enum ErrorCode : qint64 { NotSignedInError = 10001 };

    bool getRecentPosts(VLError *error) override;
    bool getPostWithID(const QString &postID, VLError *error) override;
    bool newPost(const VLWeblogEntryPointer &post, VLError *error) override;
    bool updatePost(const VLWeblogEntryPointer &post, VLError *error) override;
    bool deletePost(const VLWeblogEntryPointer &post, VLError *error) override;
    // Cancels the query started last; nothing more is heard of it.
    void cancel() override;

    // A post record from an API post; none when the post's members have the wrong types.
    static VLWeblogEntryPointer weblogEntryFromPost(const QJsonObject &post);
    // An API post from a record: title, content, publication date (RFC 3339 with the local offset) and
    // labels, and the ID for an update.
    static QJsonObject postFromWeblogEntry(const VLWeblogEntry &entry, bool withIdentifier);

private:
    friend class VLWeblogConnection;
    VLBloggerWeblogConnection() = default;

    using AnswerStep = void (VLBloggerWeblogConnection::*)(const QJsonObject &answer,
                                                           const VLWeblogEntryPointer &post);

    // The steps of every operation: the request type, the authorisation, the start, then the query.
    bool runQuery(qint32 requestType, VLError *error,
                  const std::function<VLBloggerService::TicketPointer(VLBloggerService &)> &query);
    bool validateBloggerAuth(VLError *error);
    void informDelegateDidStart();
    void informDelegateDidEncounterError(const VLError &error);
    // Queues the call for the delegate, when there is one.
    void informDelegateLater(std::function<void(VLWeblogConnectionDelegate &, VLWeblogConnection &)> call);
    VLBloggerService::Completion completionFor(AnswerStep step, const VLWeblogEntryPointer &post = {});

    void getPostsFromPostList(const QJsonObject &answer, const VLWeblogEntryPointer &);
    void getPostFromAnswer(const QJsonObject &answer, const VLWeblogEntryPointer &);
    void getUpdatedPostFromAnswer(const QJsonObject &answer, const VLWeblogEntryPointer &);
    // The answer's post as a new record among the known posts (replacing one of the same ID); none, and
    // the error reported, when it cannot be read.
    VLWeblogEntryPointer addPostFromAnswer(const QJsonObject &answer);
    void removeDeletedPost(const QJsonObject &answer, const VLWeblogEntryPointer &post);

    VLBloggerService::TicketPointer m_ticket;
};
