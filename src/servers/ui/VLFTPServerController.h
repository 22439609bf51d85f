#pragma once

#include "servers/ui/VLFTPServerOptionsPanel.h"
#include "servers/ui/VLSFTPServerOptionsPanel.h"
#include "servers/ui/VLServerObjectController.h"

class QComboBox;
class VLFTPServer;

// The editor of FTP, SFTP and FTP-over-TLS records; Options opens the option sheet of the record's kind.
class VLFTPServerController : public VLServerObjectController
{
    Q_OBJECT

public:
    using VLServerObjectController::VLServerObjectController;
    ~VLFTPServerController() override;

    const std::shared_ptr<VLFTPServer> &server() const { return m_server; }
    void setServer(const std::shared_ptr<VLFTPServer> &server);

    // The SFTP options for an SFTP record, the FTP options otherwise.
    void showOptions();
    VLFTPServerOptionsPanel *standardFTPOptionsPanel() const { return m_standardFTPOptionsPanel; }
    VLSFTPServerOptionsPanel *secureFTPOptionsPanel() const { return m_secureFTPOptionsPanel; }
    QLineEdit *passwordField() const { return m_passwordField; }

protected:
    const VLServerDisplay *displayedRecord() const override;
    std::shared_ptr<VLServer> editedServer() const override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    std::shared_ptr<VLFTPServer> m_server;
    QComboBox *m_protocolPopup = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QPointer<VLFTPServerOptionsPanel> m_standardFTPOptionsPanel;
    QPointer<VLSFTPServerOptionsPanel> m_secureFTPOptionsPanel;
};
