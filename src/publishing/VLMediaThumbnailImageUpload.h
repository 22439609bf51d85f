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
