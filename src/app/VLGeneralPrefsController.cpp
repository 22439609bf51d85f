/*
 * Ties three check boxes to user-default keys through the binding of the base class and lists the
 * values a reset gives, so the pane has no loading or storing code of its own.
 */
#include "VLGeneralPrefsController.h"

#include "VLPrefsDefaultsBinding.h"

#include <QCheckBox>
#include <QFormLayout>

// Item editors always open in windows of their own here, so "VLOpenAllWindowsInTabs" has no control; the
// reset still writes it.
VLGeneralPrefsController::VLGeneralPrefsController(QWidget *prefsWindow)
    : VLDefaultsPrefsController(prefsWindow)
{
    form()->addRow(binding()->checkBox(tr("Open added links in an item editor"),
                                       QStringLiteral("VLOpenAddedLinksInEditor")));
    form()->addRow(
        binding()->checkBox(tr("Ask before removing items"), QStringLiteral("VLAskBeforeRemovingItems")));
    form()->addRow(binding()->checkBox(tr("Also remove items from the feed's weblog"),
                                       QStringLiteral("VLAlsoRemoveFromWeblog")));
}

// Pairs of key and value. A key with a check box must be spelt here as in the constructor, or the
// reset would miss it.
QList<VLDefaultsPrefsController::ResetValue> VLGeneralPrefsController::resetValues() const
{
    return {{QStringLiteral("VLOpenAllWindowsInTabs"), true},
            {QStringLiteral("VLOpenAddedLinksInEditor"), false},
            {QStringLiteral("VLAskBeforeRemovingItems"), true},
            {QStringLiteral("VLAlsoRemoveFromWeblog"), true}};
}
