/*
 * Identifies the pane through constant overrides and adds its own list of reset values; nibName()
 * forwards to identifier(), so changing that one string changes both names together.
 */
#pragma once

#include "VLDefaultsPrefsController.h"

// The Preview pane: the text size of the item preview.
class VLPreviewPrefsController : public VLDefaultsPrefsController
{
    Q_OBJECT

public:
    explicit VLPreviewPrefsController(QWidget *prefsWindow);

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("PreviewPrefs"); }
    QString prefsTitle() const override { return tr("Preview"); }
    QString helpAnchor() const override { return QStringLiteral("preview_prefs"); }
    QList<ResetValue> resetValues() const override;
};
