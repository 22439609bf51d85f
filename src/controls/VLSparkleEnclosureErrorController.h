#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the errors of the item's appcast enclosure.
class VLSparkleEnclosureErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
