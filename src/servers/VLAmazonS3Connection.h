#pragma once

#include "platform/VLURLRequest.h"
#include "servers/VLAmazonS3ReplyParser.h"
#include "servers/VLAmazonS3Signer.h"
#include "servers/VLServerConnection.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class VLAmazonS3Server;
class VLURLSession;
class VLURLSessionTask;
struct VLURLResponse;

// The connection for Amazon S3 records: lists the account's buckets, finds a bucket's region, creates
// buckets, lists a folder page by page, creates folders and uploads publicly readable objects, every request
// signed with Signature Version 4 and sent over verified TLS through one URL session on the main thread.
//
// Bucket-level requests go to the bucket's own host under its region's endpoint; a bucket whose name holds
// a dot (which no S3 certificate covers as a host) is addressed by path below the endpoint instead. The
// record's region fields are looked up once before the first request about its bucket.
//
// Delegate calls: connectionDidOpen for every request sent; for an upload willStart, progress and
// didFinishUploadingFile per file, then connectionDidFinishUploading; VLAmazonS3ConnectionDelegate's
// messages for buckets. Failures carry VLURLError's domain for transport faults and statuses, and
// VLAmazonS3ConnectionErrorDomain for errors S3 states.
class VLAmazonS3Connection : public VLServerConnection
{
public:
    // With a requestOrigin (https, host and port), every request is sent there while its signed Host header
    // still names the S3 endpoint: for a local test server. Without one, the default request origin applies.
    explicit VLAmazonS3Connection(const std::shared_ptr<VLAmazonS3Server> &server, const QUrl &requestOrigin = {});
    ~VLAmazonS3Connection() override;

    // The one place where a local S3-compatible server is named (a test server on loopback): while it is
    // set, every connection made without an origin of its own (those of initWithServer: the publish job's,
    // the server browser's and the bucket panel's) sends its requests there. None by default, and nothing
    // else sets it: neither a user setting nor the environment. Safe from any thread; a connection reads it
    // once, when made.
    static void setDefaultRequestOrigin(const QUrl &origin);
    static QUrl defaultRequestOrigin();

    // The region of a location number, none outside the table.
    static QString regionForLocation(quint64 location);
    // The endpoint host of a location number or of a region: the global host for us-east-1, "s3.", the
    // region and the service's domain (the China partition's domain for cn-* regions) for the others.
    static QString endpointForLocation(quint64 location);
    static QString endpointForRegion(const QString &region);
    // The region that signs requests for the record's bucket: the region S3 reported, else the table's.
    QString bucketLocationForRequests() const;
    // The endpoint host of the record's bucket, from the same region.
    QString endpointForServer() const;

    // The signed header set for a request (see VLAmazonS3Signer::authenticationDetails), with the record's
    // keys and the current time; logs the signing steps in debug mode, the signature redacted.
    VLAmazonS3Headers authenticationDetailsForHTTPRequestHeaders(const VLAmazonS3Headers &headers, const QUrl &url,
                                                                 const QByteArray &method, const QByteArray &body,
                                                                 const QString &bucketLocation,
                                                                 bool includeMD5Checksum, bool signRequest) const;
    // Signs the request's own headers, URL, method and body for the bucket's region, replacing its headers.
    void addAuthenticationDetailsToRequest(VLURLRequest &request) const;
    // A signed GET of the URL.
    VLURLRequest requestWithURL(const QUrl &url) const;

    void getBuckets();
    // Creates the bucket at a location number; needs no bucket of the record's own.
    void createBucket(const QString &name, quint64 location);
    // Finds the region of the record's bucket and records it; the completion gets the error, or none.
    void getBucketLocation(std::function<void(const VLError &)> completion);

    bool listFilesAtPath(const QString &path, VLError *error) override;
    bool createDirectoryAtPath(const QString &path, VLError *error) override;
    // NO with 10001 for an empty array, or the file-system error when the first local file cannot be
    // found while the bucket's region is known.
    bool writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error) override;
    // Ends every request at once with connectionDidCancel; nothing of the operation follows.
    void cancel() override;

    // Whether the running operation is the bucket list (it stays set when the listing failed).
    bool listingAllBuckets() const { return m_listingAllBuckets; }
    bool creatingNewBucket() const { return m_creatingNewBucket; }
    QString nameOfNewBucket() const { return m_nameOfNewBucket; }

private:
    using ReplyHandler = std::function<void(const QByteArray &, const VLURLResponse &)>;

    VLAmazonS3Server &amazonS3Server() const;
    // Runs then at once when the bucket's region is known (or there is no bucket), else after looking it up.
    void whenLocationKnown(std::function<void()> then);
    // A URL below the bucket: the encoded key path without its first "/", and the encoded query.
    QUrl bucketURL(const QString &bucket, const QString &endpoint, const QString &encodedKeyPath,
                   const QString &encodedQuery = {}) const;
    // The object key of a remote path: its components without the first one equal to the bucket's name.
    QString objectKeyForPath(const QString &path) const;
    VLURLRequest signedRequest(const QByteArray &method, const QUrl &url, const VLAmazonS3Headers &headers,
                               const QByteArray &body, const QString &region, bool includeMD5Checksum,
                               bool signRequest) const;

    void listFilesWithNextMarker(const QString &marker);
    void addListingPage(const VLAmazonS3ListingPage &page);
    bool writeFile(const VLUploadDictionaryPointer &file, VLError *error);
    void startUpload(const VLUploadDictionaryPointer &file, const QUrl &url, const QByteArray &contentMD5,
                     qint64 hashedLength);
    void uploadDidComplete(const QByteArray &data, const VLURLResponse &response, const QUrl &url);

    // Logs and sends a request, then tells the delegate the connection is open.
    void startRequest(const VLURLRequest &request, ReplyHandler handler);
    // Sends the request; the handler gets the reply unless the transfer failed (reported) or the operation
    // ended meanwhile.
    VLURLSessionTask *runTask(const VLURLRequest &request, ReplyHandler handler);
    // The reply checks: an S3 error body fails with 10001 (and logs it), then a status other than 200 and 201
    // with the status error.
    bool checkForErrorsInData(const QByteArray &data, VLError *error) const;
    bool checkResponse(const VLURLResponse &response, const QByteArray &data, const QUrl &url, VLError *error) const;
    void reportErrorToDelegate(const VLError &error);
    VLURLSession &session();

    QUrl m_requestOrigin;
    std::unique_ptr<VLURLSession> m_session;
    QPointer<VLURLSessionTask> m_currentUploadTask;
    quint64 m_operation = 0;
    bool m_listingAllBuckets = false;
    bool m_creatingNewBucket = false;
    QString m_nameOfNewBucket;
    VLRemoteFileList m_listedEntries;
    QString m_listingPrefix;
    bool m_uploadInProgress = false;
};
