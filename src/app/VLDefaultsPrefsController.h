#pragma once

#include "VLPrefsViewController.h"

#include <QList>
#include <QVariant>

class QFormLayout;
class VLPrefsDefaultsBinding;

// A pane whose controls edit user-default keys directly, and whose reset writes a fixed value to each of its
// keys, or removes the key.
class VLDefaultsPrefsController : public VLPrefsViewController
{
    Q_OBJECT

public:
    // One line of a pane's reset: an invalid value removes the key.
    struct ResetValue
    {
        QString key;
        QVariant value;
    };
    static void writeResetValues(const QList<ResetValue> &values);

    explicit VLDefaultsPrefsController(QWidget *prefsWindow);

    VLPrefsDefaultsBinding *binding() const { return m_binding; }
    virtual QList<ResetValue> resetValues() const = 0;
    // Writes resetValues, then shows them.
    void revertToInitialValues() override;

protected:
    // The form the subclass fills; the help and reset row follows it.
    QFormLayout *form() const { return m_form; }
    void showEvent(QShowEvent *event) override;

private:
    VLPrefsDefaultsBinding *m_binding;
    QFormLayout *m_form;
};
