#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the item template's item errors.
class VLItemTemplateErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
