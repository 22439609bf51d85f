#pragma once

#include "servers/ui/VLServerObjectController.h"

class VLMobileMeServer;

// The editor of the MobileMe records that old libraries hold: name, member name and password.
class VLMobileMeServerController : public VLServerObjectController
{
    Q_OBJECT

public:
    using VLServerObjectController::VLServerObjectController;

    const std::shared_ptr<VLMobileMeServer> &server() const { return m_server; }
    void setServer(const std::shared_ptr<VLMobileMeServer> &server);

protected:
    const VLServerDisplay *displayedRecord() const override;
    std::shared_ptr<VLServer> editedServer() const override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    std::shared_ptr<VLMobileMeServer> m_server;
};
