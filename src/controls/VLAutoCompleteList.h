#pragma once

#include <QStringList>

// The completions a field offers for its text.
namespace VLAutoCompleteList {

// Candidates longer than the text whose start equals it ignoring case, each offered from where the word being
// completed starts (its last partialWordLength characters), each once, in the candidates' order.
QStringList completions(const QString &text, qsizetype partialWordLength, const QStringList &candidates);
// The length of the word being completed at the end of the text: everything after the last white space.
qsizetype partialWordLength(const QString &text);

} // namespace VLAutoCompleteList
