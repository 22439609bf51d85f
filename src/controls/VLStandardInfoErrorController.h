#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the feed's channel errors: the standard information pane.
class VLStandardInfoErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
