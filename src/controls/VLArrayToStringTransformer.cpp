/*
 * Turns comma-separated text into a list of trimmed strings and back. The round trip tidies the
 * text: "a, ,b" becomes "a" and "b", which join to "a,b".
 */
#include "VLArrayToStringTransformer.h"

#include <QString>
#include <QStringList>

namespace {

bool isSpaceOrTab(QChar c)
{
    // The tab is named on its own because Unicode counts it as a control character, like the line
    // feed, and not as a space separator.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QVariant VLArrayToStringTransformer::transformedValue(const QVariant &value)
{
    // An invalid variant stays invalid, while text of only commas and spaces gives an empty list.
    if (value.isNull())
        return {};
    const QString text = value.toString();
    QStringList pieces;
    for (QStringView piece : QStringView(text).split(u',')) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && isSpaceOrTab(piece.at(start)))
            ++start;
        while (end > start && isSpaceOrTab(piece.at(end - 1)))
            --end;
        if (end > start)
            pieces.append(piece.sliced(start, end - start).toString());
    }
    return pieces;
}

QVariant VLArrayToStringTransformer::reverseTransformedValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    return value.toStringList().join(u',');
}
