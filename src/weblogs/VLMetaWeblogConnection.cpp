/*
 * Sends XML-RPC calls for a weblog and turns the answers into changes of its record and calls to
 * the delegate. An operation notes its request type, settles the credentials (getTags excepted),
 * builds a request and hands it to sendMetaWeblogRequest with a member function as the step.
 * handleAnswer filters out transport, HTTP and XML-RPC failures and runs that step on the answer's
 * value. Creating or editing a post takes two round trips, as its step calls getPostWithID. Only
 * one current task and request are kept, so an operation should start only after the previous
 * answer has arrived.
 */
#include "VLMetaWeblogConnection.h"

#include "VLMetaWeblogPosts.h"
#include "VLMetaWeblogRequest.h"
#include "VLMetaWeblogResponse.h"
#include "VLWeblog.h"
#include "VLWeblogAddresses.h"
#include "VLXMLRPCStructValue.h"

#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"

namespace {

// Errors in this domain carry the fault code and text that the weblog itself answered with.
const QString MetaWeblogErrorDomain = QStringLiteral("MetaWeblog");

} // namespace

// Defined here, like the destructor, because the header only declares VLURLSession and the unique
// pointer needs the complete type to delete it.
VLMetaWeblogConnection::VLMetaWeblogConnection() = default;

VLMetaWeblogConnection::~VLMetaWeblogConnection()
{
    // The session ends its transfers; their completions find the connection gone.
    m_session.reset();
}

// Creates the session on first use, which is why a timeout set after the first request has no
// effect.
VLURLSession &VLMetaWeblogConnection::session()
{
    if (!m_session) {
        VLURLSession::Configuration configuration;
        configuration.inactivityTimeoutMilliseconds = m_inactivityTimeoutMilliseconds;
        m_session.reset(new VLURLSession(static_cast<VLURLSessionDelegate *>(this), configuration));
    }
    return *m_session;
}

// --- Operations

bool VLMetaWeblogConnection::getCategories(VLError *error)
{
    // Set before any check, so that whoever handles an error can tell from requestType() which
    // operation it belongs to; VLGetCategoriesWeblogJob relies on this.
    setRequestType(GetCategoriesRequest);
    trace("getCategories:");
    // Must run before the request is built: the request takes the user name and password from the
    // record, and this call may just have filled them in.
    if (!checkAuthenticationDetails(error))
        return false;
    sendMetaWeblogRequest(requestWithBlogID(GetCategoriesRequest, QStringLiteral("metaWeblog.getCategories")),
                          &VLMetaWeblogConnection::getCategoriesFromResponse);
    return true;
}

bool VLMetaWeblogConnection::getTags(VLError *error)
{
    setRequestType(GetTagsRequest);
    trace("getTags:");
    if (!weblog()->canGetTags()) {
        // A refused operation reports through the error argument and its false result; the
        // delegate's error call is not made for it.
        const VLError refusal = errorWithCode(TagsUnavailableError);
        trace("Returning Error: %@", refusal);
        VLError::set(error, refusal);
        return false;
    }
    // Asked only after the categories of the same connection, which settled the credentials.
    sendMetaWeblogRequest(requestWithBlogID(GetTagsRequest, QStringLiteral("wp.getTags")),
                          &VLMetaWeblogConnection::getTagsFromResponse);
    return true;
}

bool VLMetaWeblogConnection::getRecentPosts(VLError *error)
{
    setRequestType(GetRecentPostsRequest);
    trace("getRecentPosts:");
    if (!checkAuthenticationDetails(error))
        return false;
    const auto request =
        requestWithBlogID(GetRecentPostsRequest, QStringLiteral("metaWeblog.getRecentPosts"));
    // The number of posts asked for.
    request->addParamWithValue(VLXMLRPCValue::valueWithIntegerValue(10));
    // Emptied only after the credentials check, so a refused call leaves the entries alone. A
    // request that fails later leaves the record without them.
    weblog()->removeAllEntries();
    sendMetaWeblogRequest(request, &VLMetaWeblogConnection::getRecentPostsFromResponse);
    return true;
}

// Also the second half of newPost and updatePost. The request type is then GetPostRequest, so an
// error while fetching the post back is reported under that type and not under the original one.
bool VLMetaWeblogConnection::getPostWithID(const QString &postID, VLError *error)
{
    setRequestType(GetPostRequest);
    trace("getPostWithID: %@ error:", postID);
    if (!checkAuthenticationDetails(error))
        return false;
    sendMetaWeblogRequest(requestWithPostID(GetPostRequest, QStringLiteral("metaWeblog.getPost"), postID),
                          &VLMetaWeblogConnection::getPostFromResponse);
    return true;
}

// The post must not be null. The answer carries just the new post's ID, and the step then fetches
// the whole post.
bool VLMetaWeblogConnection::newPost(const VLWeblogEntryPointer &post, VLError *error)
{
    setRequestType(NewPostRequest);
    trace("newPost: %@ error:", post->description());
    if (!checkAuthenticationDetails(error))
        return false;
    const auto request = requestWithBlogID(NewPostRequest, QStringLiteral("metaWeblog.newPost"));
    request->addParamWithValue(
        VLMetaWeblogPosts::postStruct(*post, *weblog(), VLMetaWeblogPosts::StructPurpose::NewPost));
    // The publish flag, last in the method's fixed parameter order: the post goes live and is not
    // kept as a draft.
    request->addParamWithValue(VLXMLRPCValue::valueWithBoolValue(true));
    sendMetaWeblogRequest(request, &VLMetaWeblogConnection::getNewPostFromWeblogUsingResponse);
    return true;
}

bool VLMetaWeblogConnection::updatePost(const VLWeblogEntryPointer &post, VLError *error)
{
    setRequestType(UpdatePostRequest);
    trace("updatePost: %@ error:", post->description());
    if (!checkAuthenticationDetails(error))
        return false;
    // Editing addresses the post and not the blog, and the answer step later reads the post's ID
    // back from this request.
    const auto request =
        requestWithPostID(UpdatePostRequest, QStringLiteral("metaWeblog.editPost"), post->postID);
    request->addParamWithValue(
        VLMetaWeblogPosts::postStruct(*post, *weblog(), VLMetaWeblogPosts::StructPurpose::Edit));
    request->addParamWithValue(VLXMLRPCValue::valueWithBoolValue(true));
    sendMetaWeblogRequest(request, &VLMetaWeblogConnection::getUpdatedPostFromWeblogUsingResponse);
    return true;
}

bool VLMetaWeblogConnection::deletePost(const VLWeblogEntryPointer &post, VLError *error)
{
    setRequestType(DeletePostRequest);
    trace("deletePost: %@ error:", post->description());
    if (!checkAuthenticationDetails(error))
        return false;
    // Blogger calls have a parameter order of their own, so this request comes from a separate
    // factory and gets its type and method name here.
    const auto request = VLMetaWeblogRequest::bloggerRequestWithPostID(post->postID, weblog()->userName(),
                                                                       weblog()->password());
    request->setRequestType(DeletePostRequest);
    request->setMethodName(QStringLiteral("blogger.deletePost"));
    request->addParamWithValue(VLXMLRPCValue::valueWithBoolValue(true));
    sendMetaWeblogRequest(request, &VLMetaWeblogConnection::processDeletePostResponse);
    return true;
}

// The task pointer turns null when the task is deleted, so a call with no transfer in progress
// does nothing.
void VLMetaWeblogConnection::cancel()
{
    if (m_currentTask)
        m_currentTask->cancel();
}

// --- Requests

bool VLMetaWeblogConnection::checkAuthenticationDetails(VLError *error)
{
    trace("checkAuthenticationDetails:");
    VLWeblog &record = *weblog();
    if (!record.userName().isEmpty() && !record.password().isEmpty())
        return true;
    if (const auto owner = delegate()) {
        // Details from the delegate are written into the record, so later operations on it find
        // them and need not ask again. They are tested once more, because the delegate may hand
        // back an empty name or password.
        if (const auto details = owner->weblogConnectionNeedsAuthenticationDetailsForWeblog(*this, record)) {
            record.setUserName(details->userName);
            record.setPassword(details->password);
            if (!record.userName().isEmpty() && !record.password().isEmpty())
                return true;
        }
    }
    const VLError refusal = errorWithCode(IncompleteCredentialsError);
    trace("Returning error: %@", refusal);
    VLError::set(error, refusal);
    return false;
}

std::shared_ptr<VLMetaWeblogRequest> VLMetaWeblogConnection::requestWithBlogID(qint32 requestType,
                                                                               const QString &methodName)
{
    const VLWeblog &record = *weblog();
    const auto request = VLMetaWeblogRequest::metaWeblogRequestWithBlogID(record.blogID(), record.userName(),
                                                                          record.password());
    request->setRequestType(requestType);
    request->setMethodName(methodName);
    return request;
}

std::shared_ptr<VLMetaWeblogRequest> VLMetaWeblogConnection::requestWithPostID(qint32 requestType,
                                                                               const QString &methodName,
                                                                               const QString &postID)
{
    const VLWeblog &record = *weblog();
    const auto request =
        VLMetaWeblogRequest::metaWeblogRequestWithPostID(postID, record.userName(), record.password());
    request->setRequestType(requestType);
    request->setMethodName(methodName);
    return request;
}

// Posts the request and remembers the step for its answer. The delegate's start call comes once
// per request, so creating or editing a post produces it twice.
void VLMetaWeblogConnection::sendMetaWeblogRequest(const std::shared_ptr<VLMetaWeblogRequest> &request,
                                                   AnswerStep step)
{
    const QUrl endpoint = weblog()->endpointURL();
    VLURLRequest urlRequest(endpoint);
    urlRequest.method = QByteArrayLiteral("POST");
    urlRequest.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml"));
    urlRequest.body = request->xmlData();

    // Warned of once per connection, not once per request.
    if (!m_warnedOfPlainHTTP && VLWeblogAddresses::isUnencryptedRemoteURL(endpoint)) {
        m_warnedOfPlainHTTP = true;
        writeLineToLog(VLLog::format(
            QStringLiteral(
                "Warning: the blog's password is sent unencrypted to %@ (the API URL is not https)."),
            {endpoint.host()}));
    }
    writeLineToLog(
        VLLog::format(QStringLiteral("Sending MetaWeblog Request:\n%@\n"), {request->description()}));
    trace("sendMetaWeblogRequest: %@", request->description());

    // Kept because the answers to editing and deleting are not read for a post ID; their steps
    // take it from this request.
    m_currentRequest = request;
    // The completion holds only a weak pointer: a transfer in progress does not keep the
    // connection alive, and an answer that arrives after its end is dropped.
    const std::weak_ptr<VLWeblogConnection> weakSelf = weak_from_this();
    m_currentTask = session().dataTaskWithRequest(
        urlRequest,
        [weakSelf, step](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            if (const auto self = std::static_pointer_cast<VLMetaWeblogConnection>(weakSelf.lock()))
                self->handleAnswer(data, response, error, step);
        });
    if (const auto owner = delegate())
        owner->weblogConnectionDidStart(*this);
}

// Tests from the outside in: the transfer, the HTTP status, the XML, then the XML-RPC fault. The
// step runs only when all four pass, and the first failure is the only one reported.
void VLMetaWeblogConnection::handleAnswer(const QByteArray &data, const VLURLResponse &response,
                                          const VLError &error, AnswerStep step)
{
    // The delegate may drop the connection from any of its calls: it lives until the step is done.
    const auto keepAlive = shared_from_this();
    if (!error.isNull()) {
        informDelegateOfError(error);
        return;
    }
    if (!checkURLResponse(response))
        return;
    if (data.isEmpty())
        trace("No response data");
    else
        trace("Response data: %@", QString::fromUtf8(data));
    const std::shared_ptr<VLMetaWeblogResponse> answer =
        VLMetaWeblogResponse::metaWeblogResponseWithData(data);
    // An answer without a fault must have at least one parameter, since the step works on the
    // first one's value.
    if (!answer || (answer->faultCode() == 0 && answer->params().isEmpty())) {
        informDelegateOfError(errorWithCode(UnreadableAnswerError));
        return;
    }
    if (answer->faultCode() != 0) {
        // For example, a fault with code 403 becomes an error with code 403 in the MetaWeblog
        // domain, described by the weblog's own text.
        informDelegateOfError(
            VLError::withDescription(MetaWeblogErrorDomain, answer->faultCode(), answer->faultString()));
        return;
    }
    (this->*step)(answer->paramsObjectValue());
}

bool VLMetaWeblogConnection::checkURLResponse(const VLURLResponse &response)
{
    // A response that is not HTTP has no status to judge, so it passes.
    if (!response.isHTTPResponse())
        return true;
    // The header list serves the trace alone and is not built when logging is off.
    if (loggingEnabled()) {
        QStringList headers;
        for (const auto &[name, value] : response.headers)
            headers.append(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value));
        trace("Status code: %ld\nHeaders: %@", response.statusCode, headers.join(QLatin1Char('\n')));
    }
    writeLineToLog(VLLog::format(QStringLiteral("HTTP Response: %ld (%@)"),
                                 {QString::number(response.statusCode),
                                  VLURLError::localizedStringForStatusCode(response.statusCode)}));
    // The limits are exact: 399 and 600 pass on to the XML parser, 400 and 599 are errors.
    if (response.statusCode < 400 || response.statusCode > 599)
        return true;
    if (const auto owner = delegate())
        owner->weblogConnectionDidEncounterError(*this, errorForHTTPStatus(response.statusCode));
    return false;
}

void VLMetaWeblogConnection::informDelegateOfError(const VLError &error)
{
    trace("Returning error: %@", error);
    if (const auto owner = delegate())
        owner->weblogConnectionDidEncounterError(*this, error);
}

bool VLMetaWeblogConnection::willPerformHTTPRedirection(VLURLSessionTask &, const VLURLResponse &,
                                                        const QUrl &newURL)
{
    // Compared with the weblog's endpoint and not with the previous hop, so a chain of redirects
    // cannot drift away step by step.
    const bool allowed = VLWeblogAddresses::isSameOrigin(weblog()->endpointURL(), newURL);
    // User information is removed from the address before it reaches the log.
    if (!allowed)
        writeLineToLog(
            VLLog::format(QStringLiteral("Refusing to follow the blog's redirect to another site: %@"),
                          {newURL.toString(QUrl::RemoveUserInfo)}));
    return allowed;
}

// --- Answer steps

void VLMetaWeblogConnection::getCategoriesFromResponse(const QVariant &value)
{
    trace("getCategoriesFromResponse: %@", value.toString());
    QList<QVariantMap> categories;
    for (const QVariant &category : value.toList()) {
        // Elements that are not structs are skipped, so the delegate's list can be shorter than
        // the answer.
        if (category.typeId() == QMetaType::QVariantMap)
            categories.append(category.toMap());
    }
    // Stored before the delegate is called, so its handler can read the new categories from the
    // record, as the other steps also ensure for their values.
    weblog()->setCategories(categories);
    if (const auto owner = delegate())
        owner->weblogConnectionDidGetCategories(*this, categories);
}

void VLMetaWeblogConnection::getTagsFromResponse(const QVariant &value)
{
    trace("getTagsFromResponse: %@", value.toString());
    QStringList tags;
    for (const QVariant &tag : value.toList()) {
        // Each tag is a struct of which only the name is kept; an element without one yields an
        // empty string and is dropped.
        const QString name = tag.toMap().value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            tags.append(name);
    }
    weblog()->setTags(tags);
    if (const auto owner = delegate())
        owner->weblogConnectionDidGetTags(*this, tags);
}

void VLMetaWeblogConnection::getRecentPostsFromResponse(const QVariant &value)
{
    trace("getRecentPostsFromResponse: %@", value.toString());
    for (const QVariant &post : value.toList()) {
        if (post.typeId() == QMetaType::QVariantMap)
            weblog()->addEntry(VLMetaWeblogPosts::entryFromPostStruct(
                post.toMap(), *weblog(), VLMetaWeblogPosts::PostSource::RecentPosts));
    }
    // Hands over the record's entries, which were emptied when the request was made.
    if (const auto owner = delegate())
        owner->weblogConnectionDidGetRecentPosts(*this, weblog()->entries());
}

void VLMetaWeblogConnection::getPostFromResponse(const QVariant &value)
{
    trace("getPostFromResponse: %@", value.toString());
    const VLWeblogEntryPointer entry = VLMetaWeblogPosts::entryFromPostStruct(
        value.toMap(), *weblog(), VLMetaWeblogPosts::PostSource::SinglePost);
    weblog()->addEntry(entry);
    // Read and cleared before the delegate is called, because its handler may start another
    // operation whose post must not count as an update.
    const bool updated = m_gettingUpdatedPost;
    m_gettingUpdatedPost = false;
    if (const auto owner = delegate()) {
        if (updated)
            owner->weblogConnectionDidUpdatePost(*this, entry);
        else
            owner->weblogConnectionDidGetPost(*this, entry);
    }
}

void VLMetaWeblogConnection::getNewPostFromWeblogUsingResponse(const QVariant &value)
{
    // Weblogs answer with an integer or a string: the integer 42 and the string "42" both give
    // "42".
    const QString postID =
        value.typeId() == QMetaType::LongLong ? QString::number(value.toLongLong()) : value.toString();
    trace("getNewPostFromWeblogUsingResponse: %@", postID);
    VLError error;
    // No caller is left to take a refusal at this point, so it goes to the delegate.
    if (!getPostWithID(postID, &error))
        informDelegateOfError(error);
}

void VLMetaWeblogConnection::getUpdatedPostFromWeblogUsingResponse(const QVariant &value)
{
    trace("getUpdatedPostFromWeblogUsingResponse: %@", value.toString());
    // Copied before getPostWithID is called, which replaces the current request with its own.
    const QString postID = m_currentRequest->identifier();
    // Makes getPostFromResponse report an updated post instead of a fetched one.
    m_gettingUpdatedPost = true;
    VLError error;
    if (!getPostWithID(postID, &error)) {
        // The fetch was never sent, so the mark must not stay for the next post that is fetched.
        m_gettingUpdatedPost = false;
        informDelegateOfError(error);
    }
}

void VLMetaWeblogConnection::processDeletePostResponse(const QVariant &value)
{
    trace("processDeletePostResponse: %@", value.toString());
    const QString postID = m_currentRequest->identifier();
    // Removed only now that the weblog has confirmed the deletion. The delegate therefore gets the
    // ID and not the entry.
    weblog()->removeEntry(weblog()->entryWithID(postID));
    if (const auto owner = delegate())
        owner->weblogConnectionDidDeletePostWithID(*this, postID);
}
