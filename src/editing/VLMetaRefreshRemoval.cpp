/*
 * Copies the HTML without the meta tags that hold an http-equiv of refresh and leaves the rest as
 * it was.
 */
#include "VLMetaRefreshRemoval.h"

#include <QRegularExpression>

namespace VLMetaRefreshRemoval {

QString stringByRemovingMetaRefresh(const QString &html)
{
    // A meta start tag, its quoted attribute values kept whole so that a ">" inside them does not end it.
    static const QRegularExpression metaTag(QStringLiteral("<meta\\b(?:[^>\"']|\"[^\"]*\"|'[^']*')*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression refresh(QStringLiteral("http-equiv\\s*=\\s*[\"']?\\s*refresh"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A cheap test that spares pages without the word the regular expression.
    if (!html.contains(QLatin1String("meta"), Qt::CaseInsensitive))
        return html;
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = metaTag.globalMatch(html);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!match.captured().contains(refresh))
            continue;
        // A tag that is kept does not move "copied", so it goes over with the text around it at
        // the next removal or at the end.
        result += QStringView(html).mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
    }
    // A removed tag ends past position 0, so zero means that nothing was removed.
    if (copied == 0)
        return html;
    result += QStringView(html).mid(copied);
    return result;
}

} // namespace VLMetaRefreshRemoval
