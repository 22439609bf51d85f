#pragma once

#include <QStringList>
#include <QString>

// What the podcast item pane works out without a window: the summary's counter, which text the text area
// opens on, the keywords offered while the user types one, and which dropped files make episode artwork.
namespace VLiTunesItemEditRules {

// The longest summary podcast directories take; counted as the model's length check counts.
constexpr qsizetype MaximumSummaryLength = 4000;

// "n Remaining" up to the limit, "n Too Many" beyond it.
QString summaryStatus(const QString &summary);

// 0 the description, 1 the summary; a stored value that is neither opens the description.
int selectedTextIndexForStoredValue(qint64 stored);

// Every keyword of the lists (comma-separated), trimmed of spaces and tabs, empty ones dropped, once each,
// in the order first met.
QStringList keywordsOfLists(const QStringList &keywordLists);
// The keywords that start with the typed text in any letter case and are not tokens yet, each offered
// as the typed text followed by the rest of the keyword. In no defined order.
QStringList keywordCompletions(const QStringList &keywords, const QString &typed, const QStringList &tokens);

// Dropped files make artwork only when every one is a PNG or JPEG image.
bool acceptsArtworkFiles(const QStringList &paths);

} // namespace VLiTunesItemEditRules
