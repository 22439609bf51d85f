/*
 * Sorts downloaded bytes by parsing them, ignoring any file name or content type. Feed checks look
 * only at the root element's name after a repairing XML parse, while discovery parses the bytes as
 * HTML and searches the page's head for a link. The two paths share no state. Failures come back
 * through the error argument, except in isFeedDocument, which just answers false.
 */
#include "VLFeedDiscovery.h"

#include "VLFeedAddress.h"
#include "model/VLFeed.h"
#include "platform/VLXML.h"

#include <QCoreApplication>
#include <QStringList>

namespace VLFeedDiscovery {

const QString DownloadFeedPanelErrorDomain = QStringLiteral("VLDownloadFeedPanelErrorDomain");

namespace {

QString rootElementNameOfData(const QByteArray &data)
{
    // Repair mode lets damaged XML still show its root. No error is requested, as data that can't
    // be parsed gives an empty name, which matches no feed root.
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, VLXMLDocument::Repair, nullptr);
    return document ? document->rootElement().name() : QString();
}

} // namespace

VLError noFeedFoundError()
{
    return VLError::withDescription(DownloadFeedPanelErrorDomain, NoFeedFoundError,
                                    QCoreApplication::translate("VLDownloadFeedPanel", "Couldn't find a feed to download."));
}

bool autoDiscoverFeedWithData(const QByteArray &data, const QUrl &pageURL, FeedLink *link, VLError *error)
{
    const std::optional<VLXMLDocument> page = VLXMLDocument::documentWithHTMLData(data, error);
    if (!page)
        return false;
    const VLXMLElement root = page->firstChildForName(QStringLiteral("html"));
    const VLXMLElement head = root.firstChildForName(QStringLiteral("head"));
    const QList<VLXMLElement> links = head.childElementsNamed(QStringLiteral("link"));
    // The type is the outer loop so that it outranks position: a page listing an Atom link first
    // and an RSS link second gives the RSS link.
    for (const QString &type : {QStringLiteral("application/rss+xml"), QStringLiteral("application/atom+xml")}) {
        for (const VLXMLElement &element : links) {
            if (element.attributeValue(QStringLiteral("rel")) != QLatin1String("alternate") ||
                element.attributeValue(QStringLiteral("type")) != type)
                continue;
            // Resolved before the check below, because a relative href has no scheme or host of
            // its own: "feed.xml" on the page "/blog/index.html" becomes "/blog/feed.xml" on the
            // page's host.
            const QUrl url = pageURL.resolved(QUrl(element.attributeValue(QStringLiteral("href")).trimmed()));
            // An unusable address doesn't end the search; a later link of the same type, or one of
            // the next type, can still be taken.
            if (!VLFeedAddress::isLoadableAddress(url))
                continue;
            *link = {url, type};
            return true;
        }
    }
    // Reached only when no link was taken, so the caller's link is left untouched.
    VLError::set(error, noFeedFoundError());
    return false;
}

bool isFeedDocument(const QByteArray &data)
{
    // Names are compared exactly, prefix included. "rdf:RDF" counts as a feed here, but
    // reloadTypeForData gives no type for it.
    static const QStringList feedRoots = {QStringLiteral("rss"), QStringLiteral("feed"), QStringLiteral("rdf:RDF")};
    return feedRoots.contains(rootElementNameOfData(data));
}

QString reloadTypeForData(const QByteArray &data, VLError *error)
{
    const QString root = rootElementNameOfData(data);
    if (root == QLatin1String("rss"))
        return QStringLiteral("application/rss+xml");
    if (root == QLatin1String("feed"))
        return QStringLiteral("application/atom+xml");
    VLError::set(error, VLError::withDescription(VLFeed::ErrorDomain, VLFeed::UnknownFeedFormatError,
                                                 QCoreApplication::translate("VLFeed", "Unable to determine feed format.")));
    return {};
}

} // namespace VLFeedDiscovery
