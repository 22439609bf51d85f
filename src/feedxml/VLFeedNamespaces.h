#pragma once

#include <QHash>
#include <QString>

// The namespaces a feed file declares on its "rss" element, with the fixed prefixes every element of ours
// is written and read under.
namespace VLFeedNamespaces {

inline const QString AtomPrefix = QStringLiteral("atom");
inline const QString AtomURI = QStringLiteral("http://www.w3.org/2005/Atom");
inline const QString iTunesPrefix = QStringLiteral("itunes");
inline const QString iTunesURI = QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd");
inline const QString ContentPrefix = QStringLiteral("content");
inline const QString ContentURI = QStringLiteral("http://purl.org/rss/1.0/modules/content/");
inline const QString SparklePrefix = QStringLiteral("sparkle");
inline const QString SparkleURI = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
inline const QString DublinCorePrefix = QStringLiteral("dc");
inline const QString DublinCoreURI = QStringLiteral("http://purl.org/dc/elements/1.1/");
inline const QString MediaPrefix = QStringLiteral("media");
inline const QString MediaURI = QStringLiteral("http://search.yahoo.com/mrss/");

// Our prefix for each namespace URI above: a document that binds one of them to a prefix of its own is
// read as if it used ours (VLXMLDocument::normalizeNamespacePrefixes).
inline const QHash<QString, QString> &prefixForNamespaceURI()
{
    static const QHash<QString, QString> prefixes = {
        {AtomURI, AtomPrefix},       {iTunesURI, iTunesPrefix},         {ContentURI, ContentPrefix},
        {SparkleURI, SparklePrefix}, {DublinCoreURI, DublinCorePrefix}, {MediaURI, MediaPrefix},
    };
    return prefixes;
}

} // namespace VLFeedNamespaces
