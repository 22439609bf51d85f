/*
 * Ties an item's thumbnail picture file to its Media RSS attributes, so that the thumbnail URL
 * stored there follows the record's place on the server. The weak link to those attributes is the
 * state the rest leans on: the item, its feed, the owning record and the undo manager are reached
 * through it. Once the attributes are gone, the lookups give null or the base class's answer, and
 * updating the URL does nothing.
 */
#include "VLMediaThumbnailImageUpload.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"

const QString VLMediaThumbnailImageUpload::ClassName = QStringLiteral("VLMediaThumbnailImageUpload");

std::shared_ptr<VLMediaThumbnailImageUpload>
VLMediaThumbnailImageUpload::mediaThumbnailUploadForItem(const std::shared_ptr<VLFeedItem> &item,
                                                         const QString &path)
{
    // Choosing the file already names it on the server (made safe for the web) and marks it for upload.
    auto upload = uploadWithPath<VLMediaThumbnailImageUpload>(path);
    // Linked first, because updateThumbnailURL below writes through this link. A null item leaves
    // the record unlinked, and no URL is set.
    upload->setMediaAttributes(item ? item->mediaAttributes().get() : nullptr);
    upload->setServerPath(upload->defaultServerPath());
    upload->updateThumbnailURL();
    return upload;
}

void VLMediaThumbnailImageUpload::updateThumbnailURL()
{
    if (VLMediaItemAttributes *attributes = mediaAttributes())
        attributes->setThumbnailURL(fileURLOnServer());
}

void VLMediaThumbnailImageUpload::setServer(std::shared_ptr<VLServer> server)
{
    setServerInDefaultPath(std::move(server), [this] { updateThumbnailURL(); });
}

VLMediaItemAttributes *VLMediaThumbnailImageUpload::mediaAttributes() const
{
    // The locked pointer lives only for this statement, so the result owns nothing and must not be
    // kept. The cast holds because setMediaAttributes accepts no other type.
    return static_cast<VLMediaItemAttributes *>(m_mediaAttributes.lock().get());
}

void VLMediaThumbnailImageUpload::setMediaAttributes(VLMediaItemAttributes *attributes)
{
    // Null clears the link. Attributes not owned by a shared_ptr would give an empty weak pointer
    // too.
    m_mediaAttributes =
        attributes ? attributes->weak_from_this() : std::weak_ptr<VLFeedExtensionItemAttributes>();
}

std::shared_ptr<VLFeedItem> VLMediaThumbnailImageUpload::feedItem() const
{
    const VLMediaItemAttributes *attributes = mediaAttributes();
    return attributes ? attributes->feedItem() : nullptr;
}

std::shared_ptr<VLFileUpload> VLMediaThumbnailImageUpload::copy() const
{
    std::shared_ptr<VLMediaThumbnailImageUpload> upload =
        VLLibraryObject::create<VLMediaThumbnailImageUpload>();
    copyValuesTo(*upload);
    upload->m_mediaAttributes = m_mediaAttributes;
    return upload;
}

VLUndoManager *VLMediaThumbnailImageUpload::ownUndoManager() const
{
    const VLMediaItemAttributes *attributes = mediaAttributes();
    return attributes ? attributes->undoManager() : VLImageUpload::ownUndoManager();
}

std::shared_ptr<VLLibraryObject> VLMediaThumbnailImageUpload::owningRecord() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    return item ? item->itemAttributes() : nullptr;
}

VLFeed *VLMediaThumbnailImageUpload::owningFeed() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    return item ? item->feed().get() : nullptr;
}

void VLMediaThumbnailImageUpload::registerCodingClass()
{
    registerUploadClass<VLMediaThumbnailImageUpload>(
        {ClassName, VLImageUpload::ClassName, VLFileUpload::ClassName, QStringLiteral("VLLibraryObject"),
         QStringLiteral("NSObject")});
}
