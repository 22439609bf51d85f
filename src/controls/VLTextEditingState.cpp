/*
 * Captures and reapplies the selection, visible range and typing format of a text view. The public
 * overloads for the two Qt editor classes forward to a pair of templates, because the cursor and
 * format methods used here are not in a base class the two share. State travels as a variant map
 * whose ranges are strings, written by stringFromRange and read back by rangeFromString. Nothing
 * is kept between the calls, so the caller holds the map.
 */
#include "VLTextEditingState.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

namespace {

const QString VisibleCharsKey = QStringLiteral("visibleChars");
const QString SelectedCharsKey = QStringLiteral("selectedChars");
const QString TypingAttributesKey = QStringLiteral("typingAttributes");

template <typename TextView> QVariantMap captureTextViewState(const TextView &textView)
{
    // The visible range runs between the text positions nearest two opposite corners of the
    // viewport, so a partly shown line counts as visible.
    const QRect visible = textView.viewport()->rect();
    const int firstVisible = textView.cursorForPosition(visible.topLeft()).position();
    const int lastVisible = textView.cursorForPosition(visible.bottomRight()).position();
    const QTextCursor cursor = textView.textCursor();
    return {
        {VisibleCharsKey, VLTextEditingState::stringFromRange(firstVisible, lastVisible - firstVisible)},
        {SelectedCharsKey,
         VLTextEditingState::stringFromRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart())},
        {TypingAttributesKey, QVariant::fromValue(textView.currentCharFormat())},
    };
}

template <typename TextView> void applyTextViewState(TextView &textView, const QVariantMap &attributes)
{
    textView.setFocus();
    // A QTextDocument counts its final paragraph separator as a character, hence the minus one: an
    // empty document gives 0.
    const int textLength = textView.document()->characterCount() - 1;
    QTextCursor selection = textView.textCursor();
    if (attributes.contains(SelectedCharsKey)) {
        const auto [location, length] = VLTextEditingState::rangeFromString(attributes.value(SelectedCharsKey).toString());
        // A saved "{10, 5}" needs at least 15 characters; with 14 the cursor read above stays as
        // it is.
        if (location + length <= textLength) {
            selection.setPosition(int(location));
            selection.setPosition(int(location + length), QTextCursor::KeepAnchor);
        }
    }
    // Scrolling moves the cursor through the range; the selection is put back without scrolling again.
    const auto [visibleLocation, visibleLength] =
        VLTextEditingState::rangeFromString(attributes.value(VisibleCharsKey).toString());
    // Empty text is skipped, as textLength - 1 would be no valid position.
    if (attributes.contains(VisibleCharsKey) && textLength > 0) {
        qsizetype first = visibleLocation;
        qsizetype last = visibleLocation + visibleLength;
        // With "{120, 80}" and 150 characters left, the end 200 lies past the text, so only 149 to
        // 150 is scrolled to.
        if (visibleLength != 0 && last >= textLength) {
            first = textLength - 1;
            last = textLength;
        }
        QTextCursor scroller(textView.document());
        // The end is visited first and the start last, so the start wins when both don't fit in
        // the viewport.
        for (const qsizetype position : {qMin(last, qsizetype(textLength)), qMin(first, qsizetype(textLength))}) {
            scroller.setPosition(int(position));
            textView.setTextCursor(scroller);
            textView.ensureCursorVisible();
        }
    }
    // Setting the cursor may scroll the view, so both offsets are read before it and put back
    // after it.
    const int vertical = textView.verticalScrollBar()->value();
    const int horizontal = textView.horizontalScrollBar()->value();
    textView.setTextCursor(selection);
    textView.verticalScrollBar()->setValue(vertical);
    textView.horizontalScrollBar()->setValue(horizontal);
    // Comes last because moving the cursor resets the format that typed text takes.
    if (attributes.contains(TypingAttributesKey))
        textView.setCurrentCharFormat(attributes.value(TypingAttributesKey).template value<QTextCharFormat>());
}

} // namespace

QString VLTextEditingState::stringFromRange(qsizetype location, qsizetype length)
{
    return QStringLiteral("{%1, %2}").arg(location).arg(length);
}

// Takes the first two runs of digits and ignores the rest: "{12, 5}" gives 12 and 5, "{7}" gives 7
// and 0. A number too large to convert reads as 0.
std::pair<qsizetype, qsizetype> VLTextEditingState::rangeFromString(const QString &string)
{
    static const QRegularExpression numbers(QStringLiteral("\\d+"));
    QList<qsizetype> values;
    for (auto match = numbers.globalMatch(string); match.hasNext() && values.size() < 2;)
        values.append(match.next().captured().toLongLong());
    while (values.size() < 2)
        values.append(0);
    return {values.at(0), values.at(1)};
}

QVariantMap VLTextEditingState::editingAttributes(const QPlainTextEdit &textView)
{
    return captureTextViewState(textView);
}

QVariantMap VLTextEditingState::editingAttributes(const QTextEdit &textView)
{
    return captureTextViewState(textView);
}

void VLTextEditingState::restoreEditingAttributes(QPlainTextEdit &textView, const QVariantMap &attributes)
{
    applyTextViewState(textView, attributes);
}

void VLTextEditingState::restoreEditingAttributes(QTextEdit &textView, const QVariantMap &attributes)
{
    applyTextViewState(textView, attributes);
}
