#pragma once

#include <QPlainTextEdit>

class VLUndoManager;

// A multi-line text view with a placeholder shown centred while it is empty and not focused. Its edits are
// undone through the window's undo manager, one step per burst of typing, so that the window's Undo, change
// count and drafts see them; the document keeps no undo of its own.
class VLTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit VLTextView(QWidget *parent = nullptr);
    ~VLTextView() override;

    QString placeholderText() const { return m_placeholderText; }
    void setPlaceholderText(const QString &placeholderText);
    // Whether the last painting found the text empty and a placeholder set.
    bool placeholderNeeded() const { return m_placeholderNeeded; }
    // The room between the frame and the text, across and down.
    void setTextContainerInset(const QSize &inset);

    VLUndoManager *undoManager() const { return m_undoManager; }
    // Not owned; none leaves edits without undo.
    void setUndoManager(VLUndoManager *undoManager);
    // The next edit starts a new undo step.
    void endTypingBurst() { m_burstOpen = false; }

signals:
    // The characters changed (not only their colours).
    void plainTextChanged();

protected:
    // Called after every change of the text; subclasses extend it and pass it on.
    virtual void didChangeText();

    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void contentsDidChange(int position, int charsRemoved, int charsAdded);
    void registerTextRestore(const QString &text);
    void replaceAllText(const QString &text);

    QString m_placeholderText;
    bool m_placeholderNeeded = false;
    VLUndoManager *m_undoManager = nullptr;
    quint64 m_undoObserver = 0;
    // The text as it was before the last change, kept for the inverse of the next burst.
    QString m_textBeforeChange;
    bool m_burstOpen = false;
    bool m_restoringText = false;
    int m_burstEnd = -1;
};
