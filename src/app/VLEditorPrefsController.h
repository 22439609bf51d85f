#pragma once

#include "VLDefaultsPrefsController.h"

// The Editor pane: completion, spelling, saving and the attributes proposed for inserted links.
class VLEditorPrefsController : public VLDefaultsPrefsController
{
    Q_OBJECT

public:
    explicit VLEditorPrefsController(QWidget *prefsWindow);

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("EditorPrefs"); }
    QString prefsTitle() const override { return tr("Editor"); }
    QString helpAnchor() const override { return QStringLiteral("editor_prefs"); }
    QList<ResetValue> resetValues() const override;
};
