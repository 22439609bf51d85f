/*
 * Binds one pop-up to the preview text size and supplies the value a reset restores.
 */
#include "VLPreviewPrefsController.h"

#include "VLPrefsDefaultsBinding.h"

#include <QComboBox>
#include <QFormLayout>

VLPreviewPrefsController::VLPreviewPrefsController(QWidget *prefsWindow)
    : VLDefaultsPrefsController(prefsWindow)
{
    form()->addRow(tr("Text size:"), binding()->popUp({tr("Small"), tr("Normal"), tr("Large"),
                                                       tr("Very Large"), tr("Extra Large")},
                                                      QStringLiteral("VLPreviewSize")));
}

QList<VLDefaultsPrefsController::ResetValue> VLPreviewPrefsController::resetValues() const
{
    // No values were passed to popUp, so its rows store 0 to 4, and 1 is Normal.
    return {{QStringLiteral("VLPreviewSize"), 1}};
}
