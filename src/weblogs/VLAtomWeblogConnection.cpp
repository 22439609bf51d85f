/*
 * Runs a weblog's Atom publishing operations as asynchronous HTTP transfers whose results go to a
 * delegate. An operation enters through runOperation, which first starts a sign-in or an address
 * discovery if the token or address it needs is missing, and runs the same operation again once
 * that step succeeds. startRequest ties the operation and a Reader value to a shared Transfer, and
 * handleCompletion uses that value to pick the function that parses the answer. Discovered
 * addresses and the WSSE flag are kept in the connection, the token and endpoint in the weblog
 * record, so later operations can skip those steps.
 */
#include "VLAtomWeblogConnection.h"

#include "VLAtomAuthentication.h"
#include "VLAtomEntryDocument.h"
#include "VLWeblog.h"
#include "VLWeblogAddresses.h"
#include "VLWeblogSettings.h"

#include "model/VLApplicationInfo.h"
#include "platform/VLAlert.h"
#include "platform/VLCredentialsRequest.h"
#include "platform/VLMainQueue.h"
#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"
#include "platform/VLXML.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

const QString VLAtomWeblogConnection::ErrorDomain = QStringLiteral("VLAtomWeblogConnectionDomain");

namespace {

// Free functions have no tr(), so the translation context is named by hand. It has to match the
// context in the translation files, otherwise Qt returns the source text untranslated.
QString atomTr(const char *text)
{
    return QCoreApplication::translate("VLAtomWeblogConnection", text);
}

const QByteArray AtomContentType = QByteArrayLiteral("application/atom+xml");

// Tells willPerformHTTPRedirection whether following a redirect would carry credentials along. The
// two names are the ones addAuthorizationToURLRequest sets; HTTP header names are
// case-insensitive, hence the comparison.
bool hasCredentialHeader(const VLURLRequest &request)
{
    for (const auto &[name, value] : request.headers) {
        if (name.compare("X-WSSE", Qt::CaseInsensitive) == 0 ||
            name.compare("Authorization", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The request's headers for a trace, with the credentials masked.
QString maskedHeaders(const VLURLRequest &request)
{
    QStringList lines;
    for (const auto &[name, value] : request.headers) {
        // Keep these names in step with hasCredentialHeader and addAuthorizationToURLRequest: a
        // credential header missing here would be traced in clear text.
        const bool secret = name.compare("X-WSSE", Qt::CaseInsensitive) == 0 ||
                            name.compare("Authorization", Qt::CaseInsensitive) == 0;
        lines.append(QString::fromLatin1(name) + QStringLiteral(": ") +
                     (secret ? QStringLiteral("********") : QString::fromUtf8(value)));
    }
    return lines.join(QLatin1Char('\n'));
}

// A refusal that asks for a WSSE UsernameToken (header names in any case).
bool isWSSEChallenge(const VLURLResponse &response)
{
    // A response can carry several WWW-Authenticate headers, one per scheme, so the search goes on
    // past those that offer something else.
    for (const auto &[name, value] : response.headers) {
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0 && value.contains("WSSE"))
            return true;
    }
    return false;
}

QString responseHeaders(const VLURLResponse &response)
{
    QStringList lines;
    for (const auto &[name, value] : response.headers)
        lines.append(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(value));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// State of one request, shared by m_currentTransfer and the completion lambda. It carries the
// whole operation, so that a discovery or sign-in answer can start that operation again.
struct VLAtomWeblogConnection::Transfer
{
    // Does not own the task: the pointer turns null when the task object is destroyed, and
    // cancel() and checkConnection() test for that.
    QPointer<VLURLSessionTask> task;
    // Selects the parsing function in handleCompletion. One operation may go through several
    // readers, for example PostToUpdate and then OperationAnswer for an update.
    Reader reader = Reader::OperationAnswer;
    Operation operation;
    // The request's address; once answered, the address the answer came from.
    QUrl url;
    // Set by cancel(). The completion then stays silent, and checkConnection() no longer counts
    // the transfer as running.
    bool cancelled = false;
    // Set as soon as the completion arrives, before the answer is read.
    bool ended = false;
};

VLError VLAtomWeblogConnection::atomErrorWithCode(qint64 code)
{
    switch (code) {
    case BloggerServiceURLError:
        return VLError::withDescription(ErrorDomain, code, atomTr("Cannot detect the Blogger Service URL."));
    case ConfigurationError:
        return VLError::withDescription(ErrorDomain, code,
                                        atomTr("Unable to get the configuration for the blog."));
    case AtomServiceURLUndetectedError:
        return VLError::withDescription(ErrorDomain, code, atomTr("Cannot detect the Atom Service URL."));
    case AtomServiceURLUndiscoveredError:
        return VLError::withDescription(ErrorDomain, code, atomTr("Cannot discover the Atom Service URL."));
    case CaptchaRequiredError:
        return VLError::withDescription(ErrorDomain, code,
                                        atomTr("Visit the Blogger site to authenticate with Google."));
    // Codes without a text of their own still keep their number and domain; just the description
    // is empty.
    default:
        return VLError::withDescription(ErrorDomain, code, QString());
    }
}

VLAtomWeblogConnection::VLAtomWeblogConnection() = default;

VLAtomWeblogConnection::~VLAtomWeblogConnection()
{
    // The session ends its transfers; their completions find the connection gone.
    m_session.reset();
}

// Creates the session on first use. The timeout is read at that moment, so a later change does not
// reach a session that already exists.
VLURLSession &VLAtomWeblogConnection::session()
{
    if (!m_session) {
        VLURLSession::Configuration configuration;
        configuration.inactivityTimeoutMilliseconds = m_inactivityTimeoutMilliseconds;
        m_session.reset(new VLURLSession(static_cast<VLURLSessionDelegate *>(this), configuration));
    }
    return *m_session;
}

// --- Operations

bool VLAtomWeblogConnection::getCategories(VLError *error)
{
    trace("getCategories:");
    // True means the operation was accepted, not that it succeeded: results and later failures
    // arrive through the delegate. False means nothing was started and error holds the reason. The
    // two empty fields are the post ID and the post, which this operation does not use.
    return runOperation({GetCategoriesRequest, {}, {}}, error);
}

bool VLAtomWeblogConnection::getRecentPosts(VLError *error)
{
    trace("getRecentPosts:");
    return runOperation({GetRecentPostsRequest, {}, {}}, error);
}

bool VLAtomWeblogConnection::getPostWithID(const QString &postID, VLError *error)
{
    trace("getPostWithID: %@ error:", postID);
    return runOperation({GetPostRequest, postID, {}}, error);
}

bool VLAtomWeblogConnection::newPost(const VLWeblogEntryPointer &post, VLError *error)
{
    // The post is dereferenced here and again when the request is built, so it must not be null.
    trace("newPost: %@ error:", post->description());
    return runOperation({NewPostRequest, {}, post}, error);
}

bool VLAtomWeblogConnection::updatePost(const VLWeblogEntryPointer &post, VLError *error)
{
    trace("updatePost: %@ error:", post->description());
    return runOperation({UpdatePostRequest, {}, post}, error);
}

bool VLAtomWeblogConnection::deletePost(const VLWeblogEntryPointer &post, VLError *error)
{
    trace("deletePost: %@ error:", post->description());
    return runOperation({DeletePostRequest, {}, post}, error);
}

void VLAtomWeblogConnection::cancel()
{
    trace("cancel");
    // The flag is set before the task is told to stop, so a completion that this call triggers
    // already finds it and reports nothing to the delegate.
    if (m_currentTransfer && !m_currentTransfer->ended && m_currentTransfer->task) {
        m_currentTransfer->cancelled = true;
        m_currentTransfer->task->cancel();
    }
}

// Chooses both the address in neededURL and the parser in readOperationAnswer. Both must ask this
// same question, or a feed would be read as a category document.
bool VLAtomWeblogConnection::shouldGetCategoriesFromFeed() const
{
    return weblog()->weblogSoftware() == VLWeblog::BloggerSoftware || m_getCategoriesFromFeed;
}

bool VLAtomWeblogConnection::needsAuthentication() const
{
    return weblog()->weblogSoftware() == VLWeblog::BloggerSoftware && weblog()->bloggerAuthToken().isEmpty();
}

// Returns the address that must be known before the operation can start; an empty result sends
// runOperation into discovery.
QUrl VLAtomWeblogConnection::neededURL(const Operation &operation) const
{
    switch (operation.requestType) {
    case GetCategoriesRequest:
        return shouldGetCategoriesFromFeed() ? m_feedURL : m_categoriesURL;
    case GetPostRequest:
        return m_serviceURL;
    case GetRecentPostsRequest:
        return m_getPostsFromFeed ? m_feedURL : m_postsURL;
    // Updates and deletions are sent to the post's own editURL, yet they wait for m_postsURL as
    // well, so discovery precedes them too.
    default:
        return m_postsURL;
    }
}

// The gate every operation passes, also when it runs again after a discovery or sign-in.
bool VLAtomWeblogConnection::runOperation(const Operation &operation, VLError *error)
{
    setRequestType(operation.requestType);
    // Sign-in comes before discovery. A Blogger weblog with neither token nor addresses passes
    // this gate three times: the first pass signs in, the second fetches the home page to find the
    // address, and the third sends the operation's own request.
    if (needsAuthentication())
        return authenticateWithBlogger(operation, error);
    if (!neededURL(operation).isEmpty())
        return startOperationRequest(operation, error);
    if (!m_postsURL.isEmpty()) {
        // Discovery ran and named no address for this: running it again would only end here again.
        trace("No address for request type %@ after discovery", QString::number(operation.requestType));
        // Reported through the main queue, so the caller's call returns before the delegate hears
        // of the failure. The result is true because returning false as well would report the same
        // failure twice.
        informDelegateOfErrorLater(atomErrorWithCode(ConfigurationError));
        return true;
    }
    return getServiceURLs(operation, error);
}

bool VLAtomWeblogConnection::startOperationRequest(const Operation &operation, VLError *error)
{
    switch (operation.requestType) {
    case GetCategoriesRequest:
    case GetRecentPostsRequest:
        return startGetRequest(neededURL(operation), Reader::OperationAnswer, operation, error);
    case GetPostRequest:
        return startGetRequest(m_postsURL, Reader::OperationAnswer, operation, error);
    case NewPostRequest: {
        // The body is built from the post each time the operation runs, so a repeat after a WSSE
        // challenge sends the post as it is then.
        VLURLRequest request(m_postsURL);
        request.method = QByteArrayLiteral("POST");
        request.setHeader(QByteArrayLiteral("Content-Type"), AtomContentType);
        request.body = VLAtomEntryDocument::newEntryData(*operation.post, *weblog());
        // Its answer is read by its own transfer, so it needs no wait for one that runs.
        return startRequest(request, Reader::OperationAnswer, operation, error, false);
    }
    // An update takes two requests: this GET fetches the entry as the server has it now, and
    // readPostToUpdate then sends the merged entry back with PUT.
    case UpdatePostRequest:
        return startGetRequest(operation.post->editURL, Reader::PostToUpdate, operation, error);
    case DeletePostRequest: {
        VLURLRequest request(operation.post->editURL);
        request.method = QByteArrayLiteral("DELETE");
        request.setHeader(QByteArrayLiteral("Content-Type"), AtomContentType);
        return startRequest(request, Reader::OperationAnswer, operation, error);
    }
    default:
        return false;
    }
}

// --- Discovery

bool VLAtomWeblogConnection::getServiceURLs(const Operation &operation, VLError *error)
{
    writeLineToLog(QStringLiteral("Fetching service URLs from weblog."));
    const VLWeblog &record = *weblog();
    const bool blogger = record.weblogSoftware() == VLWeblog::BloggerSoftware;
    // A known endpoint leads straight to the service document and saves fetching the home page and
    // the RSD document. Blogger weblogs do not take this path; their address is read from the home
    // page.
    if (!blogger && !record.endpointURL().isEmpty()) {
        m_serviceURL = record.endpointURL();
        return startGetRequest(m_serviceURL, Reader::ServiceDocument, operation, error);
    }
    return startGetRequest(record.siteURL(), blogger ? Reader::BloggerHomePage : Reader::RSDHomePage,
                           operation, error);
}

// Takes the first head link that has both the Atom type and the service.post relation, and uses
// its address for everything the connection does with this weblog.
bool VLAtomWeblogConnection::readBloggerHomePage(const TransferPointer &transfer, const QByteArray &data,
                                                 VLError *error)
{
    trace("getBloggerServiceURLFromResponseData:");
    const std::optional<VLXMLDocument> page = VLXMLDocument::documentWithHTMLData(data, error);
    if (!page)
        return false;
    QUrl endpoint;
    for (const VLXMLElement &link : VLWeblogAddresses::headLinks(*page)) {
        if (link.attributeValue(QStringLiteral("type")) == QLatin1String("application/atom+xml") &&
            link.attributeValue(QStringLiteral("rel")) == QLatin1String("service.post")) {
            endpoint =
                VLWeblogAddresses::linkedURL(transfer->url, link.attributeValue(QStringLiteral("href")));
            break;
        }
    }
    // The empty test comes first, so the user is never asked to approve an address that was not
    // found.
    if (endpoint.isEmpty() || !mayUseDiscoveredEndpoint(endpoint)) {
        VLError::set(error, atomErrorWithCode(BloggerServiceURLError));
        return false;
    }
    // One address serves as service, feed and posts address. m_categoriesURL is left alone because
    // a Blogger weblog's categories are read from the feed.
    m_serviceURL = m_feedURL = m_postsURL = endpoint;
    weblog()->setEndpointURL(endpoint);
    return runOperation(transfer->operation, error);
}

// Finds the posts and categories addresses in the endpoint's answer, which may be a service
// document or, failing that, a feed whose links name the addresses.
bool VLAtomWeblogConnection::readServiceDocument(const TransferPointer &transfer, const QByteArray &data,
                                                 VLError *error)
{
    writeLineToLog(VLLog::format(QStringLiteral("Response: %@\n"), {QString::fromUtf8(data)}));
    std::optional<VLXMLDocument> document = VLAtomEntryDocument::documentWithData(data, error);
    if (!document)
        return false;
    // The publishing protocol's elements, under whatever prefix, read by their plain names too.
    document->removeNamespaceFromElements(QStringLiteral("http://www.w3.org/2007/app"));
    // Servers built to drafts of the publishing protocol use this older namespace, so both are
    // stripped before the path lookup below.
    document->removeNamespaceFromElements(QStringLiteral("http://purl.org/atom/app#"));
    const QList<VLXMLElement> collections = VLAtomEntryDocument::elementsAtPath(
        *document, {QStringLiteral("service"), QStringLiteral("workspace"), QStringLiteral("collection")});
    // Collections take precedence. The feed's links are consulted only when the document has no
    // collection and at least one feed link.
    if (collections.isEmpty() &&
        !VLAtomEntryDocument::elementsAtPath(*document, {QStringLiteral("feed"), QStringLiteral("link")})
             .isEmpty())
        return readServiceURLsFromFeedDocument(transfer, *document, error);
    for (const VLXMLElement &collection : collections) {
        // A collection without an accept element counts as one for entries, which is the
        // protocol's default. One whose accept text reads "image/png" is skipped, while
        // "application/atom+xml;type=entry" matches because the text only has to contain the type.
        const VLXMLElement accept = collection.firstChildForName(QStringLiteral("accept"));
        if (accept && !accept.stringValue().contains(QLatin1String("application/atom+xml")))
            continue;
        m_postsURL =
            VLWeblogAddresses::linkedURL(transfer->url, collection.attributeValue(QStringLiteral("href")));
        // If the collection names no categories address, the value stays empty and
        // endServiceDiscovery switches categories over to the feed.
        m_categoriesURL = VLWeblogAddresses::linkedURL(
            transfer->url, collection.firstChildForName(QStringLiteral("categories"))
                               .attributeValue(QStringLiteral("href")));
        // The first collection that takes entries wins; a weblog with several is published to
        // through that one.
        break;
    }
    return endServiceDiscovery(transfer, error);
}

bool VLAtomWeblogConnection::readServiceURLsFromFeedDocument(const TransferPointer &transfer,
                                                             const VLXMLDocument &document, VLError *error)
{
    trace("getServiceURLsFromFeedDocument:");
    // There is no early exit, so if a relation occurs more than once, its last link counts.
    for (const VLXMLElement &link :
         VLAtomEntryDocument::elementsAtPath(document, {QStringLiteral("feed"), QStringLiteral("link")})) {
        const QString rel = link.attributeValue(QStringLiteral("rel"));
        const QUrl url =
            VLWeblogAddresses::linkedURL(transfer->url, link.attributeValue(QStringLiteral("href")));
        if (rel == QLatin1String("service.post")) {
            m_postsURL = url;
            // From now on recent posts are read from the service.feed address instead of the
            // posting address. If the document has a service.post link but no service.feed link,
            // new posts work while getRecentPosts ends with ConfigurationError in runOperation.
            m_getPostsFromFeed = true;
        } else if (rel == QLatin1String("service.feed")) {
            m_feedURL = url;
        }
    }
    return endServiceDiscovery(transfer, error);
}

// Common end of both discovery routes. Without a posts address the operation fails here, because
// running it again would start the same discovery over.
bool VLAtomWeblogConnection::endServiceDiscovery(const TransferPointer &transfer, VLError *error)
{
    if (m_postsURL.isEmpty()) {
        VLError::set(error, atomErrorWithCode(ConfigurationError));
        return false;
    }
    // Derived anew from what discovery found. With no categories address, getCategories needs
    // m_feedURL; if that is empty too, runOperation sees that m_postsURL is set and reports
    // ConfigurationError rather than looping.
    m_getCategoriesFromFeed = m_categoriesURL.isEmpty();
    return runOperation(transfer->operation, error);
}

// First step for a weblog without a stored endpoint: finds the page's link to its RSD document and
// fetches that for the same operation.
bool VLAtomWeblogConnection::readRSDHomePage(const TransferPointer &transfer, const QByteArray &data,
                                             VLError *error)
{
    trace("getRSDURLFromResponseData:");
    const std::optional<VLXMLDocument> page = VLXMLDocument::documentWithHTMLData(data, error);
    if (!page)
        return false;
    for (const VLXMLElement &link : VLWeblogAddresses::headLinks(*page)) {
        if (link.attributeValue(QStringLiteral("type")) != QLatin1String("application/rsd+xml") ||
            link.attributeValue(QStringLiteral("rel")) != QLatin1String("EditURI"))
            continue;
        const QUrl rsdURL =
            VLWeblogAddresses::linkedURL(transfer->url, link.attributeValue(QStringLiteral("href")));
        // A matching link without a usable address ends the search, and the error below is
        // reported.
        if (rsdURL.isEmpty())
            break;
        return startGetRequest(rsdURL, Reader::RSDDocument, transfer->operation, error);
    }
    VLError::set(error, atomErrorWithCode(AtomServiceURLUndetectedError));
    return false;
}

bool VLAtomWeblogConnection::readRSDDocument(const TransferPointer &transfer, const QByteArray &data,
                                             VLError *error)
{
    trace("getEndpointURLFromRSDResponseData:");
    // Leniently, as pages name their RSD documents, but keeping the names' case ("apiLink").
    const std::optional<VLXMLDocument> document =
        VLXMLDocument::documentWithData(data, VLXMLDocument::Repair, error);
    if (!document)
        return false;
    QUrl endpoint;
    // All the listed APIs are looked at without an early exit, so the last one named exactly
    // "Atom" supplies the endpoint.
    for (const VLXMLElement &api :
         VLAtomEntryDocument::elementsAtPath(*document, {QStringLiteral("rsd"), QStringLiteral("service"),
                                                         QStringLiteral("apis"), QStringLiteral("api")})) {
        if (api.attributeValue(QStringLiteral("name")) == QLatin1String("Atom"))
            endpoint =
                VLWeblogAddresses::linkedURL(transfer->url, api.attributeValue(QStringLiteral("apiLink")));
    }
    if (endpoint.isEmpty() || !mayUseDiscoveredEndpoint(endpoint)) {
        VLError::set(error, atomErrorWithCode(AtomServiceURLUndiscoveredError));
        return false;
    }
    m_serviceURL = endpoint;
    // Stored in the weblog record, so the next discovery can begin at the service document, as
    // getServiceURLs does when an endpoint is present.
    weblog()->setEndpointURL(endpoint);
    return startGetRequest(endpoint, Reader::ServiceDocument, transfer->operation, error);
}

// Decides whether an address named by the blog's pages may receive the blog's credentials. It is
// accepted without a question on the site's own host or under the Blogger service address;
// otherwise the user decides in a modal alert, which blocks until answered.
bool VLAtomWeblogConnection::mayUseDiscoveredEndpoint(const QUrl &endpoint) const
{
    const QUrl site = weblog()->siteURL();
    // True when an https site names an address that is not https. Even on the same host such an
    // address skips the quick acceptance below, since credentials would lose the encryption the
    // site itself uses.
    const bool downgrade =
        site.scheme() == QLatin1String("https") && endpoint.scheme() != QLatin1String("https");
    if (!downgrade && endpoint.host().compare(site.host(), Qt::CaseInsensitive) == 0)
        return true;
    // The slash closes the prefix. Without it, an address whose host or path merely begins with
    // the same characters and then goes on would match as well.
    const QString service = VLWeblogSettings::bloggerServiceURL() + QLatin1Char('/');
    if (endpoint.toString().startsWith(service, Qt::CaseInsensitive))
        return true;
    VLAlert alert(
        VLLog::format(atomTr("Publish to the blog through %@?"), {endpoint.host()}),
        VLLog::format(atomTr("The blog's pages name a publishing address on another site or without "
                             "encryption (%@). Your user name and password for the blog would be "
                             "sent there."),
                      {endpoint.toString(QUrl::RemoveUserInfo)}),
        {atomTr("Use This Address"), atomTr("Cancel")});
    // Zero is the index of the first button, "Use This Address"; changing the order of the buttons
    // changes what this test means.
    const bool agreed = alert.runModal() == 0;
    if (!agreed)
        writeLineToLog(VLLog::format(QStringLiteral("Not using the publishing address on another site: %@"),
                                     {endpoint.host()}));
    return agreed;
}

// --- Account sign-in

bool VLAtomWeblogConnection::authenticateWithBlogger(const Operation &operation, VLError *error)
{
    trace("authenticateWithBlogger:");
    VLWeblog &record = *weblog();
    // The delegate is asked only when the name or password is missing. Its answer is stored in the
    // record, so a repeated sign-in need not ask again.
    if (record.userName().isEmpty() || record.password().isEmpty()) {
        if (const auto owner = delegate()) {
            if (const auto details =
                    owner->weblogConnectionNeedsAuthenticationDetailsForWeblog(*this, record)) {
                record.setUserName(details->userName);
                record.setPassword(details->password);
            }
        }
    }
    // Tested a second time because there may be no delegate, it may give no details, or the
    // details may themselves be blank.
    if (record.userName().isEmpty() || record.password().isEmpty()) {
        VLError::set(error, errorWithCode(IncompleteCredentialsError));
        return false;
    }
    // The busy check is made here because startRequest is told below to leave it out. It therefore
    // also applies to a new post that has to sign in first, although sending the post itself does
    // not wait.
    if (!checkConnection(error))
        return false;
    QUrl url = VLWeblogSettings::googleAccountsURL();
    url.setPath(QStringLiteral("/accounts/ClientLogin"));
    // This request carries the password itself, so an unencrypted address is refused outright; for
    // a token or digest warnOfPlainHTTPOnce just logs a warning.
    if (VLWeblogAddresses::isUnencryptedRemoteURL(url)) {
        writeLineToLog(VLLog::format(
            QStringLiteral(
                "Refusing to send the blog's password unencrypted to %@ (the address is not https)."),
            {url.host()}));
        VLError::set(error, errorWithCode(BloggerTokenUnavailableError));
        return false;
    }
    VLURLRequest request(url);
    request.method = QByteArrayLiteral("POST");
    request.setHeader(QByteArrayLiteral("Content-Type"),
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.body = VLAtomAuthentication::clientLoginBody(record.userName(), record.password(),
                                                         VLApplicationInfo::versionString());
    // The ClientLogin reader also keeps this request's body out of the log and its answer out of
    // the trace.
    return startRequest(request, Reader::ClientLogin, operation, error, false);
}

bool VLAtomWeblogConnection::readClientLoginAnswer(const TransferPointer &transfer, const QByteArray &data,
                                                   VLError *error)
{
    trace("getBloggerAuthenticationFromResponseData: ********");
    const QString token = VLAtomAuthentication::tokenFromClientLoginAnswer(data, error);
    // An answer with "Auth=" contains the token and is not logged at all; one without it is logged
    // for its error lines.
    if (!data.contains("Auth=")) {
        // The error lines say why; the session cookies beside them stay out of the log.
        static const QRegularExpression cookie(QStringLiteral("(SID|LSID)=[^\r\n]*"));
        writeLineToLog(
            VLLog::format(QStringLiteral("Authentication response:\n %@"),
                          {QString::fromUtf8(data).replace(cookie, QStringLiteral("\\1=********"))}));
    } else
        writeLineToLog(QStringLiteral("Received authentication from Google."));
    if (token.isEmpty())
        return false;
    // Must be stored before the operation runs again: while the token is empty,
    // needsAuthentication() stays true and the sign-in would start over.
    weblog()->setBloggerAuthToken(token);
    return runOperation(transfer->operation, error);
}

// --- Answers of the operations

bool VLAtomWeblogConnection::readOperationAnswer(const TransferPointer &transfer, const QByteArray &data,
                                                 VLError *error)
{
    if (data.isEmpty())
        writeLineToLog(QStringLiteral("No Data Received."));
    else
        writeLineToLog(VLLog::format(QStringLiteral("Data Received:\n%@"), {QString::fromUtf8(data)}));
    const Operation &operation = transfer->operation;
    VLWeblog &record = *weblog();
    const auto owner = delegate();
    switch (operation.requestType) {
    case GetCategoriesRequest: {
        // The parsers fill the weblog record, and the delegate is then handed the record's own
        // list.
        const bool read = shouldGetCategoriesFromFeed()
                              ? VLAtomEntryDocument::readCategoriesFromFeed(data, record, error)
                              : VLAtomEntryDocument::readCategories(data, record, error);
        if (read && owner)
            owner->weblogConnectionDidGetCategories(*this, record.categories());
        return read;
    }
    case GetRecentPostsRequest:
    case GetPostRequest: {
        // A single post is handled like the recent posts: the answer is read into the record and
        // the wanted entry is picked out by its ID. For getPostWithID the delegate therefore gets
        // the recent posts first and the post after that.
        if (!VLAtomEntryDocument::readRecentPosts(data, transfer->url, record, error))
            return false;
        if (owner)
            owner->weblogConnectionDidGetRecentPosts(*this, record.entries());
        if (operation.requestType == GetRecentPostsRequest)
            return true;
        const VLWeblogEntryPointer post = record.entryWithID(operation.postID);
        // The answer was read correctly but the record holds no entry with this ID. The delegate
        // then receives the error after it has already received the recent posts.
        if (!post) {
            VLError::set(error, errorWithCode(PostUnavailableError));
            return false;
        }
        if (owner)
            owner->weblogConnectionDidGetPost(*this, post);
        return true;
    }
    case NewPostRequest:
        // The answer is read into the very post that was passed to newPost, and the delegate gets
        // that same object back.
        if (!VLAtomEntryDocument::readNewPost(data, transfer->url, operation.post, record, error))
            return false;
        if (owner)
            owner->weblogConnectionDidGetPost(*this, operation.post);
        return true;
    case UpdatePostRequest:
        // The content of the answer is not examined, for an update or for a deletion:
        // handleCompletion has already turned failing statuses into errors.
        if (owner)
            owner->weblogConnectionDidUpdatePost(*this, operation.post);
        return true;
    case DeletePostRequest: {
        const QString postID = operation.post->postID;
        record.removeEntry(operation.post);
        if (owner)
            owner->weblogConnectionDidDeletePostWithID(*this, postID);
        return true;
    }
    default:
        if (owner)
            owner->weblogConnectionDidEncounterError(*this, VLError());
        return true;
    }
}

// Second half of an update: combines the entry just fetched with the local post and puts the
// result at the post's editURL. The answer to the PUT completes the operation.
bool VLAtomWeblogConnection::readPostToUpdate(const TransferPointer &transfer, const QByteArray &data,
                                              VLError *error)
{
    trace("getPostToUpdateFromResponseData:");
    const Operation &operation = transfer->operation;
    const std::optional<QByteArray> merged =
        VLAtomEntryDocument::mergedEntryData(data, transfer->url, *operation.post, *weblog(), error);
    if (!merged)
        return false;
    VLURLRequest request(operation.post->editURL);
    request.method = QByteArrayLiteral("PUT");
    request.setHeader(QByteArrayLiteral("Content-Type"), AtomContentType);
    request.body = *merged;
    return startRequest(request, Reader::OperationAnswer, operation, error);
}

// --- Transfers

bool VLAtomWeblogConnection::checkConnection(VLError *error) const
{
    // A transfer counts as running only while it has neither ended nor been cancelled and its task
    // still exists. A new operation may therefore follow directly after cancel().
    const bool running = m_currentTransfer && !m_currentTransfer->ended && !m_currentTransfer->cancelled &&
                         m_currentTransfer->task;
    if (running)
        VLError::set(error, errorWithCode(RequestInProgressError));
    return !running;
}

bool VLAtomWeblogConnection::startGetRequest(const QUrl &url, Reader reader, const Operation &operation,
                                             VLError *error)
{
    return startRequest(VLURLRequest(url), reader, operation, error);
}

// Sends a request and records it as the current transfer. The request is taken by value, so the
// credentials added here stay out of the caller's copy. Callers pass false for checkBusy when the
// request need not wait or when they have made the check themselves.
bool VLAtomWeblogConnection::startRequest(VLURLRequest request, Reader reader, const Operation &operation,
                                          VLError *error, bool checkBusy)
{
    if (checkBusy && !checkConnection(error))
        return false;
    // Checked before m_currentTransfer is touched, so a refused address leaves the previous
    // transfer's state as it was.
    if (!session().isSupportedURL(request.url)) {
        VLError::set(error, session().unsupportedURLError(request.url));
        return false;
    }
    // The sign-in body contains the password, so neither it nor a request line is logged, and the
    // request gets no further credentials.
    if (reader == Reader::ClientLogin) {
        writeLineToLog(QStringLiteral("Authenticating with Google"));
    } else {
        addAuthorizationToURLRequest(request);
        // User info is removed from the address, so a name and password embedded in it do not
        // reach the log.
        writeLineToLog(QString::fromLatin1(request.method) + QLatin1Char(' ') +
                       request.url.toString(QUrl::RemoveUserInfo));
        if (!request.body.isEmpty())
            writeLineToLog(QString::fromUtf8(request.body));
    }
    if (loggingEnabled())
        trace("Request %@ %@\n%@", QString::fromLatin1(request.method),
              request.url.toString(QUrl::RemoveUserInfo), maskedHeaders(request));

    const auto transfer = std::make_shared<Transfer>();
    transfer->reader = reader;
    transfer->operation = operation;
    transfer->url = request.url;
    // Recorded before the task is created. If it were set afterwards, a completion that ran at
    // once and started a follow-up request would have its newer transfer overwritten by this one.
    m_currentTransfer = transfer;
    // The connection owns the session, and the session holds this completion, so a strong
    // reference would keep the connection alive through its own request. weak_from_this() works
    // only if a shared_ptr owns the connection; otherwise the answers would be dropped.
    const std::weak_ptr<VLWeblogConnection> weakSelf = weak_from_this();
    transfer->task = session().dataTaskWithRequest(
        request,
        [weakSelf, transfer](const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            if (const auto self = std::static_pointer_cast<VLAtomWeblogConnection>(weakSelf.lock()))
                self->handleCompletion(transfer, data, response, error);
        });
    return true;
}

// Runs for each request except the sign-in. Blogger weblogs use the token from the record; others
// send nothing until m_needsWSSEAuthentication is set, which handleCompletion does on a WSSE
// challenge.
void VLAtomWeblogConnection::addAuthorizationToURLRequest(VLURLRequest &request)
{
    const VLWeblog &record = *weblog();
    if (record.weblogSoftware() == VLWeblog::BloggerSoftware) {
        request.setHeader(QByteArrayLiteral("GData-Version"), QByteArrayLiteral("2"));
        if (!record.bloggerAuthToken().isEmpty()) {
            warnOfPlainHTTPOnce(request.url, "sign-in token");
            request.setHeader(QByteArrayLiteral("Authorization"),
                              QByteArrayLiteral("GoogleLogin auth=") + record.bloggerAuthToken().toUtf8());
        }
    } else if (m_needsWSSEAuthentication) {
        warnOfPlainHTTPOnce(request.url, "password digest");
        // Built anew for each request, because a WSSE digest covers its creation time and nonce,
        // and a server may reject a nonce it has seen before.
        request.setHeader(QByteArrayLiteral("X-WSSE"),
                          VLAtomAuthentication::WSSEHeaderValue(record.userName(), record.password(),
                                                                QDateTime::currentDateTimeUtc(),
                                                                VLAtomAuthentication::newNonce()));
    }
}

void VLAtomWeblogConnection::warnOfPlainHTTPOnce(const QUrl &url, const char *what)
{
    // One flag covers both kinds of credentials, so a connection logs a single warning, naming
    // whichever was sent first.
    if (m_warnedOfPlainHTTP || !VLWeblogAddresses::isUnencryptedRemoteURL(url))
        return;
    m_warnedOfPlainHTTP = true;
    writeLineToLog(
        VLLog::format(QStringLiteral("Warning: the blog's %@ is sent unencrypted to %@ (the address "
                                     "is not https)."),
                      {QString::fromLatin1(what), url.host()}));
}

void VLAtomWeblogConnection::handleCompletion(const TransferPointer &transfer, const QByteArray &data,
                                              const VLURLResponse &response, const VLError &error)
{
    // Has to come first: the readers below start follow-up requests, and checkConnection() would
    // refuse them as RequestInProgressError while this transfer still counted as running.
    transfer->ended = true;
    if (transfer->cancelled)
        return;
    // The delegate may drop the connection from any of its calls: it lives until the answer is read.
    const auto keepAlive = shared_from_this();
    // After redirects the answer may come from another address than the one requested, and the
    // readers use transfer->url as the base for links in the document.
    if (!response.url.isEmpty())
        transfer->url = response.url;
    if (response.isHTTPResponse()) {
        const int status = response.statusCode;
        writeLineToLog(
            VLLog::format(QStringLiteral("Response %ld (%@) from %@"),
                          {QString::number(status), VLURLError::localizedStringForStatusCode(status),
                           response.url.toString(QUrl::RemoveUserInfo)}));
        // Success is 200 to 299: a 204 goes on to the reader, while a 304 or 404 is reported as an
        // error whose code is the status itself.
        if (status < 200 || status > 299) {
            // The first WSSE challenge sets the flag and restarts the operation from runOperation,
            // now with credentials. Since the flag stays set, a second 401 falls through to the
            // error below instead of retrying forever. An update refused at its PUT starts over
            // with the GET.
            if (status == 401 && !m_needsWSSEAuthentication && isWSSEChallenge(response)) {
                m_needsWSSEAuthentication = true;
                writeLineToLog(QStringLiteral("Weblog needs WSSE Authentication, retrying..."));
                VLError restartError;
                if (!runOperation(transfer->operation, &restartError))
                    informDelegateOfError(restartError);
                return;
            }
            writeLineToLog(VLLog::format(QStringLiteral("Headers:\n%@"), {responseHeaders(response)}));
            informDelegateOfError(VLError::withDescription(VLURLError::Domain, status,
                                                           VLURLError::localizedStringForStatusCode(status)));
            return;
        }
    }
    // Comes after the status check, so a failing HTTP status is reported in preference to the
    // session's own error.
    if (!error.isNull()) {
        informDelegateOfError(error);
        return;
    }
    trace("Response data: %@",
          transfer->reader == Reader::ClientLogin ? QStringLiteral("********") : QString::fromUtf8(data));
    // A reader returns true when it has delivered a result or started the next request, and false
    // when the operation ends here; the error it filled in then goes to the delegate once, below.
    VLError readError;
    bool read = false;
    switch (transfer->reader) {
    case Reader::ClientLogin:
        read = readClientLoginAnswer(transfer, data, &readError);
        break;
    case Reader::BloggerHomePage:
        read = readBloggerHomePage(transfer, data, &readError);
        break;
    case Reader::ServiceDocument:
        read = readServiceDocument(transfer, data, &readError);
        break;
    case Reader::RSDHomePage:
        read = readRSDHomePage(transfer, data, &readError);
        break;
    case Reader::RSDDocument:
        read = readRSDDocument(transfer, data, &readError);
        break;
    case Reader::PostToUpdate:
        read = readPostToUpdate(transfer, data, &readError);
        break;
    case Reader::OperationAnswer:
        read = readOperationAnswer(transfer, data, &readError);
        break;
    }
    if (!read)
        informDelegateOfError(readError);
}

void VLAtomWeblogConnection::informDelegateOfError(const VLError &error)
{
    trace("Returning error: %@", error);
    if (const auto owner = delegate())
        owner->weblogConnectionDidEncounterError(*this, error);
}

// Delivers the error on a later turn of the main queue. The lambda holds a copy of the error and a
// weak reference, so a connection released in the meantime is not called.
void VLAtomWeblogConnection::informDelegateOfErrorLater(const VLError &error)
{
    const std::weak_ptr<VLWeblogConnection> weakSelf = weak_from_this();
    VLMainQueue::post([weakSelf, error] {
        if (const auto self = std::static_pointer_cast<VLAtomWeblogConnection>(weakSelf.lock()))
            self->informDelegateOfError(error);
    });
}

// --- Session delegate

bool VLAtomWeblogConnection::willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &,
                                                        const QUrl &newURL)
{
    // The comparison is with the address first requested, not with the previous hop of a redirect
    // chain. Requests without credential headers may be redirected anywhere; those with them only
    // within the same origin.
    const VLURLRequest &request = task.originalRequest();
    if (!hasCredentialHeader(request) || VLWeblogAddresses::isSameOrigin(request.url, newURL))
        return true;
    writeLineToLog(VLLog::format(QStringLiteral("Refusing to follow the blog's redirect to another site: %@"),
                                 {newURL.toString(QUrl::RemoveUserInfo)}));
    return false;
}

VLURLChallengeAnswer
VLAtomWeblogConnection::didReceiveChallenge(VLURLSessionTask &task,
                                            const VLURLAuthenticationChallenge &challenge)
{
    const VLURLProtectionSpace &space = challenge.protectionSpace;
    // This challenge is about the server's certificate, not about a login, so the platform's own
    // checks decide it.
    if (space.authenticationMethod == VLURLProtectionSpace::AuthenticationMethod::ServerTrust)
        return VLURLChallengeAnswer::performDefaultHandling();
    // The blog's credentials go to the blog's own host only, never to one a redirect led to.
    if (space.host.compare(task.originalRequest().url.host(), Qt::CaseInsensitive) != 0)
        return VLURLChallengeAnswer::performDefaultHandling();
    const VLWeblog &record = *weblog();
    // The stored name and password are offered once. A failure count of 1 means the server has
    // turned them down, so the user is asked instead of the same pair being sent again; the user
    // is also asked when either is missing.
    if (challenge.previousFailureCount == 0 && !record.userName().isEmpty() && !record.password().isEmpty())
        return VLURLChallengeAnswer::useCredential({record.userName(), record.password()});
    return VLCredentialsRequest::answerChallengeAskingUser(
        atomTr("Enter the user name and password to access this blog:"), challenge);
}
