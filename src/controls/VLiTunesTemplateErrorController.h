#pragma once

#include "controls/VLErrorController.h"

// The warning buttons bound to the item template's podcast errors.
class VLiTunesTemplateErrorController : public VLErrorController
{
public:
    using VLErrorController::VLErrorController;

    QList<VLErrorOutlet> outlets() const override;
};
