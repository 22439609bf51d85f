#pragma once

class VLMediaSaveProgressPanel;

// What a media save panel's owner may also offer: it hears the Cancel button.
class VLMediaSavePanelDelegate
{
public:
    virtual ~VLMediaSavePanelDelegate() = default;

    virtual void mediaSavePanelCancelButtonWasClicked(VLMediaSaveProgressPanel &panel) = 0;
};
