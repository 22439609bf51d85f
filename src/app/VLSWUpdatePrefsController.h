#pragma once

#include "VLPrefsViewController.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class VLSoftwareUpdater;

// The Software Update pane: the update checker's own settings, the time of its last check, and a check on
// demand. Nothing is ever downloaded, so there is no setting for automatic downloads.
class VLSWUpdatePrefsController : public VLPrefsViewController
{
    Q_OBJECT

public:
    VLSWUpdatePrefsController(QWidget *prefsWindow, VLSoftwareUpdater *updater);

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("SWUpdatePrefs"); }
    QString prefsTitle() const override { return tr("Software Update"); }
    QString helpAnchor() const override { return QStringLiteral("swupdate_prefs"); }

    VLSoftwareUpdater *updater() const { return m_updater; }
    QCheckBox *automaticChecksBox() const { return m_automaticChecks; }
    QComboBox *intervalPopUp() const { return m_interval; }

    // Checks now; the updater shows the outcome.
    void checkNow();
    // Automatic checks on, once a day.
    void revertToInitialValues() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readValues();

    QPointer<VLSoftwareUpdater> m_updater;
    QCheckBox *m_automaticChecks;
    QComboBox *m_interval;
    QLabel *m_lastCheck;
};
