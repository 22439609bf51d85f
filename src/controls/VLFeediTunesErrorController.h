#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the errors of the feed's podcast values.
class VLFeediTunesErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
