#pragma once

#include "publishing/VLImageUpload.h"

class VLFeedExtensionItemAttributes;
class VLFeedItem;
class VLMediaItemAttributes;

// The upload record of an item's Media RSS thumbnail picture, uploaded as it is. Kept under
// "mediaThumbnailUpload" in the item's record, which saves it.
class VLMediaThumbnailImageUpload : public VLImageUpload
{
public:
    static const QString ClassName;

    // A new record of the item's thumbnail for the local picture: linked to the item's Media RSS
    // attributes, into the feed's images folder under the file's name made safe for the web, marked for the
    // next upload. Last, updateThumbnailURL. The caller makes it the item's record.
    static std::shared_ptr<VLMediaThumbnailImageUpload>
    mediaThumbnailUploadForItem(const std::shared_ptr<VLFeedItem> &item, const QString &path);
    // Sets the Media RSS attributes' thumbnail URL to the record's address on the server.
    void updateThumbnailURL();
    // Undoable on undoManager ("Set Server"): stores the server, moves the file to the actual server's
    // default images folder and updates the thumbnail URL. The same server does nothing.
    void setServer(std::shared_ptr<VLServer> server) override;

    // The item's Media RSS attributes that hold the record (weakly held); their undo manager is the
    // record's own.
    VLMediaItemAttributes *mediaAttributes() const;
    void setMediaAttributes(VLMediaItemAttributes *attributes);
    // The attributes' item.
    std::shared_ptr<VLFeedItem> feedItem() const;

    // The same Media RSS attributes as this record.
    std::shared_ptr<VLFileUpload> copy() const override;

    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLMediaThumbnailImageUpload() = default;

    VLUndoManager *ownUndoManager() const override;
    std::shared_ptr<VLLibraryObject> owningRecord() const override;
    VLFeed *owningFeed() const override;

private:
    friend class VLLibraryObject;

    std::weak_ptr<VLFeedExtensionItemAttributes> m_mediaAttributes;
};
