#pragma once

#include "VLDefaultsPrefsController.h"

#include <memory>

class VLFeedLanguage;

// The Advanced pane: the language of new feeds, how feed files are written, connection logging, and the
// bookmarklets page.
class VLAdvancedPrefsController : public VLDefaultsPrefsController
{
    Q_OBJECT

public:
    explicit VLAdvancedPrefsController(QWidget *prefsWindow);

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("AdvancedPrefs"); }
    QString prefsTitle() const override { return tr("Advanced"); }
    QString helpAnchor() const override { return QStringLiteral("advanced_prefs"); }
    QList<ResetValue> resetValues() const override;

    static QList<std::shared_ptr<VLFeedLanguage>> allLanguages();
    void showBookmarklets();
};
