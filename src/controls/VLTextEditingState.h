#pragma once

#include <QVariantMap>

class QPlainTextEdit;
class QTextEdit;

// The editing state of a text view kept across a change that may replace its text (a save): "visibleChars"
// and "selectedChars" as range strings ("{location, length}") and "typingAttributes" (the character format
// typed text takes).
namespace VLTextEditingState {

QVariantMap editingAttributes(const QPlainTextEdit &textView);
QVariantMap editingAttributes(const QTextEdit &textView);

// Focuses the view, selects the saved range when it still lies within the text (else the selection
// stays), scrolls the saved visible range into view, or the last character when the text now ends inside
// it, and restores the typing attributes.
void restoreEditingAttributes(QPlainTextEdit &textView, const QVariantMap &attributes);
void restoreEditingAttributes(QTextEdit &textView, const QVariantMap &attributes);

// "{location, length}" and back; a string that is no range reads as location and length 0.
QString stringFromRange(qsizetype location, qsizetype length);
std::pair<qsizetype, qsizetype> rangeFromString(const QString &string);

} // namespace VLTextEditingState
