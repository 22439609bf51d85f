#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the errors of the feed's Flattr values.
class VLFeedFlattrErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
