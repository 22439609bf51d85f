/*
 * Builds the pane's controls and keeps them in step with the settings of the selected feed. A
 * click writes to the settings object, whose change observer calls updateFields() to load the
 * controls again; a new version or a clicked signature box then also updates the feed's item
 * template. The observer follows the selection: selectedFeedDidChange() takes it off the old
 * settings before putting one on the new. The controls are wired to signals that user actions
 * send, so updateFields() can set them without writing back.
 */
#include "VLSparkleSettingsInfoViewController.h"

#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

const QString VLSparkleSettingsInfoViewController::DSASignatureRow = QStringLiteral("SparkleSignature");
const QString VLSparkleSettingsInfoViewController::EdDSASignatureRow = QStringLiteral("SparkleEdDSASignature");

VLSparkleSettingsInfoViewController::VLSparkleSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    auto *view = new QWidget;
    auto *form = new QFormLayout(view);
    m_versionPopup = new QComboBox(view);
    // Each entry carries its version number as item data, which the handler below stores and
    // updateFields() searches for; the visible text is free to be translated.
    m_versionPopup->addItem(tr("Version 1"), 1);
    m_versionPopup->addItem(tr("Version 2"), 2);
    m_versionPopup->addItem(tr("Version 3 or later"), 3);
    connect(m_versionPopup, &QComboBox::activated, this,
            [this](int index) { chooseFrameworkVersion(m_versionPopup->itemData(index).toLongLong()); });
    form->addRow(tr("Framework:"), m_versionPopup);
    m_edDSABox = new QCheckBox(tr("Generate EdDSA signatures automatically"), view);
    connect(m_edDSABox, &QCheckBox::clicked, this,
            &VLSparkleSettingsInfoViewController::generateEdDSASignatureCheckboxClicked);
    form->addRow(m_edDSABox);
    m_dsaBox = new QCheckBox(tr("Generate DSA signatures automatically"), view);
    connect(m_dsaBox, &QCheckBox::clicked, this,
            &VLSparkleSettingsInfoViewController::generateDSASignatureCheckboxClicked);
    form->addRow(m_dsaBox);
    m_keyFileField = new QLineEdit(view);
    // The path is changed through the file dialog, so the field has no edit handler.
    m_keyFileField->setReadOnly(true);
    auto *chooseButton = new QPushButton(tr("Choose…"), view);
    connect(chooseButton, &QPushButton::clicked, this,
            &VLSparkleSettingsInfoViewController::choosePrivateDSASignatureFile);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(m_keyFileField, 1);
    keyRow->addWidget(chooseButton);
    form->addRow(tr("Private DSA key:"), keyRow);
    addSection(tr("Settings"), QStringLiteral("sparkleEnclosures"), view, 300);
    finishSections(QStringLiteral("sparkleSettings"));
    updateFields();
}

VLSparkleSettingsInfoViewController::~VLSparkleSettingsInfoViewController()
{
    // The observer's callback captures this pane, and the settings can outlive it, so leaving it
    // registered would let a later change call into a deleted object.
    if (m_observedSettings)
        m_observedSettings->removeChangeObserver(m_settingsToken);
}

QString VLSparkleSettingsInfoViewController::displayName() const
{
    return tr("Sparkle Appcasting");
}

QIcon VLSparkleSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("Sparkle"));
}

QIcon VLSparkleSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("SparkleBullet"));
}

bool VLSparkleSettingsInfoViewController::showsEdDSASignatureRow(qint64 frameworkVersion, bool automaticEdDSA)
{
    // Version 1 hides the row even with the automatic setting on; version 2 with it on shows the
    // row.
    return frameworkVersion >= 2 && automaticEdDSA;
}

bool VLSparkleSettingsInfoViewController::showsDSASignatureRow(qint64 frameworkVersion, bool automaticDSA)
{
    // Below version 2 the row is shown whatever the automatic setting says, so (1, false) gives
    // true; from version 2 on the setting alone decides, so (3, false) gives false.
    return automaticDSA || frameworkVersion < 2;
}

VLSparkleSettings *VLSparkleSettingsInfoViewController::sparkleSettings() const
{
    // The pointer is borrowed from the feed's attributes and is null with no feed selected; fetch
    // it again for each use rather than keeping it.
    return selectedFeed() ? selectedFeed()->feedAttributes()->sparkleSettings().get() : nullptr;
}

void VLSparkleSettingsInfoViewController::selectedFeedDidChange()
{
    // The token belongs to the old settings object, so it has to be given back before
    // m_observedSettings is replaced.
    if (m_observedSettings)
        m_observedSettings->removeChangeObserver(m_settingsToken);
    m_observedSettings = selectedFeed() ? selectedFeed()->feedAttributes()->sparkleSettings() : nullptr;
    // Undo and the version check change the settings behind the controls.
    if (m_observedSettings)
        m_settingsToken = m_observedSettings->addChangeObserver([this](const QString &) { updateFields(); });
    updateFields();
}

void VLSparkleSettingsInfoViewController::updateFields()
{
    const VLSparkleSettings *settings = sparkleSettings();
    setEnabled(settings != nullptr);
    // With no settings the disabled pane shows the last entry.
    const qint64 version = settings ? settings->frameworkVersion() : 3;
    // A stored 5 selects "Version 3 or later" and a stored 0 selects "Version 1"; unclamped,
    // findData() would return -1 and leave the popup blank. The stored number stays as it is.
    m_versionPopup->setCurrentIndex(m_versionPopup->findData(std::clamp<qint64>(version, 1, 3)));
    m_edDSABox->setChecked(settings && settings->automaticallyGenerateEdDSASignatures());
    // Matches the check made in chooseFrameworkVersion(), which turns automatic EdDSA signatures
    // off for version 2 and below.
    m_edDSABox->setEnabled(version > 2);
    m_dsaBox->setChecked(settings && settings->automaticallyGenerateDSASignatures());
    m_keyFileField->setText(settings ? settings->privateDSAKeyFilePath() : QString());
}

void VLSparkleSettingsInfoViewController::choosePrivateDSASignatureFile()
{
    VLSparkleSettings *settings = sparkleSettings();
    if (!settings)
        return;
    auto *panel = new QFileDialog(window());
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setLabelText(QFileDialog::Accept, tr("Choose"));
    // Adds hidden files to what the dialog already lists, so a key kept in a hidden folder can be
    // reached.
    panel->setFilter(panel->filter() | QDir::Hidden);
    // open() returns at once, so the dialog has to delete itself when closed; m_openPanel is a
    // QPointer and becomes null then.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    const QFileInfo current(settings->privateDSAKeyFilePath());
    // Starts in the current key's folder, or in the dialog's own default when no key is set or the
    // file is gone.
    if (!settings->privateDSAKeyFilePath().isEmpty() && current.exists())
        panel->setDirectory(current.absolutePath());
    // The selection can change while the dialog is open. The captured feed is compared with the
    // one selected at that later time, so a path chosen for one feed is not written to another.
    const auto feed = selectedFeed();
    connect(panel, &QFileDialog::fileSelected, this, [this, feed](const QString &path) {
        if (feed == selectedFeed() && sparkleSettings())
            sparkleSettings()->setPrivateDSAKeyFilePath(path);
    });
    m_openPanel = panel;
    panel->open();
}

void VLSparkleSettingsInfoViewController::chooseFrameworkVersion(qint64 version)
{
    VLSparkleSettings *settings = sparkleSettings();
    if (!settings)
        return;
    // The check turns automatic EdDSA signatures off for version 2 and below.
    settings->validateFrameworkVersion(version, nullptr);
    settings->setFrameworkVersion(version);
    // Comes last because it reads both the version and the EdDSA setting, and the two calls above
    // can change them. Picking version 1, for example, brings up the DSA row even with its box
    // off.
    updateFeedTemplateIfNecessary();
}

void VLSparkleSettingsInfoViewController::generateDSASignatureCheckboxClicked(bool on)
{
    if (VLSparkleSettings *settings = sparkleSettings()) {
        settings->setAutomaticallyGenerateDSASignatures(on);
        updateFeedTemplateIfNecessary();
    }
}

void VLSparkleSettingsInfoViewController::generateEdDSASignatureCheckboxClicked(bool on)
{
    if (VLSparkleSettings *settings = sparkleSettings()) {
        settings->setAutomaticallyGenerateEdDSASignatures(on);
        updateFeedTemplateIfNecessary();
    }
}

void VLSparkleSettingsInfoViewController::updateFeedTemplateIfNecessary()
{
    const VLSparkleSettings *settings = sparkleSettings();
    if (!settings)
        return;
    const auto feed = selectedFeed();
    // Both rows are written on each call, false as well as true, so a row that is no longer needed
    // is hidden again.
    feed->setSparkleItemViewSetting(
        EdDSASignatureRow,
        showsEdDSASignatureRow(settings->frameworkVersion(), settings->automaticallyGenerateEdDSASignatures()));
    feed->setSparkleItemViewSetting(
        DSASignatureRow,
        showsDSASignatureRow(settings->frameworkVersion(), settings->automaticallyGenerateDSASignatures()));
}
