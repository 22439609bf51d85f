#pragma once

#include <QVariantList>
#include <QWidget>

class QCompleter;
class QLineEdit;
class QStringListModel;
class VLTokenFieldDelegate;

// A field of tokens shown as chips, followed by an editor for the next one. A comma or Return turns the
// typed text into a token; Backspace in an empty editor removes the last token. It brings itself, or its
// section, into view when it gains the focus.
class VLTokenField : public QWidget
{
    Q_OBJECT

public:
    explicit VLTokenField(QWidget *parent = nullptr);

    VLTokenFieldDelegate *delegate() const { return m_delegate; }
    // Not owned; without one, tokens are their text.
    void setDelegate(VLTokenFieldDelegate *delegate) { m_delegate = delegate; }

    // The represented objects of the tokens, in order.
    QVariantList objectValue() const { return m_objects; }
    void setObjectValue(const QVariantList &objects);
    // The tokens as shown.
    QStringList tokenTitles() const;
    QLineEdit *editor() const { return m_editor; }
    // Makes a token of the typed text, if it stands for anything.
    void tokenizeEditorText();

    QSize sizeHint() const override;

signals:
    // The user added or removed tokens.
    void objectValueChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString displayString(const QVariant &object);
    QList<QRect> tokenRects() const;
    void layoutEditor();
    void updateCompletions(const QString &text);

    VLTokenFieldDelegate *m_delegate = nullptr;
    QVariantList m_objects;
    QStringList m_titles;
    QLineEdit *m_editor;
    QCompleter *m_completer;
    QStringListModel *m_completionModel;
};
