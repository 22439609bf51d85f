/*
 * Turns text typed in an embedded line editor into tokens and paints them as chips to its left. A
 * comma, Return or loss of focus leads to tokenizeEditorText, which consults the delegate and
 * appends the results; other typing refreshes the completions. m_objects and m_titles run in
 * parallel, index by index, so they must change together, followed by layoutEditor and a repaint.
 * Only changes made through the editor emit objectValueChanged; setObjectValue stays silent.
 */
#include "VLTokenField.h"

#include "VLFocusScrolling.h"
#include "VLTokenFieldDelegate.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStringListModel>

namespace {

constexpr int tokenChipPadding = 6;
constexpr int tokenChipSpacing = 4;
constexpr int tokenChipMargin = 3;
constexpr int tokenEditorMinimumWidth = 60;

} // namespace

VLTokenField::VLTokenField(QWidget *parent)
    : QWidget(parent)
    , m_editor(new QLineEdit(this))
    , m_completer(new QCompleter(this))
    , m_completionModel(new QStringListModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the field lands in the editor, which is why the event filter, not a focus
    // handler of this widget, watches for it.
    setFocusProxy(m_editor);
    setAttribute(Qt::WA_StyledBackground);
    m_editor->setFrame(false);
    m_editor->installEventFilter(this);
    m_completer->setModel(m_completionModel);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_editor->setCompleter(m_completer);
    // textEdited reports user edits only, so the clear() in tokenizeEditorText doesn't come back
    // here.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.contains(QLatin1Char(',')))
            tokenizeEditorText();
        else
            updateCompletions(text);
    });
    connect(m_editor, &QLineEdit::returnPressed, this, &VLTokenField::tokenizeEditorText);
}

// Titles are computed now, so a delegate set later doesn't alter those already shown.
void VLTokenField::setObjectValue(const QVariantList &objects)
{
    m_objects = objects;
    m_titles.clear();
    for (const QVariant &object : objects)
        m_titles.append(displayString(object));
    layoutEditor();
    update();
}

QStringList VLTokenField::tokenTitles() const
{
    return m_titles;
}

void VLTokenField::tokenizeEditorText()
{
    const QStringList typed = m_editor->text().split(QLatin1Char(','));
    // Cleared before the delegate is asked: text that yields no token is dropped, not left in the
    // editor. "a, ,b" yields the parts "a" and "b".
    m_editor->clear();
    QVariantList objects;
    for (const QString &part : typed) {
        // Blanks around a token are not part of it, and blanks alone make no token.
        const QString text = part.trimmed();
        if (text.isEmpty())
            continue;
        const QVariant object =
            m_delegate ? m_delegate->tokenFieldRepresentedObjectForEditingString(this, text) : QVariant(text);
        if (object.isValid())
            objects.append(object);
    }
    // The delegate may shorten or replace the list. The index it gets is the current token count,
    // since new tokens go at the end.
    if (m_delegate && !objects.isEmpty())
        objects = m_delegate->tokenFieldShouldAddObjects(this, objects, int(m_objects.size()));
    if (objects.isEmpty())
        return;
    for (const QVariant &object : std::as_const(objects)) {
        m_objects.append(object);
        m_titles.append(displayString(object));
    }
    layoutEditor();
    update();
    emit objectValueChanged();
}

QSize VLTokenField::sizeHint() const
{
    return QSize(200, m_editor->sizeHint().height() + 2 * tokenChipMargin);
}

bool VLTokenField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn) {
            VLFocusScrolling::scrollControlIntoView(this);
        } else if (event->type() == QEvent::FocusOut) {
            // A popup such as the completion list or a context menu takes focus only for a while,
            // so the unfinished text must stay.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                tokenizeEditorText();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // With text in the editor, Backspace keeps its usual meaning; here the key is consumed
            // once a token is removed.
            if (key->key() == Qt::Key_Backspace && m_editor->text().isEmpty() && !m_objects.isEmpty()) {
                m_objects.removeLast();
                m_titles.removeLast();
                layoutEditor();
                update();
                emit objectValueChanged();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VLTokenField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRect> rects = tokenRects();
    const QColor chip = palette().color(QPalette::Highlight);
    // tokenRects yields one rectangle per title, so the index fits both lists.
    for (qsizetype index = 0; index < rects.size(); ++index) {
        painter.setPen(chip);
        painter.setBrush(chip.lighter(170));
        // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it
        // sharp.
        painter.drawRoundedRect(QRectF(rects.at(index)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rects.at(index), Qt::AlignCenter, m_titles.at(index));
    }
}

void VLTokenField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutEditor();
}

QString VLTokenField::displayString(const QVariant &object)
{
    return m_delegate ? m_delegate->tokenFieldDisplayStringForRepresentedObject(this, object) : object.toString();
}

// Lays the chips out left to right without wrapping. Titles 40 and 30 pixels wide give chips at x
// 3 (width 52) and x 59 (width 42).
QList<QRect> VLTokenField::tokenRects() const
{
    QList<QRect> rects;
    const QFontMetrics metrics(font());
    const int chipHeight = height() - 2 * tokenChipMargin;
    int x = tokenChipMargin;
    for (const QString &title : m_titles) {
        const int chipWidth = metrics.horizontalAdvance(title) + 2 * tokenChipPadding;
        rects.append(QRect(x, tokenChipMargin, chipWidth, chipHeight));
        x += chipWidth + tokenChipSpacing;
    }
    return rects;
}

void VLTokenField::layoutEditor()
{
    const QList<QRect> rects = tokenRects();
    // QRect::right() is left + width - 1, hence the added 1: a chip at 59 of width 42 ends at 100
    // and puts the editor at 105.
    const int x = rects.isEmpty() ? tokenChipMargin : rects.last().right() + 1 + tokenChipSpacing;
    // The editor keeps its minimum width even when the chips leave less room, and then reaches
    // beyond the field's edge.
    m_editor->setGeometry(x, tokenChipMargin, qMax(tokenEditorMinimumWidth, width() - x - tokenChipMargin),
                          height() - 2 * tokenChipMargin);
}

void VLTokenField::updateCompletions(const QString &text)
{
    // Blank text or no delegate empties the model, so earlier suggestions don't linger.
    m_completionModel->setStringList(m_delegate && !text.trimmed().isEmpty()
                                         ? m_delegate->tokenFieldCompletionsForSubstring(this, text.trimmed())
                                         : QStringList());
}
