#pragma once

#include <memory>

class VLChooseTemplateController;
class VLTemplate;

// Told when the user chooses a template in the chooser.
class VLChooseTemplateControllerDelegate
{
public:
    virtual ~VLChooseTemplateControllerDelegate() = default;
    virtual void chooseTemplateControllerDidChooseTemplate(VLChooseTemplateController &controller,
                                                           const std::shared_ptr<VLTemplate> &chosen) = 0;
};
