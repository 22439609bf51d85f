#pragma once

#include <QUrl>

class VLOperationQueue;

// An object that shows a file (or folder) to the user and wants to hear when another process changes it.
// Registered with VLFileCoordinator::addFilePresenter; the registry holds it weakly.
class VLFilePresenter
{
public:
    virtual ~VLFilePresenter() = default;

    // The file presented; an empty URL when there is none (no callbacks then).
    virtual QUrl presentedItemURL() const = 0;
    // The queue on which the callbacks arrive.
    virtual VLOperationQueue *presentedItemOperationQueue() = 0;

    // Another process changed the item's content or replaced it; one call per burst of changes.
    virtual void presentedItemDidChange() {}
};
