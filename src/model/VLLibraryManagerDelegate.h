#pragma once

class VLFeed;
class VLLibraryManager;

// What the library manager asks of the application: held by the manager, never owned.
class VLLibraryManagerDelegate
{
public:
    virtual ~VLLibraryManagerDelegate() = default;

    // Another computer removed the feed: its open item editors must close without saving into it.
    virtual void libraryManagerCloseAllEditorsForFeed(VLLibraryManager &manager, VLFeed &feed) = 0;
};
