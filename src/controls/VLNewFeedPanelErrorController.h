#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the new-feed panel's errors.
class VLNewFeedPanelErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
