/*
 * Carries out a weblog's post operations over the shared Blogger service and turns the JSON
 * answers back into entries of the weblog's record. An operation passes through runQuery, which
 * checks the sign-in, queues the start message and keeps the query's ticket. The answer comes back
 * through the closure built by completionFor, which leads either to the error message or to the
 * step chosen for that operation. A step that can read its answer changes the record first and
 * then queues the delegate message, so the delegate finds the record up to date.
 */
#include "VLBloggerWeblogConnection.h"

#include "VLWeblog.h"
#include "VLWeblogSettings.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "platform/VLMainQueue.h"

#include <QCoreApplication>
#include <QJsonArray>

const QString VLBloggerWeblogConnection::ErrorDomain = QStringLiteral("VLBloggerConnectionErrorDomain");

namespace {

// Missing and null members pass, as toString() later gives an empty string for them. A number or
// an object would give an empty string too, so without this check a post with "id": 42 would
// quietly become an entry with no ID instead of being refused.
bool isOptionalJSONString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() || value.isString();
}

} // namespace

VLWeblogEntryPointer VLBloggerWeblogConnection::weblogEntryFromPost(const QJsonObject &post)
{
    for (const char *key : {"id", "title", "content", "published", "url"}) {
        if (!isOptionalJSONString(post, key))
            return nullptr;
    }
    const QJsonValue labels = post.value(QStringLiteral("labels"));
    // A missing or null list means no labels: toArray() then gives an empty array and the loop
    // below does nothing.
    if (!labels.isUndefined() && !labels.isNull() && !labels.isArray())
        return nullptr;
    const auto entry = std::make_shared<VLWeblogEntry>();
    for (const QJsonValue &label : labels.toArray()) {
        // One label of another type refuses the whole post, so that no category is dropped
        // silently.
        if (!label.isString())
            return nullptr;
        entry->categories.append(label.toString());
    }
    entry->postID = post.value(QStringLiteral("id")).toString();
    entry->itemGUID = entry->postID;
    entry->title = post.value(QStringLiteral("title")).toString();
    entry->descriptionText = post.value(QStringLiteral("content")).toString();
    entry->publicationDate =
        VLXMLDateExtensions::dateFromISO8601String(post.value(QStringLiteral("published")).toString());
    const QString url = post.value(QStringLiteral("url")).toString();
    if (!url.isEmpty())
        entry->link = QUrl(url);
    return entry;
}

QJsonObject VLBloggerWeblogConnection::postFromWeblogEntry(const VLWeblogEntry &entry, bool withIdentifier)
{
    // The labels are sent even when there are none: an entry without categories gives "labels":
    // [].
    QJsonObject post{
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("content"), entry.descriptionText},
        {QStringLiteral("labels"), QJsonArray::fromStringList(entry.categories)},
    };
    // An entry with no valid date sends no "published" member at all, which leaves the date to the
    // server.
    if (entry.publicationDate.isValid())
        post.insert(QStringLiteral("published"),
                    VLXMLDateExtensions::stringInISO8601Format(entry.publicationDate));
    if (withIdentifier)
        post.insert(QStringLiteral("id"), entry.postID);
    return post;
}

// --- Operations

bool VLBloggerWeblogConnection::getRecentPosts(VLError *error)
{
    // Asks for one page of at most 10 posts; the answer replaces the record's whole list, so older
    // entries leave the record.
    return runQuery(GetRecentPostsRequest, error, [this](VLBloggerService &service) {
        return service.listPosts(weblog()->blogID(), 10,
                                 completionFor(&VLBloggerWeblogConnection::getPostsFromPostList));
    });
}

bool VLBloggerWeblogConnection::getPostWithID(const QString &postID, VLError *error)
{
    // Capturing postID by reference works because runQuery calls the closure before it returns; a
    // closure kept for later would need a copy.
    return runQuery(GetPostRequest, error, [this, &postID](VLBloggerService &service) {
        return service.getPost(weblog()->blogID(), postID,
                               completionFor(&VLBloggerWeblogConnection::getPostFromAnswer));
    });
}

bool VLBloggerWeblogConnection::newPost(const VLWeblogEntryPointer &post, VLError *error)
{
    // The post goes out without an ID, which the server assigns. The answer becomes a new entry
    // and is reported as a fetched post, just as for getPostWithID.
    return runQuery(NewPostRequest, error, [this, &post](VLBloggerService &service) {
        return service.insertPost(weblog()->blogID(), postFromWeblogEntry(*post, false),
                                  completionFor(&VLBloggerWeblogConnection::getPostFromAnswer));
    });
}

bool VLBloggerWeblogConnection::updatePost(const VLWeblogEntryPointer &post, VLError *error)
{
    return runQuery(UpdatePostRequest, error, [this, &post](VLBloggerService &service) {
        return service.updatePost(weblog()->blogID(), post->postID, postFromWeblogEntry(*post, true),
                                  completionFor(&VLBloggerWeblogConnection::getUpdatedPostFromAnswer));
    });
}

bool VLBloggerWeblogConnection::deletePost(const VLWeblogEntryPointer &post, VLError *error)
{
    // The entry travels with the completion because the answer to a deletion is an empty object
    // and names no post.
    return runQuery(DeletePostRequest, error, [this, &post](VLBloggerService &service) {
        return service.deletePost(weblog()->blogID(), post->postID,
                                  completionFor(&VLBloggerWeblogConnection::removeDeletedPost, post));
    });
}

// False means the operation was refused before anything was sent: the error is set and no delegate
// message follows. True means only that the query was handed over; a later failure reaches the
// delegate as an error message.
bool VLBloggerWeblogConnection::runQuery(
    qint32 requestType, VLError *error,
    const std::function<VLBloggerService::TicketPointer(VLBloggerService &)> &query)
{
    setRequestType(requestType);
    if (!validateBloggerAuth(error))
        return false;
    // Queued before the query is started, so the start message stays ahead of whatever the answer
    // queues.
    informDelegateDidStart();
    m_ticket = query(VLBloggerService::sharedService());
    return true;
}

void VLBloggerWeblogConnection::cancel()
{
    // There is no ticket until a first query has passed the authorisation check.
    if (m_ticket)
        m_ticket->cancel();
}

bool VLBloggerWeblogConnection::validateBloggerAuth(VLError *error)
{
    trace("validateBloggerAuth:");
    // Without a client ID the keychain is not read at all, and the outcome is the same as for a
    // missing sign-in.
    const std::optional<VLBloggerAuthorization> authorization =
        VLWeblogSettings::googleOAuthClientID().isEmpty()
            ? std::nullopt
            : VLBloggerAuthorization::authorizationFromKeychain();
    if (!authorization || !authorization->canAuthorize()) {
        VLError::set(error,
                     VLError::withDescription(ErrorDomain, NotSignedInError,
                                              QCoreApplication::translate("VLBloggerWeblogConnection",
                                                                          "Not signed into Blogger.")));
        return false;
    }
    VLBloggerService::sharedService().setAuthorization(*authorization);
    return true;
}

// --- Answers

VLBloggerService::Completion VLBloggerWeblogConnection::completionFor(AnswerStep step,
                                                                      const VLWeblogEntryPointer &post)
{
    // The closure holds the connection weakly: a query still running does not keep it alive, and
    // an answer that comes after its end is dropped. The post is held strongly, so it is still
    // there for the step.
    const std::weak_ptr<VLWeblogConnection> weakSelf = weak_from_this();
    return [weakSelf, step, post](const QJsonObject &answer, const VLError &error) {
        const auto self = std::static_pointer_cast<VLBloggerWeblogConnection>(weakSelf.lock());
        if (!self)
            return;
        if (!error.isNull())
            self->informDelegateDidEncounterError(error);
        else
            (self.get()->*step)(answer, post);
    };
}

// All or nothing: the whole list is converted before the record is touched. If the third of ten
// posts cannot be read, its place holds a null pointer, readable turns false, and the record keeps
// its old entries while the delegate gets the error.
void VLBloggerWeblogConnection::getPostsFromPostList(const QJsonObject &answer, const VLWeblogEntryPointer &)
{
    const QJsonValue items = answer.value(QStringLiteral("items"));
    QList<VLWeblogEntryPointer> posts;
    bool readable = items.isArray();
    for (const QJsonValue &item : items.toArray()) {
        const VLWeblogEntryPointer post = item.isObject() ? weblogEntryFromPost(item.toObject()) : nullptr;
        readable = readable && post;
        posts.append(post);
    }
    if (!readable) {
        informDelegateDidEncounterError(errorWithCode(UnreadableAnswerError));
        return;
    }
    VLWeblog &record = *weblog();
    record.removeAllEntries();
    for (const VLWeblogEntryPointer &post : std::as_const(posts))
        record.addEntry(post);
    // The entries are read when the message is delivered, not when it is queued, so the delegate
    // gets the record as it stands then.
    informDelegateLater([](VLWeblogConnectionDelegate &owner, VLWeblogConnection &connection) {
        owner.weblogConnectionDidGetRecentPosts(connection, connection.weblog()->entries());
    });
}

void VLBloggerWeblogConnection::getPostFromAnswer(const QJsonObject &answer, const VLWeblogEntryPointer &)
{
    // A null post means addPostFromAnswer has already reported the error, so no second message is
    // sent.
    if (const VLWeblogEntryPointer post = addPostFromAnswer(answer)) {
        informDelegateLater([post](VLWeblogConnectionDelegate &owner, VLWeblogConnection &connection) {
            owner.weblogConnectionDidGetPost(connection, post);
        });
    }
}

void VLBloggerWeblogConnection::getUpdatedPostFromAnswer(const QJsonObject &answer,
                                                         const VLWeblogEntryPointer &)
{
    if (const VLWeblogEntryPointer post = addPostFromAnswer(answer)) {
        informDelegateLater([post](VLWeblogConnectionDelegate &owner, VLWeblogConnection &connection) {
            owner.weblogConnectionDidUpdatePost(connection, post);
        });
    }
}

VLWeblogEntryPointer VLBloggerWeblogConnection::addPostFromAnswer(const QJsonObject &answer)
{
    const VLWeblogEntryPointer post = weblogEntryFromPost(answer);
    if (post)
        weblog()->addEntry(post);
    else
        informDelegateDidEncounterError(errorWithCode(UnreadableAnswerError));
    return post;
}

void VLBloggerWeblogConnection::removeDeletedPost(const QJsonObject &, const VLWeblogEntryPointer &post)
{
    // The entry leaves the record before the message is queued, so the delegate no longer finds it
    // there.
    weblog()->removeEntry(post);
    const QString postID = post->postID;
    informDelegateLater([postID](VLWeblogConnectionDelegate &owner, VLWeblogConnection &connection) {
        owner.weblogConnectionDidDeletePostWithID(connection, postID);
    });
}

// --- Delegate messages

void VLBloggerWeblogConnection::informDelegateDidStart()
{
    informDelegateLater([](VLWeblogConnectionDelegate &owner, VLWeblogConnection &connection) {
        owner.weblogConnectionDidStart(connection);
    });
}

void VLBloggerWeblogConnection::informDelegateDidEncounterError(const VLError &error)
{
    trace("Returning error: %@", error);
    informDelegateLater([error](VLWeblogConnectionDelegate &owner, VLWeblogConnection &connection) {
        owner.weblogConnectionDidEncounterError(connection, error);
    });
}

void VLBloggerWeblogConnection::informDelegateLater(
    std::function<void(VLWeblogConnectionDelegate &, VLWeblogConnection &)> call)
{
    // With no delegate now, the message is dropped, even if one is set before the queue would have
    // run it.
    if (!delegate())
        return;
    const std::weak_ptr<VLWeblogConnection> weakSelf = weak_from_this();
    VLMainQueue::post([weakSelf, call = std::move(call)] {
        const auto self = std::static_pointer_cast<VLBloggerWeblogConnection>(weakSelf.lock());
        if (!self)
            return;
        // The delegate is asked for again at delivery: one that has gone by then is not called,
        // and one set in the meantime gets the message.
        if (const auto owner = self->delegate())
            call(*owner, *self);
    });
}
