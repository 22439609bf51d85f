/*
 * Looks up a bucket's region, lists and creates buckets and folders, and uploads files to Amazon
 * S3. A public call takes an operation number from beginOperation, builds a signed request and
 * passes it to startRequest or, for an upload, to runTask; the reply goes through checkResponse
 * and the outcome to the delegate. Host name and signature both depend on the region, so listing,
 * folder creation and uploads first pass through whenLocationKnown. Late replies and background
 * work carry their operation's number and are dropped once that operation has ended. Files are
 * uploaded one after another, each hashed on a worker thread before its request is built on the
 * main thread.
 */
#include "VLAmazonS3Connection.h"

#include "model/VLApplicationInfo.h"
#include "platform/VLClock.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLAmazonS3ConnectionDelegate.h"
#include "servers/VLAmazonS3ContentMD5.h"
#include "servers/VLAmazonS3Encoding.h"
#include "servers/VLAmazonS3Server.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QThreadPool>

#include <mutex>

namespace {

// Names the translation context explicitly, so that free functions and lambdas find their strings
// under the connection's class name.
QString s3Translated(const char *text)
{
    return QCoreApplication::translate("VLAmazonS3Connection", text);
}

// The region that requests to the global endpoint are signed for, and the fallback when no region
// is known for a bucket.
const QString USEast1 = QStringLiteral("us-east-1");
// Replies S3 sends are small XML documents; a listing page of 1,000 keys stays far below this.
constexpr qint64 S3MaximumReplySize = qint64(16) << 20;
// Five minutes: 300 * 1000 = 300,000 ms.
constexpr int S3InactivityTimeoutMilliseconds = 300 * 1000;

QString s3HeadersText(const VLAmazonS3Headers &headers)
{
    QStringList lines;
    for (const auto &[name, value] : headers) {
        QByteArray shown = value;
        // The signature proves knowledge of the secret: it stays out of the logs.
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
            // Everything from "Signature=" to the end of the value is replaced, while the part
            // before it stays readable for debugging: "a=1, Signature=ff" keeps "a=1, ". A value
            // without that word is logged whole.
            const qsizetype at = shown.indexOf("Signature=");
            if (at >= 0)
                shown = shown.left(at) + "Signature=<redacted>";
        }
        lines << QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(shown);
    }
    return lines.join(u'\n');
}

// Guards the default origin below, which is shared by all connections and may be set and read from
// different threads.
std::mutex s3DefaultRequestOriginMutex;
QUrl s3DefaultRequestOrigin;

// Passes on events that only an S3 delegate knows. For any other delegate the cast gives null and
// the event is dropped without an error.
void s3DeliverToS3Delegate(VLServerConnectionDelegate &delegate,
                           const std::function<void(VLAmazonS3ConnectionDelegate &)> &block)
{
    if (auto *s3Delegate = dynamic_cast<VLAmazonS3ConnectionDelegate *>(&delegate))
        block(*s3Delegate);
}

} // namespace

// An invalid origin is replaced by the default as it stands now; changing the default later does
// not affect this connection. If both are invalid, requests go to the address they were built for.
// The server must not be null, since its path is read at once.
VLAmazonS3Connection::VLAmazonS3Connection(const std::shared_ptr<VLAmazonS3Server> &server,
                                           const QUrl &requestOrigin)
    : VLServerConnection(server), m_requestOrigin(requestOrigin.isValid() ? requestOrigin : defaultRequestOrigin())
{
    setHomeDirectory(server->path());
}

void VLAmazonS3Connection::setDefaultRequestOrigin(const QUrl &origin)
{
    std::lock_guard lock(s3DefaultRequestOriginMutex);
    s3DefaultRequestOrigin = origin;
}

QUrl VLAmazonS3Connection::defaultRequestOrigin()
{
    std::lock_guard lock(s3DefaultRequestOriginMutex);
    return s3DefaultRequestOrigin;
}

VLAmazonS3Connection::~VLAmazonS3Connection()
{
    // Stops running tasks before the session is destroyed. A reply that still arrives finds its
    // weak pointer empty and does nothing.
    if (m_session)
        m_session->invalidateAndCancel();
}

VLAmazonS3Server &VLAmazonS3Connection::amazonS3Server() const
{
    // The cast holds because the constructor accepts nothing but an S3 server.
    return static_cast<VLAmazonS3Server &>(*server());
}

// Builds the session on first use, and again after cancel has given the old one away, so a
// connection can be used after a cancel. Replies are capped at 16 << 20 = 16,777,216 bytes.
VLURLSession &VLAmazonS3Connection::session()
{
    if (!m_session) {
        VLURLSession::Configuration configuration;
        configuration.userAgent = VLApplicationInfo::userAgent().toUtf8();
        configuration.requiresHTTPS = true;
        configuration.maximumBodySize = S3MaximumReplySize;
        configuration.inactivityTimeoutMilliseconds = S3InactivityTimeoutMilliseconds;
        m_session = std::make_unique<VLURLSession>(nullptr, configuration);
    }
    return *m_session;
}

// The location is an index into the server's list of regions. With a list of 5, locations 0 to 4
// give a name and 5 or more an empty string, which callers treat as us-east-1.
QString VLAmazonS3Connection::regionForLocation(quint64 location)
{
    const QStringList &regions = VLAmazonS3Server::bucketLocationRegions();
    return location < quint64(regions.size()) ? regions.at(qsizetype(location)) : QString();
}

QString VLAmazonS3Connection::endpointForLocation(quint64 location)
{
    return endpointForRegion(regionForLocation(location));
}

// The region becomes part of the host name: "eu-west-1" gives "s3.eu-west-1." plus the service
// domain, and "cn-north-1" gives "s3.cn-north-1." plus the separate domain for China. An empty
// region and us-east-1 both use the global host.
QString VLAmazonS3Connection::endpointForRegion(const QString &region)
{
    if (region.isEmpty() || region == USEast1)
        return VLAmazonS3Server::globalEndpointHost();
    const QString domain = region.startsWith(QLatin1String("cn-")) ? VLAmazonS3Server::chinaServiceDomain()
                                                                   : VLAmazonS3Server::serviceDomain();
    return QStringLiteral("s3.") + region + u'.' + domain;
}

// Prefers the name that S3 reported, because it also covers regions missing from the numbered
// list. Next comes the stored number, then us-east-1. The same result must serve for host and
// signature, as S3 refuses a request signed for a different region.
QString VLAmazonS3Connection::bucketLocationForRequests() const
{
    const QString reported = amazonS3Server().bucketLocationString();
    if (!reported.isEmpty())
        return reported;
    const QString region = regionForLocation(amazonS3Server().bucketLocation());
    return region.isEmpty() ? USEast1 : region;
}

QString VLAmazonS3Connection::endpointForServer() const
{
    return endpointForRegion(bucketLocationForRequests());
}

// The signature covers the time of the call as well as the request, so this belongs right before
// sending, when method, URL, headers and body are final. The signature details collected on the
// side serve the debug log alone.
VLAmazonS3Headers VLAmazonS3Connection::authenticationDetailsForHTTPRequestHeaders(
    const VLAmazonS3Headers &headers, const QUrl &url, const QByteArray &method, const QByteArray &body,
    const QString &bucketLocation, bool includeMD5Checksum, bool signRequest) const
{
    if (debugMode())
        VLLog::log("Adding authentication details for request URL: %@", url);
    VLAmazonS3Signature signature;
    const VLAmazonS3Headers signedHeaders = VLAmazonS3Signer::authenticationDetails(
        headers, url, method, body, bucketLocation, includeMD5Checksum, signRequest, userName(), password(),
        VLClock::now(), &signature);
    if (debugMode()) {
        VLLog::log("Canonical request: %@", QString::fromUtf8(signature.canonicalRequest));
        VLLog::log("String to sign: %@", QString::fromUtf8(signature.stringToSign));
        VLLog::log("Request headers: %@", s3HeadersText(signedHeaders));
    }
    return signedHeaders;
}

VLURLRequest VLAmazonS3Connection::signedRequest(const QByteArray &method, const QUrl &url,
                                                 const VLAmazonS3Headers &headers, const QByteArray &body,
                                                 const QString &region, bool includeMD5Checksum,
                                                 bool signRequest) const
{
    // Method, body and URL go into the request exactly as they go to the signer; a difference
    // between the two would make the signature fail.
    VLURLRequest request(url);
    request.method = method;
    request.body = body;
    request.headers = authenticationDetailsForHTTPRequestHeaders(headers, url, method, body, region,
                                                                 includeMD5Checksum, signRequest);
    return request;
}

// Signs the request as it stands and replaces its header list with the result. The method must be
// set beforehand, as createDirectoryAtPath does with PUT.
void VLAmazonS3Connection::addAuthenticationDetailsToRequest(VLURLRequest &request) const
{
    request.headers = authenticationDetailsForHTTPRequestHeaders(request.headers, request.url, request.method,
                                                                 request.body, bucketLocationForRequests(), true,
                                                                 true);
}

VLURLRequest VLAmazonS3Connection::requestWithURL(const QUrl &url) const
{
    VLURLRequest request(url);
    addAuthenticationDetailsToRequest(request);
    return request;
}

// Takes key and query already percent-encoded. With endpoint E and key "a/b.png", bucket "pics"
// gives host "pics.E" and path "/a/b.png", while "my.pics" gives host "E" and path
// "/my.pics/a/b.png". An empty bucket addresses the endpoint itself.
QUrl VLAmazonS3Connection::bucketURL(const QString &bucket, const QString &endpoint,
                                     const QString &encodedKeyPath, const QString &encodedQuery) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    QString path;
    // The wildcard in a TLS certificate covers a single host label, so a bucket name with a dot
    // would fail the certificate check as part of the host; it goes into the path instead.
    if (bucket.contains(u'.')) {
        url.setHost(endpoint);
        path = u'/' + VLAmazonS3Encoding::amazonS3PathEncodedString(bucket);
        if (!encodedKeyPath.isEmpty())
            path += u'/' + encodedKeyPath;
    } else {
        url.setHost(bucket.isEmpty() ? endpoint : bucket + u'.' + endpoint);
        path = u'/' + encodedKeyPath;
    }
    // Tolerant mode keeps existing escapes. The default mode for paths would encode the percent
    // sign again and turn "%2F" into "%252F", which names a different key.
    url.setPath(path, QUrl::TolerantMode);
    if (!encodedQuery.isEmpty())
        url.setQuery(encodedQuery, QUrl::TolerantMode);
    return url;
}

// Turns a server path into an object key by removing the first component equal to the bucket's
// name and then any leading slashes. With bucket "b", "/b/img/a.png" splits into "", "b", "img",
// "a.png" and ends as "img/a.png". A trailing slash survives: "/b/img/" gives "img/".
QString VLAmazonS3Connection::objectKeyForPath(const QString &path) const
{
    QStringList components = path.split(u'/');
    const qsizetype bucketAt = components.indexOf(amazonS3Server().bucket());
    if (bucketAt >= 0)
        components.removeAt(bucketAt);
    while (!components.isEmpty() && components.first().isEmpty())
        components.removeFirst();
    return components.join(u'/');
}

// Runs the block immediately when the region is known or there is no bucket, otherwise after the
// lookup's reply. Callers must therefore have set the operation number and path before calling. If
// the lookup fails the block never runs, and the delegate gets the error.
void VLAmazonS3Connection::whenLocationKnown(std::function<void()> then)
{
    const VLAmazonS3Server &record = amazonS3Server();
    if (record.bucketLocationRetrieved() || record.bucket().isEmpty()) {
        then();
        return;
    }
    getBucketLocation([this, then = std::move(then)](const VLError &error) {
        if (!error.isNull())
            reportErrorToDelegate(error);
        else
            then();
    });
}

// MARK: Requests and reply checks

VLURLSessionTask *VLAmazonS3Connection::runTask(const VLURLRequest &request, ReplyHandler handler)
{
    VLURLRequest sent = request;
    // A set origin redirects the request after it was signed: scheme, host and port change, while
    // path, query and headers, signature included, stay as built for S3. An origin without a port
    // gives -1, which clears the port.
    if (m_requestOrigin.isValid()) {
        sent.url.setScheme(m_requestOrigin.scheme());
        sent.url.setHost(m_requestOrigin.host());
        sent.url.setPort(m_requestOrigin.port());
    }
    std::weak_ptr<VLServerConnection> weakConnection = weak_from_this();
    return session().dataTaskWithRequest(
        sent, [this, weakConnection, operation = m_operation, handler = std::move(handler)](
                  const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            // The locked pointer keeps the connection alive while the handler runs, which makes
            // the captured this usable. The operation number was copied when the task started, so
            // a reply to an ended operation is ignored even if a new one is under way.
            const std::shared_ptr<VLServerConnection> alive = weakConnection.lock();
            if (!alive || hasOperationEnded(operation))
                return;
            if (debugMode())
                VLLog::log("Response: %@", QString::number(response.statusCode));
            // Transport errors end here, so handlers see real replies only. They still have to
            // check status and body themselves.
            if (!error.isNull()) {
                reportErrorToDelegate(error);
                return;
            }
            handler(data, response);
        });
}

void VLAmazonS3Connection::startRequest(const VLURLRequest &request, ReplyHandler handler)
{
    writeLineToLog(QString::fromLatin1(request.method) + u' ' + request.url.toString());
    if (debugMode())
        VLLog::log("Starting request: %@ Headers: %@", request.url, s3HeadersText(request.headers));
    runTask(request, std::move(handler));
    // Sent for each request made this way, so one operation can announce itself several times:
    // once for the region lookup, say, and once for each page of a listing.
    deliver(m_operation, Delivery::Post, Ending::No,
            [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidOpen(c); });
}

// Returns true when the body holds no S3 error message, which includes an empty body and one that
// is not XML. An unparsable body is only logged here; callers that need its content have to parse
// it and deal with the failure.
bool VLAmazonS3Connection::checkForErrorsInData(const QByteArray &data, VLError *error) const
{
    if (data.isEmpty()) {
        if (debugMode())
            VLLog::log("No error data.");
        return true;
    }
    if (debugMode())
        VLLog::log("Response: %@", QString::fromUtf8(data));
    VLError parseError;
    const QString message = VLAmazonS3ReplyParser::errorMessageInData(data, &parseError);
    if (!parseError.isNull())
        VLLog::log("Unable to parse response data as XML: %@", parseError);
    if (message.isEmpty())
        return true;
    writeLineToLog(VLLog::format(s3Translated("Error: %@"), {message}));
    VLError::set(error, VLError::withDescription(VLAmazonS3ConnectionErrorDomain, 10001, message));
    return false;
}

bool VLAmazonS3Connection::checkResponse(const VLURLResponse &response, const QByteArray &data, const QUrl &url,
                                         VLError *error) const
{
    // The body goes first because S3's own message says more than the status. A 403 with an error
    // document gives an error in the S3 domain, a 403 without one gives the plain status text;
    // uploadDidComplete relies on that difference.
    if (!checkForErrorsInData(data, error))
        return false;
    // A reply without HTTP status is judged by its body alone.
    if (!response.isHTTPResponse())
        return true;
    if (debugMode()) {
        QStringList headers;
        for (const auto &[name, value] : response.headers)
            headers << QString::fromLatin1(name + ": " + value);
        VLLog::log("Status code: %ld\nHeaders: %@", response.statusCode, headers.join(u'\n'));
    }
    const QString statusText = VLURLError::localizedStringForStatusCode(response.statusCode);
    writeLineToLog(VLLog::format(s3Translated("Response %ld (%@) from %@"),
                                 {QString::number(response.statusCode), statusText, url.toString()}));
    // Any other status is an error, even 204 or a redirect, and becomes the error's code.
    if (response.statusCode == 200 || response.statusCode == 201)
        return true;
    VLError::set(error, VLError::withDescription(VLURLError::Domain, response.statusCode, statusText));
    return false;
}

void VLAmazonS3Connection::reportErrorToDelegate(const VLError &error)
{
    // A cancelled task is not reported as a failure, because cancel tells the delegate itself.
    if (VLURLError::isCancellation(error))
        return;
    m_uploadInProgress = false;
    // This ends the operation, so callers return right after it and further replies with the same
    // number are ignored.
    deliver(m_operation, Delivery::Post, Ending::Yes,
            [error](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidEncounterError(c, error); });
}

// MARK: Buckets

void VLAmazonS3Connection::getBucketLocation(std::function<void(const VLError &)> completion)
{
    const QString bucket = amazonS3Server().bucket();
    // The bucket's region is what is being asked for, so the request goes to the global endpoint
    // and is signed for us-east-1.
    const QUrl url = bucketURL(bucket, VLAmazonS3Server::globalEndpointHost(), {}, QStringLiteral("location"));
    const VLURLRequest request = signedRequest("GET", url, {}, {}, USEast1, true, true);
    startRequest(request, [this, url, completion = std::move(completion)](const QByteArray &data,
                                                                           const VLURLResponse &response) {
        if (debugMode())
            VLLog::log("Bucket Location Response: %@", QString::fromUtf8(data));
        VLError checkError;
        // The result is kept instead of acted on, since an error reply may still name the region
        // and so answer the question.
        checkResponse(response, data, url, &checkError);
        VLError parseError;
        // Without a readable document there is nothing to search. The error from the check wins
        // over the parse error, as it was found first and tells more.
        if (!VLXMLDocument::documentWithData(data, VLXMLDocument::Strict, &parseError)) {
            completion(checkError.isNull() ? parseError : checkError);
            return;
        }
        std::optional<QString> location = VLAmazonS3ReplyParser::locationConstraintInData(data);
        if (!location) {
            const QString region = VLAmazonS3ReplyParser::errorFieldInData(data, QStringLiteral("Region"));
            // S3 gives this code when a request was signed for the wrong region and states the
            // right one in the Region field, which is as good as a regular answer.
            if (VLAmazonS3ReplyParser::errorFieldInData(data, QStringLiteral("Code")) ==
                    QLatin1String("AuthorizationHeaderMalformed") &&
                !region.isEmpty())
                location = region;
        }
        // Only a missing value is a failure; an empty location is accepted as an answer.
        if (!location) {
            completion(!checkError.isNull()
                           ? checkError
                           : VLError::withDescription(VLAmazonS3ConnectionErrorDomain, 10001,
                                                      s3Translated("The bucket's location could not be determined.")));
            return;
        }
        VLAmazonS3Server &record = amazonS3Server();
        // From now on whenLocationKnown skips the lookup for this server. Number and name are both
        // stored, because bucketLocationForRequests can use the name even for a region that the
        // numbered list lacks.
        record.setBucketLocationRetrieved(true);
        record.setBucketLocation(VLAmazonS3Server::bucketLocationForRegion(*location));
        record.setBucketLocationString(*location);
        completion({});
    });
}

void VLAmazonS3Connection::getBuckets()
{
    m_listingAllBuckets = true;
    // Must come before startRequest, because the task copies m_operation to recognise its reply.
    m_operation = beginOperation();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(VLAmazonS3Server::globalEndpointHost());
    url.setPath(QStringLiteral("/"));
    startRequest(signedRequest("GET", url, {}, {}, USEast1, true, true),
                 [this, url](const QByteArray &data, const VLURLResponse &response) {
                     VLError error;
                     if (!checkResponse(response, data, url, &error)) {
                         reportErrorToDelegate(error);
                         return;
                     }
                     // checkResponse lets an empty body with status 200 pass, so a missing list
                     // has to be caught here.
                     if (data.isEmpty()) {
                         reportErrorToDelegate(VLError::withDescription(VLAmazonS3ConnectionErrorDomain, 10002,
                                                                        s3Translated("No response received from S3.")));
                         return;
                     }
                     QList<QVariantMap> buckets;
                     if (!VLAmazonS3ReplyParser::bucketsFromData(data, &buckets, &error)) {
                         reportErrorToDelegate(error);
                         return;
                     }
                     if (debugMode())
                         VLLog::log("Getting buckets from elements: %@", QString::number(buckets.size()));
                     m_listingAllBuckets = false;
                     // The operation ends for any delegate, but only one that implements the S3
                     // interface receives the list.
                     deliver(m_operation, Delivery::Post, Ending::Yes,
                             [buckets](VLServerConnection &c, VLServerConnectionDelegate &d) {
                                 s3DeliverToS3Delegate(d, [&](VLAmazonS3ConnectionDelegate &s3) {
                                     s3.amazonS3ConnectionDidGetBuckets(static_cast<VLAmazonS3Connection &>(c),
                                                                        buckets);
                                 });
                             });
                 });
}

void VLAmazonS3Connection::createBucket(const QString &name, quint64 location)
{
    m_creatingNewBucket = true;
    m_nameOfNewBucket = name;
    m_operation = beginOperation();
    // A location beyond the end of the region list falls back to us-east-1.
    const QString region = regionForLocation(location).isEmpty() ? USEast1 : regionForLocation(location);
    // The request goes to the endpoint of the region where the bucket shall be, and is signed for
    // that same region below.
    const QUrl url = bucketURL(name, endpointForRegion(region), {});
    // The public-read setting lets anyone list the new bucket's contents.
    VLAmazonS3Headers headers{{"User-Agent", VLApplicationInfo::userAgent().toUtf8()},
                              {"Accept", "*/*"},
                              {"x-amz-acl", "public-read"}};
    QByteArray body;
    // S3 takes a request without a body to mean us-east-1 and does not accept that name as a
    // location constraint, so the document is sent for other regions only.
    if (region != USEast1) {
        body = "<CreateBucketConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">\n"
               "<LocationConstraint>" +
               region.toUtf8() +
               "</LocationConstraint>\n"
               "</CreateBucketConfiguration>\n";
        // Counts the encoded bytes of the finished body, so it has to follow the last change to
        // it.
        headers.append({QByteArrayLiteral("Content-Length"), QByteArray::number(body.size())});
        if (debugMode())
            VLLog::log("Location for new bucket:\n%@", QString::fromUtf8(body));
    }
    VLURLRequest request = signedRequest("PUT", url, headers, body, region, false, true);
    request.ignoresCachedData = true;
    if (debugMode())
        VLLog::log("Headers: %@", s3HeadersText(request.headers));
    startRequest(request, [this, url](const QByteArray &data, const VLURLResponse &response) {
        VLError error;
        if (!checkResponse(response, data, url, &error)) {
            reportErrorToDelegate(error);
            return;
        }
        m_creatingNewBucket = false;
        // The name is copied into the delivery, so a later change of the member cannot alter what
        // the delegate is told.
        deliver(m_operation, Delivery::Post, Ending::Yes,
                [name = m_nameOfNewBucket](VLServerConnection &c, VLServerConnectionDelegate &d) {
                    s3DeliverToS3Delegate(d, [&](VLAmazonS3ConnectionDelegate &s3) {
                        s3.amazonS3ConnectionDidCreateBucketWithName(static_cast<VLAmazonS3Connection &>(c), name);
                    });
                });
    });
}

// MARK: Listing and folders

bool VLAmazonS3Connection::listFilesAtPath(const QString &folderPath, VLError *)
{
    // Returns true right away and leaves the error argument untouched; both the listing and any
    // failure arrive through the delegate.
    setConnectionMode(ListingMode);
    m_operation = beginOperation();
    // Set before whenLocationKnown, because the block reads path() and may run during that call.
    setPath(folderPath);
    whenLocationKnown([this] {
        m_listedEntries.clear();
        m_listingPrefix = objectKeyForPath(path());
        // The prefix has to end with a slash: "img" would also match keys under "images/". For the
        // bucket's top level it stays empty and is not sent at all.
        if (!m_listingPrefix.isEmpty() && !m_listingPrefix.endsWith(u'/'))
            m_listingPrefix += u'/';
        listFilesWithNextMarker({});
    });
    return true;
}

// Fetches one page and, from its reply handler, calls itself with the next marker until S3 says
// that the list is complete. The pages collect in m_listedEntries, and the delegate gets them
// together at the end. An empty marker asks for the first page.
void VLAmazonS3Connection::listFilesWithNextMarker(const QString &marker)
{
    // The "/" delimiter answers one folder's level: deeper keys come back once, as their folder's prefix.
    QStringList query{QStringLiteral("delimiter=%2F")};
    if (!marker.isEmpty())
        query << QStringLiteral("marker=") + VLAmazonS3Encoding::amazonS3QueryEncodedString(marker);
    if (!m_listingPrefix.isEmpty())
        query << QStringLiteral("prefix=") + VLAmazonS3Encoding::amazonS3QueryEncodedString(m_listingPrefix);
    const QUrl url = bucketURL(amazonS3Server().bucket(), endpointForServer(), {}, query.join(u'&'));
    startRequest(requestWithURL(url), [this, url, marker](const QByteArray &data, const VLURLResponse &response) {
        VLError error;
        VLAmazonS3ListingPage page;
        // The page is parsed only if the reply passed its check; either step fills in the error
        // reported below.
        if (!checkResponse(response, data, url, &error) ||
            !VLAmazonS3ReplyParser::listingPageFromData(data, &page, &error)) {
            reportErrorToDelegate(error);
            return;
        }
        addListingPage(page);
        if (!page.isTruncated) {
            deliver(m_operation, Delivery::Post, Ending::Yes,
                    [entries = m_listedEntries, path = path()](VLServerConnection &c, VLServerConnectionDelegate &d) {
                        d.connectionDidRetrieveFileList(c, entries, path);
                    });
            return;
        }
        // A page that names no further key would be asked for again and again.
        if (page.nextMarker.isEmpty() || page.nextMarker <= marker) {
            reportErrorToDelegate(VLError::withDescription(
                VLAmazonS3ConnectionErrorDomain, 10001,
                s3Translated("S3 announced more of the listing but gave no place to continue from.")));
            return;
        }
        // Markers have to grow from page to page, which guarantees an end. After a page asked for
        // with marker "c", a next marker of "c" or "a" has already been refused above, while "d"
        // goes on.
        listFilesWithNextMarker(page.nextMarker);
    });
}

void VLAmazonS3Connection::addListingPage(const VLAmazonS3ListingPage &page)
{
    // Files are appended without a search; only folders are compared with what is already
    // collected, including entries from earlier pages. A folder "x" that turns up twice is
    // therefore listed once, at the place where it first appeared.
    for (const QVariantMap &entry : page.entries) {
        // A folder can be both a marker object and the prefix of deeper keys.
        const bool isListedFolder =
            entry.value(VLRemoteFile::FileTypeKey) == VLRemoteFile::FileTypeDirectory &&
            std::any_of(m_listedEntries.cbegin(), m_listedEntries.cend(), [&](const QVariantMap &listed) {
                return listed.value(VLRemoteFile::FileTypeKey) == VLRemoteFile::FileTypeDirectory &&
                       listed.value(VLRemoteFile::FilenameKey) == entry.value(VLRemoteFile::FilenameKey);
            });
        if (!isListedFolder)
            m_listedEntries.append(entry);
    }
}

bool VLAmazonS3Connection::createDirectoryAtPath(const QString &folderPath, VLError *)
{
    setConnectionMode(CreatingDirectoryMode);
    m_operation = beginOperation();
    setPath(folderPath);
    whenLocationKnown([this] {
        // The key of a folder ends with "/", sent encoded so that it stays part of the key.
        const QString key = objectKeyForPath(path());
        // S3 has no real folders: an empty object whose key ends with a slash stands for one.
        // Folder "img/new" is sent with the path "/img/new%2F" if the bucket's name is part of the
        // host.
        QUrl url = bucketURL(amazonS3Server().bucket(), endpointForServer(),
                             VLAmazonS3Encoding::amazonS3PathEncodedString(key) + QStringLiteral("%2F"));
        VLURLRequest request(url);
        // Set before signing, since the method is part of what the signature covers.
        request.method = "PUT";
        addAuthenticationDetailsToRequest(request);
        startRequest(request, [this, url](const QByteArray &data, const VLURLResponse &response) {
            VLError error;
            if (!checkResponse(response, data, url, &error)) {
                reportErrorToDelegate(error);
                return;
            }
            // After the folder is created its contents are listed under the same operation number.
            // The delegate therefore learns of success through connectionDidRetrieveFileList, and
            // it is the listing that ends the operation.
            setConnectionMode(ListingMode);
            m_listedEntries.clear();
            m_listingPrefix = objectKeyForPath(path());
            if (!m_listingPrefix.isEmpty())
                m_listingPrefix += u'/';
            listFilesWithNextMarker({});
        });
    });
    return true;
}

// MARK: Uploads

bool VLAmazonS3Connection::writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error)
{
    setConnectionMode(WritingMode);
    // Nothing has begun at this point, so the caller learns of the problem through false and the
    // error argument, without any delegate call.
    if (files.isEmpty()) {
        VLError::set(error, VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                                     s3Translated("There are no files to upload.")));
        return false;
    }
    setFilesToWrite(files);
    const bool locationKnown = amazonS3Server().bucketLocationRetrieved() || amazonS3Server().bucket().isEmpty();
    // A missing first file is returned directly only if the region is known. Otherwise the lookup
    // comes first, and writeFile finds the missing file afterwards and has it reported to the
    // delegate.
    if (locationKnown && !QFileInfo(files.first()->localFilename).isFile()) {
        VLError::set(error, VLError::fromErrno(ENOENT, s3Translated("The file \u201C%1\u201D cannot be read.")
                                                           .arg(files.first()->localFilename)));
        return false;
    }
    m_operation = beginOperation();
    // Upload requests go through runTask, which does not announce the connection, so it is done
    // once here for the whole batch.
    deliver(m_operation, Delivery::Post, Ending::No,
            [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidOpen(c); });
    // Only the first file is started here; uploadDidComplete brings on each of the others when the
    // one before it is done.
    whenLocationKnown([this, first = files.first()] {
        VLError startError;
        if (!writeFile(first, &startError))
            reportErrorToDelegate(startError);
    });
    return true;
}

// Prepares one file and returns before it is sent. False means that nothing was started and leaves
// the reporting to the caller, which is writeFiles for the first file and uploadDidComplete for
// the later ones.
bool VLAmazonS3Connection::writeFile(const VLUploadDictionaryPointer &file, VLError *error)
{
    setConnectionMode(WritingMode);
    setCurrentFileValue(file);
    setPath(file->serverFilePath);
    writeLineToLog(VLLog::format(s3Translated("Writing file: %@"), {file->serverFilePath}));
    // Tested again for each file, because a later one may have vanished while those before it were
    // being sent.
    if (!QFileInfo(file->localFilename).isFile()) {
        VLError::set(error, VLError::fromErrno(ENOENT, s3Translated("The file \u201C%1\u201D cannot be read.")
                                                           .arg(file->localFilename)));
        return false;
    }
    const QUrl url = bucketURL(amazonS3Server().bucket(), endpointForServer(),
                               VLAmazonS3Encoding::amazonS3PathEncodedString(objectKeyForPath(file->serverFilePath)));
    writeLineToLog(QStringLiteral("PUT ") + url.toString());

    // Reading a whole file for its digest takes long for large media: off the main thread, and stopped by a
    // cancel. The request is built and sent on main once the digest is known.
    m_uploadInProgress = true;
    // The channel lets the worker ask whether the operation has ended without touching the
    // connection, which may be destroyed while the file is being read.
    const DeliveryChannel channel = deliveryChannel();
    const quint64 operation = m_operation;
    std::weak_ptr<VLServerConnection> weakConnection = weak_from_this();
    QThreadPool::globalInstance()->start([channel, operation, weakConnection, file, url, debug = debugMode()] {
        const VLAmazonS3ContentMD5::Result digest = VLAmazonS3ContentMD5::generateMD5SumForFile(
            file->localFilename, [&] { return channel.hasOperationEnded(operation); });
        if (debug)
            VLLog::log("Content-MD5 of %@: %@", file->localFilename, QString::fromLatin1(digest.contentMD5));
        // The connection is used only back on the main thread, and only if it still exists and the
        // operation has not ended. Cancelling during the hashing thus means that no request is
        // made.
        VLMainQueue::post([weakConnection, operation, file, url, digest] {
            const std::shared_ptr<VLServerConnection> alive = weakConnection.lock();
            auto *connection = static_cast<VLAmazonS3Connection *>(alive.get());
            if (connection && !connection->hasOperationEnded(operation))
                connection->startUpload(file, url, digest.contentMD5, digest.length);
        });
    });
    return true;
}

void VLAmazonS3Connection::startUpload(const VLUploadDictionaryPointer &file, const QUrl &url,
                                       const QByteArray &contentMD5, qint64 hashedLength)
{
    // Opened to find out whether the file can be read and how long it is now. The request itself
    // gets the path, not this handle.
    QFile localFile(file->localFilename);
    if (!localFile.open(QIODevice::ReadOnly)) {
        reportErrorToDelegate(VLError::fromErrno(
            QFileInfo::exists(file->localFilename) ? EACCES : ENOENT,
            s3Translated("The file \u201C%1\u201D cannot be read.").arg(file->localFilename)));
        return;
    }
    // The digest must describe the bytes sent: a file changed since it was read would be stored damaged.
    if (!contentMD5.isEmpty() && localFile.size() != hashedLength) {
        // Only the length is compared: 1,000 bytes hashed and 1,200 found now stops the upload. A
        // change that keeps the length is left to S3, which checks the received body against
        // Content-MD5.
        reportErrorToDelegate(VLError::withDescription(
            VLAmazonS3ConnectionErrorDomain, 10001,
            s3Translated("The file \u201C%1\u201D changed while it was being read.").arg(file->localFilename)));
        return;
    }
    VLAmazonS3Headers headers;
    if (!contentMD5.isEmpty())
        headers.append({QByteArrayLiteral("Content-Md5"), contentMD5});
    // Goes by the file name's extension without reading the content, so "photo.png" gives
    // "image/png". An unknown extension sends no Content-Type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file->localFilename, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
        headers.append({QByteArrayLiteral("Content-Type"), type.name().toUtf8()});
    headers.append({QByteArrayLiteral("Content-Length"), QByteArray::number(localFile.size())});
    // Makes the uploaded object readable by anyone.
    headers.append({QByteArrayLiteral("x-amz-acl"), QByteArrayLiteral("public-read")});
    // The signer gets an empty body because the content comes from the file named in the next
    // line. The headers must be complete by now, since they are handed over to be signed.
    VLURLRequest request = signedRequest("PUT", url, headers, {}, bucketLocationForRequests(), true, false);
    request.bodyFilePath = file->localFilename;
    if (debugMode())
        VLLog::log("Headers: %@", s3HeadersText(request.headers));

    deliver(m_operation, Delivery::Post, Ending::No, [file](VLServerConnection &c, VLServerConnectionDelegate &d) {
        d.connectionWillStartUploadingFile(c, file);
    });
    // The operation may have ended since the digest arrived, for instance through a cancel; in
    // that case no task may be started.
    if (hasOperationEnded(m_operation))
        return;
    m_currentUploadTask = runTask(request, [this, url](const QByteArray &data, const VLURLResponse &response) {
        uploadDidComplete(data, response, url);
    });
    if (!m_currentUploadTask)
        return;
    // Progress is tied to this task and operation, so that a finished upload cannot report on
    // behalf of the next. The block given here does no more than write the debug log.
    reportUploadProgressOfTask(m_currentUploadTask, m_operation, [this](qint64 length, qint64 sent, qint64 total) {
        if (debugMode())
            VLLog::log("Bytes Sent: %ld Total Bytes Sent: %ld Total Bytes Expected To Send: %ld", length, sent, total);
    });
}

void VLAmazonS3Connection::uploadDidComplete(const QByteArray &data, const VLURLResponse &response, const QUrl &url)
{
    // Cleared before anything else, so that neither the error path nor the start of the next file
    // leaves a pointer to a finished task.
    m_currentUploadTask = nullptr;
    VLError error;
    if (!checkResponse(response, data, url, &error)) {
        reportErrorToDelegate(error);
        // S3 stated why it refused the object: the rest of the body is not worth sending.
        if (error.domain() == VLAmazonS3ConnectionErrorDomain)
            writeLineToLog(s3Translated("Upload cancelled."));
        return;
    }
    // Cleared only after the last file and before its completion is announced: a cancel between
    // two files still counts as stopping an upload, one after the last does not.
    if (!nextFileToWrite())
        m_uploadInProgress = false;
    // Completes the current file and, if there is another, starts it through the given block. An
    // error returned here concerns that next file, not the one just stored.
    const VLError startError = finishFileAndWriteNext(
        m_operation, [this](const VLUploadDictionaryPointer &next, VLError *e) { return writeFile(next, e); });
    // A next file that cannot be read ends the whole operation: with files A, B and C and B
    // missing, A stays on the server and C is not tried.
    if (!startError.isNull())
        reportErrorToDelegate(startError);
}

void VLAmazonS3Connection::cancel()
{
    if (m_uploadInProgress)
        writeLineToLog(s3Translated("Upload cancelled."));
    m_uploadInProgress = false;
    // There is no session if no request has been made yet, as while the first file is being
    // hashed. In that case ending the operation below is what stops the worker.
    if (m_session) {
        m_session->invalidateAndCancel();
        // The cancelled tasks still complete later, inside the session: it must outlive this call.
        m_session.release()->deleteLater();
    }
    // Ends the operation, so replies and digests that still arrive are dropped. The next request
    // gets a fresh session, because releasing the old one left the member empty.
    deliver(m_operation, Delivery::Post, Ending::Yes,
            [](VLServerConnection &c, VLServerConnectionDelegate &d) { d.connectionDidCancel(c); });
}
