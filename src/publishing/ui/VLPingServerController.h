#pragma once

#include "servers/ui/VLServerObjectController.h"

class VLPingService;

// The ping-service page of the Servers window: name, address and method name of the service.
class VLPingServerController : public VLServerObjectController
{
    Q_OBJECT

public:
    using VLServerObjectController::VLServerObjectController;

    const std::shared_ptr<VLPingService> &pingService() const { return m_pingService; }
    void setPingService(const std::shared_ptr<VLPingService> &service);

protected:
    const VLServerDisplay *displayedRecord() const override;
    // The service's own checks; an untouched new service passes.
    std::optional<VLAlert> alertForCommitting() const override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    std::shared_ptr<VLPingService> m_pingService;
};
