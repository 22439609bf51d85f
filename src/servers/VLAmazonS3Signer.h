#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// Header names and values in the order they were set; names are compared without regard to case.
using VLAmazonS3Headers = QList<std::pair<QByteArray, QByteArray>>;

// What one AWS Signature Version 4 signature covers.
struct VLAmazonS3SigningRequest
{
    QByteArray method;
    QUrl url;
    // Every header here is signed, and the request must carry exactly these.
    VLAmazonS3Headers headers;
    // The lower-case hexadecimal SHA-256 of the body, or "UNSIGNED-PAYLOAD".
    QByteArray payloadHash;
    QDateTime instant;
    QString region;
    QString accessKeyID;
    QString secretAccessKey;
};

// The intermediate texts of a signature, kept for logging and for checking against published examples.
struct VLAmazonS3Signature
{
    QByteArray canonicalRequest;
    QByteArray stringToSign;
    QByteArray credentialScope;
    QByteArray signedHeaders;
    QByteArray signature;
    QByteArray authorization;
};

// AWS Signature Version 4 ("AWS4-HMAC-SHA256") for the service "s3": a pure core that turns a request into
// its signature, and the header preparation around it. Keeps no state; any thread.
class VLAmazonS3Signer
{
public:
    static const QByteArray UnsignedPayload;

    static VLAmazonS3Signature sign(const VLAmazonS3SigningRequest &request);

    // Adds what S3 needs to the headers and signs them all: Host (the URL's host when missing), Content-Type
    // ("binary/octet-stream" when missing), x-amz-content-sha256 (the body's SHA-256, or "UNSIGNED-PAYLOAD"
    // without signPayload), X-Amz-Date, Content-Md5 (with includeMD5Checksum, for a body, when missing) and
    // Authorization. Answers the whole set; fills signature when given.
    static VLAmazonS3Headers authenticationDetails(const VLAmazonS3Headers &headers, const QUrl &url,
                                                   const QByteArray &method, const QByteArray &body,
                                                   const QString &region, bool includeMD5Checksum,
                                                   bool signPayload, const QString &accessKeyID,
                                                   const QString &secretAccessKey, const QDateTime &now,
                                                   VLAmazonS3Signature *signature = nullptr);

    // "/" and the URL's decoded path, path-encoded; a folder key keeps its final "/".
    static QString canonicalURI(const QUrl &url);
    // The decoded query parameters, query-encoded, sorted by name, "name=value" joined with "&".
    static QString canonicalQueryString(const QUrl &url);
    // "20130524T000000Z" and "20130524" of the instant, in UTC.
    static QByteArray timeStamp(const QDateTime &instant);
    static QByteArray dateStamp(const QDateTime &instant);

    static QByteArray sha256Hex(const QByteArray &data);
    static QByteArray md5Base64(const QByteArray &data);
    // The value of the header, compared without regard to case; empty when absent.
    static QByteArray headerValue(const VLAmazonS3Headers &headers, const QByteArray &name);
};
