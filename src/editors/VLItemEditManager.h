#pragma once

#include <QList>

#include <memory>

class VLFeedItem;

// The registry of open item editors. Item editors do not exist yet, so it holds none: the application
// shell already asks it what it will ask of the real editors.
class VLItemEditManager
{
public:
    static VLItemEditManager &sharedManager();

    bool hasOpenEditors() const;
    // Every open editor commits its fields and writes its draft file.
    void autosaveAllEditors();
    // Closes without asking, and forgets, the editors of these items.
    void closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items);

private:
    VLItemEditManager() = default;
};
