/*
 * Reduces text to a form in which case and accents no longer count, then leaves matching to plain
 * substring tests, so both sides of a test must have gone through the same folding.
 */
#include "VLSearchFolding.h"

namespace VLSearchFolding {

QString foldedText(const QString &text)
{
    // Decomposition splits "é" into "e" and a combining accent, which the loop then drops; a
    // letter without a decomposition, such as "ø", stays as it is.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.category() == QChar::Mark_NonSpacing)
            continue;
        folded.append(character);
    }
    return folded.toCaseFolded();
}

QStringList foldedTexts(const QStringList &texts)
{
    QStringList folded;
    folded.reserve(texts.size());
    for (const QString &text : texts)
        folded.append(foldedText(text));
    return folded;
}

bool anyContains(const QStringList &foldedTerms, const QString &foldedSearchText)
{
    for (const QString &term : foldedTerms) {
        // An empty search text is contained in any term, so it matches as soon as the list has
        // one.
        if (term.contains(foldedSearchText))
            return true;
    }
    return false;
}

bool textContains(const QString &text, const QString &searchText)
{
    return foldedText(text).contains(foldedText(searchText));
}

} // namespace VLSearchFolding
