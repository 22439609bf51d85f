/*
 * Shows the on/off transfer options of an FTP record as check boxes and copies them both ways.
 * Loading sets the boxes from the record; after that the boxes alone hold the pending choices,
 * since no signal is connected to them here. Writing copies them back in one go, so the record
 * stays unchanged by this class until then.
 */
#include "VLFTPServerOptionsPanel.h"

#include "servers/VLFTPServer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

VLFTPServerOptionsPanel::VLFTPServerOptionsPanel(QWidget *parent)
    : VLServerOptionsPanel(QStringLiteral("ftp_server_options"), parent),
      m_usePassiveMode(new QCheckBox(tr("Use passive mode"), this)),
      m_useEPSV(new QCheckBox(tr("Use EPSV (extended passive mode)"), this)),
      m_useEPRT(new QCheckBox(tr("Use EPRT (extended active mode)"), this)),
      m_reuseConnections(new QCheckBox(tr("Reuse connections"), this)),
      m_keepAlive(new QCheckBox(tr("Keep connections alive"), this)),
      m_verifyPeerCertificate(new QCheckBox(tr("Verify the server's certificate (FTP over TLS)"), this))
{
    setWindowTitle(tr("FTP Options"));
    auto *layout = new QVBoxLayout(this);
    // The order of this list is the order on screen; a new box must be added here as well as to
    // the load and write methods.
    for (QCheckBox *box : {m_usePassiveMode, m_useEPSV, m_useEPRT, m_reuseConnections, m_keepAlive,
                           m_verifyPeerCertificate})
        layout->addWidget(box);
    layout->addWidget(makeButtonBox());
}

void VLFTPServerOptionsPanel::loadValuesFromServer()
{
    // The record is dereferenced at once, so one must be set before the values are loaded.
    const VLFTPServer &record = *server();
    m_usePassiveMode->setChecked(record.usePassiveMode());
    m_useEPSV->setChecked(record.useEPSV());
    m_useEPRT->setChecked(record.useEPRT());
    m_reuseConnections->setChecked(record.reuseConnections());
    m_keepAlive->setChecked(record.keepAlive());
    m_verifyPeerCertificate->setChecked(record.verifyPeerCertificate());
}

bool VLFTPServerOptionsPanel::writeValuesToServer()
{
    VLFTPServer &record = *server();
    record.setUsePassiveMode(m_usePassiveMode->isChecked());
    record.setUseEPRT(m_useEPRT->isChecked());
    record.setUseEPSV(m_useEPSV->isChecked());
    record.setReuseConnections(m_reuseConnections->isChecked());
    record.setKeepAlive(m_keepAlive->isChecked());
    record.setVerifyPeerCertificate(m_verifyPeerCertificate->isChecked());
    // No combination of boxes is refused, so writing has no failing path, unlike in the SFTP
    // panel, which checks its key files first.
    return true;
}
