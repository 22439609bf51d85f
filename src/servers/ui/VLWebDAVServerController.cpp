/*
 * Lays out the form for a WebDAV record and ties each field to a getter and setter of that record.
 * The lambdas capture the controller, not the record, so they look up m_server whenever they run.
 * After setServer() the same fields therefore read from and write to the new record, without the
 * form being built again.
 */
#include "VLWebDAVServerController.h"

#include "servers/VLWebDAVServer.h"

#include <QFormLayout>
#include <QLineEdit>

void VLWebDAVServerController::buildView(QWidget *, QFormLayout *form)
{
    addTextField(
        form, tr("Name:"), [this] { return m_server->name(); },
        [this](const QString &name) { m_server->setName(name); });
    addURLField(
        form, tr("WebDAV Address:"), [this] { return m_server->addressURL(); },
        [this](const QUrl &address) { m_server->setAddressURL(address); });
    addTextField(
        form, tr("User Name:"), [this] { return m_server->userName(); },
        [this](const QString &userName) { m_server->setUserName(userName); });
    QLineEdit *password = addTextField(
        form, tr("Password:"), [this] { return m_server->password(); },
        [this](const QString &secret) { m_server->setPassword(secret); });
    password->setEchoMode(QLineEdit::Password);
    addPathField(form, [this] { return std::static_pointer_cast<VLServer>(m_server); });
    addURLField(
        form, tr("Web Address:"), [this] { return m_server->webAddress(); },
        [this](const QUrl &address) { m_server->setWebAddress(address); });
}
