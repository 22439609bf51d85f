/*
 * Builds the form for an S3 record, each field bound to the record by a getter and a setter, and
 * fills the bucket field from the bucket browser. chooseBucket first commits the fields, checks
 * both keys, then shows the shared browser either application-modal or as a sheet. Both ways end
 * by storing the chosen name in the record and reloading the fields.
 */
#include "VLAmazonS3ServerController.h"

#include "servers/VLAmazonS3Server.h"
#include "servers/ui/VLAmazonS3BucketBrowserPanel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

void VLAmazonS3ServerController::buildView(QWidget *view, QFormLayout *form)
{
    addTextField(
        form, tr("Name:"), [this] { return m_server->name(); },
        [this](const QString &name) { m_server->setName(name); });
    addTextField(
        form, tr("Access Key ID:"), [this] { return m_server->userName(); },
        [this](const QString &key) { m_server->setUserName(key); });
    m_secretAccessKeyField = addTextField(
        form, tr("Secret Access Key:"), [this] { return m_server->password(); },
        [this](const QString &secret) { m_server->setPassword(secret); });
    m_secretAccessKeyField->setEchoMode(QLineEdit::Password);
    // The field is kept in a member so that it can be filled again when the password arrives after
    // the form was first filled.
    refillFieldWhenPasswordIsRetrieved(m_secretAccessKeyField);
    addTextField(
        form, tr("Bucket:"), [this] { return m_server->bucket(); },
        [this](const QString &name) { m_server->setBucket(name); });
    auto *choose = new QPushButton(tr("Choose Bucket..."), view);
    connect(choose, &QPushButton::clicked, this, &VLAmazonS3ServerController::chooseBucket);
    form->addRow(QString(), choose);
    addTextField(
        form, tr("Folder:"), [this] { return m_server->path(); },
        [this](const QString &path) { m_server->setPath(path); });
}

void VLAmazonS3ServerController::chooseBucket()
{
    if (!m_server)
        return;
    // Text still being edited has to reach the record first, or the key checks below would judge
    // the old values.
    commitFields();
    // Told whether or not the window is shown: the user asked for the list.
    if (m_server->userName().isEmpty()) {
        showAlert(alertWithTexts(tr("No Access Key entered."), tr("Enter your Access Key ID and try again.")));
        return;
    }
    if (m_server->password().isEmpty()) {
        showAlert(alertWithTexts(tr("No Secret Key entered."), tr("Enter your Secret Access Key and try again.")));
        return;
    }
    VLAmazonS3BucketBrowserPanel &panel = VLAmazonS3BucketBrowserPanel::sharedPanel();
    const std::shared_ptr<VLAmazonS3Server> server = m_server;
    if (windowIsModal()) {
        if (panel.showPanelForServer(server))
            server->setBucket(panel.selectedBucket().value(QStringLiteral("name")).toString());
        reloadFields();
        return;
    }
    // The sheet outlasts this call, and the controller may be gone when it ends. The handler
    // therefore holds the record itself, which still gets its bucket, and reloads the fields only
    // if the controller is left.
    QPointer<VLAmazonS3ServerController> self(this);
    panel.showSheetForServer(server, window(), [self, server](int result) {
        // 1 is QDialog::Accepted, the value the panel passes when a bucket was chosen.
        if (result != 1)
            return;
        server->setBucket(VLAmazonS3BucketBrowserPanel::sharedPanel().selectedBucket().value(QStringLiteral("name")).toString());
        if (self)
            self->reloadFields();
    });
}
