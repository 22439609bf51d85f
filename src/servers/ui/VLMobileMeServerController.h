#pragma once

#include "servers/VLMobileMeServer.h"
#include "servers/ui/VLServerRecordController.h"

// The editor of the MobileMe records that old libraries hold: name, member name and password.
class VLMobileMeServerController : public VLServerRecordController<VLMobileMeServer>
{
    Q_OBJECT

public:
    using VLServerRecordController::VLServerRecordController;

protected:
    void buildView(QWidget *view, QFormLayout *form) override;

};
