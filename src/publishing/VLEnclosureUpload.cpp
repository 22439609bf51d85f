#include "VLEnclosureUpload.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLPropertyKeyTable.h"
#include "model/VLStringFileNames.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

#include <QFileInfo>

const QString VLEnclosureUpload::ClassName = QStringLiteral("VLEnclosureUpload");
const QString VLEnclosureUpload::ItemGUIDKey = QStringLiteral("itemGUID");

std::shared_ptr<VLEnclosureUpload> VLEnclosureUpload::enclosureUploadForFile(const QString &path)
{
    return uploadWithPath<VLEnclosureUpload>(path);
}

std::shared_ptr<VLEnclosureUpload>
VLEnclosureUpload::enclosureUploadForItem(const std::shared_ptr<VLFeedItem> &item, const QUrl &file)
{
    const QString path = file.toLocalFile();
    std::shared_ptr<VLEnclosureUpload> upload = enclosureUploadForFile(path);
    upload->setFeedItem(item);
    upload->setServerPath(upload->defaultServerPath());
    upload->setServerFilename(VLString::stringSanitizedForOnlineFileName(QFileInfo(path).fileName()));
    upload->setUploadNextTime(true);
    upload->updateEnclosureURL();
    return upload;
}

void VLEnclosureUpload::setFeedItem(const std::shared_ptr<VLFeedItem> &item)
{
    m_feedItem = item;
    if (item)
        m_itemGUID = item->guid();
}

void VLEnclosureUpload::setUploadNextTime(bool uploadNextTime)
{
    if (uploadNextTime == this->uploadNextTime())
        return;
    const std::shared_ptr<VLFeedItem> item = feedItem();
    registerUndo(
        item ? item->undoManager() : nullptr,
        [old = !uploadNextTime](VLFileUpload &upload) { upload.setUploadNextTime(old); },
        QT_TRANSLATE_NOOP("VLFileUpload", "Set Upload Enclosure"));
    storeUploadNextTime(uploadNextTime);
}

VLUndoManager *VLEnclosureUpload::undoManager() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    return item && item->undoManager() ? item->undoManager() : VLFileUpload::undoManager();
}

std::shared_ptr<VLServer> VLEnclosureUpload::actualServer() const
{
    return serverOrFeedServer(&VLFeedAttributes::enclosuresServer);
}

QString VLEnclosureUpload::defaultServerPath() const
{
    const VLFeed *feed = owningFeed();
    return feed && feed->feedAttributes() ? feed->feedAttributes()->enclosuresPath() : QString();
}

void VLEnclosureUpload::updateEnclosureURL()
{
    if (serverFilename().isEmpty())
        return;
    const std::shared_ptr<VLFeedItem> item = feedItem();
    if (item && item->enclosure())
        item->enclosure()->setURL(fileURLOnServer());
}

std::shared_ptr<VLFileUpload> VLEnclosureUpload::copy() const
{
    std::shared_ptr<VLEnclosureUpload> upload = VLLibraryObject::create<VLEnclosureUpload>();
    copyValuesTo(*upload);
    upload->m_feedItem = m_feedItem;
    upload->m_itemGUID = m_itemGUID;
    return upload;
}

std::shared_ptr<VLLibraryObject> VLEnclosureUpload::owningRecord() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    return item ? item->itemAttributes() : nullptr;
}

VLFeed *VLEnclosureUpload::owningFeed() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    return item ? item->feed().get() : nullptr;
}

const VLPropertyKeyTable &VLEnclosureUpload::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &VLFileUpload::propertyKeys(),
        {
            VLPropertyKey{
                ItemGUIDKey,
                VLValueType::String,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(
                        static_cast<const VLEnclosureUpload &>(object).m_itemGUID);
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLEnclosureUpload &>(object).m_itemGUID = value.toString();
                },
            },
        });
    return table;
}

void VLEnclosureUpload::encodeWithCoder(VLKeyedArchiver &coder) const
{
    VLFileUpload::encodeWithCoder(coder);
    coder.encodeString(ItemGUIDKey, m_itemGUID);
}

void VLEnclosureUpload::decodeValues(VLKeyedUnarchiver &coder)
{
    VLFileUpload::decodeValues(coder);
    m_itemGUID = coder.decodeStringForKey(ItemGUIDKey);
}

void VLEnclosureUpload::registerCodingClass()
{
    registerUploadClass<VLEnclosureUpload>(
        {ClassName, VLFileUpload::ClassName, QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}
