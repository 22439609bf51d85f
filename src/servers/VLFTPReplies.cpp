/*
 * Scans the replies from the last line back, so the latest 257 reply wins.
 */
#include "VLFTPReplies.h"

#include <QRegularExpression>
#include <QStringList>

namespace VLFTPReplies {

QString currentDirectory(const QByteArray &replies)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    const QStringList lines = QString::fromUtf8(replies).split(lineEnd);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->startsWith(QLatin1String("257 ")))
            continue;
        const qsizetype open = line->indexOf(QLatin1Char('"'));
        const qsizetype close = open < 0 ? -1 : line->indexOf(QLatin1Char('"'), open + 1);
        // A 257 line without two quotes ends the search with an empty answer; earlier ones are not
        // tried.
        if (close < 0)
            return {};
        return line->mid(open + 1, close - open - 1);
    }
    return {};
}

} // namespace VLFTPReplies
