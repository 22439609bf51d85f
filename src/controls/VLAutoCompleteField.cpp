/*
 * An edit at the end of the text starts a single-shot timer; its timeout asks the delegate for
 * candidates, filters them through VLAutoCompleteList and shows the result in the QCompleter's
 * popup. complete() remembers the length of the word it worked on, and insertCompletion() cuts
 * that many characters off before it appends the choice. Leaving the field or finishing the edit
 * stops a pending wait.
 */
#include "VLAutoCompleteField.h"

#include "VLAutoCompleteFieldDelegate.h"
#include "VLAutoCompleteList.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QStringListModel>
#include <QTimer>

VLAutoCompleteField::VLAutoCompleteField(QWidget *parent)
    : VLTextField(parent)
    , m_completionTimer(new QTimer(this))
    , m_completer(new QCompleter(this))
{
    m_completionTimer->setSingleShot(true);
    m_completionTimer->setInterval(CompletionDelay);
    connect(m_completionTimer, &QTimer::timeout, this, &VLAutoCompleteField::complete);
    m_completer->setModel(new QStringListModel(m_completer));
    // The model is filtered before it is set and holds tails such as "York"; the completer's own
    // matching would compare them with the whole text, "New Yo", and drop them.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            &VLAutoCompleteField::insertCompletion);
    connect(this, &QLineEdit::textEdited, this, &VLAutoCompleteField::textWasEdited);
    connect(this, &QLineEdit::editingFinished, this, &VLAutoCompleteField::stopCompletion);
}

void VLAutoCompleteField::complete()
{
    m_completionTimer->stop();
    if (!m_delegate)
        return;
    const QString current = text();
    m_completedWordLength = VLAutoCompleteList::partialWordLength(current);
    const QStringList offered =
        VLAutoCompleteList::completions(current, m_completedWordLength, m_delegate->completionsForField(this));
    static_cast<QStringListModel *>(m_completer->model())->setStringList(offered);
    if (offered.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->complete();
}

void VLAutoCompleteField::focusOutEvent(QFocusEvent *event)
{
    VLTextField::focusOutEvent(event);
    // The completion list takes the focus while it is up; that does not end the editing.
    if (event->reason() != Qt::PopupFocusReason)
        stopCompletion();
}

void VLAutoCompleteField::textWasEdited()
{
    const qsizetype editEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    if (editEnd < text().size())
        return;
    // Starting a running timer restarts it, so the list waits for a pause in typing.
    if (m_delegate && m_delegate->fieldShouldAutoComplete(this))
        m_completionTimer->start();
}

void VLAutoCompleteField::stopCompletion()
{
    m_completionTimer->stop();
}

void VLAutoCompleteField::insertCompletion(const QString &completion)
{
    const QString current = text();
    // With "New Yo" and a stored length of 2, "New " is kept and "York" makes "New York".
    // setText() does not emit textEdited, so the insertion starts no new wait.
    setText(current.left(current.size() - m_completedWordLength) + completion);
    m_completionTimer->stop();
}
