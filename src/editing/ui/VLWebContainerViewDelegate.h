#pragma once

#include <QString>

class VLWebContainerView;

// Hears what the preview's status line should say: a null string clears it.
class VLWebContainerViewDelegate
{
public:
    virtual ~VLWebContainerViewDelegate() = default;
    virtual void webContainerViewDidUpdateStatusMessage(VLWebContainerView *container,
                                                        const QString &message) = 0;
};
