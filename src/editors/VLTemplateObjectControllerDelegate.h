#pragma once

class VLTemplateObjectController;

// The side of a template pane that hears about the edits of its controls. Both have empty defaults.
class VLTemplateObjectControllerDelegate
{
public:
    virtual ~VLTemplateObjectControllerDelegate() = default;
    virtual void templateObjectControllerDidChangeTemplate(VLTemplateObjectController &) {}
    virtual void templateObjectControllerValidateTemplate(VLTemplateObjectController &) {}
};
