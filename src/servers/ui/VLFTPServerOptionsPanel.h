#pragma once

#include "servers/ui/VLServerOptionsPanel.h"

class QCheckBox;

// The transfer options of an FTP or FTP-over-TLS record: passive mode, EPSV, EPRT, connection reuse,
// keep-alive and certificate verification.
class VLFTPServerOptionsPanel : public VLServerOptionsPanel
{
    Q_OBJECT

public:
    explicit VLFTPServerOptionsPanel(QWidget *parent = nullptr);

    QCheckBox *usePassiveModeBox() const { return m_usePassiveMode; }
    QCheckBox *useEPSVBox() const { return m_useEPSV; }
    QCheckBox *useEPRTBox() const { return m_useEPRT; }
    QCheckBox *reuseConnectionsBox() const { return m_reuseConnections; }
    QCheckBox *keepAliveBox() const { return m_keepAlive; }
    QCheckBox *verifyPeerCertificateBox() const { return m_verifyPeerCertificate; }

protected:
    void loadValuesFromServer() override;
    bool writeValuesToServer() override;

private:
    QCheckBox *m_usePassiveMode;
    QCheckBox *m_useEPSV;
    QCheckBox *m_useEPRT;
    QCheckBox *m_reuseConnections;
    QCheckBox *m_keepAlive;
    QCheckBox *m_verifyPeerCertificate;
};
