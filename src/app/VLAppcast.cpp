// The feed reader is not used here: every read through it empties the application's undo history, and a
// check for updates, perhaps run by a timer in the middle of the user's editing, must leave that alone.
// An appcast needs only a few values of each item, read from the document directly.

#include "VLAppcast.h"

#include "feedxml/VLFeedNamespaces.h"
#include "platform/VLXML.h"

#include <QCoreApplication>

const QString VLAppcast::ErrorDomain = QStringLiteral("VLAppcastErrorDomain");

namespace {

const QString SparkleVersion = QStringLiteral("sparkle:version");
const QString SparkleShortVersion = QStringLiteral("sparkle:shortVersionString");

// An item's value given either as an attribute of its enclosure or as an element of its own.
QString itemValue(const VLXMLElement &item, const VLXMLElement &enclosure, const QString &name)
{
    const QString attribute = enclosure ? enclosure.attributeValue(name).trimmed() : QString();
    if (!attribute.isEmpty())
        return attribute;
    const VLXMLElement element = item.firstChildForName(name);
    return element ? element.stringValue().trimmed() : QString();
}

bool isWebPage(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QUrl releasePage(const VLXMLElement &item, const VLXMLElement &enclosure)
{
    const QUrl candidates[] = {
        QUrl(itemValue(item, VLXMLElement(), QStringLiteral("sparkle:releaseNotesLink"))),
        QUrl(itemValue(item, VLXMLElement(), QStringLiteral("link"))),
        QUrl(enclosure ? enclosure.attributeValue(QStringLiteral("url")).trimmed() : QString()),
    };
    for (const QUrl &candidate : candidates) {
        if (isWebPage(candidate))
            return candidate;
    }
    return {};
}

VLError appcastError(VLAppcast::ErrorCode code, const char *description)
{
    return VLError::withDescription(VLAppcast::ErrorDomain, code,
                                    QCoreApplication::translate("VLAppcast", description));
}

} // namespace

std::optional<VLAppcast> VLAppcast::newestReleaseInData(const QByteArray &data, VLError *error)
{
    std::optional<VLXMLDocument> document =
        VLXMLDocument::documentWithData(data, VLXMLDocument::Repair, error);
    if (!document)
        return std::nullopt;
    document->normalizeNamespacePrefixes(VLFeedNamespaces::prefixForNamespaceURI());
    const VLXMLElement rss = document->firstChildForName(QStringLiteral("rss"));
    const VLXMLElement channel = rss ? rss.firstChildForName(QStringLiteral("channel")) : VLXMLElement();
    if (!channel) {
        VLError::set(error, appcastError(NoChannel, "The update address does not lead to an appcast."));
        return std::nullopt;
    }

    std::optional<VLAppcast> newest;
    for (const VLXMLElement &item : channel.childElementsNamed(QStringLiteral("item"))) {
        const VLXMLElement enclosure = item.firstChildForName(QStringLiteral("enclosure"));
        const QString versionText = itemValue(item, enclosure, SparkleVersion);
        const QVersionNumber version = QVersionNumber::fromString(versionText);
        if (version.isNull() || (newest && version <= newest->version))
            continue;
        const QString shortVersion = itemValue(item, enclosure, SparkleShortVersion);
        newest =
            VLAppcast{version, shortVersion.isEmpty() ? versionText : shortVersion,
                      itemValue(item, VLXMLElement(), QStringLiteral("title")), releasePage(item, enclosure)};
    }
    if (!newest)
        VLError::set(error, appcastError(NoVersionedItem, "The appcast names no version of the program."));
    return newest;
}
