#pragma once

#include "VLTextField.h"

class QCompleter;
class QTimer;
class VLAutoCompleteFieldDelegate;

// A field that offers completions from its delegate half a second after the user last typed at the end of
// its text. The chosen completion replaces the word being completed.
class VLAutoCompleteField : public VLTextField
{
    Q_OBJECT

public:
    static constexpr int CompletionDelay = 500;

    explicit VLAutoCompleteField(QWidget *parent = nullptr);

    // Names the field for its delegate ("author", "enclosure.url").
    QString autoCompleteKey() const { return m_autoCompleteKey; }
    void setAutoCompleteKey(const QString &key) { m_autoCompleteKey = key; }
    VLAutoCompleteFieldDelegate *completionDelegate() const { return m_delegate; }
    // Not owned.
    void setCompletionDelegate(VLAutoCompleteFieldDelegate *delegate) { m_delegate = delegate; }

    // The pending wait; inactive when idle.
    QTimer *completionTimer() const { return m_completionTimer; }
    QCompleter *completer() const { return m_completer; }
    // Shows the completion list for the text now.
    void complete();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void textWasEdited();
    void stopCompletion();
    void insertCompletion(const QString &completion);

    QString m_autoCompleteKey;
    VLAutoCompleteFieldDelegate *m_delegate = nullptr;
    QTimer *m_completionTimer;
    QCompleter *m_completer;
    qsizetype m_completedWordLength = 0;
};
