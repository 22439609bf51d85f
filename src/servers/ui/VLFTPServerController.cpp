/*
 * Builds the form that edits one FTP-family record and opens the option panel that fits its
 * protocol. Most rows pair a getter and a setter closure on m_server, so edits go straight to the
 * record and no second copy is kept here. The protocol pop-up stores protocol numbers as item
 * data, and serverDidChange selects its row by looking up the record's number there. The two
 * option panels are created on first use, and the protocol at the moment of the click decides
 * between them.
 */
#include "VLFTPServerController.h"

#include "servers/VLFTPServer.h"
#include "servers/ui/VLFTPServerOptionsPanel.h"
#include "servers/ui/VLSFTPServerOptionsPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

VLFTPServerController::~VLFTPServerController()
{
    // Both panels are children of window(), not of this controller, so they are deleted here by
    // hand. The QPointers read null if the window has already destroyed them, and deleting null
    // does nothing.
    delete m_standardFTPOptionsPanel;
    delete m_secureFTPOptionsPanel;
}

void VLFTPServerController::serverDidChange()
{
    // The pop-up exists only once buildView has made it; an earlier change of record has nothing
    // to show yet.
    if (!m_protocolPopup)
        return;
    const QSignalBlocker blocker(m_protocolPopup);
    // Without a record the pop-up falls back to FTP. A protocol that is not among the items gives
    // index -1, which leaves the pop-up blank.
    m_protocolPopup->setCurrentIndex(m_protocolPopup->findData(m_server ? m_server->protocol() : VLServerProtocolFTP));
}

void VLFTPServerController::buildView(QWidget *view, QFormLayout *form)
{
    addTextField(
        form, tr("Name:"), [this] { return m_server->name(); },
        [this](const QString &name) { m_server->setName(name); });
    m_protocolPopup = new QComboBox(view);
    for (const qint32 protocol : {VLServerProtocolFTP, VLServerProtocolSFTP, VLServerProtocolFTPOverTLS})
        m_protocolPopup->addItem(VLServer::displayNameForProtocol(protocol), protocol);
    form->addRow(tr("Protocol:"), m_protocolPopup);
    // activated is emitted for the user's choices, not for setCurrentIndex, so serverDidChange
    // cannot write back to the record through this handler.
    connect(m_protocolPopup, &QComboBox::activated, this, [this](int index) {
        if (m_server)
            m_server->setProtocol(m_protocolPopup->itemData(index).toInt());
        reloadFields();
    });
    addTextField(
        form, tr("Server Address:"), [this] { return m_server->address(); },
        [this](const QString &address) { m_server->setAddress(address); });
    // A stored port of 0 is shown as an empty field. In the other direction " 2121 " is trimmed
    // and stored as 2121, while an empty or non-numeric text parses to 0.
    addTextField(
        form, tr("Port:"), [this] { return m_server->storedPort() ? QString::number(m_server->storedPort()) : QString(); },
        [this](const QString &port) { m_server->setPort(port.trimmed().toLongLong()); });
    addTextField(
        form, tr("User Name:"), [this] { return m_server->userName(); },
        [this](const QString &userName) { m_server->setUserName(userName); });
    m_passwordField = addTextField(
        form, tr("Password:"), [this] { return m_server->password(); },
        [this](const QString &password) { m_server->setPassword(password); });
    m_passwordField->setEchoMode(QLineEdit::Password);
    refillFieldWhenPasswordIsRetrieved(m_passwordField);
    addPathField(form, [this] { return std::static_pointer_cast<VLServer>(m_server); });
    addURLField(
        form, tr("Web Address:"), [this] { return m_server->webAddress(); },
        [this](const QUrl &address) { m_server->setWebAddress(address); });
    auto *options = new QPushButton(tr("Options..."), view);
    connect(options, &QPushButton::clicked, this, &VLFTPServerController::showOptions);
    form->addRow(QString(), options);
    // The new pop-up stands on its first item, so it is brought in line with the record once the
    // form is complete.
    serverDidChange();
}

void VLFTPServerController::showOptions()
{
    if (!m_server)
        return;
    VLServerOptionsPanel *panel;
    if (m_server->protocol() == VLServerProtocolSFTP) {
        if (!m_secureFTPOptionsPanel)
            m_secureFTPOptionsPanel = new VLSFTPServerOptionsPanel(window());
        panel = m_secureFTPOptionsPanel;
    } else {
        if (!m_standardFTPOptionsPanel)
            m_standardFTPOptionsPanel = new VLFTPServerOptionsPanel(window());
        panel = m_standardFTPOptionsPanel;
    }
    // A modal editor window gets the panel without a host window; otherwise it opens as a sheet on
    // the editor's window, with no completion handler.
    if (windowIsModal())
        panel->showOptionsPanelForServer(m_server);
    else
        panel->showOptionsSheetForServer(m_server, window(), nullptr);
}
