/*
 * Finds the web links of a plain text and derives from them the counted length and the text with a
 * link exchanged. Both rest on linksInText, so a link means the same for counting and for
 * replacing. The two delimiter tests serve VLTemporaryLinks and play no part in that.
 */
#include "VLTweetText.h"

#include "VLTwitterConnection.h"

#include <QUrl>

namespace {

bool isTweetWhiteSpace(QChar character)
{
    return character.isSpace() || character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
}

} // namespace

namespace VLTweetText {

QStringList linksInText(const QString &text)
{
    QStringList links;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype http = text.indexOf(QLatin1String("http://"), position, Qt::CaseInsensitive);
        const qsizetype https = text.indexOf(QLatin1String("https://"), position, Qt::CaseInsensitive);
        // The nearer of the two, where -1 means none; a plain minimum would take the -1.
        const qsizetype start = (http < 0) ? https : (https < 0 ? http : std::min(http, https));
        if (start < 0)
            break;
        qsizetype end = start;
        while (end < text.size() && !isTweetWhiteSpace(text.at(end)))
            ++end;
        links.append(text.mid(start, end - start));
        position = end;
    }
    return links;
}

qsizetype lengthOfStringWithTwitterShortURLs(const QString &text)
{
    qsizetype length = text.size();
    for (const QString &link : linksInText(text)) {
        const QUrl url(link, QUrl::StrictMode);
        // Adds the difference: 27 units holding one http link of 23 become 24 when such a link
        // counts 20. A link that QUrl rejects counts as http.
        length += (url.isValid() ? VLTwitterConnection::shortURLLengthForURL(url)
                                 : VLTwitterConnection::shortURLLengthForURL(QUrl())) -
                  link.size();
    }
    return length;
}

bool isURLDelimiter(QChar character)
{
    return isTweetWhiteSpace(character) || QStringView(u"(){}[]").contains(character);
}

bool isEmailDelimiter(QChar character)
{
    if (QStringView(u"@_.-").contains(character))
        return false;
    return isTweetWhiteSpace(character) || character.isPunct();
}

QString replacingLink(const QString &text, const QString &longLink, const QString &shortLink)
{
    QString result;
    qsizetype copied = 0;
    qsizetype searchFrom = 0;
    for (const QString &link : linksInText(text)) {
        const qsizetype at = text.indexOf(link, searchFrom);
        if (at < 0)
            continue;
        // Moves past links that are not replaced too, so a repeated link is found at its own
        // place; copied stays behind, so their text is copied later.
        searchFrom = at + link.size();
        if (link.compare(longLink, Qt::CaseInsensitive) != 0)
            continue;
        result += QStringView(text).mid(copied, at - copied);
        result += shortLink;
        copied = searchFrom;
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace VLTweetText
