/*
 * Turns the XML answer to a folder listing into one map for each direct child of the listed
 * folder. For each response element, the properties of its successful propstats are gathered
 * first, then its href decides whether the entry belongs to the folder. Both sides of that
 * comparison are decoded and cleaned, so different spellings of one path match. Entries are
 * appended to the caller's list as they are found, so those read before a malformed response stay
 * in it when the result is false.
 */
#include "VLWebDAVListingParser.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "platform/VLXML.h"
#include "publishing/VLPublishingErrors.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString DAVNamespace = QStringLiteral("DAV:");

bool isDAVElement(const VLXMLElement &element, const char *localName)
{
    return element.namespaceURI() == DAVNamespace && element.localName() == QLatin1String(localName);
}

// Looks at direct children only and returns a null element when none matches, which callers use as
// the test for absence.
VLXMLElement firstDAVChild(const VLXMLElement &element, const char *localName)
{
    for (const VLXMLElement &child : element.childElements()) {
        if (isDAVElement(child, localName))
            return child;
    }
    return {};
}

// The decoded path of an href, resolved against the listed address, without a trailing "/".
QString davNormalizedPath(const QUrl &url)
{
    // cleanPath drops the trailing slash and resolves "." and "..", so "/dav/docs/" becomes
    // "/dav/docs" while "/" stays. An address without a path comes out empty and is taken as the
    // root below.
    QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
    if (path.isEmpty())
        path = QStringLiteral("/");
    return path;
}

// "HTTP/1.1 200 OK": a 2xx status. A propstat without a status counts as found.
bool isSuccessfulPropstat(const VLXMLElement &propstat)
{
    const VLXMLElement status = firstDAVChild(propstat, "status");
    if (!status)
        return true;
    // simplified() folds runs of white space, so the code is the second part: "HTTP/1.1 404 Not
    // Found" gives "404", which is rejected.
    const QStringList parts = status.stringValue().simplified().split(u' ');
    return parts.size() >= 2 && parts.at(1).size() == 3 && parts.at(1).startsWith(u'2');
}

// Adds to what earlier propstats of the same response have left. isCollection can only turn true,
// so a plain content type never undoes a collection found before. A date or size that cannot be
// read leaves its key out of the entry.
void readDAVProperties(const VLXMLElement &prop, QVariantMap *entry, bool *isCollection, bool *hasType)
{
    for (const VLXMLElement &property : prop.childElements()) {
        if (property.namespaceURI() != DAVNamespace)
            continue;
        const QString name = property.localName();
        const QString value = property.stringValue().trimmed();
        if (name == QLatin1String("creationdate")) {
            const QDateTime date = VLXMLDateExtensions::dateFromISO8601String(value);
            if (date.isValid())
                entry->insert(VLRemoteFile::DateCreatedKey, date);
        } else if (name == QLatin1String("getlastmodified")) {
            const QDateTime date = VLXMLDateExtensions::dateFromRFC822String(value);
            if (date.isValid())
                entry->insert(VLRemoteFile::DateModifiedKey, date);
        } else if (name == QLatin1String("getcontenttype")) {
            *hasType = true;
            *isCollection = *isCollection || value == QLatin1String("httpd/unix-directory");
        } else if (name == QLatin1String("resourcetype")) {
            *hasType = true;
            *isCollection = *isCollection || !firstDAVChild(property, "collection").isNull();
        } else if (name == QLatin1String("getcontentlength")) {
            // toLongLong returns 0 for text it cannot read; the flag tells that apart from a file
            // that really has 0 bytes.
            bool isNumber = false;
            const qint64 size = value.toLongLong(&isNumber);
            if (isNumber && size >= 0)
                entry->insert(VLRemoteFile::FileSizeKey, size);
        }
    }
}

} // namespace

bool VLWebDAVListingParser::parseDirectoryListing(const QByteArray &body, const QUrl &listedURL,
                                                  VLRemoteFileList *entries, VLError *error)
{
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(body, error);
    if (!document)
        return false;
    const QString folder = davNormalizedPath(listedURL);
    // The slash at the end keeps siblings out: "/dav/docs2/a" does not start with "/dav/docs/".
    // The root already has its slash.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const VLXMLElement &response : document->rootElement().childElements()) {
        if (!isDAVElement(response, "response"))
            continue;
        bool hasProp = false;
        QVariantMap entry;
        bool isCollection = false;
        bool hasType = false;
        for (const VLXMLElement &propstat : response.childElements()) {
            if (!isDAVElement(propstat, "propstat"))
                continue;
            const VLXMLElement prop = firstDAVChild(propstat, "prop");
            // A prop counts even when its propstat failed, so a response whose properties were all
            // refused still gives an entry with its name.
            hasProp = hasProp || !prop.isNull();
            if (prop && isSuccessfulPropstat(propstat))
                readDAVProperties(prop, &entry, &isCollection, &hasType);
        }
        if (!hasProp) {
            VLError::set(error, VLError::withDescription(
                                    VLPublishingErrorDomain, VLPublishingErrorConnectionFailed,
                                    QCoreApplication::translate("VLWebDAVConnection",
                                                                "The server's folder listing could not be read.")));
            return false;
        }
        const QString href = firstDAVChild(response, "href").stringValue().trimmed();
        // An href may be relative, so it is resolved against the listed address before it is
        // cleaned.
        const QString path = davNormalizedPath(listedURL.resolved(QUrl(href, QUrl::TolerantMode)));
        // With the prefix "/dav/docs/" the folder itself, "/dav/docs", fails the first test. The
        // size test is for the root, where path and prefix are both "/".
        if (!path.startsWith(prefix) || path.size() == prefix.size())
            continue;
        const QString name = path.mid(prefix.size());
        // A slash left in the name means something deeper than a direct child.
        if (name.contains(u'/'))
            continue;
        entry.insert(VLRemoteFile::FilenameKey, name);
        // When the server named no type at all, the key stays absent and the entry is not passed
        // off as a regular file.
        if (hasType)
            entry.insert(VLRemoteFile::FileTypeKey,
                         isCollection ? VLRemoteFile::FileTypeDirectory : VLRemoteFile::FileTypeRegular);
        entries->append(entry);
    }
    return true;
}
