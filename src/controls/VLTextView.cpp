/*
 * Watches the document's change signal and turns runs of neighbouring edits into single steps of a
 * shared undo manager. Each step holds the whole text from before its burst; running it swaps that
 * text in and registers the text it replaced as the inverse. Replacing text raises the same change
 * signal, so m_restoringText keeps a restore from being recorded as typing. Painting also decides
 * whether the centred placeholder is due, and the focus and change handlers rely on that flag to
 * repaint.
 */
#include "VLTextView.h"

#include "VLFocusScrolling.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QPainter>
#include <QPointer>
#include <QTextBlock>

VLTextView::VLTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(false);
    setTextContainerInset(QSize(0, 5));
    connect(document(), &QTextDocument::contentsChange, this, &VLTextView::contentsDidChange);
}

VLTextView::~VLTextView()
{
    // The observer's callback captures this view, so it must not outlive it.
    if (m_undoObserver)
        VLNotificationCenter::defaultCenter().removeObserver(m_undoObserver);
}

void VLTextView::setPlaceholderText(const QString &placeholderText)
{
    m_placeholderText = placeholderText;
    viewport()->update();
}

void VLTextView::setTextContainerInset(const QSize &inset)
{
    setViewportMargins(inset.width(), inset.height(), inset.width(), inset.height());
}

void VLTextView::setUndoManager(VLUndoManager *undoManager)
{
    if (m_undoObserver)
        VLNotificationCenter::defaultCenter().removeObserver(m_undoObserver);
    m_undoObserver = 0;
    m_undoManager = undoManager;
    m_burstOpen = false;
    // The baseline is taken afresh, so the first step under the new manager returns to the text
    // present now.
    m_textBeforeChange = toPlainText();
    // With a window's undo manager, the document keeps no undo of its own: Undo is the window's.
    setUndoRedoEnabled(false);
    if (!undoManager)
        return;
    // Any step undone or redone ends the burst: the next keystroke is a step of its own.
    m_undoObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLUndoManagerDidUndoChangeNotification, undoManager, [this](const VLNotification &) { m_burstOpen = false; });
}

void VLTextView::didChangeText()
{
    // The flag from the last painting catches the first character typed; the emptiness test
    // catches the last one deleted.
    if (m_placeholderNeeded || toPlainText().isEmpty())
        viewport()->update();
}

void VLTextView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    // Set regardless of focus, so that gaining or losing focus knows a repaint is needed.
    m_placeholderNeeded = document()->isEmpty() && !m_placeholderText.isEmpty();
    if (!m_placeholderNeeded || hasFocus())
        return;
    QPainter painter(viewport());
    painter.setFont(QFont());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QSize textSize = painter.fontMetrics().size(Qt::TextSingleLine, m_placeholderText);
    const QRect bounds = viewport()->rect();
    const QPoint origin((bounds.width() - textSize.width()) / 2, (bounds.height() - textSize.height()) / 2);
    painter.drawText(QRect(origin, textSize), Qt::AlignLeft | Qt::AlignTop, m_placeholderText);
}

void VLTextView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (m_placeholderNeeded)
        viewport()->update();
    VLFocusScrolling::scrollTextViewIntoView(this);
}

void VLTextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_burstOpen = false;
    if (m_placeholderNeeded)
        viewport()->update();
}

void VLTextView::contentsDidChange(int position, int charsRemoved, int charsAdded)
{
    const QString text = toPlainText();
    // Colouring passes change formats only: no step, no edit.
    if (text == m_textBeforeChange)
        return;
    if (!m_restoringText && m_undoManager && m_undoManager->isUndoRegistrationEnabled()) {
        // Typing goes on where the last change ended; anything else starts a new step.
        const bool continuesBurst = m_burstOpen && (position == m_burstEnd || position + charsRemoved == m_burstEnd);
        // After typing at 5 the burst ends at 6. Typing at 6 matches position; Backspace there
        // reports position 5 with 1 removed, and 5 + 1 matches too.
        if (!continuesBurst) {
            // Only the first change of a burst registers, so undoing it returns to the text before
            // the whole burst.
            registerTextRestore(m_textBeforeChange);
            m_burstOpen = true;
        }
    }
    m_burstEnd = position + charsAdded;
    // Updated during restores and without a manager too, otherwise the next step would hold
    // outdated text.
    m_textBeforeChange = text;
    didChangeText();
    emit plainTextChanged();
}

void VLTextView::registerTextRestore(const QString &text)
{
    // The manager may keep the step longer than the view lives; the QPointer then turns it into a
    // no-op.
    m_undoManager->registerUndoWithTarget(this, [view = QPointer<VLTextView>(this), text] {
        if (!view)
            return;
        // Read before the replacement, since it becomes the inverse step's text.
        const QString current = view->toPlainText();
        view->replaceAllText(text);
        if (view->m_undoManager)
            view->registerTextRestore(current);
    });
}

void VLTextView::replaceAllText(const QString &text)
{
    // The change signal arrives while insertText runs, so the flag has to enclose that call.
    m_restoringText = true;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    m_restoringText = false;
    m_burstOpen = false;
    setTextCursor(cursor);
}
