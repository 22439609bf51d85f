#include "VLMediaItemAttributes.h"

#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "publishing/VLMediaThumbnailImageUpload.h"

const QString VLMediaItemAttributes::ClassName = QStringLiteral("VLMediaItemAttributes");

namespace {

const QString ThumbnailURLKey = QStringLiteral("thumbnailURL");
const QString ImageUploadKey = QStringLiteral("imageUpload");

} // namespace

void VLMediaItemAttributes::setThumbnailURL(const QUrl &thumbnailURL)
{
    VLUndoableChange::changeValue(*this, m_thumbnailURL, thumbnailURL,
                                  &VLMediaItemAttributes::setThumbnailURL,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Media Thumbnail"));
}

std::shared_ptr<VLMediaThumbnailImageUpload> VLMediaItemAttributes::imageUpload() const
{
    const auto item = feedItem();
    const auto record = item ? item->itemAttributes() : nullptr;
    return record ? record->mediaThumbnailUpload() : nullptr;
}

void VLMediaItemAttributes::setImageUpload(const std::shared_ptr<VLMediaThumbnailImageUpload> &upload)
{
    const auto item = feedItem();
    if (const auto record = item ? item->itemAttributes() : nullptr)
        record->setMediaThumbnailUpload(upload);
}

bool VLMediaItemAttributes::isEmpty() const
{
    return m_thumbnailURL.isEmpty() && !imageUpload();
}

void VLMediaItemAttributes::setValueForKey(const QString &key, const QVariant &value)
{
    using Table = VLTemplateKeyTable<VLMediaItemAttributes>;
    static const Table table{Table::key(ThumbnailURLKey, &VLMediaItemAttributes::setThumbnailURL)};
    if (!table.setValueForKey(*this, key, value))
        VLFeedExtensionItemAttributes::setValueForKey(key, value);
}

std::shared_ptr<VLMediaItemAttributes> VLMediaItemAttributes::copy() const
{
    auto copy = std::make_shared<VLMediaItemAttributes>();
    copy->m_thumbnailURL = m_thumbnailURL;
    return copy;
}

void VLMediaItemAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeURL(ThumbnailURLKey, m_thumbnailURL);
    coder.encodeObject(ImageUploadKey, imageUpload());
}

std::shared_ptr<VLMediaItemAttributes> VLMediaItemAttributes::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto attributes = std::make_shared<VLMediaItemAttributes>();
    attributes->m_thumbnailURL = coder.decodeURLForKey(ThumbnailURLKey);
    // A decoded object has no item yet, so the upload is checked and then dropped: the item's record
    // carries its own copy.
    attributes->setImageUpload(coder.decodeObjectOfClassForKey<VLMediaThumbnailImageUpload>(
        ImageUploadKey, VLFeedItem::archivedClasses()));
    return attributes;
}

void VLMediaItemAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, classChain(ClassName),
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
