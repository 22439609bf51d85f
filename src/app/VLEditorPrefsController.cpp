/*
 * Fills the pane's form with controls that the binding ties to user-default keys, and lists what a
 * reset does to the same keys. A control added to the constructor needs an entry in resetValues
 * too, or a reset leaves its value alone.
 */
#include "VLEditorPrefsController.h"

#include "VLPrefsDefaultsBinding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

VLEditorPrefsController::VLEditorPrefsController(QWidget *prefsWindow)
    : VLDefaultsPrefsController(prefsWindow)
{
    form()->addRow(binding()->checkBox(tr("Complete e-mail fields from the address book"),
                                       QStringLiteral("VLAutoCompleteFields")));
    form()->addRow(
        binding()->checkBox(tr("Check spelling while typing"), QStringLiteral("VLAutoCheckSpelling")));
    form()->addRow(binding()->checkBox(tr("Ask whether to save when closing an edited item"),
                                       QStringLiteral("VLEditorAskWhenSaving")));
    form()->addRow(tr("Default link target:"),
                   binding()->textField(QStringLiteral("VLEditorDefaultLinkTarget")));
    form()->addRow(tr("Default link relation:"),
                   binding()->textField(QStringLiteral("VLEditorDefaultLinkRelAttribute")));
}

QList<VLDefaultsPrefsController::ResetValue> VLEditorPrefsController::resetValues() const
{
    // The check boxes return to the values that VLDefaultsSetup gives a new installation. The
    // empty braces make an invalid QVariant, so the two link keys are removed instead of being set
    // to an empty text.
    return {{QStringLiteral("VLAutoCompleteFields"), true},
            {QStringLiteral("VLAutoCheckSpelling"), true},
            {QStringLiteral("VLEditorAskWhenSaving"), true},
            {QStringLiteral("VLEditorDefaultLinkTarget"), {}},
            {QStringLiteral("VLEditorDefaultLinkRelAttribute"), {}}};
}
