#include "VLFeed.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFeedLanguage.h"
#include "model/VLTemplate.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLNotificationCenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

const QString VLFeed::FolderItemType = QStringLiteral("VLFeed");
const QString VLFeed::ErrorDomain = QStringLiteral("Feed");
const QString VLFeed::LibraryFolderExtension = QStringLiteral("vlfeed");
const QString VLFeed::FeedAttributesFilename = QStringLiteral("Feed Attributes");

namespace {

// Lets go of an object the feed pointed back to itself, unless another feed has taken it meanwhile.
template <typename T> void releaseFeedOf(const std::shared_ptr<T> &object, const VLFeed *feed)
{
    if (object && object->feed() == feed)
        object->setFeed(nullptr);
}

// A property of the feed node stored straight into its field, without the setter's undo and rewrite.
template <typename V> VLPropertyKey storedField(const QString &key, V VLFeed::*field)
{
    return VLPropertyKey{
        key,
        VLPropertyKeyDetail::valueTypeOf<V>(),
        [field](const VLLibraryObject &object) {
            return VLPropertyKeyDetail::storedValue(static_cast<const VLFeed &>(object).*field);
        },
        [field](VLLibraryObject &object, const QVariant &value) {
            static_cast<VLFeed &>(object).*field = value.value<V>();
        },
    };
}

} // namespace

QString VLFeed::untitledFeedName()
{
    return QCoreApplication::translate("VLFeed", "Untitled Feed");
}

VLFeed::~VLFeed()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_itemTemplateObserver);
    releaseFeedOf(m_image, this);
    releaseFeedOf(m_cloud, this);
    releaseFeedOf(m_iTunesAttributes, this);
    releaseFeedOf(m_flattrAttributes, this);
    releaseFeedOf(m_feedAttributes, this);
    for (const auto &stylesheet : std::as_const(m_stylesheets))
        releaseFeedOf(stylesheet, this);
    for (const auto &category : std::as_const(m_categories))
        releaseFeedOf(category, this);
    releaseFeedOf(m_feedXMLFileManager, this);
}

void VLFeed::init()
{
    VLFolderItem::init();
    m_language = VLFeedLanguage::defaultLanguage();
    takeImage(std::make_shared<VLFeedImage>());
    takeCloud(std::make_shared<VLFeedCloud>());
    setITunesAttributes(VLLibraryObject::create<VLiTunesChannelAttributes>());
    setFlattrAttributes(std::make_shared<VLFlattrFeedAttributes>());
    setFeedAttributes(VLLibraryObject::create<VLFeedAttributes>());
    // Main thread only, like the feed: the observer goes with the feed in its destructor.
    m_itemTemplateObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLItemTemplateDidChangeNotification, nullptr,
        [this](const VLNotification &notification) { itemTemplateDidChange(notification); });
}

std::shared_ptr<VLFeed> VLFeed::initWithFileAtURL(const QUrl &url, VLError *error)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // A folder that fails to read still gives a feed; the caller learns why through the error.
    feed->readFromURL(url, error);
    if (feed->fileExists()) {
        const QDateTime modified = QFileInfo(feed->absoluteFilename()).lastModified();
        feed->setLastDateXMLFileChanged(modified.isValid() ? modified.toUTC()
                                                           : QDateTime::currentDateTimeUtc());
    }
    feed->makeFeedXMLFileManager();
    return feed;
}

std::shared_ptr<VLFeed> VLFeed::initWithData(const QByteArray &data, VLError *error)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    if (!VLFeedXMLReader::readFromData(*feed, data, error))
        return nullptr;
    return feed;
}

std::shared_ptr<VLFeed> VLFeed::initWithAtomData(const QByteArray &data, VLError *error)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    if (!VLFeedXMLReader::readFromAtomData(*feed, data, error))
        return nullptr;
    return feed;
}

std::shared_ptr<VLFeed> VLFeed::copy() const
{
    auto copy = VLLibraryObject::create<VLFeed>();
    copy->setIsBeingUpdated(true);
    // Beside the source, but not yet among the folder's items; nothing moves on disk.
    copy->VLFolderItem::setParentFolder(parentFolder());

    // The copy has no XML file manager yet, so none of these setters writes a file.
    copy->setTitle(m_title);
    copy->setLink(m_link);
    copy->setDescriptionText(m_descriptionText);
    copy->setVersion(m_version);
    copy->setLanguage(m_language);
    copy->setCopyright(m_copyright);
    copy->setManagingEditor(m_managingEditor);
    copy->setWebMaster(m_webMaster);
    copy->setPubDate(m_pubDate);
    copy->setLastBuildDate(m_lastBuildDate);
    copy->setTtl(m_ttl);
    copy->setImage(m_image->copy());
    copy->setCloud(m_cloud->copy());
    for (const auto &category : m_categories)
        copy->addCategory(category->copy());
    copy->setSkipHours(m_skipHours);
    copy->setSkipDays(m_skipDays);
    copy->copyItemsFrom(*this);
    // A duplicate is expected to look like its source when published, stylesheets and Flattr included.
    QList<std::shared_ptr<VLXMLStylesheet>> stylesheets;
    stylesheets.reserve(m_stylesheets.size());
    for (const auto &stylesheet : m_stylesheets)
        stylesheets.append(stylesheet->copy());
    copy->setStylesheets(stylesheets);
    // Stored, not set: the switch setters would record each switch in an item template of the copy's own,
    // and the copy takes a copy of this feed's template with its record below.
    copy->m_useiTunesExtension = m_useiTunesExtension;
    copy->setITunesAttributes(m_iTunesAttributes->copy());
    copy->m_useSparkleExtension = m_useSparkleExtension;
    copy->m_useDublinCoreExtension = m_useDublinCoreExtension;
    copy->m_useMediaExtension = m_useMediaExtension;
    copy->m_useFlattrExtension = m_useFlattrExtension;
    copy->setFlattrAttributes(m_flattrAttributes->copy());
    copy->setFeedAttributes(m_feedAttributes->copy());
    // The copy lists the records of its own items, never the source's.
    QList<std::shared_ptr<VLFeedItemAttributes>> records;
    records.reserve(copy->m_items.size());
    for (const auto &item : std::as_const(copy->m_items))
        records.append(item->itemAttributes());
    copy->m_feedAttributes->setItemAttributes(std::move(records));

    copy->setIsLoaded(true);
    copy->makeFeedXMLFileManager();
    copy->setIsBeingUpdated(false);
    return copy;
}

void VLFeed::copyItemsFrom(const VLFeed &source)
{
    // The copy's items use the copy's categories, so that editing a category of one feed leaves the
    // other feed's items alone.
    QHash<const VLCategory *, std::shared_ptr<VLCategory>> categoryCopies;
    categoryCopies.reserve(source.m_itemCategories.size());
    for (const auto &category : source.m_itemCategories) {
        std::shared_ptr<VLCategory> categoryCopy = category->copy();
        categoryCopies.insert(category.get(), categoryCopy);
        addItemCategory(categoryCopy);
    }

    // The copies go straight into the list, in the source's order: adding them one by one at the front
    // would reverse them. Nothing is recorded, scheduled or written for a copy still being made.
    m_items.reserve(source.m_items.size());
    const std::shared_ptr<VLFeed> self = sharedFeed();
    for (const auto &item : source.m_items) {
        std::shared_ptr<VLFeedItem> itemCopy = item->copy();
        itemCopy->setFeed(self);
        QList<std::shared_ptr<VLCategory>> categories = itemCopy->categories();
        for (auto &category : categories)
            category = categoryCopies.value(category.get(), category);
        itemCopy->setCategories(categories);
        m_itemSet.insert(itemCopy.get());
        m_items.append(std::move(itemCopy));
    }
}

QString VLFeed::name() const
{
    if (!m_feedAttributes->name().isEmpty())
        return m_feedAttributes->name();
    if (!m_title.isEmpty() || m_isLoaded)
        return m_title;
    // Loading fills in the title. Feeds are only ever made by the factories, never as const objects, so
    // loading from this const accessor changes no object that was declared const.
    if (const_cast<VLFeed *>(this)->loadData(nullptr))
        return m_title;
    return untitledFeedName();
}

void VLFeed::setITunesAttributes(std::shared_ptr<VLiTunesChannelAttributes> attributes)
{
    releaseFeedOf(m_iTunesAttributes, this);
    m_iTunesAttributes = std::move(attributes);
    if (m_iTunesAttributes)
        m_iTunesAttributes->setFeed(this);
}

void VLFeed::setFlattrAttributes(std::shared_ptr<VLFlattrFeedAttributes> attributes)
{
    releaseFeedOf(m_flattrAttributes, this);
    m_flattrAttributes = std::move(attributes);
    if (m_flattrAttributes)
        m_flattrAttributes->setFeed(this);
}

void VLFeed::setFeedAttributes(std::shared_ptr<VLFeedAttributes> feedAttributes)
{
    releaseFeedOf(m_feedAttributes, this);
    m_feedAttributes = std::move(feedAttributes);
    if (m_feedAttributes)
        m_feedAttributes->setFeed(this);
}

void VLFeed::setFeedXMLFileManager(std::shared_ptr<VLFeedXMLFileManager> manager)
{
    m_feedXMLFileManager = std::move(manager);
}

void VLFeed::makeFeedXMLFileManager()
{
    setFeedXMLFileManager(VLFeedXMLFileManager::initWithFeed(this));
}

QVariantMap VLFeed::propertyListRepresentation() const
{
    QVariantMap dictionary = VLFolderItem::propertyListRepresentation();
    dictionary.insert(FolderItemTypeKey, FolderItemType);
    return dictionary;
}

void VLFeed::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    QVariantMap values = dictionary;
    values.remove(FolderItemTypeKey);
    VLFolderItem::setValuesFromPropertyListRepresentation(values);
}

const VLPropertyKeyTable &VLFeed::propertyKeys() const
{
    // The node's channel values only stand in for the file until it is loaded: they are stored as they
    // are, since reading the library must neither leave undo steps nor rewrite feed files.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty(IdentifierKey, &VLFolderItem::identifier, &VLFolderItem::setIdentifier),
            storedField(QStringLiteral("title"), &VLFeed::m_title),
            storedField(QStringLiteral("link"), &VLFeed::m_link),
            storedField(QStringLiteral("descriptionText"), &VLFeed::m_descriptionText),
            vlProperty("filename", &VLFeed::filename, &VLFeed::setFilename),
        });
    return table;
}
