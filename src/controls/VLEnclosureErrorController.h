#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the item's errors under "enclosure".
class VLEnclosureErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
