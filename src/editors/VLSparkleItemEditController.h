#pragma once

#include "VLItemEditViewController.h"

#include "controls/VLFileDropTextFieldDelegate.h"
#include "publishing/ui/VLFileUploadSettingsPanel.h"
#include "publishing/ui/VLUploadProgressPanel.h"

#include <QPointer>

class QAction;
class QMenu;
class QCheckBox;
class QLineEdit;
class VLActionTextField;
class VLAutoCompleteField;
class VLFileDropTextField;
class VLSparkleItemEnclosure;
class VLError;

// The item editor's appcast pane: the release's versions and delta base, the least system version, the
// operating system, the release-notes link, both signatures and the critical-update mark. It signs a chosen
// file or the enclosure's upload file (in the background, one signature at a time) and uploads release
// notes to the feed's server. Made by the editor for appcasts.
class VLSparkleItemEditController : public VLItemEditViewController, public VLFileDropTextFieldDelegate
{
    Q_OBJECT

public:
    VLSparkleItemEditController(std::shared_ptr<VLFeedItem> item, VLItemEditController &itemEditController);
    ~VLSparkleItemEditController() override;

    // The item's enclosure while it is an appcast enclosure; none otherwise (its rows are then disabled).
    VLSparkleItemEnclosure *sparkleEnclosure() const { return m_sparkleEnclosure.get(); }
    void setItem(const std::shared_ptr<VLFeedItem> &item) override;
    void refresh() override;
    bool commitEditing() override;

    VLAutoCompleteField *fieldForKey(const QString &completionKey) const;
    VLFileDropTextField *releaseNotesField() const { return m_releaseNotesField; }
    VLActionTextField *edDSASignatureField() const { return m_edDSASignatureField; }
    VLActionTextField *DSASignatureField() const { return m_DSASignatureField; }
    QCheckBox *criticalUpdateBox() const { return m_criticalUpdateBox; }
    // The release notes' upload sheets, made on first use.
    VLFileUploadSettingsPanel *uploadSettingsPanel() const { return m_uploadSettingsPanel; }
    VLUploadProgressPanel *uploadProgressPanel() const { return m_uploadProgressPanel; }
    // A signature is being made.
    bool isSigning() const { return m_signing; }

    Q_INVOKABLE bool validateMenuItem(QAction *menuItem) const;
    bool validateAction(const QByteArray &action) const;

    bool fieldShouldAutoComplete(VLAutoCompleteField *field) override;
    QStringList completionsForField(VLAutoCompleteField *field) override;
    std::optional<bool> fileDropFieldShouldAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;
    bool fileDropFieldDidAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;

public slots:
    void generateDSASignatureForFile(QObject *sender = nullptr);
    void generateEdDSASignatureForFile(QObject *sender = nullptr);
    void generateDSASignatureForEnclosureUpload(QObject *sender = nullptr);
    void generateEdDSASignatureForEnclosureUpload(QObject *sender = nullptr);
    void chooseReleaseNotesFileToUpload(QObject *sender = nullptr);
    void uploadReleaseNotesFile(const QString &path);

private:
    enum class Signature { DSA, EdDSA };
    void makeRows();
    QMenu *makeSignatureMenu(Signature kind);
    void updateSparkleEnclosure();
    void observeItem();
    void chooseFileToSign(Signature kind);
    void signFile(const QString &path, Signature kind);
    void signingDidEnd(Signature kind, const QString &signature, const VLError &error,
                       const std::shared_ptr<VLSparkleItemEnclosure> &signedEnclosure);
    QString enclosureUploadFile() const;
    void updateValidation();

    std::shared_ptr<VLSparkleItemEnclosure> m_sparkleEnclosure;
    std::shared_ptr<VLFeedItem> m_observedItem;
    qint64 m_enclosureObserver = 0;
    VLItemObjectController *m_enclosureController = nullptr;
    QList<VLAutoCompleteField *> m_fields;
    QList<QWidget *> m_enclosureControls;
    VLFileDropTextField *m_releaseNotesField = nullptr;
    VLActionTextField *m_edDSASignatureField = nullptr;
    VLActionTextField *m_DSASignatureField = nullptr;
    QCheckBox *m_criticalUpdateBox = nullptr;
    QList<QAction *> m_menuActions;
    QPointer<VLFileUploadSettingsPanel> m_uploadSettingsPanel;
    QPointer<VLUploadProgressPanel> m_uploadProgressPanel;
    bool m_signing = false;
};
