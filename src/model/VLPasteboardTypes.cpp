/*
 * Extracts web links and local file paths from pasteboard data. webLinks prefers the Mozilla
 * format, which carries titles, and otherwise reads the URI list, as localFilePaths does. Entries
 * that fail the strict URL parse or the scheme test are left out, so an empty list means nothing
 * usable was found.
 */
#include "VLPasteboardTypes.h"

#include <QByteArray>
#include <QMimeData>
#include <QStringDecoder>

namespace {

bool isWebLinkScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Browsers write "text/x-moz-url" in UTF-16 (with or without a byte order mark); some programs in UTF-8.
QString mozURLText(const QByteArray &data)
{
    // Without a byte order mark, a zero among the first two bytes of even-sized data decides: "h"
    // is 68 00 or 00 68 in UTF-16.
    const bool utf16 = data.startsWith("\xff\xfe") || data.startsWith("\xfe\xff") ||
                       (data.size() >= 2 && data.size() % 2 == 0 && (data.at(1) == '\0' || data.at(0) == '\0'));
    if (!utf16)
        return QString::fromUtf8(data);
    QStringDecoder decoder(data.startsWith("\xfe\xff") || (data.size() >= 2 && data.at(0) == '\0')
                               ? QStringDecoder::Utf16BE
                               : QStringDecoder::Utf16LE,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    // ConvertInitialBom keeps the mark as a character; left there, it would spoil the first
    // address.
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

} // namespace

namespace VLPasteboardTypes {

QStringList uriListEntries(const QByteArray &data)
{
    QStringList entries;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Trimming also drops the "\r" of a CRLF line end.
        const QString entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith(QLatin1Char('#')))
            entries.append(entry);
    }
    return entries;
}

QList<WebLink> mozURLLinks(const QByteArray &data)
{
    QString text = mozURLText(data);
    text.remove(QLatin1Char('\r'));
    text.remove(QChar(0));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only trailing blank lines go: removing one in between would shift the address and title
    // pairs.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QList<WebLink> links;
    // Lines come in twos, so a rejected address takes its title along. With three lines, the third
    // is an address without title and serves as its own.
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QString address = lines.at(i).trimmed();
        const QUrl url(address, QUrl::StrictMode);
        if (address.isEmpty() || !url.isValid() || !isWebLinkScheme(url))
            continue;
        const QString title = i + 1 < lines.size() ? lines.at(i + 1).trimmed() : QString();
        links.append({url, title.isEmpty() ? address : title});
    }
    return links;
}

QStringList localFilePaths(const QMimeData &data)
{
    QStringList paths;
    if (!data.hasFormat(URIListMimeType))
        return paths;
    for (const QString &entry : uriListEntries(data.data(URIListMimeType))) {
        const QUrl url(entry, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QList<WebLink> webLinks(const QMimeData &data)
{
    // When present, this format decides alone, even if it yields no link.
    if (data.hasFormat(MozURLMimeType))
        return mozURLLinks(data.data(MozURLMimeType));
    QList<WebLink> links;
    if (!data.hasFormat(URIListMimeType))
        return links;
    for (const QString &entry : uriListEntries(data.data(URIListMimeType))) {
        const QUrl url(entry, QUrl::StrictMode);
        if (url.isValid() && isWebLinkScheme(url))
            links.append({url, entry});
    }
    return links;
}

} // namespace VLPasteboardTypes
