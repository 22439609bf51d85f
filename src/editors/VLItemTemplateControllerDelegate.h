#pragma once

class VLItemTemplateController;
class VLTemplate;

// Told of every change the template editing view makes to its working template.
class VLItemTemplateControllerDelegate
{
public:
    virtual ~VLItemTemplateControllerDelegate() = default;
    virtual void itemTemplateControllerDidChangeTemplate(VLItemTemplateController &controller,
                                                         VLTemplate &workingTemplate) = 0;
};
