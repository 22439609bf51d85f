#pragma once

class VLTemplate;
class VLTemplateViewController;

// What a template pane tells the template editing view. Every method has an empty default.
class VLTemplateViewControllerDelegate
{
public:
    virtual ~VLTemplateViewControllerDelegate() = default;
    // A field of the pane changed the template.
    virtual void templateViewControllerDidChangeTemplate(VLTemplateViewController &) {}
    virtual void templateViewControllerDidValidateTemplate(VLTemplateViewController &, VLTemplate *) {}
    virtual void templateViewControllerDidFailToValidateTemplate(VLTemplateViewController &, VLTemplate *) {}
};
