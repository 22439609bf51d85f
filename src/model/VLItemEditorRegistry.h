#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLFeed;
class VLFeedItem;

// An open editor of one feed item, as the feed's file manager sees it when the feed's file changed outside.
class VLItemEditor
{
public:
    virtual ~VLItemEditor() = default;

    // Whether the user changed the item in this editor since it was opened or last saved.
    virtual bool itemEdited() const = 0;
    // The item the edits are compared with and put back into; the edits themselves stay.
    virtual void setOriginalItem(const std::shared_ptr<VLFeedItem> &item) = 0;
    // The item shown and edited; what the editor showed before is dropped.
    virtual void setItem(const std::shared_ptr<VLFeedItem> &item) = 0;
};

// The open item editors of the application. The window side installs the one registry; without one, no
// editor is open. Main thread only.
class VLItemEditorRegistry
{
public:
    virtual ~VLItemEditorRegistry() = default;

    // The installed registry, or null.
    static VLItemEditorRegistry *shared() { return s_shared; }
    // Installs the registry (null removes it); the caller keeps it alive while it is installed.
    static void setShared(VLItemEditorRegistry *registry) { s_shared = registry; }

    // The open editor of the feed's item with the GUID, or null. GUIDs name items within one feed only: a
    // copied feed keeps them.
    virtual VLItemEditor *existingEditorForItemWithGUID(const VLFeed *feed, const QString &guid) = 0;
    // Closes the editors of the items without saving them and forgets them.
    virtual void closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items) = 0;

private:
    static inline VLItemEditorRegistry *s_shared = nullptr;
};
