#include "VLServerPasswordPanel.h"

#include "servers/VLServer.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

VLServerPasswordPanel::VLServerPasswordPanel(QWidget *parent)
    : QDialog(parent), m_messageLabel(new QLabel(this)), m_userNameField(new QLineEdit(this)),
      m_passwordField(new QLineEdit(this))
{
    m_messageLabel->setWordWrap(true);
    // The message names the server as the user or an imported file named it: never read it as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_passwordField->setEchoMode(QLineEdit::Password);

    auto *fields = new QFormLayout;
    fields->addRow(tr("User Name:"), m_userNameField);
    fields->addRow(tr("Password:"), m_passwordField);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLabel);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setWindowModality(Qt::ApplicationModal);
}

bool VLServerPasswordPanel::showPanelWithServer(const std::shared_ptr<VLServer> &server)
{
    m_messageLabel->setText(tr("Enter the user name and password for \"%1\".").arg(server->name()));
    m_userNameField->setText(server->userName());
    m_passwordField->setText(server->password());
    (m_userNameField->text().isEmpty() ? m_userNameField : m_passwordField)->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // The user name first: the record finds where its password is stored by it.
    server->setUserName(m_userNameField->text());
    server->setPassword(m_passwordField->text());
    return true;
}
