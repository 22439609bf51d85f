/*
 * Keeps a pane's controls in step with the stored user defaults: the binding reads the values
 * whenever the pane is shown, and again after a reset has written the values the subclass lists.
 */
#include "VLDefaultsPrefsController.h"

#include "VLPrefsDefaultsBinding.h"

#include "platform/VLUserDefaults.h"

#include <QFormLayout>
#include <QVBoxLayout>

void VLDefaultsPrefsController::writeResetValues(const QList<ResetValue> &values)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    for (const ResetValue &reset : values) {
        if (reset.value.isValid())
            defaults.setObject(reset.value, reset.key);
        else
            defaults.removeObjectForKey(reset.key);
    }
}

VLDefaultsPrefsController::VLDefaultsPrefsController(QWidget *prefsWindow)
    : VLPrefsViewController(prefsWindow), m_binding(new VLPrefsDefaultsBinding(this)), m_form(new QFormLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addStretch();
    layout->addLayout(makeButtonRow());
}

void VLDefaultsPrefsController::revertToInitialValues()
{
    // Written first, because the controls are filled from the stored defaults; the other way round
    // they would go on showing the old values.
    writeResetValues(resetValues());
    m_binding->readValues();
}

void VLDefaultsPrefsController::showEvent(QShowEvent *event)
{
    m_binding->readValues();
    VLPrefsViewController::showEvent(event);
}
