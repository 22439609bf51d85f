#pragma once

#include "VLError.h"

#include <QUrl>

#include <functional>
#include <string>

#include <sys/types.h>

class VLOperationQueue;

// What a file is at one moment: a rewrite, a replacement or a touch gives another one, whatever dates the
// writer kept; a change of permissions or owner does not. Presenters compare it with what their own last read
// or write left to tell another's change from their own.
struct VLFileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modificationTimeNs = 0;

    // The identity of the file at the path (not exists when it cannot be had), or of the open descriptor.
    static VLFileIdentity ofPath(const std::string &path);
    static VLFileIdentity ofDescriptor(int fd);
    bool operator==(const VLFileIdentity &other) const = default;
};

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

    // Whether the presented item is a folder whose entries, at any depth, the presenter wants to hear about
    // through the sub-item callbacks below. Asked when the presenter is added.
    virtual bool presentsSubitems() const { return false; }

    // Another process changed the item's content, replaced it, made it anew or touched its modification
    // date; one call per burst of changes, after the burst.
    virtual void presentedItemDidChange() {}
    // For a presented folder: another process deleted the folder itself or renamed it away. The presenter
    // calls the completion with a null error once it has let go of it.
    virtual void accommodatePresentedItemDeletion(const std::function<void(const VLError &)> &completion)
    {
        completion(VLError());
    }
    // For a presented folder: an entry inside it (at any depth) was changed or appeared through another
    // process. One call per entry and burst, on the presenter's queue; "appeared" when the burst began with
    // the entry's making (an entry renamed onto a name counts as changed, since it may have replaced one).
    virtual void presentedSubitemDidChangeAtURL(const QUrl &url) { Q_UNUSED(url); }
    virtual void presentedSubitemDidAppearAtURL(const QUrl &url) { Q_UNUSED(url); }
    // For a presented folder: another process deleted an entry inside it (or renamed it away). The presenter
    // calls the completion with a null error once it has let go of the entry.
    virtual void
    accommodatePresentedSubitemDeletionAtURL(const QUrl &url,
                                             const std::function<void(const VLError &)> &completion)
    {
        Q_UNUSED(url);
        completion(VLError());
    }
};
