#include "VLItemEditManager.h"

VLItemEditManager &VLItemEditManager::sharedManager()
{
    static VLItemEditManager manager;
    return manager;
}

bool VLItemEditManager::hasOpenEditors() const
{
    return false;
}

void VLItemEditManager::autosaveAllEditors() {}

void VLItemEditManager::closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &) {}
