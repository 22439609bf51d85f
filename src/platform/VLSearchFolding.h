#pragma once

#include <QString>
#include <QStringList>

// The search field's containment test: a term matches when it holds the search text, regardless of case
// and accents ("cafe" finds "Café", "ÉTÉ" finds "été"). Folding is the costly half, so callers fold a
// pane's terms once and test each keystroke against the folded copies.
namespace VLSearchFolding {

// The text decomposed (NFD), its non-spacing marks dropped and its case folded.
QString foldedText(const QString &text);
QStringList foldedTexts(const QStringList &texts);

// Whether any of the already folded terms contains the already folded search text.
bool anyContains(const QStringList &foldedTerms, const QString &foldedSearchText);

// The one-off form: folds both sides.
bool textContains(const QString &text, const QString &searchText);

} // namespace VLSearchFolding
