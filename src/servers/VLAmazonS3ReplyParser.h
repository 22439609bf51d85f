#pragma once

#include "platform/VLError.h"
#include "servers/VLServerConnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The error domain of S3 replies: 10001 for an error the service or its listing states, 10002 for a
// missing answer.
inline const QString VLAmazonS3ConnectionErrorDomain = QStringLiteral("VLAmazonS3ConnectionErrorDomain");

// One page of an object listing, its entries relative to the listed folder.
struct VLAmazonS3ListingPage
{
    VLRemoteFileList entries;
    bool isTruncated = false;
    // Where the next page starts: the reply's NextMarker, else the last key or folder prefix of the page.
    QString nextMarker;
};

// Reads the XML bodies S3 answers with. Elements are found by name in the document's default namespace,
// whichever URI that is. Pure functions; any thread.
namespace VLAmazonS3ReplyParser {

// The text of the first Error/Message of an error body; empty for an empty body, a body that is not XML
// (its parse error in parseError) or one without a message.
QString errorMessageInData(const QByteArray &data, VLError *parseError = nullptr);
// The Error/Code and Error/Region of an error body; empty when absent.
QString errorFieldInData(const QByteArray &data, const QString &field);
// The LocationConstraint of a location reply ("" for us-east-1), none when the body holds none.
std::optional<QString> locationConstraintInData(const QByteArray &data);
// The buckets of a bucket list: "name" and, when it parses, "dateCreated". False with the parser's error.
bool bucketsFromData(const QByteArray &data, QList<QVariantMap> *buckets, VLError *error);
// One page of a ListObjects reply made with the "/" delimiter: files and marker objects of the folder
// from Contents, folders from CommonPrefixes. False with the parser's error.
bool listingPageFromData(const QByteArray &data, VLAmazonS3ListingPage *page, VLError *error);
// A date as S3 writes it ("2009-10-12T17:50:30.000Z"), in UTC; invalid when it does not parse.
QDateTime dateFromString(const QString &text);

} // namespace VLAmazonS3ReplyParser
