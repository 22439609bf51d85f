/*
 * Shows and changes settings that live in the updater; the pane keeps no copy. Changes go out
 * through the widgets' signals, and readValues() brings the updater's values back when the pane is
 * shown, after a check and after a reset. The updater is held by a QPointer and tested before each
 * use, so the pane outlives it and its controls then do nothing.
 */
#include "VLSWUpdatePrefsController.h"

#include "VLSoftwareUpdater.h"

#include "platform/VLValueTransformer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// One name serves both directions: readValues() turns seconds into a row, and the pop-up's slot
// uses the reverse to turn a row into seconds.
const QString IntervalTransformerName = QStringLiteral("VLSWUpdateIntervalToSeconds");

} // namespace

VLSWUpdatePrefsController::VLSWUpdatePrefsController(QWidget *prefsWindow, VLSoftwareUpdater *updater)
    : VLPrefsViewController(prefsWindow), m_updater(updater),
      m_automaticChecks(new QCheckBox(tr("Check for updates automatically"))), m_interval(new QComboBox),
      m_lastCheck(new QLabel)
{
    m_automaticChecks->setObjectName(QStringLiteral("automaticallyChecksForUpdates"));
    // toggled is also emitted when code changes the box, which is why readValues() blocks the
    // signals while it sets it.
    connect(m_automaticChecks, &QCheckBox::toggled, this, [this](bool checks) {
        if (m_updater)
            m_updater->setAutomaticallyChecksForUpdates(checks);
    });
    m_interval->setObjectName(QStringLiteral("updateCheckInterval"));
    // The transformer works with row numbers, so the order is part of the contract with it: Daily
    // is 0, Weekly 1, Monthly 2.
    m_interval->addItems({tr("Daily"), tr("Weekly"), tr("Monthly")});
    connect(m_interval, &QComboBox::activated, this, [this](int index) {
        const VLValueTransformer::Function toSeconds =
            VLValueTransformer::reverseValueTransformerForName(IntervalTransformerName);
        if (m_updater && toSeconds)
            m_updater->setUpdateCheckInterval(toSeconds(index).toLongLong());
    });
    m_lastCheck->setObjectName(QStringLiteral("lastUpdateCheckDate"));
    auto *checkNow = new QPushButton(tr("Check Now"));
    checkNow->setObjectName(QStringLiteral("checkNow"));
    connect(checkNow, &QPushButton::clicked, this, &VLSWUpdatePrefsController::checkNow);

    auto *form = new QFormLayout;
    form->addRow(m_automaticChecks);
    form->addRow(tr("Check:"), m_interval);
    form->addRow(tr("Last checked:"), m_lastCheck);
    form->addRow(QString(), checkNow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(makeButtonRow());
}

void VLSWUpdatePrefsController::checkNow()
{
    if (m_updater) {
        m_updater->checkForUpdates();
        // Read again at once so that the label takes up the updater's date of the last check.
        readValues();
    }
}

void VLSWUpdatePrefsController::revertToInitialValues()
{
    if (!m_updater)
        return;
    m_updater->setAutomaticallyChecksForUpdates(true);
    m_updater->setUpdateCheckInterval(VLSoftwareUpdater::DefaultCheckInterval);
    // The setters above reach only the updater; this brings the widgets in line with it.
    readValues();
}

void VLSWUpdatePrefsController::showEvent(QShowEvent *event)
{
    readValues();
    VLPrefsViewController::showEvent(event);
}

void VLSWUpdatePrefsController::readValues()
{
    if (!m_updater)
        return;
    // Without the blocker, setChecked() would emit toggled and write the value just read back into
    // the updater. It lasts until the method returns.
    const QSignalBlocker checksBlocker(m_automaticChecks);
    m_automaticChecks->setChecked(m_updater->automaticallyChecksForUpdates());
    const VLValueTransformer::Function toIndex =
        VLValueTransformer::valueTransformerForName(IntervalTransformerName);
    // With no transformer registered under the name, -1 leaves the pop-up without a selection
    // instead of showing a wrong interval.
    m_interval->setCurrentIndex(toIndex ? toIndex(m_updater->updateCheckInterval()).toInt() : -1);
    const QDateTime last = m_updater->lastUpdateCheckDate();
    m_lastCheck->setText(last.isValid() ? QLocale().toString(last.toLocalTime(), QLocale::ShortFormat)
                                        : tr("Never"));
}
