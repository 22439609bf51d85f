/*
 * Declares a pane that supplies only its names and reset values, and leaves the rest to its base
 * class.
 */
#pragma once

#include "VLDefaultsPrefsController.h"

// The General pane: item editors, added links and removing items.
class VLGeneralPrefsController : public VLDefaultsPrefsController
{
    Q_OBJECT

public:
    explicit VLGeneralPrefsController(QWidget *prefsWindow);

    // Follows identifier(), so the two names cannot drift apart.
    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("GeneralPrefs"); }
    QString prefsTitle() const override { return tr("General"); }
    QString helpAnchor() const override { return QStringLiteral("general_prefs"); }
    QList<ResetValue> resetValues() const override;
};
