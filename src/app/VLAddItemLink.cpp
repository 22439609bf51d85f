/*
 * Takes a link apart as text, without asking a URL class to accept the whole of it. Parsing keeps
 * what lies between the first question mark and the next hash, splits it into items, and decodes
 * names and values only afterwards. An overlong title or text refuses the link, while an unusable
 * address merely leaves the link field empty.
 */
#include "VLAddItemLink.h"

#include "platform/VLLog.h"

#include <QStringList>

namespace {

// Query values are percent-encoded; a "+" is a plus here, not a space.
QString decodedLinkComponent(QStringView component)
{
    return QUrl::fromPercentEncoding(component.toUtf8());
}

} // namespace

QString VLAddItemLink::schemeOfLink(const QString &rawLink)
{
    const qsizetype colon = rawLink.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : rawLink.left(colon);
}

bool VLAddItemLink::parse(const QString &rawLink, VLAddItemLink *result)
{
    *result = {};
    QStringView query(rawLink);
    const qsizetype questionMark = query.indexOf(QLatin1Char('?'));
    query = questionMark < 0 ? QStringView() : query.mid(questionMark + 1);
    const qsizetype hash = query.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        query = query.left(hash);

    QString url;
    for (const QStringView queryItem : query.split(QLatin1Char('&'))) {
        // Splitting comes before decoding, and only the first equals sign divides: "text=a%26b=c"
        // gives the name "text" and the value "a&b=c".
        const qsizetype equals = queryItem.indexOf(QLatin1Char('='));
        const QString name = decodedLinkComponent(equals < 0 ? queryItem : queryItem.left(equals));
        const QString value = equals < 0 ? QString() : decodedLinkComponent(queryItem.mid(equals + 1));
        if (name == QLatin1String("feed"))
            result->feedIdentifier = value;
        else if (name == QLatin1String("title"))
            result->title = value;
        else if (name == QLatin1String("url"))
            url = value;
        else if (name == QLatin1String("text"))
            result->text = value;
    }
    // Lengths count UTF-16 units after decoding, and exactly the maximum still passes. On refusal
    // the result keeps the fields already filled.
    if (result->title.size() > MaximumTitleLength) {
        VLLog::log("Ignoring a link whose title has %@ characters.", result->title.size());
        return false;
    }
    if (result->text.size() > MaximumTextLength) {
        VLLog::log("Ignoring a link whose text has %@ characters.", result->text.size());
        return false;
    }
    const QUrl parsedURL(url, QUrl::StrictMode);
    // QUrl gives the scheme in lower case, so "HTTP" passes too; a missing address is not valid.
    if (parsedURL.isValid() &&
        (parsedURL.scheme() == QLatin1String("http") || parsedURL.scheme() == QLatin1String("https")))
        result->link = parsedURL;
    return true;
}
