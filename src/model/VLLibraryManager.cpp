#include "VLLibraryManager.h"

VLLibraryManager &VLLibraryManager::sharedManager()
{
    static VLLibraryManager manager;
    return manager;
}

void VLLibraryManager::libraryDataDidChange(VLLibraryObject *)
{
    // No library is loaded yet in this build: there is nothing to save into.
}
