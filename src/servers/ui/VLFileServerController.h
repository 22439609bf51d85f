#pragma once

#include "servers/VLFileServer.h"
#include "servers/ui/VLServerRecordController.h"

#include <QFileDialog>

// The editor of local-folder records; its site folder is chosen on this computer.
class VLFileServerController : public VLServerRecordController<VLFileServer>
{
    Q_OBJECT

public:
    using VLServerRecordController::VLServerRecordController;

    // A folder dialog that chooses one existing folder, starting at the site folder when it exists; no
    // validation first.
    void choosePath() override;
    // The folder dialog while it is open, else none.
    QFileDialog *folderDialog() const { return m_folderDialog; }

protected:
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    QPointer<QFileDialog> m_folderDialog;
};
