#pragma once

#include "servers/ui/VLServerObjectController.h"

class VLWebDAVServer;

// The editor of WebDAV records.
class VLWebDAVServerController : public VLServerObjectController
{
    Q_OBJECT

public:
    using VLServerObjectController::VLServerObjectController;

    const std::shared_ptr<VLWebDAVServer> &server() const { return m_server; }
    void setServer(const std::shared_ptr<VLWebDAVServer> &server);

protected:
    const VLServerDisplay *displayedRecord() const override;
    std::shared_ptr<VLServer> editedServer() const override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    std::shared_ptr<VLWebDAVServer> m_server;
};
