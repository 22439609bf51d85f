// The feed item: creation, copying, the undoable setters, the owned objects and the item's queries.

#include "VLFeedItem.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLSetterEquality.h"
#include "model/VLStringText.h"
#include "model/VLUndoableChange.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLEnclosureUpload.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QCoreApplication>

namespace {

// The day of the date with the time of the stored pubDate; the date as given when there is none stored.
QDateTime itemDateWithDayOf(const QDateTime &date, const QDateTime &stored)
{
    // The first argument gives the day and the second the time: a date of 5 March 00:00 with a
    // stored pubDate of 10 January 14:30 gives 5 March 14:30.
    return stored.isValid() ? VLXMLDateExtensions::dateWithDateElementFromDate(date, stored) : date;
}

// The day of the stored pubDate with the time given; the time as given when there is none stored.
QDateTime itemDateWithTimeOf(const QDateTime &time, const QDateTime &stored)
{
    // The same call with the roles swapped: a stored 10 January 14:30 and a time value of 09:15 on
    // whatever day give 10 January 09:15.
    return stored.isValid() ? VLXMLDateExtensions::dateWithDateElementFromDate(stored, time) : time;
}

// The last path component without its extension; a leading dot starts a name, not an extension.
QString nameWithoutExtension(const QString &path)
{
    // Only the last extension goes: "files/show.tar.gz" gives "show.tar". For ".hidden" the dot is
    // at 0 and for "README" the search yields -1, so both names come back whole.
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Categories match by value, not by pointer, so two separate objects with equal name and domain
// count as one category.
bool isSameItemCategory(const VLCategory &category, const VLCategory &other)
{
    return category.name() == other.name() && category.domain() == other.domain();
}

// Compares by address, so an equal copy of the item is not found. The -1 for a missing item
// matters to itemNumber(), which adds 1 and so reports 0.
qsizetype indexOfItem(const QList<std::shared_ptr<VLFeedItem>> &items, const VLFeedItem *item)
{
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (items.at(index).get() == item)
            return index;
    }
    return -1;
}

} // namespace

// --- Creation and copying

std::shared_ptr<VLFeedItem> VLFeedItem::initWithFeed(const std::shared_ptr<VLFeed> &feed)
{
    // The shared pointer must own the item before a setter runs, since setEnclosure() and
    // setItemAttributes() call shared_from_this(), which throws on an object that no shared
    // pointer owns.
    std::shared_ptr<VLFeedItem> item(new VLFeedItem);
    item->m_identifier = VLString::UUIDString();
    // Set before the enclosure is made, because makeEmptyEnclosure() asks the feed which kind to
    // create.
    item->m_feed = feed;
    // From here on m_enclosure is not null; setUndoManager() and copy() use it without a check.
    item->setEnclosure(item->makeEmptyEnclosure());
    item->m_categories.reserve(10);
    item->setItemAttributes(VLLibraryObject::create<VLFeedItemAttributes>());
    return item;
}

std::shared_ptr<VLFeedItem> VLFeedItem::feedItemWithFeed(const std::shared_ptr<VLFeed> &feed)
{
    std::shared_ptr<VLFeedItem> item = initWithFeed(feed);
    item->populateWithDefaultValues();
    return item;
}

std::shared_ptr<VLFeedItem> VLFeedItem::feedItemWithFeed(const std::shared_ptr<VLFeed> &feed,
                                                         const QUrl &enclosureFile)
{
    // Starts from the default values; what the file provides then overwrites the title and, for
    // feeds with the iTunes extension, the author.
    std::shared_ptr<VLFeedItem> item = feedItemWithFeed(feed);
    const std::shared_ptr<VLEnclosureUpload> upload =
        VLEnclosureUpload::enclosureUploadForItem(item, enclosureFile);
    // Media files bring their own name and artist; an upload of another kind is titled after its
    // file name below.
    if (const auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(upload)) {
        VLError error;
        // A file that can't be read is only logged: the item keeps its default title and the
        // upload is still attached at the end.
        if (mediaFile->loadFile(&error)) {
            if (!mediaFile->name().isEmpty())
                item->setTitle(mediaFile->name());
            if (feed && feed->useiTunesExtension() && !mediaFile->artist().isEmpty())
                item->iTunesAttributes()->setAuthor(mediaFile->artist());
        } else {
            VLLog::log("Unable to load media file: %@", error.toString());
        }
    } else if (upload) {
        item->setTitle(nameWithoutExtension(upload->localFilename()));
    }
    item->m_itemAttributes->setEnclosureUpload(upload);
    return item;
}

VLFeedItem::~VLFeedItem() = default;

// The feed is held weakly, so it may be gone; without one, or with Sparkle off, the result is a
// plain enclosure.
std::shared_ptr<VLItemEnclosure> VLFeedItem::makeEmptyEnclosure() const
{
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    if (feed && feed->useSparkleExtension())
        return std::make_shared<VLSparkleItemEnclosure>();
    return std::make_shared<VLItemEnclosure>();
}

// The copy belongs to the same feed but keeps the new identifier from initWithFeed(), while the
// GUID is carried over. The category list is copied as a list of shared pointers, so both items
// refer to the same VLCategory objects; the enclosure, the extension objects and the attributes
// record are copied through their own copy().
std::shared_ptr<VLFeedItem> VLFeedItem::copy() const
{
    std::shared_ptr<VLFeedItem> copy = initWithFeed(feed());
    copy->setTitle(m_title);
    copy->setLink(m_link);
    copy->setDescriptionText(m_descriptionText);
    copy->setAuthor(m_author);
    copy->setCategories(m_categories);
    copy->setComments(m_comments);
    copy->setEnclosure(m_enclosure->copy());
    copy->setGuid(m_guid);
    copy->setIsPermaLink(m_isPermaLink);
    copy->setSource(m_source);
    copy->setSourceURL(m_sourceURL);
    copy->setPubDate(m_pubDate);
    // The extension fields are tested directly here and below. Going through iTunesAttributes()
    // and its siblings would create the missing objects on the original as well.
    if (m_iTunesAttributes)
        copy->setITunesAttributes(m_iTunesAttributes->copy());
    if (m_sparkleAttributes)
        copy->setSparkleAttributes(m_sparkleAttributes->copy());
    if (m_dublinCoreAttributes)
        copy->setDublinCoreAttributes(m_dublinCoreAttributes->copy());
    if (m_mediaAttributes)
        copy->setMediaAttributes(m_mediaAttributes->copy());
    if (m_weblogAttributes)
        copy->setWeblogAttributes(m_weblogAttributes->copy());
    copy->setOtherValues(m_otherValues);
    // Replaces the record made by initWithFeed(), the one setGuid() updated a few lines earlier.
    copy->setItemAttributes(m_itemAttributes->copy());
    if (m_contentAttributes)
        copy->setContentAttributes(m_contentAttributes->copy());
    return copy;
}

// --- Undoable setters

void VLFeedItem::registerUndo(std::function<void(VLFeedItem &)> inverse, const char *actionName)
{
    // The step holds the item weakly, so the undo history does not keep a removed item alive. Each
    // inverse calls an undoable method of the item, which registers the opposite step in turn;
    // that is how redo comes about.
    VLUndoableChange::registerInverse<VLFeedItem>(m_undoManager, weak_from_this(), std::move(inverse),
                                                  actionName, "VLFeedItem");
}

// The common path of the simple undoable setters. It returns true only when the value really
// changed, so callers can tie further work to it. With title "A", setTitle("B") registers
// setTitle("A") and then stores "B"; undoing runs setTitle("A"), which registers setTitle("B").
template <typename T>
bool VLFeedItem::changeValue(T VLFeedItem::*field, void (VLFeedItem::*setter)(const T &), const T &value,
                             const char *actionName)
{
    if (VLSetterEquality::isSameValue(value, this->*field))
        return false;
    // The old value is captured before the assignment below; afterwards it would be lost to the
    // undo step.
    registerUndo([setter, current = this->*field](VLFeedItem &item) { (item.*setter)(current); }, actionName);
    this->*field = value;
    itemValuesDidChange();
    return true;
}

void VLFeedItem::setTitle(const QString &title)
{
    // Undo runs through setTitle() too, so observers also hear of undone and redone titles, but
    // not of a call with the title already set.
    if (changeValue(&VLFeedItem::m_title, &VLFeedItem::setTitle, title,
                    QT_TRANSLATE_NOOP("VLFeedItem", "Set Title")))
        m_titleObservers.notify();
}

qint64 VLFeedItem::addTitleObserver(TitleObserver observer)
{
    return m_titleObservers.add(std::move(observer));
}

void VLFeedItem::removeTitleObserver(qint64 token)
{
    m_titleObservers.remove(token);
}

void VLFeedItem::setLink(const QUrl &link)
{
    changeValue(&VLFeedItem::m_link, &VLFeedItem::setLink, link, QT_TRANSLATE_NOOP("VLFeedItem", "Set Link"));
}

void VLFeedItem::setAuthor(const QString &author)
{
    changeValue(&VLFeedItem::m_author, &VLFeedItem::setAuthor, author,
                QT_TRANSLATE_NOOP("VLFeedItem", "Set Author"));
}

void VLFeedItem::setComments(const QUrl &comments)
{
    changeValue(&VLFeedItem::m_comments, &VLFeedItem::setComments, comments,
                QT_TRANSLATE_NOOP("VLFeedItem", "Set Comments"));
}

void VLFeedItem::setEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure)
{
    // Never none: an item without an enclosure has an empty one.
    const std::shared_ptr<VLItemEnclosure> newEnclosure = enclosure ? enclosure : makeEmptyEnclosure();
    // Identity is compared, not content. Passing none makes a new empty enclosure each time, so
    // that counts as a change even when the present one is empty too.
    if (newEnclosure == m_enclosure)
        return;
    // On the first call, from initWithFeed(), the old enclosure is still null; setEnclosure()
    // would turn that null into an empty enclosure.
    registerUndo([old = m_enclosure](VLFeedItem &item) { item.setEnclosure(old); },
                 QT_TRANSLATE_NOOP("VLFeedItem", "Set Enclosure"));
    // The replaced enclosure may live on in the undo step, so it must stop pointing at this item
    // before the new one takes over.
    if (m_enclosure)
        m_enclosure->setFeedItem(nullptr);
    m_enclosure = newEnclosure;
    m_enclosure->setFeedItem(shared_from_this());
    m_enclosure->setUndoManager(m_undoManager);
    itemValuesDidChange();
    // Notified last, so that observers find the new enclosure already attached to the item and its
    // undo manager.
    m_enclosureObservers.notify();
}

qint64 VLFeedItem::addEnclosureObserver(std::function<void()> observer)
{
    return m_enclosureObservers.add(std::move(observer));
}

void VLFeedItem::removeEnclosureObserver(qint64 token)
{
    m_enclosureObservers.remove(token);
}

void VLFeedItem::setGuid(const QString &guid)
{
    // The result is deliberately not used to return early: the records below are brought in line
    // even when the GUID is unchanged. Undo comes back through this method, so they follow an
    // undone GUID as well.
    changeValue(&VLFeedItem::m_guid, &VLFeedItem::setGuid, guid,
                QT_TRANSLATE_NOOP("VLFeedItem", "Set Unique ID"));
    // The record and its enclosure upload find their item by GUID.
    if (!m_itemAttributes)
        return;
    m_itemAttributes->setItemGUID(m_guid);
    if (const std::shared_ptr<VLEnclosureUpload> &upload = m_itemAttributes->enclosureUpload())
        upload->setItemGUID(m_guid);
}

void VLFeedItem::setIsPermaLink(bool isPermaLink)
{
    if (isPermaLink == m_isPermaLink)
        return;
    registerUndo([old = m_isPermaLink](VLFeedItem &item) { item.setIsPermaLink(old); },
                 QT_TRANSLATE_NOOP("VLFeedItem", "Set Unique ID is PermaLink"));
    m_isPermaLink = isPermaLink;
    itemValuesDidChange();
}

void VLFeedItem::setSource(const QString &source)
{
    changeValue(&VLFeedItem::m_source, &VLFeedItem::setSource, source,
                QT_TRANSLATE_NOOP("VLFeedItem", "Set Source"));
}

void VLFeedItem::setSourceURL(const QUrl &sourceURL)
{
    changeValue(&VLFeedItem::m_sourceURL, &VLFeedItem::setSourceURL, sourceURL,
                QT_TRANSLATE_NOOP("VLFeedItem", "Set Source URL"));
}

void VLFeedItem::setPubDate(const QDateTime &pubDate)
{
    changeValue(&VLFeedItem::m_pubDate, &VLFeedItem::setPubDate, pubDate,
                QT_TRANSLATE_NOOP("VLFeedItem", "Set Publication Date"));
}

void VLFeedItem::setPubDateDate(const QDateTime &date)
{
    // Clearing the day clears the whole publication date, as a time alone can't be stored.
    if (!date.isValid()) {
        setPubDate(date);
        return;
    }
    // Combined first and compared afterwards, so choosing the day already stored, with whatever
    // time, registers no undo step.
    const QDateTime combined = itemDateWithDayOf(date, m_pubDate);
    if (VLSetterEquality::isSameValue(combined, m_pubDate))
        return;
    // The stored pubDate's other half is the new one's, so setting its day back restores it whole.
    registerUndo([old = m_pubDate](VLFeedItem &item) { item.setPubDateDate(old); },
                 QT_TRANSLATE_NOOP("VLFeedItem", "Set Publication Date"));
    m_pubDate = combined;
    itemValuesDidChange();
}

void VLFeedItem::setPubDateTime(const QDateTime &time)
{
    if (!time.isValid()) {
        // Clearing the time keeps the day and goes back to its start. This goes through
        // setPubDate(), so the undo step is a "Set Publication Date" one.
        setPubDate(VLXMLDateExtensions::startOfDay(m_pubDate));
        return;
    }
    // Only the time half of the argument counts once a pubDate is stored; its day is ignored. With
    // none stored, the argument becomes the pubDate as it is, day included.
    const QDateTime combined = itemDateWithTimeOf(time, m_pubDate);
    if (VLSetterEquality::isSameValue(combined, m_pubDate))
        return;
    // Setting no time means midnight, not no date: an item that had none gets none back through setPubDate.
    registerUndo(
        [old = m_pubDate](VLFeedItem &item) {
            if (old.isValid())
                item.setPubDateTime(old);
            else
                item.setPubDate(old);
        },
        QT_TRANSLATE_NOOP("VLFeedItem", "Set Publication Time"));
    m_pubDate = combined;
    itemValuesDidChange();
}

// --- Plain setters

void VLFeedItem::setDescriptionText(const QString &descriptionText)
{
    // Registers no undo step, unlike the setters above.
    if (VLUndoableChange::isSameValue(descriptionText, m_descriptionText))
        return;
    m_descriptionText = descriptionText;
    // The plain form kept beside the description belongs to the old text, so it is emptied
    // together with the change.
    m_plainDescriptionText = QString();
    itemValuesDidChange();
}

// --- Extension objects

template <typename T>
const std::shared_ptr<T> &
VLFeedItem::extensionObject(std::shared_ptr<T> VLFeedItem::*field,
                            void (VLFeedItem::*setter)(const std::shared_ptr<T> &)) const
{
    // Makes the object on first use. Because it is stored through the setter, even a read through
    // one of the accessors below runs itemValuesDidChange() when the object was missing. Code that
    // only wants to know whether there is one must test the field.
    if (!(this->*field)) {
        // Items live in shared pointers and are never made const: the item itself takes the new object.
        auto &self = const_cast<VLFeedItem &>(*this);
        // Library objects are made through VLLibraryObject::create(), the others directly; the
        // choice falls at compile time, by base class.
        std::shared_ptr<T> made;
        if constexpr (std::is_base_of_v<VLLibraryObject, T>)
            made = VLLibraryObject::create<T>();
        else
            made = std::make_shared<T>();
        (self.*setter)(made);
        // Content attributes take no part in undo: they are skipped here and in setUndoManager().
        // The others get the manager now because setUndoManager() could not reach an object that
        // did not exist yet.
        if constexpr (!std::is_same_v<T, VLContentItemAttributes>) {
            if (m_undoManager)
                made->setUndoManager(m_undoManager);
        }
    }
    // A reference to the field itself, not a snapshot: a later call of the matching setter changes
    // what the caller sees. Copy the pointer to keep the object.
    return this->*field;
}

const std::shared_ptr<VLiTunesItemAttributes> &VLFeedItem::iTunesAttributes() const
{
    return extensionObject(&VLFeedItem::m_iTunesAttributes, &VLFeedItem::setITunesAttributes);
}

const std::shared_ptr<VLSparkleItemAttributes> &VLFeedItem::sparkleAttributes() const
{
    return extensionObject(&VLFeedItem::m_sparkleAttributes, &VLFeedItem::setSparkleAttributes);
}

const std::shared_ptr<VLDublinCoreItemAttributes> &VLFeedItem::dublinCoreAttributes() const
{
    return extensionObject(&VLFeedItem::m_dublinCoreAttributes, &VLFeedItem::setDublinCoreAttributes);
}

const std::shared_ptr<VLMediaItemAttributes> &VLFeedItem::mediaAttributes() const
{
    return extensionObject(&VLFeedItem::m_mediaAttributes, &VLFeedItem::setMediaAttributes);
}

const std::shared_ptr<VLWeblogItemAttributes> &VLFeedItem::weblogAttributes() const
{
    return extensionObject(&VLFeedItem::m_weblogAttributes, &VLFeedItem::setWeblogAttributes);
}

const std::shared_ptr<VLContentItemAttributes> &VLFeedItem::contentAttributes() const
{
    return extensionObject(&VLFeedItem::m_contentAttributes, &VLFeedItem::setContentAttributes);
}

// Like the other extension setters, this replaces the object without an undo step. None is
// accepted and removes the extension, until the accessor is called again and makes a new one.
void VLFeedItem::setITunesAttributes(const std::shared_ptr<VLiTunesItemAttributes> &attributes)
{
    m_iTunesAttributes = attributes;
    // The attributes need their way back to the item, so the item must already be owned by a
    // shared pointer here.
    if (m_iTunesAttributes)
        m_iTunesAttributes->setFeedItem(shared_from_this());
    itemValuesDidChange();
}

void VLFeedItem::setSparkleAttributes(const std::shared_ptr<VLSparkleItemAttributes> &attributes)
{
    m_sparkleAttributes = attributes;
    if (m_sparkleAttributes)
        m_sparkleAttributes->setFeedItem(shared_from_this());
    itemValuesDidChange();
}

void VLFeedItem::setDublinCoreAttributes(const std::shared_ptr<VLDublinCoreItemAttributes> &attributes)
{
    m_dublinCoreAttributes = attributes;
    if (m_dublinCoreAttributes)
        m_dublinCoreAttributes->setFeedItem(shared_from_this());
    itemValuesDidChange();
}

void VLFeedItem::setMediaAttributes(const std::shared_ptr<VLMediaItemAttributes> &attributes)
{
    m_mediaAttributes = attributes;
    if (m_mediaAttributes)
        m_mediaAttributes->setFeedItem(shared_from_this());
    itemValuesDidChange();
}

void VLFeedItem::setWeblogAttributes(const std::shared_ptr<VLWeblogItemAttributes> &attributes)
{
    m_weblogAttributes = attributes;
    if (m_weblogAttributes)
        m_weblogAttributes->setFeedItem(shared_from_this());
    itemValuesDidChange();
}

// The one extension setter that gives its object no link back to the item.
void VLFeedItem::setContentAttributes(const std::shared_ptr<VLContentItemAttributes> &attributes)
{
    m_contentAttributes = attributes;
    itemValuesDidChange();
}

void VLFeedItem::setItemAttributes(const std::shared_ptr<VLFeedItemAttributes> &itemAttributes)
{
    m_itemAttributes = itemAttributes;
    if (m_itemAttributes)
        m_itemAttributes->setItem(shared_from_this());
    itemValuesDidChange();
    // Posted after the record is stored and linked to the item, so that receivers can follow it in
    // both directions.
    VLNotificationCenter::defaultCenter().postNotification(VLFeedItemAttributesDidChangeNotification, this);
}

void VLFeedItem::setOtherValues(const QVariantMap &otherValues)
{
    m_otherValues = otherValues;
}

// Passes the manager on to the owned objects, so that their changes land in the same history as
// the item's own.
void VLFeedItem::setUndoManager(VLUndoManager *undoManager)
{
    m_undoManager = undoManager;
    for (const std::shared_ptr<VLCategory> &category : std::as_const(m_categories))
        category->setUndoManager(undoManager);
    m_enclosure->setUndoManager(undoManager);
    // Extension objects made later get it when they are made.
    if (m_iTunesAttributes)
        m_iTunesAttributes->setUndoManager(undoManager);
    if (m_sparkleAttributes)
        m_sparkleAttributes->setUndoManager(undoManager);
    if (m_dublinCoreAttributes)
        m_dublinCoreAttributes->setUndoManager(undoManager);
    if (m_mediaAttributes)
        m_mediaAttributes->setUndoManager(undoManager);
    if (m_weblogAttributes)
        m_weblogAttributes->setUndoManager(undoManager);
}

// --- Categories

void VLFeedItem::setCategories(const QList<std::shared_ptr<VLCategory>> &categories)
{
    // Replaces the whole list without an undo step. The rest makes sure that the feed's own
    // category list knows each of these categories.
    m_categories = categories;
    itemValuesDidChange();
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    if (!feed)
        return;
    for (const std::shared_ptr<VLCategory> &category : categories) {
        // Read anew in each round, so that a category added in the round before counts as known:
        // two equal "News" categories on the item reach the feed's list once.
        const QList<std::shared_ptr<VLCategory>> &known = feed->itemCategories();
        const bool listed =
            std::any_of(known.begin(), known.end(), [&](const std::shared_ptr<VLCategory> &other) {
                return isSameItemCategory(*category, *other);
            });
        if (!listed)
            feed->addItemCategory(category);
    }
}

// This and removeObjectFromCategoriesAtIndex() are each other's inverse at the same index, so undo
// restores the position too. The index may run from 0 to the size of the list, where it appends.
void VLFeedItem::insertObjectInCategoriesAtIndex(const std::shared_ptr<VLCategory> &category, qsizetype index)
{
    registerUndo([index](VLFeedItem &item) { item.removeObjectFromCategoriesAtIndex(index); }, nullptr);
    m_categories.insert(index, category);
    itemValuesDidChange();
}

void VLFeedItem::removeObjectFromCategoriesAtIndex(qsizetype index)
{
    // The category is taken out of the list before it is removed; the undo step then keeps the
    // object alive. The index must be that of an existing entry.
    registerUndo([category = m_categories.at(index),
                  index](VLFeedItem &item) { item.insertObjectInCategoriesAtIndex(category, index); },
                 nullptr);
    m_categories.removeAt(index);
    itemValuesDidChange();
}

void VLFeedItem::addCategory(const std::shared_ptr<VLCategory> &category)
{
    // Goes through the indexed insert, which makes the addition undoable.
    insertObjectInCategoriesAtIndex(category, m_categories.size());
}

// Removes only the first entry with the same name and domain, which need not be the same object.
// Without a match nothing happens and no undo step is registered.
void VLFeedItem::removeCategory(const std::shared_ptr<VLCategory> &category)
{
    for (qsizetype index = 0; index < m_categories.size(); ++index) {
        if (isSameItemCategory(*m_categories.at(index), *category)) {
            removeObjectFromCategoriesAtIndex(index);
            // Must leave the loop here, as the removal has shifted the entries behind this index.
            return;
        }
    }
}

void VLFeedItem::removeAllCategories()
{
    // The list is captured before it is cleared. Undo appends it as a whole, which keeps the order
    // of its entries.
    registerUndo([categories = m_categories](VLFeedItem &item) { item.addCategories(categories); }, nullptr);
    m_categories.clear();
    itemValuesDidChange();
}

void VLFeedItem::addCategories(const QList<std::shared_ptr<VLCategory>> &categories)
{
    // The inverse looks the categories up by name and domain rather than by position.
    registerUndo([categories](VLFeedItem &item) { item.removeCategories(categories); }, nullptr);
    m_categories.append(categories);
    itemValuesDidChange();
}

void VLFeedItem::removeCategories(const QList<std::shared_ptr<VLCategory>> &categories)
{
    // Each removal registers its own step with its own index. Removing A and B from [A, B] takes
    // index 0 twice; undone last to first, B goes back to 0 and then A to 0, which gives [A, B]
    // again.
    for (const std::shared_ptr<VLCategory> &category : categories)
        removeCategory(category);
}

QString VLFeedItem::categoryNames() const
{
    if (m_categories.isEmpty())
        return {};
    QStringList names;
    names.reserve(m_categories.size());
    for (const std::shared_ptr<VLCategory> &category : m_categories)
        names.append(category->name());
    // Categories "News" and "Tech" give "News, Tech"; the order is that of the list.
    return names.join(QStringLiteral(", "));
}

// --- Queries and actions

void VLFeedItem::generateGUID()
{
    // A UUID is not a web address, so the permalink flag has to go with it; RSS readers would
    // otherwise take the GUID for a link. These are two setters, each with its own undo step.
    setGuid(VLString::UUIDString());
    setIsPermaLink(false);
}

qsizetype VLFeedItem::itemNumber() const
{
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    if (!feed)
        return 0;
    // Numbers start at 1: the first published item is 1. Drafts are counted in their own list,
    // also from 1. An item found in neither list gets -1 + 1 = 0, the same as an item without a
    // feed.
    if (feed->containsItem(this))
        return indexOfItem(feed->items(), this) + 1;
    return indexOfItem(feed->drafts(), this) + 1;
}

bool VLFeedItem::hasValidationErrors() const
{
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    // The errors are looked up by the item's present number, not by the item, so the answer
    // depends on its place in the list. A number with no entry yields an empty value, which means
    // no errors.
    return feed && !feed->itemErrors().value(itemNumber()).isEmpty();
}

bool VLFeedItem::hasFuturePubDate() const
{
    // An item without a publication date goes into the same comparison; the present moment is
    // taken in UTC.
    return VLXMLDateExtensions::isAfterDate(m_pubDate, QDateTime::currentDateTimeUtc());
}

bool VLFeedItem::containsString(const QString &string) const
{
    // The item's own texts are searched first and for every feed; one hit is enough.
    for (const QString *field : {&m_title, &m_descriptionText, &m_author}) {
        if (VLString::containsString(*field, string))
            return true;
    }
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    // The texts of the extension objects count only while the feed uses the iTunes extension. They
    // are read from the fields, since the accessors would create missing objects and so change the
    // item during a mere search.
    if (!feed || !feed->useiTunesExtension())
        return false;
    // Missing extension objects hold no text.
    return (m_iTunesAttributes && (VLString::containsString(m_iTunesAttributes->summary(), string) ||
                                   VLString::containsString(m_iTunesAttributes->subtitle(), string) ||
                                   VLString::containsString(m_iTunesAttributes->title(), string))) ||
           (m_contentAttributes && VLString::containsString(m_contentAttributes->encoded(), string));
}
