/*
 * Holds the podcast pane's decisions as functions without state: the summary counter, the text
 * index, keyword lists and their completions, and which files can be artwork.
 */
#include "VLiTunesItemEditRules.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QSet>

namespace VLiTunesItemEditRules {

namespace {

QString trimmedOfSpacesAndTabs(const QString &text)
{
    // Unlike QString::trimmed(), this keeps line breaks. For " news\t", start stops at 1 and end
    // at 5, giving "news".
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar character) { return character == u' ' || character == u'\t'; };
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString summaryStatus(const QString &summary)
{
    // size() counts UTF-16 units, so many emoji count as two. A summary exactly at the limit reads
    // "0 Remaining".
    const qsizetype length = summary.size();
    if (length <= MaximumSummaryLength)
        return QCoreApplication::translate("VLiTunesItemEditController", "%1 Remaining")
            .arg(MaximumSummaryLength - length);
    return QCoreApplication::translate("VLiTunesItemEditController", "%1 Too Many").arg(length - MaximumSummaryLength);
}

int selectedTextIndexForStoredValue(qint64 stored)
{
    return stored == 1 ? 1 : 0;
}

QStringList keywordsOfLists(const QStringList &keywordLists)
{
    QSet<QString> seen;
    QStringList keywords;
    for (const QString &list : keywordLists) {
        for (const QString &keyword : list.split(u',')) {
            const QString trimmed = trimmedOfSpacesAndTabs(keyword);
            // Repeats are matched with case: "News, tech" and "tech, news" give News, tech, news.
            if (!trimmed.isEmpty() && !seen.contains(trimmed)) {
                seen.insert(trimmed);
                keywords.append(trimmed);
            }
        }
    }
    return keywords;
}

QStringList keywordCompletions(const QStringList &keywords, const QString &typed, const QStringList &tokens)
{
    QStringList completions;
    for (const QString &keyword : keywords) {
        if (!keyword.startsWith(typed, Qt::CaseInsensitive) || tokens.contains(keyword, Qt::CaseInsensitive))
            continue;
        // Keeps the typed letters: "TE" with the keyword "tech" offers "TEch". Empty typing
        // matches each keyword not yet a token.
        completions.append(typed + keyword.mid(typed.size()));
    }
    return completions;
}

bool acceptsArtworkFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    const QMimeDatabase database;
    for (const QString &path : paths) {
        const QMimeType type = database.mimeTypeForFile(path);
        // One file of another type refuses the whole drop.
        if (!type.inherits(QStringLiteral("image/png")) && !type.inherits(QStringLiteral("image/jpeg")))
            return false;
    }
    return true;
}

} // namespace VLiTunesItemEditRules
