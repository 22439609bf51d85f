#pragma once

#include "VLWeblogEntry.h"

#include "platform/VLError.h"

class VLWeblogJob;

// What a weblog job tells whoever shows it (the activity row). Every method is optional (the defaults do
// nothing); every call arrives on the main thread, and none after the job has ended.
class VLWeblogJobDelegate
{
public:
    virtual ~VLWeblogJobDelegate() = default;

    virtual void weblogJobDidStart(VLWeblogJob &) {}
    // A categories job of a WordPress weblog is about to ask for the tags.
    virtual void weblogJobWillStartGettingTags(VLWeblogJob &) {}
    // A delete job is about to fetch the recent posts.
    virtual void weblogJobWillGetRecentPosts(VLWeblogJob &) {}
    // A delete job has collected its posts (at least one).
    virtual void weblogJobWillDeleteEntries(VLWeblogJob &, qsizetype) {}
    virtual void weblogJobWillDeleteEntry(VLWeblogJob &, const VLWeblogEntryPointer &) {}
    // The weblog confirmed the post's deletion.
    virtual void weblogJobDidDeleteEntry(VLWeblogJob &, const VLWeblogEntryPointer &) {}
    virtual void weblogJobDidEncounterError(VLWeblogJob &, const VLError &) {}
    virtual void weblogJobDidEnd(VLWeblogJob &) {}
};
