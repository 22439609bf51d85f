#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the edited item's errors.
class VLItemErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
