#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;

// Ties a pane's controls to user-default keys: each control shows its key when the pane reads them and
// writes it on every change it can stand behind. A number field holding what its key cannot take (a number
// out of range, no number) keeps that as a pending edit, which commitEditing refuses.
class VLPrefsDefaultsBinding : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QCheckBox *checkBox(const QString &title, const QString &key);
    // Pop-up item i stands for the value values[i] (the index itself when values is empty).
    QComboBox *popUp(const QStringList &titles, const QString &key, const QVariantList &values = {});
    QSpinBox *spinBox(const QString &key, int minimum, int maximum);
    QLineEdit *textField(const QString &key);

    // Shows the stored values in every control.
    void readValues();
    // Writes every field's pending edit; false when one cannot be taken (its value stays unwritten).
    bool commitEditing();
    // Drops the pending edits: no field keeps the focus, and every control shows its key again.
    void discardEditing();

private:
    struct Binding
    {
        QWidget *control;
        std::function<void()> read;
        // A field's: writes its value; false when it holds nothing the key can take. Check boxes and
        // pop-ups have none, they never hold an edit.
        std::function<bool()> commit;
    };
    void add(QWidget *control, std::function<void()> read, std::function<bool()> commit);

    QList<Binding> m_bindings;
};
