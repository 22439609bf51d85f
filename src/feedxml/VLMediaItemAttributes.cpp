/*
 * Keeps an item's thumbnail address and ties it to the upload record that a local picture needs.
 * Only the address is stored here; the upload belongs to the item's record and is looked up
 * through feedItem() on each use. setThumbnailURL, which setValueForKey also uses, handles undo
 * and the upload, while feed reading, copying and decoding write the field directly. Setting,
 * reading from a feed and swapping the upload all end in notifyThumbnailURLObservers.
 */
#include "VLMediaItemAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLURLExtensions.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"
#include "publishing/VLMediaThumbnailImageUpload.h"

#include <vector>

const QString VLMediaItemAttributes::ClassName = QStringLiteral("VLMediaItemAttributes");

namespace {

// Both the archive key and the name setValueForKey accepts, so changing the text would lose the
// address in archives already written.
const QString ThumbnailURLKey = QStringLiteral("thumbnailURL");
const QString ImageUploadKey = QStringLiteral("imageUpload");
const QString ThumbnailName = QStringLiteral("thumbnail");

} // namespace

QUrl VLMediaItemAttributes::thumbnailURL() const
{
    if (!m_thumbnailURL.isLocalFile())
        return m_thumbnailURL;
    const auto upload = imageUpload();
    return upload ? upload->fileURLOnServer() : QUrl();
}

void VLMediaItemAttributes::setThumbnailURL(const QUrl &thumbnailURL)
{
    if (VLUndoableChange::isSameValue(thumbnailURL, m_thumbnailURL))
        return;
    VLUndoManager *undo = undoManager();
    // The inverse runs this same setter with the old address, which in turn registers the step for
    // redo.
    VLUndoableChange::registerInverse<VLMediaItemAttributes>(
        undo, weak_from_this(),
        [old = m_thumbnailURL](VLMediaItemAttributes &self) { self.setThumbnailURL(old); },
        QT_TRANSLATE_NOOP("VLItemAttributes", "Set Media Thumbnail"));
    // Undo and redo restore the record through the record's own inverse, registered in the same step.
    const bool performing = undo && (undo->isUndoing() || undo->isRedoing());
    // Making a record during undo would put a fresh one in place of the one being restored.
    if (!performing) {
        const std::shared_ptr<VLFeedItem> item = feedItem();
        // A local file gets a new record, the current record's own server address leaves that
        // record attached, and another web address or an empty one detaches it. A local file
        // without an item is only stored.
        if (thumbnailURL.isLocalFile() && item) {
            setImageUpload(
                VLMediaThumbnailImageUpload::mediaThumbnailUploadForItem(item, thumbnailURL.toLocalFile()));
        } else if (const auto upload = imageUpload();
                   upload && !thumbnailURL.isLocalFile() && thumbnailURL != upload->fileURLOnServer()) {
            setImageUpload(nullptr);
        }
    }
    m_thumbnailURL = thumbnailURL;
    // If the record changed, setImageUpload has notified already, but with the old address still
    // stored; this call comes after the new one is in place.
    notifyThumbnailURLObservers();
}

std::shared_ptr<VLMediaThumbnailImageUpload> VLMediaItemAttributes::imageUpload() const
{
    const auto item = feedItem();
    const auto record = item ? item->itemAttributes() : nullptr;
    return record ? record->mediaThumbnailUpload() : nullptr;
}

// Null detaches the current record. Passing the record already held changes nothing and notifies
// nobody. A new one is given this object's undo manager.
void VLMediaItemAttributes::setImageUpload(const std::shared_ptr<VLMediaThumbnailImageUpload> &upload)
{
    const auto item = feedItem();
    const auto record = item ? item->itemAttributes() : nullptr;
    if (!record || record->mediaThumbnailUpload() == upload)
        return;
    record->setMediaThumbnailUpload(upload);
    if (upload)
        upload->setUndoManager(undoManager());
    notifyThumbnailURLObservers();
}

// Reaches only the record attached now; one attached later gets the manager from setImageUpload.
void VLMediaItemAttributes::setUndoManager(VLUndoManager *undoManager)
{
    VLFeedExtensionItemAttributes::setUndoManager(undoManager);
    if (const auto upload = imageUpload())
        upload->setUndoManager(undoManager);
}

qint64 VLMediaItemAttributes::addThumbnailURLObserver(ThumbnailURLObserver observer)
{
    return m_observers.add(std::move(observer));
}

void VLMediaItemAttributes::removeThumbnailURLObserver(qint64 token)
{
    m_observers.remove(token);
}

void VLMediaItemAttributes::notifyThumbnailURLObservers()
{
    itemValueDidChange();
    m_observers.notify();
}

void VLMediaItemAttributes::writeToElement(VLXMLWriterElement &item) const
{
    // A local file without its record has no address on the web, and its path is nobody's business.
    const auto upload = imageUpload();
    // The record wins even over a stored web address, and when its server address is empty nothing
    // is written: there is no falling back to the stored one.
    const QUrl address = upload                         ? upload->fileURLOnServer()
                         : m_thumbnailURL.isLocalFile() ? QUrl()
                                                        : m_thumbnailURL;
    if (address.isEmpty())
        return;
    VLXMLWriterElement thumbnail = item.addElementWithPrefix(VLFeedNamespaces::MediaPrefix, ThumbnailName);
    // Full encoding keeps the attribute a valid URL: a space in a file name goes out as %20.
    thumbnail.setAttribute(QStringLiteral("url"), address.toString(QUrl::FullyEncoded));
}

// Tests the stored address, not thumbnailURL(), so a local file without a record counts as content
// although writeToElement writes nothing for it.
bool VLMediaItemAttributes::isEmpty() const
{
    return m_thumbnailURL.isEmpty() && !imageUpload();
}

void VLMediaItemAttributes::readElementWithName(const QString &name, const QString &,
                                                const VLXMLElement &element)
{
    if (name != ThumbnailName)
        return;
    const QUrl address = VLURLExtensions::URLFromFeedText(element.attributeValue(QStringLiteral("url")));
    if (address.isEmpty() || address == m_thumbnailURL)
        return;
    // When several thumbnails are read, the last one with an address stays.
    m_thumbnailURL = address;
    notifyThumbnailURLObservers();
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
    // The field is copied rather than thumbnailURL(), which would turn a local file into its
    // server address or nothing.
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
    // Set directly, since the setter would bring undo and notification into an object still being
    // built.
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
