#pragma once

// For VLLibrary's own sources only.

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

// What the library does while it is read or merges a changed file: nothing is saved, nothing it changes
// can be undone (Undo must not revert what another computer did), and the feed index is made again after.
class VLLibrary::UpdateScope
{
public:
    explicit UpdateScope(VLLibrary &library)
        : m_library(library), m_wasBeingUpdated(library.isBeingUpdated()),
          m_wasSuspended(VLLibraryManager::sharedManager().suspendLibraryDataChange()),
          m_undoPause(VLLibraryManager::undoManager())
    {
        m_library.setIsBeingUpdated(true);
        VLLibraryManager::sharedManager().setSuspendLibraryDataChange(true);
    }

    ~UpdateScope()
    {
        VLLibraryManager::sharedManager().setSuspendLibraryDataChange(m_wasSuspended);
        m_library.setIsBeingUpdated(m_wasBeingUpdated);
        m_library.m_feedIndexIsCurrent = false;
    }

    UpdateScope(const UpdateScope &) = delete;
    UpdateScope &operator=(const UpdateScope &) = delete;

private:
    VLLibrary &m_library;
    bool m_wasBeingUpdated;
    bool m_wasSuspended;
    const VLUndoRegistrationPause m_undoPause;
};
