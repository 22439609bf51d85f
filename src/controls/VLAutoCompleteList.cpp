/*
 * Candidates are matched against the whole text, but just the tail from the start of the last word
 * is returned, because the field appends it after cutting that word off.
 */
#include "VLAutoCompleteList.h"

#include <QSet>

namespace VLAutoCompleteList {

QStringList completions(const QString &text, qsizetype partialWordLength, const QStringList &candidates)
{
    const qsizetype length = text.size();
    const qsizetype wordStart = qMax<qsizetype>(0, length - partialWordLength);
    QStringList offered;
    QSet<QString> seen;
    for (const QString &candidate : candidates) {
        if (candidate.size() <= length || !candidate.startsWith(text, Qt::CaseInsensitive))
            continue;
        // For "new yo" and a length of 2, wordStart is 4 and "New York" is offered as "York"; "NEW
        // York" gives the same tail and adds nothing.
        const QString completion = candidate.mid(wordStart);
        if (!seen.contains(completion)) {
            seen.insert(completion);
            offered.append(completion);
        }
    }
    return offered;
}

qsizetype partialWordLength(const QString &text)
{
    qsizetype start = text.size();
    while (start > 0 && !text.at(start - 1).isSpace())
        --start;
    return text.size() - start;
}

} // namespace VLAutoCompleteList
