/*
 * Prompts for a server's credentials and copies them into the record only when both are filled in.
 * showPanelWithServer() fills the widgets, keeps the record in m_server while exec() blocks, and
 * lets go of it afterwards. The OK button reaches accept() during that time, which checks the
 * fields, writes to m_server and ends the loop; Cancel goes straight to the base dialog and writes
 * nothing.
 */
#include "VLServerPasswordPanel.h"

#include "platform/VLAlert.h"
#include "servers/VLServer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

VLServerPasswordPanel::VLServerPasswordPanel(QWidget *parent)
    : QDialog(parent), m_messageLabel(new QLabel(this)), m_userNameField(new QLineEdit(this)),
      m_passwordField(new QLineEdit(this)), m_savePasswordBox(new QCheckBox(tr("Save password"), this))
{
    setWindowTitle(tr("Server Password"));
    m_messageLabel->setWordWrap(true);
    // The message names the server as the user or an imported file named it: never read it as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_passwordField->setEchoMode(QLineEdit::Password);

    auto *fields = new QFormLayout;
    fields->addRow(tr("User Name:"), m_userNameField);
    fields->addRow(tr("Password:"), m_passwordField);
    fields->addRow(QString(), m_savePasswordBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLServerPasswordPanel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLabel);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setWindowModality(Qt::ApplicationModal);
}

// The server must not be null, as its values are read at once. The fields are filled anew on each
// call, so text typed for another record or before a cancel does not reappear.
bool VLServerPasswordPanel::showPanelWithServer(const std::shared_ptr<VLServer> &server)
{
    m_server = server;
    m_messageLabel->setText(tr("Enter the user name and password for \"%1\".").arg(server->name()));
    m_userNameField->setText(server->userName());
    m_passwordField->setText(server->password());
    m_savePasswordBox->setChecked(server->savePassword());
    (m_userNameField->text().isEmpty() ? m_userNameField : m_passwordField)->setFocus();
    // The focus was set on the first field likely to need typing: the user name if it is empty,
    // otherwise the password.
    const bool accepted = exec() == QDialog::Accepted;
    // The panel may outlive the prompt, so it gives up its share of the record here.
    m_server.reset();
    return accepted;
}

void VLServerPasswordPanel::accept()
{
    // Returning without the base accept() keeps exec() running, and the user can correct the
    // entry. The text is not trimmed, so a single space counts as filled in.
    if (m_userNameField->text().isEmpty()) {
        VLAlert{tr("No user name entered!"), tr("Enter a user name for this server and try again."), {tr("OK")}}
            .runModal();
        return;
    }
    if (m_passwordField->text().isEmpty()) {
        VLAlert{tr("No password entered!"), tr("Enter a password for this user name and try again."), {tr("OK")}}
            .runModal();
        return;
    }
    if (m_server) {
        // The switch first: the record decides by it whether the password reaches the secret store. Then
        // the user name, under which the password is stored.
        m_server->setSavePassword(m_savePasswordBox->isChecked());
        m_server->setUserName(m_userNameField->text());
        m_server->setPassword(m_passwordField->text());
    }
    // The base class is named because a plain accept() would call this method again; its call
    // makes exec() return Accepted.
    QDialog::accept();
}
