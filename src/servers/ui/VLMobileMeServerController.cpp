/*
 * Builds the short form for MobileMe records, with closures that read and write m_server directly.
 */
#include "VLMobileMeServerController.h"

#include "servers/VLMobileMeServer.h"

#include <QFormLayout>
#include <QLineEdit>

void VLMobileMeServerController::buildView(QWidget *, QFormLayout *form)
{
    addTextField(
        form, tr("Name:"), [this] { return m_server->name(); },
        [this](const QString &name) { m_server->setName(name); });
    // The typed member name passes through validateUserName first, so the stored name can differ
    // from the typed text.
    addTextField(
        form, tr("Member Name:"), [this] { return m_server->userName(); },
        [this](const QString &member) { m_server->setUserName(VLMobileMeServer::validateUserName(member)); });
    QLineEdit *password = addTextField(
        form, tr("Password:"), [this] { return m_server->password(); },
        [this](const QString &secret) { m_server->setPassword(secret); });
    password->setEchoMode(QLineEdit::Password);
    // The password may reach the record after the form is built; the field is then filled again.
    refillFieldWhenPasswordIsRetrieved(password);
}
