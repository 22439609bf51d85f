#pragma once

#include "VLFeedInfoViewController.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class VLSparkleSettings;

// The settings view's Sparkle Appcasting pane: the appcast framework generation the feed's readers run,
// automatic DSA and EdDSA signatures and the private DSA key file. It keeps the feed's item template showing
// the signature rows these settings need.
class VLSparkleSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    // The item-editor rows of the two signatures.
    static const QString DSASignatureRow;   // "SparkleSignature"
    static const QString EdDSASignatureRow; // "SparkleEdDSASignature"

    explicit VLSparkleSettingsInfoViewController(QWidget *parent = nullptr);
    ~VLSparkleSettingsInfoViewController() override;

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;

    // Which signature rows the settings need.
    static bool showsEdDSASignatureRow(qint64 frameworkVersion, bool automaticEdDSA);
    static bool showsDSASignatureRow(qint64 frameworkVersion, bool automaticDSA);

    // Actions.
    void choosePrivateDSASignatureFile();
    void chooseFrameworkVersion(qint64 version);
    void generateDSASignatureCheckboxClicked(bool on);
    void generateEdDSASignatureCheckboxClicked(bool on);
    // Shows or hides the signature rows in the feed's item template as the settings need.
    void updateFeedTemplateIfNecessary();

    QComboBox *frameworkVersionPopup() const { return m_versionPopup; }
    QCheckBox *dsaCheckbox() const { return m_dsaBox; }
    QCheckBox *edDSACheckbox() const { return m_edDSABox; }
    QLineEdit *keyFileField() const { return m_keyFileField; }
    // The key file dialog while it is shown.
    QFileDialog *openPanel() const { return m_openPanel; }

protected:
    void selectedFeedDidChange() override;

private:
    VLSparkleSettings *sparkleSettings() const;
    void updateFields();

    QComboBox *m_versionPopup = nullptr;
    QCheckBox *m_dsaBox = nullptr;
    QCheckBox *m_edDSABox = nullptr;
    QLineEdit *m_keyFileField = nullptr;
    QPointer<QFileDialog> m_openPanel;
    std::shared_ptr<VLSparkleSettings> m_observedSettings;
    qint64 m_settingsToken = 0;
};
