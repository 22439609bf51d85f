#pragma once

#include "servers/ui/VLServerObjectController.h"

#include <QFileDialog>

class VLFileServer;

// The editor of local-folder records; its site folder is chosen on this computer.
class VLFileServerController : public VLServerObjectController
{
    Q_OBJECT

public:
    using VLServerObjectController::VLServerObjectController;

    const std::shared_ptr<VLFileServer> &server() const { return m_server; }
    void setServer(const std::shared_ptr<VLFileServer> &server);

    // A folder dialog that chooses one existing folder, starting at the site folder when it exists; no
    // validation first.
    void choosePath() override;
    // The folder dialog while it is open, else none.
    QFileDialog *folderDialog() const { return m_folderDialog; }

protected:
    const VLServerDisplay *displayedRecord() const override;
    std::shared_ptr<VLServer> editedServer() const override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    std::shared_ptr<VLFileServer> m_server;
    QPointer<QFileDialog> m_folderDialog;
};
