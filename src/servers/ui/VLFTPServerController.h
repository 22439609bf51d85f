#pragma once

#include "servers/ui/VLFTPServerOptionsPanel.h"
#include "servers/ui/VLSFTPServerOptionsPanel.h"
#include "servers/VLFTPServer.h"
#include "servers/ui/VLServerRecordController.h"

class QComboBox;

// The editor of FTP, SFTP and FTP-over-TLS records; Options opens the option sheet of the record's kind.
class VLFTPServerController : public VLServerRecordController<VLFTPServer>
{
    Q_OBJECT

public:
    using VLServerRecordController::VLServerRecordController;
    ~VLFTPServerController() override;

    // The SFTP options for an SFTP record, the FTP options otherwise.
    void showOptions();
    VLFTPServerOptionsPanel *standardFTPOptionsPanel() const { return m_standardFTPOptionsPanel; }
    VLSFTPServerOptionsPanel *secureFTPOptionsPanel() const { return m_secureFTPOptionsPanel; }
    QLineEdit *passwordField() const { return m_passwordField; }

protected:
    // Shows the record's kind in the protocol pop-up.
    void serverDidChange() override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    QComboBox *m_protocolPopup = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QPointer<VLFTPServerOptionsPanel> m_standardFTPOptionsPanel;
    QPointer<VLSFTPServerOptionsPanel> m_secureFTPOptionsPanel;
};
