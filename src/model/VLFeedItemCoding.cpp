// The keyed-archive form of an item, as draft files hold it.

#include "VLFeedItem.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMOVMediaFile.h"
#include "feedxml/VLMP3MediaFile.h"
#include "feedxml/VLMP4MediaFile.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "feedxml/VLiTunesMediaFile.h"
#include "model/VLCategory.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringText.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiveKeys.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "publishing/VLArchivedServer.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLiTunesImageUpload.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <mutex>

// The name under which registerArchivedClasses ties archived items to initWithCoder.
const QString VLFeedItem::ClassName = QStringLiteral("VLFeedItem");

namespace {

// encodeWithCoder and initWithCoder share these key strings. Changing one would leave the value in
// existing archives unfound, because it is stored under the old key.
const QString ItemTitleKey = QStringLiteral("title");
const QString ItemLinkKey = QStringLiteral("link");
const QString ItemDescriptionTextKey = QStringLiteral("descriptionText");
const QString AuthorKey = QStringLiteral("author");
const QString CommentsKey = QStringLiteral("comments");
const QString CategoriesKey = QStringLiteral("categories");
const QString EnclosureKey = QStringLiteral("enclosure");
const QString GuidKey = QStringLiteral("guid");
const QString IsPermaLinkKey = QStringLiteral("isPermaLink");
const QString SourceKey = QStringLiteral("source");
const QString SourceURLKey = QStringLiteral("sourceURL");
const QString PubDateKey = QStringLiteral("pubDate");
const QString ItemAttributesKey = QStringLiteral("itemAttributes");
const QString ITunesAttributesKey = QStringLiteral("iTunesAttributes");
const QString SparkleAttributesKey = QStringLiteral("sparkleAttributes");
const QString DublinCoreAttributesKey = QStringLiteral("dublinCoreAttributes");
const QString MediaAttributesKey = QStringLiteral("mediaAttributes");
const QString WeblogAttributesKey = QStringLiteral("weblogAttributes");
const QString ContentAttributesKey = QStringLiteral("contentAttributes");
const QString OtherValuesKey = QStringLiteral("otherValues");

// An owned object of the archive, or a new empty one when the archive has none: the item never lacks one.
template <typename T>
std::shared_ptr<T> decodeOwnedObject(VLKeyedUnarchiver &coder, const QString &key,
                                     const std::function<std::shared_ptr<T>()> &makeEmpty)
{
    // A null result is replaced by a new object here, without asking why it was null. A failure
    // recorded in the coder is not lost by that, because initWithCoder asks hasFailed at its end.
    std::shared_ptr<T> object = coder.decodeObjectOfClassForKey<T>(key, VLFeedItem::archivedClasses());
    return object ? object : makeEmpty();
}

// Factory for owned objects with a plain public constructor; decodeOwnedObject calls it when the
// archive yields no object.
template <typename T> std::shared_ptr<T> makeShared()
{
    return std::make_shared<T>();
}

// Factory for library objects, which must come from VLLibraryObject::create. VLFeedItemAttributes,
// for one, has a protected constructor that std::make_shared cannot reach, while VLLibraryObject
// is its friend.
template <typename T> std::shared_ptr<T> makeLibraryObject()
{
    return VLLibraryObject::create<T>();
}

// Reads the category array in its archived order. One element of another kind fails the whole
// coder rather than being skipped, so the item is refused instead of losing a category silently.
QList<std::shared_ptr<VLCategory>> decodeCategories(VLKeyedUnarchiver &coder)
{
    const QVariantList archived = coder.decodeArrayForKey(CategoriesKey, {VLCategory::ClassName});
    QList<std::shared_ptr<VLCategory>> categories;
    categories.reserve(archived.size());
    for (const QVariant &element : archived) {
        // value() gives a null pointer when the variant holds some other type, and the cast gives
        // null for an object of another class, so the one test below covers both.
        auto category = std::dynamic_pointer_cast<VLCategory>(element.value<VLCodingPointer>());
        if (!category) {
            coder.failWithReason(QStringLiteral("The item's categories hold something that is no category."));
            return {};
        }
        categories.append(category);
    }
    return categories;
}

} // namespace

// Writes the values initWithCoder reads back, under the same keys; a new field has to be added to
// both. The item's identifier is left out, since each decoded item gets a fresh one. The extension
// attributes are fetched through their accessors, the other values straight from the fields.
void VLFeedItem::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeString(ItemTitleKey, m_title);
    coder.encodeURL(ItemLinkKey, m_link);
    coder.encodeString(ItemDescriptionTextKey, m_descriptionText);
    coder.encodeString(AuthorKey, m_author);
    coder.encodeURL(CommentsKey, m_comments);
    QVariantList categories;
    categories.reserve(m_categories.size());
    // Each category is wrapped as a VLCodingPointer, the type decodeCategories takes out of the
    // variant again. A variant holding a shared pointer to VLCategory itself would not be
    // recognised there.
    for (const std::shared_ptr<VLCategory> &category : m_categories)
        categories.append(QVariant::fromValue(VLCodingPointer(category)));
    coder.encodeArray(CategoriesKey, categories);
    coder.encodeObject(EnclosureKey, m_enclosure);
    coder.encodeString(GuidKey, m_guid);
    coder.encodeBool(IsPermaLinkKey, m_isPermaLink);
    coder.encodeString(SourceKey, m_source);
    coder.encodeURL(SourceURLKey, m_sourceURL);
    coder.encodeDate(PubDateKey, m_pubDate);
    coder.encodeObject(ItemAttributesKey, m_itemAttributes);
    coder.encodeObject(ITunesAttributesKey, iTunesAttributes());
    coder.encodeObject(SparkleAttributesKey, sparkleAttributes());
    coder.encodeObject(DublinCoreAttributesKey, dublinCoreAttributes());
    coder.encodeObject(MediaAttributesKey, mediaAttributes());
    coder.encodeObject(WeblogAttributesKey, weblogAttributes());
    coder.encodeObject(ContentAttributesKey, contentAttributes());
    coder.encodeDictionary(OtherValuesKey, m_otherValues);
}

// Builds an item from an archive, or returns null if anything in it failed to decode. Simple
// values go straight into the fields, while the enclosure and the owned objects go through their
// setters. Failures are not tested after each key but gather in the coder until the end.
std::shared_ptr<VLFeedItem> VLFeedItem::initWithCoder(VLKeyedUnarchiver &coder)
{
    std::shared_ptr<VLFeedItem> item(new VLFeedItem);
    // Not archived, yet every item object needs one: it tells a draft apart from the item it edits.
    item->m_identifier = VLString::UUIDString();
    item->m_title = coder.decodeStringForKey(ItemTitleKey);
    item->m_link = coder.decodeURLForKey(ItemLinkKey);
    item->m_descriptionText = coder.decodeStringForKey(ItemDescriptionTextKey);
    item->m_author = coder.decodeStringForKey(AuthorKey);
    item->m_comments = coder.decodeURLForKey(CommentsKey);
    item->m_categories = decodeCategories(coder);
    // Unlike the attribute objects below, the enclosure gets no empty replacement here: what the
    // decoder returns, null included, is handed to setEnclosure.
    item->setEnclosure(coder.decodeObjectOfClassForKey<VLItemEnclosure>(EnclosureKey, archivedClasses()));
    item->m_guid = coder.decodeStringForKey(GuidKey);
    item->m_isPermaLink = coder.decodeBoolForKey(IsPermaLinkKey);
    item->m_source = coder.decodeStringForKey(SourceKey);
    item->m_sourceURL = coder.decodeURLForKey(SourceURLKey);
    item->m_pubDate = coder.decodeDateForKey(PubDateKey);
    // From here on each attribute object is either the archived one or a new empty one, so an
    // archive without a given extension still yields a complete item.
    item->setItemAttributes(decodeOwnedObject<VLFeedItemAttributes>(coder, ItemAttributesKey,
                                                                    makeLibraryObject<VLFeedItemAttributes>));
    item->setITunesAttributes(decodeOwnedObject<VLiTunesItemAttributes>(
        coder, ITunesAttributesKey, makeLibraryObject<VLiTunesItemAttributes>));
    item->setSparkleAttributes(decodeOwnedObject<VLSparkleItemAttributes>(
        coder, SparkleAttributesKey, makeShared<VLSparkleItemAttributes>));
    item->setDublinCoreAttributes(decodeOwnedObject<VLDublinCoreItemAttributes>(
        coder, DublinCoreAttributesKey, makeShared<VLDublinCoreItemAttributes>));
    item->setMediaAttributes(decodeOwnedObject<VLMediaItemAttributes>(coder, MediaAttributesKey,
                                                                      makeShared<VLMediaItemAttributes>));
    item->setWeblogAttributes(decodeOwnedObject<VLWeblogItemAttributes>(coder, WeblogAttributesKey,
                                                                        makeShared<VLWeblogItemAttributes>));
    item->setContentAttributes(decodeOwnedObject<VLContentItemAttributes>(
        coder, ContentAttributesKey, makeShared<VLContentItemAttributes>));
    item->m_otherValues = coder.decodeDictionaryForKey(OtherValuesKey);
    // This single test covers all the decoding above, including the refusal in decodeCategories.
    // The partly filled item is dropped with its last pointer, so callers never receive half an
    // item.
    if (coder.hasFailed())
        return nullptr;
    return item;
}

// The class names the decoder is told to accept for an item's objects. The set reaches beyond the
// item's direct members because nested objects, such as uploads, media files and the servers of
// VLArchivedServer, are archived along with them. A new class that can appear inside an item must
// be added here and also registered for decoding.
const QSet<QString> &VLFeedItem::archivedClasses()
{
    // Built on the first call rather than at start-up, because the ClassName constants live in
    // other source files and the order in which those are initialised is not fixed. Later calls
    // return the same set.
    static const QSet<QString> classes =
        QSet<QString>{
            ClassName,
            VLCategory::ClassName,
            VLItemEnclosure::ClassName,
            VLSparkleItemEnclosure::ClassName,
            VLFeedItemAttributes::ClassName,
            VLFileUpload::ClassName,
            VLEnclosureUpload::ClassName,
            VLMP3MediaFile::ClassName,
            VLiTunesMediaFile::ClassName,
            VLMP4MediaFile::ClassName,
            VLMOVMediaFile::ClassName,
            VLImageUpload::ClassName,
            VLFeedImageUpload::ClassName,
            VLMediaThumbnailImageUpload::ClassName,
            VLiTunesImageUpload::ClassName,
            VLiTunesItemAttributes::ClassName,
            VLiTunesDuration::ClassName,
            VLSparkleItemAttributes::ClassName,
            VLDublinCoreItemAttributes::ClassName,
            VLMediaItemAttributes::ClassName,
            VLContentItemAttributes::ClassName,
            VLWeblogItemAttributes::ClassName,
        }
            .unite(VLArchivedServer::archivedClasses());
    return classes;
}

// Makes the item classes known to VLCodingRegistry, and has to run before an item archive is
// decoded. Repeated calls do nothing more.
void VLFeedItem::registerArchivedClasses()
{
    // Explicit rather than by static initialisers, which the linker may drop from the static library.
    static std::once_flag once;
    // A concurrent caller waits here until the first has finished, so no caller goes on with a
    // half-filled registry.
    std::call_once(once, [] {
        // The list gives the class chain from the item's own class up to the root class. The
        // lambda names its return type because initWithCoder returns a pointer to VLFeedItem,
        // which has to be converted to VLCodingPointer; a null for a failed archive passes through
        // unchanged.
        VLCodingRegistry::registerClass(
            ClassName, {ClassName, VLKeyedArchiveKeys::RootClass},
            [](VLKeyedUnarchiver &coder) -> VLCodingPointer { return initWithCoder(coder); });
        VLCategory::registerCodingClass();
        VLItemEnclosure::registerCodingClass();
        VLSparkleItemEnclosure::registerCodingClass();
        VLFeedItemAttributes::registerCodingClass();
        VLFileUpload::registerCodingClass();
        VLEnclosureUpload::registerCodingClass();
        VLMP3MediaFile::registerCodingClass();
        VLiTunesMediaFile::registerCodingClass();
        VLMP4MediaFile::registerCodingClass();
        VLMOVMediaFile::registerCodingClass();
        VLImageUpload::registerCodingClass();
        VLFeedImageUpload::registerCodingClass();
        VLMediaThumbnailImageUpload::registerCodingClass();
        VLiTunesImageUpload::registerCodingClass();
        VLiTunesItemAttributes::registerCodingClass();
        VLiTunesDuration::registerCodingClass();
        VLSparkleItemAttributes::registerCodingClass();
        VLDublinCoreItemAttributes::registerCodingClass();
        VLMediaItemAttributes::registerCodingClass();
        VLContentItemAttributes::registerCodingClass();
        VLWeblogItemAttributes::registerCodingClass();
    });
}
