#include "VLiTunesImageUpload.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"

const QString VLiTunesImageUpload::ClassName = QStringLiteral("VLiTunesImageUpload");

VLiTunesAttributes *VLiTunesImageUpload::iTunesAttributes() const
{
    return static_cast<VLiTunesAttributes *>(m_iTunesAttributes.lock().get());
}

void VLiTunesImageUpload::setITunesAttributes(VLiTunesAttributes *attributes)
{
    m_iTunesAttributes = attributes ? attributes->weak_from_this() : std::weak_ptr<VLLibraryObject>();
}

QStringList VLiTunesImageUpload::acceptableFileTypes() const
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("PNG"), QStringLiteral("JPG")};
}

std::shared_ptr<VLFileUpload> VLiTunesImageUpload::copy() const
{
    std::shared_ptr<VLiTunesImageUpload> upload = VLLibraryObject::create<VLiTunesImageUpload>();
    copyValuesTo(*upload);
    upload->m_iTunesAttributes = m_iTunesAttributes;
    return upload;
}

const char *VLiTunesImageUpload::imageSizeModeActionName() const
{
    return QT_TRANSLATE_NOOP("VLFileUpload", "Set iTunes Image");
}

VLUndoManager *VLiTunesImageUpload::ownUndoManager() const
{
    const VLiTunesAttributes *attributes = iTunesAttributes();
    return attributes ? attributes->undoManager() : VLImageUpload::ownUndoManager();
}

std::shared_ptr<VLLibraryObject> VLiTunesImageUpload::owningRecord() const
{
    const std::shared_ptr<VLLibraryObject> attributes = m_iTunesAttributes.lock();
    if (const auto *itemAttributes = dynamic_cast<const VLiTunesItemAttributes *>(attributes.get())) {
        const std::shared_ptr<VLFeedItem> item = itemAttributes->feedItem();
        return item ? item->itemAttributes() : nullptr;
    }
    return attributes;
}

VLFeed *VLiTunesImageUpload::owningFeed() const
{
    const VLiTunesAttributes *attributes = iTunesAttributes();
    if (const auto *itemAttributes = dynamic_cast<const VLiTunesItemAttributes *>(attributes)) {
        const std::shared_ptr<VLFeedItem> item = itemAttributes->feedItem();
        return item ? item->feed().get() : nullptr;
    }
    const auto *channelAttributes = dynamic_cast<const VLiTunesChannelAttributes *>(attributes);
    return channelAttributes ? channelAttributes->feed() : nullptr;
}

QString VLiTunesImageUpload::serverFilenameForURL() const
{
    return serverFilenameWithGeneratedExtension();
}

void VLiTunesImageUpload::registerCodingClass()
{
    registerUploadClass<VLiTunesImageUpload>({ClassName, VLImageUpload::ClassName, VLFileUpload::ClassName,
                                              QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}
