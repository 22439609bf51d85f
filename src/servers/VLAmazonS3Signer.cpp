/*
 * Turns an S3 request into an AWS Signature Version 4 signature. authenticationDetails completes
 * the headers, passes them to sign and appends the resulting Authorization header. sign builds
 * three texts in turn: the canonical request, the string to sign, which contains the hash of the
 * first, and the authorization value. The server repeats the same computation, so a difference of
 * one byte in encoding, order or line breaks makes it reject the request.
 */
#include "VLAmazonS3Signer.h"

#include "servers/VLAmazonS3Encoding.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Qt takes the message first and the key second, the reverse of this function. The result is the
// raw 32 bytes, which sign feeds in as the next key.
QByteArray s3HMAC(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// Outer white space removed, every run of spaces inside made one space.
QByteArray s3CanonicalHeaderValue(const QByteArray &value)
{
    const QByteArray trimmed = value.trimmed();
    QByteArray collapsed;
    collapsed.reserve(trimmed.size());
    for (const char c : trimmed) {
        // Just the space character is collapsed: "a   b" becomes "a b", while a tab inside the
        // value stays.
        if (c == ' ' && collapsed.endsWith(' '))
            continue;
        collapsed += c;
    }
    return collapsed;
}

bool s3HasHeader(const VLAmazonS3Headers &headers, const QByteArray &name)
{
    // A header present with an empty value counts as missing, so authenticationDetails fills it
    // in.
    return !VLAmazonS3Signer::headerValue(headers, name).isEmpty();
}

void s3SetHeader(VLAmazonS3Headers &headers, const QByteArray &name, const QByteArray &value)
{
    // Replaces the first match in place, keeping its position and the spelling of its name, so
    // that filling in an empty header does not add a second one.
    for (auto &[existing, existingValue] : headers)
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            existingValue = value;
            return;
        }
    headers.append({name, value});
}

} // namespace

const QByteArray VLAmazonS3Signer::UnsignedPayload = QByteArrayLiteral("UNSIGNED-PAYLOAD");

QByteArray VLAmazonS3Signer::headerValue(const VLAmazonS3Headers &headers, const QByteArray &name)
{
    for (const auto &[existing, value] : headers)
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QByteArray VLAmazonS3Signer::sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray VLAmazonS3Signer::md5Base64(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64();
}

QByteArray VLAmazonS3Signer::timeStamp(const QDateTime &instant)
{
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QByteArray::fromStdString(QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", date.year(), date.month(),
                                                       date.day(), time.hour(), time.minute(), time.second())
                                         .toStdString());
}

QByteArray VLAmazonS3Signer::dateStamp(const QDateTime &instant)
{
    // Cut from the time stamp so that both give the same UTC day, as the credential scope and the
    // string to sign must agree.
    return timeStamp(instant).left(8);
}

QString VLAmazonS3Signer::canonicalURI(const QUrl &url)
{
    // Decoding before encoding keeps an escape in the URL from being escaped twice: "%20" becomes
    // a space and then "%20" again, not "%2520". An empty path becomes "/".
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return VLAmazonS3Encoding::amazonS3PathEncodedString(path);
}

QString VLAmazonS3Signer::canonicalQueryString(const QUrl &url)
{
    QList<std::pair<QString, QString>> parameters;
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        parameters.append({VLAmazonS3Encoding::amazonS3QueryEncodedString(name),
                           VLAmazonS3Encoding::amazonS3QueryEncodedString(value)});
    // Sorted after encoding, as the signature standard orders the encoded names. Pairs with the
    // same name are ordered by value, and a parameter without a value still gets its "=".
    std::sort(parameters.begin(), parameters.end());
    QStringList pairs;
    for (const auto &[name, value] : parameters)
        pairs << name + u'=' + value;
    return pairs.join(u'&');
}

VLAmazonS3Signature VLAmazonS3Signer::sign(const VLAmazonS3SigningRequest &request)
{
    VLAmazonS3Signature result;
    QList<std::pair<QByteArray, QByteArray>> canonicalHeaders;
    // Names are lowered before the sort, since upper-case letters would otherwise sort ahead of
    // lower-case ones and give an order the server does not use.
    for (const auto &[name, value] : request.headers)
        canonicalHeaders.append({name.toLower(), s3CanonicalHeaderValue(value)});
    std::sort(canonicalHeaders.begin(), canonicalHeaders.end());
    QByteArray headerLines;
    QByteArrayList names;
    for (const auto &[name, value] : canonicalHeaders) {
        headerLines += name + ':' + value + '\n';
        names << name;
    }
    result.signedHeaders = names.join(';');
    // headerLines already ends in a line break, so the one added after it makes the blank line
    // that the format requires before the signed names.
    result.canonicalRequest = request.method + '\n' + canonicalURI(request.url).toUtf8() + '\n' +
                              canonicalQueryString(request.url).toUtf8() + '\n' + headerLines + '\n' +
                              result.signedHeaders + '\n' + request.payloadHash;

    const QByteArray date = dateStamp(request.instant);
    const QByteArray region = request.region.toUtf8();
    result.credentialScope = date + '/' + region + "/s3/aws4_request";
    result.stringToSign = "AWS4-HMAC-SHA256\n" + timeStamp(request.instant) + '\n' + result.credentialScope +
                          '\n' + sha256Hex(result.canonicalRequest);

    // Derives the signing key in four steps, each raw result being the key of the next. Date,
    // region, service and terminator must match the credential scope in value and order;
    // hexadecimal appears just in the final signature.
    QByteArray key = s3HMAC("AWS4" + request.secretAccessKey.toUtf8(), date);
    key = s3HMAC(key, region);
    key = s3HMAC(key, "s3");
    key = s3HMAC(key, "aws4_request");
    result.signature = s3HMAC(key, result.stringToSign).toHex();
    result.authorization = "AWS4-HMAC-SHA256 Credential=" + request.accessKeyID.toUtf8() + '/' +
                           result.credentialScope + ", SignedHeaders=" + result.signedHeaders +
                           ", Signature=" + result.signature;
    return result;
}

VLAmazonS3Headers VLAmazonS3Signer::authenticationDetails(const VLAmazonS3Headers &headers, const QUrl &url,
                                                          const QByteArray &method, const QByteArray &body,
                                                          const QString &region, bool includeMD5Checksum,
                                                          bool signPayload, const QString &accessKeyID,
                                                          const QString &secretAccessKey, const QDateTime &now,
                                                          VLAmazonS3Signature *signature)
{
    VLAmazonS3Headers signedHeaders = headers;
    // toAce gives the ASCII form of an international host name, fit for a header.
    if (!s3HasHeader(signedHeaders, "Host"))
        s3SetHeader(signedHeaders, "Host", QUrl::toAce(url.host()));
    if (!s3HasHeader(signedHeaders, "Content-Type"))
        s3SetHeader(signedHeaders, "Content-Type", "binary/octet-stream");
    // The same value goes into the header and into the canonical request, which must agree.
    const QByteArray payloadHash = signPayload ? sha256Hex(body) : UnsignedPayload;
    s3SetHeader(signedHeaders, "x-amz-content-sha256", payloadHash);
    s3SetHeader(signedHeaders, "X-Amz-Date", timeStamp(now));
    if (includeMD5Checksum && !body.isEmpty() && !s3HasHeader(signedHeaders, "Content-Md5"))
        s3SetHeader(signedHeaders, "Content-Md5", md5Base64(body));

    // Signed after the last header is set, because a header changed later would no longer match
    // the signature. The braces fill VLAmazonS3SigningRequest by position, so the order here
    // follows its fields.
    const VLAmazonS3Signature result =
        sign({method, url, signedHeaders, payloadHash, now, region, accessKeyID, secretAccessKey});
    // Added after signing, since the signature cannot cover the header that carries it.
    signedHeaders.append({QByteArrayLiteral("Authorization"), result.authorization});
    if (signature)
        *signature = result;
    return signedHeaders;
}
