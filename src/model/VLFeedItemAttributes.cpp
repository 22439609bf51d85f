/*
 * Holds the library record of one feed item (uploads, dates, status, editor text format, Markdown
 * source) and turns it into a property list, a keyed archive or a copy. Binding a record with
 * setItem gives it access to the item's undo manager and feed, and through the feed to its file
 * path. Change-tracked setters end in dataDidChange, whereas copying and keyed decoding write the
 * fields directly. The episode image is held both here and in the item's iTunes attributes; while
 * an item is bound, its attributes decide what is copied or written.
 */
#include "VLFeedItemAttributes.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringText.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QCoreApplication>

const QString VLFeedItemAttributes::ClassName = QStringLiteral("VLFeedItemAttributes");
const QString VLFeedItemAttributes::FolderName = QStringLiteral("Item Attributes");
const QString VLFeedItemAttributes::FileExtension = QStringLiteral("vlitem");

namespace {

// These strings name the values both in property lists and in keyed archives. Changing one makes
// the value unreadable in records and drafts that are already stored.
const QString ItemGUIDKey = QStringLiteral("itemGUID");
const QString EditorTextFormatKey = QStringLiteral("editorTextFormat");
const QString OriginalMarkdownTextKey = QStringLiteral("originalMarkdownText");
const QString ItemStatusKey = QStringLiteral("itemStatus");
const QString LastPublishedKey = QStringLiteral("lastPublished");
const QString LastEditedKey = QStringLiteral("lastEdited");
const QString EnclosureUploadKey = QStringLiteral("enclosureUpload");
const QString MediaThumbnailUploadKey = QStringLiteral("mediaThumbnailUpload");
const QString ITunesImageUploadKey = QStringLiteral("iTunesImageUpload");

// A missing upload is written as an explicit null, so its key is still present in the dictionary.
// Reading treats that null as no upload, because it is not a dictionary.
QVariant itemPropertyListValue(const std::shared_ptr<VLLibraryObject> &upload)
{
    return upload ? QVariant(upload->propertyListRepresentation()) : VLPropertyList::null();
}

// Tests the exact stored type without converting. A missing key gives an invalid QVariant, so it
// answers false just as a stored null does, and the reader then clears the upload.
bool isDictionary(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// Copies the upload object itself, so that source and copy do not share one mutable upload. The
// static cast relies on copy() answering an object of the same class as its source.
template <typename T> std::shared_ptr<T> copyOf(const std::shared_ptr<T> &upload)
{
    return upload ? std::static_pointer_cast<T>(upload->copy()) : nullptr;
}

} // namespace

// A new record has no format of its own: it starts with the marker value that makes
// effectiveEditorTextFormat ask the feed.
void VLFeedItemAttributes::init()
{
    VLLibraryObject::init();
    m_editorTextFormat = VLFeedAttributes::FollowsDefaultEditorTextFormat;
}

// Binds the record to its item and hands the item on to the uploads, which may have been decoded
// or copied without one. Passing none only clears the link: the GUID and the uploads stay as they
// are.
void VLFeedItemAttributes::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    // Stored before anything else, so that calls made further down already find the new item
    // through item().
    m_item = item;
    if (!item)
        return;
    setItemGUID(item->guid());
    if (m_enclosureUpload)
        m_enclosureUpload->setFeedItem(item);
    if (m_mediaThumbnailUpload)
        m_mediaThumbnailUpload->setMediaAttributes(item->mediaAttributes().get());
    // Also none: the item's episode image is the one this record was stored with.
    if (item->iTunesAttributes())
        item->iTunesAttributes()->takeImageUploadOfRecord(m_iTunesImageUpload);
}

// Change-tracked values. A missing new value never counts as equal, so setting one always reports.

void VLFeedItemAttributes::setItemGUID(const QString &itemGUID)
{
    // The null test matters because Qt compares a null QString equal to an empty one. With ""
    // stored, setting a null string would otherwise return here and leave "" in place.
    if (!itemGUID.isNull() && itemGUID == m_itemGUID)
        return;
    m_itemGUID = itemGUID;
    dataDidChange();
}

void VLFeedItemAttributes::setLastEdited(const QDateTime &date)
{
    // An invalid date means no date, and setting one is always stored and reported, even when
    // there was none before.
    if (date.isValid() && date == m_lastEdited)
        return;
    m_lastEdited = date;
    dataDidChange();
}

void VLFeedItemAttributes::setLastPublished(const QDateTime &date)
{
    if (date.isValid() && date == m_lastPublished)
        return;
    m_lastPublished = date;
    dataDidChange();
}

void VLFeedItemAttributes::setOriginalMarkdownText(const QString &text)
{
    if (!text.isNull() && text == m_originalMarkdownText)
        return;
    m_originalMarkdownText = text;
    dataDidChange();
}

// Undoable values, on the undo manager of the item's editor.

void VLFeedItemAttributes::registerUndo(std::function<void(VLFeedItemAttributes &)> inverse,
                                        const char *actionName)
{
    // The undo manager belongs to the item's editor, so it is looked up at each change. Without an
    // item, or before an editor has handed one in, it is null.
    const std::shared_ptr<VLFeedItem> feedItem = item();
    // The record is passed weakly, so an undo step does not keep it alive. The last argument is
    // the translation context and has to match the one in the QT_TRANSLATE_NOOP calls that mark
    // the action names.
    VLUndoableChange::registerInverse<VLFeedItemAttributes>(feedItem ? feedItem->undoManager() : nullptr,
                                                            weak_from_this(), std::move(inverse), actionName,
                                                            "VLFeedItemAttributes");
}

void VLFeedItemAttributes::setEnclosureUpload(const std::shared_ptr<VLEnclosureUpload> &upload)
{
    // Compares the objects, not their contents: another upload object for the same file counts as
    // a change.
    if (upload == m_enclosureUpload)
        return;
    // Registered before the assignment, because the lambda must capture the old upload. Its
    // inverse goes through this same setter, so undoing registers the step for redo and also
    // rebinds the upload and posts the notification.
    registerUndo([old = m_enclosureUpload](VLFeedItemAttributes &self) { self.setEnclosureUpload(old); },
                 QT_TRANSLATE_NOOP("VLFeedItemAttributes", "Set Enclosure Upload"));
    m_enclosureUpload = upload;
    const std::shared_ptr<VLFeedItem> feedItem = item();
    if (m_enclosureUpload && feedItem)
        m_enclosureUpload->setFeedItem(feedItem);
    dataDidChange();
    // The sender is the item's enclosure, not this record, so observers of one enclosure can
    // filter on it. Without an item the sender is null.
    VLNotificationCenter::defaultCenter().postNotification(VLItemEnclosureUploadDidChangeNotification,
                                                           feedItem ? feedItem->enclosure().get() : nullptr);
}

void VLFeedItemAttributes::setMediaThumbnailUpload(const std::shared_ptr<VLMediaThumbnailImageUpload> &upload)
{
    // As with the enclosure upload, identity decides. Filling the existing thumbnail object with
    // new values does not pass through here.
    if (upload == m_mediaThumbnailUpload)
        return;
    registerUndo(
        [old = m_mediaThumbnailUpload](VLFeedItemAttributes &self) { self.setMediaThumbnailUpload(old); },
        QT_TRANSLATE_NOOP("VLFeedItemAttributes", "Set Media Thumbnail"));
    m_mediaThumbnailUpload = upload;
    const std::shared_ptr<VLFeedItem> feedItem = item();
    if (m_mediaThumbnailUpload && feedItem)
        m_mediaThumbnailUpload->setMediaAttributes(feedItem->mediaAttributes().get());
    dataDidChange();
}

void VLFeedItemAttributes::setITunesImageUpload(const std::shared_ptr<VLiTunesImageUpload> &upload)
{
    // Stores only, with no undo step and no change report. The item's iTunes attributes are not
    // told either; setEpisodeImageUpload does both.
    m_iTunesImageUpload = upload;
}

// Editor text formats

void VLFeedItemAttributes::setEditorTextFormat(quint64 format)
{
    if (format == m_editorTextFormat)
        return;
    registerUndo([old = m_editorTextFormat](VLFeedItemAttributes &self) { self.setEditorTextFormat(old); },
                 QT_TRANSLATE_NOOP("VLFeedItemAttributes", "Text Format"));
    m_editorTextFormat = format;
    dataDidChange();
}

// The format an item gets when it has none of its own: the feed's effective format, or the user
// default when there is no feed or the feed has no record.
quint64 VLFeedItemAttributes::feedEditorTextFormat() const
{
    const std::shared_ptr<VLFeedItem> feedItem = item();
    const std::shared_ptr<VLFeed> feed = feedItem ? feedItem->feed() : nullptr;
    if (feed && feed->feedAttributes())
        return feed->feedAttributes()->effectiveEditorTextFormat();
    // An item of no feed edits as a new feed would.
    return quint64(
        VLUserDefaults::standardUserDefaults().integerForKey(VLFeedAttributes::DefaultEditorTextFormatKey));
}

quint64 VLFeedItemAttributes::effectiveEditorTextFormat() const
{
    // The marker value is resolved at each call and not stored, so a later change of the feed's
    // format also reaches the items that follow it.
    return m_editorTextFormat == VLFeedAttributes::FollowsDefaultEditorTextFormat ? feedEditorTextFormat()
                                                                                  : m_editorTextFormat;
}

void VLFeedItemAttributes::setEffectiveEditorTextFormat(quint64 format)
{
    // A format that equals the feed's is stored as the follow marker, not as a number. With a feed
    // at 1, choosing 0 stores 0, while choosing 1 stores the marker, and the item moves along if
    // the feed later goes to 2.
    if (format != feedEditorTextFormat()) {
        setEditorTextFormat(format);
        return;
    }
    setEditorTextFormat(VLFeedAttributes::FollowsDefaultEditorTextFormat);
    // Following a feed that uses Markdown still needs the source text; for other formats it is
    // dropped. With feed and choice both 2 the source stays, with both 1 it becomes null.
    if (format != VLFeedAttributes::MarkdownFormat)
        setOriginalMarkdownText(QString());
}

// Copying

std::shared_ptr<VLFeedItemAttributes> VLFeedItemAttributes::copy() const
{
    // The copy has no item yet, and the fields are set directly, so copying registers no undo
    // step. Its uploads are bound when setItem is called on it.
    const auto copy = VLLibraryObject::create<VLFeedItemAttributes>();
    // The same identifier: a copy of an item maps to the same record file as its source.
    copy->setLibraryObjectIdentifier(libraryObjectIdentifier());
    copy->m_itemGUID = m_itemGUID;
    copy->m_enclosureUpload = copyOf(m_enclosureUpload);
    copy->m_mediaThumbnailUpload = copyOf(m_mediaThumbnailUpload);
    // Asks episodeImageUpload and not the field, which may be older than the image the item shows.
    copy->m_iTunesImageUpload = copyOf(episodeImageUpload());
    copy->m_lastEdited = m_lastEdited;
    copy->m_lastPublished = m_lastPublished;
    copy->m_itemStatus = m_itemStatus;
    copy->m_editorTextFormat = m_editorTextFormat;
    copy->m_originalMarkdownText = m_originalMarkdownText;
    return copy;
}

std::shared_ptr<VLiTunesImageUpload> VLFeedItemAttributes::episodeImageUpload() const
{
    // The item's iTunes attributes hold the episode image the user sees; a record without an item still
    // has the one it was read or copied with.
    const std::shared_ptr<VLFeedItem> feedItem = item();
    // While an item is bound its answer is final, even when it is none: falling back to the field
    // would bring back an image the user has removed.
    if (feedItem && feedItem->iTunesAttributes())
        return feedItem->iTunesAttributes()->imageUpload();
    return m_iTunesImageUpload;
}

void VLFeedItemAttributes::setEpisodeImageUpload(const std::shared_ptr<VLiTunesImageUpload> &upload)
{
    // Writes both holders, the record's field and the bound item's attributes, so that they agree
    // afterwards.
    setITunesImageUpload(upload);
    const std::shared_ptr<VLFeedItem> feedItem = item();
    if (feedItem && feedItem->iTunesAttributes())
        feedItem->iTunesAttributes()->takeImageUploadOfRecord(upload);
}

// Storage

bool VLFeedItemAttributes::shouldSaveInLibrary() const
{
    // Records of drafts and of items not yet inserted live inside their item, never in a file of their own.
    // The cheap tests come first: the base one works out the file's path.
    const std::shared_ptr<VLFeedItem> feedItem = item();
    const std::shared_ptr<VLFeed> feed = feedItem ? feedItem->feed() : nullptr;
    // Every condition must hold, and evaluation stops at the first that fails. A feed that is
    // still loading or being updated saves no item records, and neither does one that does not
    // list this item.
    return feed && feed->isLoaded() && !feed->isBeingUpdated() && feed->containsItem(feedItem.get()) &&
           VLLibraryObject::shouldSaveInLibrary();
}

QUrl VLFeedItemAttributes::libraryFileURL() const
{
    const std::shared_ptr<VLFeedItem> feedItem = item();
    const std::shared_ptr<VLFeed> feed = feedItem ? feedItem->feed() : nullptr;
    // Without an item or a feed there is no folder to build a path from, and the URL is empty.
    return feed ? fileURLInFeed(*feed) : QUrl();
}

QUrl VLFeedItemAttributes::fileURLInFeed(const VLFeed &feed) const
{
    // The identifiers may come from files another computer wrote: only a UUID is safe as a file name.
    // Worked out as a path, not through the feed's folder address: a command of many items asks for
    // every record's file.
    if (!VLString::isUUIDString(libraryObjectIdentifier()) ||
        !VLString::isUUIDString(feed.libraryObjectIdentifier()))
        return {};
    // Gives the feed's records folder, then the record's identifier with ".vlitem". Both
    // identifiers have passed the UUID test by now, so neither can add a separator or ".." to the
    // path.
    return QUrl::fromLocalFile(VLFeed::itemRecordsFolderPath(feed.libraryObjectIdentifier()) + u'/' +
                               libraryObjectIdentifier() + u'.' + FileExtension);
}

QVariantMap VLFeedItemAttributes::propertyListRepresentation() const
{
    // The base part comes first; the three uploads are then added as nested dictionaries, since
    // the key table does not list them.
    QVariantMap dictionary = VLLibraryObject::propertyListRepresentation();
    dictionary.insert(EnclosureUploadKey, itemPropertyListValue(m_enclosureUpload));
    dictionary.insert(MediaThumbnailUploadKey, itemPropertyListValue(m_mediaThumbnailUpload));
    // The episode image the item shows: one chosen since the record was bound would otherwise be lost
    // at the next load, when binding hands the item what the file holds.
    dictionary.insert(ITunesImageUploadKey, itemPropertyListValue(episodeImageUpload()));
    return dictionary;
}

void VLFeedItemAttributes::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Reading restores a state (often brought by another computer): nothing the item's editor could undo.
    const std::shared_ptr<VLFeedItem> feedItem = item();
    // Lasts until the end of the method, so it covers the setters called here and those the base
    // class calls at the end.
    const VLUndoRegistrationPause pause(feedItem ? feedItem->undoManager() : nullptr);

    QVariantMap values = dictionary;
    // The enclosure upload is always a new object: its class follows the stored file.
    const QVariant enclosureUpload = values.take(EnclosureUploadKey);
    // Goes through the setter so that the new upload is bound to the item and the change
    // notification is posted. Anything but a dictionary removes the current upload.
    setEnclosureUpload(isDictionary(enclosureUpload)
                           ? VLEnclosureUpload::initWithPropertyListRepresentation(enclosureUpload.toMap())
                           : nullptr);

    // take() removes the key from the working copy, so the base class at the end does not meet a
    // nested value it has no table entry for. An existing thumbnail is filled in place, which
    // keeps the object others may hold.
    const QVariant thumbnailUpload = values.take(MediaThumbnailUploadKey);
    if (!isDictionary(thumbnailUpload))
        setMediaThumbnailUpload(nullptr);
    else if (m_mediaThumbnailUpload)
        m_mediaThumbnailUpload->setValuesFromPropertyListRepresentation(thumbnailUpload.toMap());
    else
        setMediaThumbnailUpload(
            VLLibraryObject::initWithPropertyListRepresentation<VLMediaThumbnailImageUpload>(
                thumbnailUpload.toMap()));

    // Existing means the image the item shows, which need not be the one in this record's field.
    // It too is updated in place.
    const QVariant imageUpload = values.take(ITunesImageUploadKey);
    if (!isDictionary(imageUpload))
        setEpisodeImageUpload(nullptr);
    else if (const std::shared_ptr<VLiTunesImageUpload> existing = episodeImageUpload())
        existing->setValuesFromPropertyListRepresentation(imageUpload.toMap());
    else
        setEpisodeImageUpload(
            VLLibraryObject::initWithPropertyListRepresentation<VLiTunesImageUpload>(imageUpload.toMap()));

    VLLibraryObject::setValuesFromPropertyListRepresentation(values);
}

const VLPropertyKeyTable &VLFeedItemAttributes::propertyKeys() const
{
    using A = VLFeedItemAttributes;
    // Built once, on the first call, and chained to the base class's table. A new simple value
    // needs an entry here, and also lines in copy, encodeWithCoder and decodeValues, which do not
    // use the table.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty(ItemGUIDKey, &A::itemGUID, &A::setItemGUID),
            vlProperty(EditorTextFormatKey, &A::editorTextFormat, &A::setEditorTextFormat),
            vlProperty(OriginalMarkdownTextKey, &A::originalMarkdownText, &A::setOriginalMarkdownText),
            vlProperty(ItemStatusKey, &A::storedItemStatus, &A::setItemStatus),
            vlProperty(LastPublishedKey, &A::lastPublished, &A::setLastPublished),
            vlProperty(LastEditedKey, &A::lastEdited, &A::setLastEdited),
        });
    return table;
}

// Keyed coding

void VLFeedItemAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    encodeLibraryObjectKeys(coder);
    coder.encodeString(ItemGUIDKey, m_itemGUID);
    coder.encodeObject(EnclosureUploadKey, m_enclosureUpload);
    coder.encodeObject(MediaThumbnailUploadKey, m_mediaThumbnailUpload);
    // Archives the image the item shows, as the property list does, so a draft keeps one chosen
    // after binding.
    coder.encodeObject(ITunesImageUploadKey, episodeImageUpload());
    coder.encodeDate(LastPublishedKey, m_lastPublished);
    coder.encodeDate(LastEditedKey, m_lastEdited);
    // The conversion to signed keeps the bit pattern and decodeValues converts back, so large
    // unsigned values survive the round trip. The format below is handled the same way.
    coder.encodeInt64(ItemStatusKey, qint64(m_itemStatus));
    coder.encodeInt64(EditorTextFormatKey, qint64(m_editorTextFormat));
    coder.encodeString(OriginalMarkdownTextKey, m_originalMarkdownText);
}

void VLFeedItemAttributes::decodeValues(VLKeyedUnarchiver &coder)
{
    // The item's own list limits which classes the nested uploads may name, so a new kind of
    // upload has to be added there to be decoded.
    const QSet<QString> &classes = VLFeedItem::archivedClasses();
    // Fields are set directly, without undo steps or change reports. The decoded uploads know no
    // item until setItem runs.
    m_itemGUID = coder.decodeStringForKey(ItemGUIDKey);
    m_enclosureUpload = coder.decodeObjectOfClassForKey<VLEnclosureUpload>(EnclosureUploadKey, classes);
    m_mediaThumbnailUpload =
        coder.decodeObjectOfClassForKey<VLMediaThumbnailImageUpload>(MediaThumbnailUploadKey, classes);
    m_iTunesImageUpload = coder.decodeObjectOfClassForKey<VLiTunesImageUpload>(ITunesImageUploadKey, classes);
    m_lastPublished = coder.decodeDateForKey(LastPublishedKey);
    m_lastEdited = coder.decodeDateForKey(LastEditedKey);
    m_itemStatus = quint64(coder.decodeInt64ForKey(ItemStatusKey));
    // Archives written before items had their own format follow the feed's.
    m_editorTextFormat = coder.containsValueForKey(EditorTextFormatKey)
                             ? quint64(coder.decodeInt64ForKey(EditorTextFormatKey))
                             : VLFeedAttributes::FollowsDefaultEditorTextFormat;
    m_originalMarkdownText = coder.decodeStringForKey(OriginalMarkdownTextKey);
}

void VLFeedItemAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(
        ClassName, {ClassName, QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")},
        [](VLKeyedUnarchiver &coder) -> VLCodingPointer {
            auto record = VLLibraryObject::initWithCoder<VLFeedItemAttributes>(coder);
            // A failed decode answers null, so a partly filled record never reaches the caller.
            return coder.hasFailed() ? nullptr : record;
        });
}
