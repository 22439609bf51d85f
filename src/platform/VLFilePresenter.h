#pragma once

#include <QUrl>

class VLOperationQueue;

// An object that shows a file (or folder) to the user and wants to hear when another process changes it.
// Registered with VLFileCoordinator::addFilePresenter; the registry holds it weakly, so a destroyed presenter
// gets no further callbacks, and removeFilePresenter may be called from its destructor.
class VLFilePresenter
{
public:
    virtual ~VLFilePresenter() = default;

    // The file presented; an empty URL when there is none (no callbacks then). Read when the presenter is
    // added and whenever a coordinator naming it runs, on that coordinator's thread.
    virtual QUrl presentedItemURL() const = 0;
    // The queue on which the callbacks arrive; asked on the watcher's thread. A presenter without one gets
    // no callbacks.
    virtual VLOperationQueue *presentedItemOperationQueue() = 0;

    // Another process changed the item's content, replaced it, made it anew or touched its modification
    // date; one call per burst of changes, after the burst.
    virtual void presentedItemDidChange() {}
};
