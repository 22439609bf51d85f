/*
 * Turns the XML bodies of S3 replies into strings, bucket maps and listing pages. Each call that
 * reads a body parses it afresh in strict mode and then walks down by element name, so no state
 * passes between calls. Optional fields that are missing or do not parse are left out of an entry,
 * while a missing container element fails the whole bucket list or listing page. Creation and
 * modification dates go through dateFromString.
 */
#include "VLAmazonS3ReplyParser.h"

#include "platform/VLXML.h"

#include <QTimeZone>

namespace {

std::optional<VLXMLDocument> s3DocumentOfData(const QByteArray &data, VLError *error)
{
    return VLXMLDocument::documentWithData(data, VLXMLDocument::Strict, error);
}

// A missing child and an empty one both read as an empty string. Where the difference matters, the
// caller has to test the element itself, as locationConstraintInData does.
QString s3ChildText(const VLXMLElement &element, const QString &name)
{
    const VLXMLElement child = element.firstChildForName(name);
    return child ? child.stringValue() : QString();
}

} // namespace

QString VLAmazonS3ReplyParser::errorMessageInData(const QByteArray &data, VLError *parseError)
{
    // Returns before the parser runs, so an empty body leaves parseError untouched and does not
    // count as malformed XML.
    if (data.isEmpty())
        return {};
    const std::optional<VLXMLDocument> document = s3DocumentOfData(data, parseError);
    return document ? s3ChildText(document->firstChildForName(QStringLiteral("Error")), QStringLiteral("Message"))
                    : QString();
}

QString VLAmazonS3ReplyParser::errorFieldInData(const QByteArray &data, const QString &field)
{
    const std::optional<VLXMLDocument> document = s3DocumentOfData(data, nullptr);
    return document ? s3ChildText(document->firstChildForName(QStringLiteral("Error")), field) : QString();
}

std::optional<QString> VLAmazonS3ReplyParser::locationConstraintInData(const QByteArray &data)
{
    const std::optional<VLXMLDocument> document = s3DocumentOfData(data, nullptr);
    if (!document)
        return std::nullopt;
    const VLXMLElement location = document->firstChildForName(QStringLiteral("LocationConstraint"));
    if (!location)
        return std::nullopt;
    // An element without text gives an engaged optional holding "", which callers must keep apart
    // from nullopt, the result when there is no answer at all.
    return location.stringValue().trimmed();
}

bool VLAmazonS3ReplyParser::bucketsFromData(const QByteArray &data, QList<QVariantMap> *buckets, VLError *error)
{
    const std::optional<VLXMLDocument> document = s3DocumentOfData(data, error);
    if (!document)
        return false;
    // The chain relies on a null element returning null for its own children, so the one test
    // below covers a missing root as well as missing Buckets.
    const VLXMLElement list = document->firstChildForName(QStringLiteral("ListAllMyBucketsResult"))
                                  .firstChildForName(QStringLiteral("Buckets"));
    if (!list) {
        VLError::set(error, VLError::withDescription(VLXMLDocument::ErrorDomain, 0,
                                                     QStringLiteral("The list of buckets has no Buckets element.")));
        return false;
    }
    // Cleared only after both checks, so a failed call leaves the caller's list as it was.
    buckets->clear();
    for (const VLXMLElement &bucket : list.childElementsNamed(QStringLiteral("Bucket"))) {
        QVariantMap entry{{QStringLiteral("name"), s3ChildText(bucket, QStringLiteral("Name"))}};
        const QDateTime created = dateFromString(s3ChildText(bucket, QStringLiteral("CreationDate")));
        if (created.isValid())
            entry.insert(QStringLiteral("dateCreated"), created);
        buckets->append(entry);
    }
    return true;
}

bool VLAmazonS3ReplyParser::listingPageFromData(const QByteArray &data, VLAmazonS3ListingPage *page,
                                                VLError *error)
{
    const std::optional<VLXMLDocument> document = s3DocumentOfData(data, error);
    if (!document)
        return false;
    const VLXMLElement result = document->firstChildForName(QStringLiteral("ListBucketResult"));
    if (!result) {
        VLError::set(error, VLError::withDescription(VLXMLDocument::ErrorDomain, 0,
                                                     QStringLiteral("The listing has no ListBucketResult element.")));
        return false;
    }
    // Names are cut from keys by this prefix's length, so it must end with the slash: "photos"
    // becomes "photos/", and "photos/a.jpg" then yields "a.jpg" instead of "/a.jpg".
    QString prefix = s3ChildText(result, QStringLiteral("Prefix"));
    if (!prefix.isEmpty() && !prefix.endsWith(u'/'))
        prefix += u'/';

    *page = VLAmazonS3ListingPage();
    QString lastKey;
    for (const VLXMLElement &contents : result.childElementsNamed(QStringLiteral("Contents"))) {
        const QString key = s3ChildText(contents, QStringLiteral("Key"));
        // Recorded before the filter below, so that skipped keys still move the paging marker
        // forward.
        lastKey = key;
        // With prefix "a/", key "a/" leaves nothing and is skipped as the listed folder itself,
        // "a/b/" leaves "b/" and becomes folder "b", "a/c.txt" is a file, and "a/b/c.txt" is
        // skipped as it lies deeper.
        const QString rest = key.mid(prefix.size());
        const bool isFolder = rest.endsWith(u'/') && rest.count(u'/') == 1;
        if (rest.isEmpty() || (!isFolder && rest.contains(u'/')))
            continue;
        QVariantMap entry;
        if (isFolder) {
            entry.insert(VLRemoteFile::FilenameKey, rest.chopped(1));
            entry.insert(VLRemoteFile::FileTypeKey, VLRemoteFile::FileTypeDirectory);
        } else {
            entry.insert(VLRemoteFile::FilenameKey, rest);
            entry.insert(VLRemoteFile::FileTypeKey, VLRemoteFile::FileTypeRegular);
        }
        const QDateTime modified = dateFromString(s3ChildText(contents, QStringLiteral("LastModified")));
        if (modified.isValid())
            entry.insert(VLRemoteFile::DateModifiedKey, modified);
        // An unreadable size is omitted rather than stored as 0, which would look like an empty
        // file.
        bool sizeRead = false;
        const qint64 size = s3ChildText(contents, QStringLiteral("Size")).toLongLong(&sizeRead);
        if (sizeRead)
            entry.insert(VLRemoteFile::FileSizeKey, size);
        page->entries.append(entry);
    }
    for (const VLXMLElement &common : result.childElementsNamed(QStringLiteral("CommonPrefixes"))) {
        const QString folderPrefix = s3ChildText(common, QStringLiteral("Prefix"));
        // Files and folder prefixes arrive as separate lists, so the later of the two ends the
        // page: after last key "a/m.txt", the prefix "a/z/" moves the marker on, while "a/b/" does
        // not.
        lastKey = std::max(lastKey, folderPrefix);
        const QString rest = folderPrefix.mid(prefix.size());
        // The size test drops a folder with an empty name: "a//" under "a/" leaves only "/".
        if (!rest.endsWith(u'/') || rest.count(u'/') != 1 || rest.size() < 2)
            continue;
        page->entries.append({{VLRemoteFile::FilenameKey, rest.chopped(1)},
                              {VLRemoteFile::FileTypeKey, VLRemoteFile::FileTypeDirectory}});
    }
    page->isTruncated = s3ChildText(result, QStringLiteral("IsTruncated")) == QLatin1String("true");
    const QString nextMarker = s3ChildText(result, QStringLiteral("NextMarker"));
    page->nextMarker = nextMarker.isEmpty() ? lastKey : nextMarker;
    return true;
}

QDateTime VLAmazonS3ReplyParser::dateFromString(const QString &text)
{
    // Read field by field: a parse in local time could fall into a daylight-saving gap.
    if (text.size() != 24 || text.at(10) != u'T' || !text.endsWith(u'Z'))
        return {};
    // The 24 characters split into 10 for the date, "T", 12 for the time with milliseconds, and
    // "Z".
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 12), QStringLiteral("HH:mm:ss.zzz"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}
