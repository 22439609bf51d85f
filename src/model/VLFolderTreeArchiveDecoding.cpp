// Folders and feeds as old single-file libraries archived them. Decoding stores the values in the
// fields: it moves no directory or file, saves nothing and registers no undo.

#include "VLFeed.h"
#include "VLFolder.h"
#include "VLFolderItem.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLArchivedLibraryRecord.h"
#include "model/VLCategory.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLLibrary.h"
#include "platform/VLKeyedUnarchiver.h"

void VLFolderItem::decodeValues(VLKeyedUnarchiver &coder)
{
    // The node was made new (init), so it has an identifier of its own should the archive hold none.
    const QString identifier = coder.decodeStringForKey(IdentifierKey);
    if (!identifier.isEmpty())
        m_identifier = identifier;
}

void VLFolder::decodeValues(VLKeyedUnarchiver &coder)
{
    VLFolderItem::decodeValues(coder);
    m_name = coder.decodeStringForKey(NameKey);
    // The name is the folder's directory in the library folder: one file name, or none.
    if (!m_name.isEmpty() && !isValidFileName(m_name)) {
        coder.failWithReason(QStringLiteral("A folder's name “%1” is no file name.").arg(m_name));
        return;
    }
    m_isExpanded = coder.decodeBoolForKey(IsExpandedKey);
    const auto self = std::static_pointer_cast<VLFolder>(shared_from_this());
    m_items = VLArchivedLibraryRecord::decodeRecordsForKey<VLFolderItem>(coder, ItemsKey,
                                                                         VLLibrary::archivedClasses());
    for (const auto &item : std::as_const(m_items)) {
        // One object per archived node: a node listed twice would be in two places at once.
        if (item->parentFolder()) {
            coder.failWithReason(QStringLiteral("A folder or feed stands in two places of the tree."));
            return;
        }
        // Only the link to the parent: the directories and files are where the old library left them.
        item->setIsBeingUpdated(true);
        item->VLFolderItem::setParentFolder(self);
        item->setIsBeingUpdated(false);
    }
}

void VLFeed::decodeValues(VLKeyedUnarchiver &coder)
{
    const QSet<QString> &classes = VLLibrary::archivedClasses();
    VLFolderItem::decodeValues(coder);
    m_title = coder.decodeStringForKey(QStringLiteral("title"));
    m_link = coder.decodeURLForKey(QStringLiteral("link"));
    m_descriptionText = coder.decodeStringForKey(QStringLiteral("descriptionText"));
    const auto image = VLArchivedObject<VLFeedImage>::decodeRecordForKey<VLFeedImage>(
        coder, QStringLiteral("image"), classes);
    const auto record = VLArchivedLibraryRecord::decodeRecordForKey<VLFeedAttributes>(
        coder, QStringLiteral("feedAttributes"), classes);
    // One object per archived reference: another feed's record or image would be shared by two feeds.
    if ((image && image->feed()) || (record && record->feed())) {
        coder.failWithReason(QStringLiteral("Two feeds share a record or an image."));
        return;
    }
    if (image)
        takeImage(image);
    if (record)
        setFeedAttributes(record);
    const QString nameKey = QStringLiteral("name");
    if (coder.containsValueForKey(nameKey))
        m_feedAttributes->storeDecodedName(coder.decodeStringForKey(nameKey));

    QList<std::shared_ptr<VLCategory>> categories;
    for (const QVariant &value : coder.decodeArrayForKey(QStringLiteral("itemCategories"), classes)) {
        const auto category = std::dynamic_pointer_cast<VLCategory>(value.value<VLCodingPointer>());
        if (!category) {
            coder.failWithReason(QStringLiteral("An item category of a feed is no category."));
            return;
        }
        categories.append(category);
    }
    m_itemCategories = std::move(categories);

    if (const auto iTunes = coder.decodeObjectOfClassForKey<VLiTunesChannelAttributes>(
            QStringLiteral("iTunesAttributes"), classes))
        setITunesAttributes(iTunes);
}
