#include "VLWebLinkDragData.h"

#include <QMimeData>
#include <QStringDecoder>

namespace {

// Browsers write the web-link type in UTF-16 of the machine's byte order, with or without a byte-order
// mark: without one, the NUL half of the first (ASCII) character tells the order. Text without any NUL
// byte is taken as UTF-8.
QString decodedWebLinkText(const QByteArray &data)
{
    if (!data.contains('\0') && !data.startsWith("\xff\xfe") && !data.startsWith("\xfe\xff"))
        return QString::fromUtf8(data);
    QStringConverter::Encoding encoding = QStringConverter::Utf16LE;
    if (data.startsWith("\xfe\xff") || (data.size() > 1 && data.at(0) == '\0' && data.at(1) != '\0'))
        encoding = QStringConverter::Utf16BE;
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(data);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    text.remove(QChar::Null);
    return text;
}

QStringList webLinkLines(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return normalised.split(u'\n');
}

} // namespace

QVector<VLWebLinkDragData::WebLink> VLWebLinkDragData::webLinks(const QMimeData &data)
{
    QVector<WebLink> links;
    if (!data.hasFormat(WebLinkType))
        return links;
    const QStringList lines = webLinkLines(decodedWebLinkText(data.data(WebLinkType)));
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QString url = lines.at(i).trimmed();
        if (url.isEmpty())
            continue;
        links.append({url, i + 1 < lines.size() ? lines.at(i + 1).trimmed() : QString()});
    }
    return links;
}

std::optional<VLWebLinkDragData::WebLink> VLWebLinkDragData::namedURL(const QMimeData &data)
{
    if (!data.hasFormat(NamedURLType))
        return std::nullopt;
    const QStringList lines = webLinkLines(QString::fromUtf8(data.data(NamedURLType)));
    return WebLink{lines.value(0).trimmed(), lines.value(1).trimmed()};
}
