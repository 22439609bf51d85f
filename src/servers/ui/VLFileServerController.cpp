/*
 * Edits a local-folder record: name, site folder and web address. The folder dialog runs without
 * blocking, so choosePath returns at once and the path is stored later, when the dialog reports a
 * choice.
 */
#include "VLFileServerController.h"

#include "servers/VLFileServer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

void VLFileServerController::buildView(QWidget *, QFormLayout *form)
{
    addTextField(
        form, tr("Name:"), [this] { return m_server->name(); },
        [this](const QString &name) { m_server->setName(name); });
    addPathField(form, [this] { return std::static_pointer_cast<VLServer>(m_server); });
    addURLField(
        form, tr("Web Address:"), [this] { return m_server->webAddress(); },
        [this](const QUrl &address) { m_server->setWebAddress(address); });
}

void VLFileServerController::choosePath()
{
    if (!m_server)
        return;
    auto *dialog = new QFileDialog(windowIsModal() ? nullptr : window());
    // The dialog frees itself when it closes, and the QPointer in m_folderDialog then turns null
    // without further code.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    const QString path = m_server->path();
    if (!path.isEmpty() && QFileInfo::exists(path))
        dialog->setDirectory(path);
    // A modal editor's window cannot host it: it then runs on its own.
    dialog->setWindowModality(windowIsModal() ? Qt::ApplicationModal : Qt::WindowModal);
    m_folderDialog = dialog;
    // The handler keeps the record it was opened for, so a choice made after the editor moves to
    // another record still goes to the first one.
    const std::shared_ptr<VLFileServer> server = m_server;
    QPointer<VLFileServerController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self, server](const QString &chosen) {
        server->setPath(chosen);
        // Guards against the controller being destroyed while setPath runs.
        if (self)
            self->reloadFields();
    });
    dialog->open();
}
