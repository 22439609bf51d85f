// What the item lists show of the description: its plain text and its web images.

#include "VLFeedItem.h"

#include "model/VLStringHTMLMarkup.h"
#include "model/VLStringText.h"

#include <algorithm>

namespace {

struct DescriptionImage
{
    QUrl url;
    qint64 size = 0;
};

// The integer at the start of the text ("10", "10>", "-3"); 0 when it starts with anything else.
qint64 leadingInteger(QStringView text)
{
    qsizetype end = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    return text.first(end).toLongLong();
}

QStringView afterLastEquals(QStringView piece)
{
    const qsizetype equals = piece.lastIndexOf(u'=');
    return equals < 0 ? QStringView() : piece.sliced(equals + 1);
}

void readImagePiece(QStringView piece, DescriptionImage &image, qint64 &width, qint64 &height)
{
    if (piece.startsWith(u"src")) {
        // The text after the first "=": an address keeps the "=" of its query.
        const qsizetype equals = piece.indexOf(u'=');
        QStringView address = equals < 0 ? QStringView() : piece.sliced(equals + 1);
        while (!address.isEmpty() && (address.front() == u'"' || address.front() == u'\''))
            address = address.sliced(1);
        while (!address.isEmpty() && (address.back() == u'"' || address.back() == u'\''))
            address.chop(1);
        if (address.startsWith(u"http")) {
            const QUrl url(address.toString(), QUrl::StrictMode);
            image.url = url.isValid() ? url : QUrl();
        }
    } else if (piece.startsWith(u"width")) {
        width = leadingInteger(afterLastEquals(piece));
    } else if (piece.startsWith(u"height")) {
        height = leadingInteger(afterLastEquals(piece));
    }
}

// The address, width and height of one tag's inner text, split at blanks and tabs (not at line breaks).
std::optional<DescriptionImage> imageOfTag(QStringView tag)
{
    DescriptionImage image;
    qint64 width = 0;
    qint64 height = 0;
    qsizetype pieceStart = 0;
    for (qsizetype index = 0; index <= tag.size(); ++index) {
        if (index < tag.size() && tag.at(index) != u' ' && tag.at(index) != u'\t')
            continue;
        if (index > pieceStart)
            readImagePiece(tag.sliced(pieceStart, index - pieceStart), image, width, height);
        pieceStart = index + 1;
    }
    if (image.url.isEmpty())
        return std::nullopt;
    image.size = width + height;
    return image;
}

} // namespace

QString VLFeedItem::plainDescriptionText() const
{
    if (m_plainDescriptionText.isNull()) {
        QString text = VLString::stringByRemovingHTMLMarkup(m_descriptionText);
        VLString::trimWhitespace(text);
        text.replace(u'\n', u' ');
        // One pass from the left: three blanks become two.
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
        m_plainDescriptionText = text.isNull() ? QStringLiteral("") : text;
    }
    return m_plainDescriptionText;
}

QList<QUrl> VLFeedItem::imagesURLsFromDescription() const
{
    const QString &description = m_descriptionText;
    QList<DescriptionImage> images;
    for (qsizetype start = description.indexOf(u"<img"); start >= 0;) {
        const qsizetype tagEnd = description.indexOf(u'>', start + 4);
        if (tagEnd < 0)
            break;
        // Without the closing ">" (and the "/" of a self-closed tag), so that the last attribute reads
        // like the others.
        QStringView inner = QStringView(description).sliced(start + 4, tagEnd - start - 4);
        if (inner.endsWith(u'/'))
            inner.chop(1);
        if (const std::optional<DescriptionImage> image = imageOfTag(inner))
            images.append(*image);
        start = description.indexOf(u"<img", tagEnd + 1);
    }
    std::stable_sort(images.begin(), images.end(),
                     [](const DescriptionImage &a, const DescriptionImage &b) { return a.size > b.size; });
    QList<QUrl> urls;
    urls.reserve(images.size());
    for (const DescriptionImage &image : images)
        urls.append(image.url);
    return urls;
}
