// The channel lists (categories, skip hours and days, item categories, stylesheets) and the extension
// switches. A list change by index is undoable on the library's undo manager and rewrites the feed file;
// the wholesale changes serve the reader and reloads, which suspend saving and keep no history.

#include "VLFeed.h"

#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLCategory.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QSet>

#include <numeric>

namespace {

// Channel categories and stylesheets point back at the feed that holds them; skip hours and days are
// shared objects without a feed, and item categories keep none.
template <typename T>
concept LinksToFeed = requires(T &element, VLFeed *feed)
{
    // Only setFeed is tested here, but unlinkFeed also calls feed(). An element type that has the
    // one must have the other, or unlinkFeed will not compile for it.
    element.setFeed(feed);
};

// The element type alone cannot decide this: VLCategory serves both the channel categories, which
// link to the feed, and the item categories, which do not. The link helpers therefore test the
// type at compile time and the list at run time.
bool linksToFeed(VLFeed::ChannelList list)
{
    return list == VLFeed::ChannelList::Categories || list == VLFeed::ChannelList::Stylesheets;
}

template <typename T> void linkFeed(VLFeed::ChannelList list, T &element, VLFeed *feed)
{
    // This has to be if constexpr. For a type without setFeed the call below must not be compiled
    // at all.
    if constexpr (LinksToFeed<T>) {
        if (linksToFeed(list))
            element.setFeed(feed);
    }
}

// Lets go of the element unless another feed has taken it meanwhile.
template <typename T> void unlinkFeed(VLFeed::ChannelList list, T &element, const VLFeed *feed)
{
    if constexpr (LinksToFeed<T>) {
        // An element inserted into a second feed before it is removed from this one already points
        // at the second feed. Clearing the link without this comparison would cut it off from its
        // new holder.
        if (linksToFeed(list) && element.feed() == feed)
            element.setFeed(nullptr);
    }
}

// The indexes reported when a whole list goes or comes: a count of 3 gives {0, 1, 2}, a count of 0
// gives an empty list.
QList<qsizetype> indexesUpTo(qsizetype count)
{
    QList<qsizetype> indexes(count);
    std::iota(indexes.begin(), indexes.end(), qsizetype(0));
    return indexes;
}

// The stylesheet actions keep their English names: they are set only outside undo, where the menu shows
// them as they are.
void nameStylesheetAction(const char *actionName)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (undoManager && !undoManager->isUndoing())
        undoManager->setActionName(QString::fromLatin1(actionName));
}

} // namespace

// --- The shared index operations

template <typename T>
void VLFeed::insertInChannelList(ChannelList list, QList<std::shared_ptr<T>> VLFeed::*elements,
                                 const std::shared_ptr<T> &element, qsizetype index)
{
    // The inverse holds the index and not the element, since the removal reads the element from
    // the list when it runs. That removal registers an insertion in turn, so the two methods undo
    // each other.
    registerUndo([list, elements, index](VLFeed &feed) { feed.removeFromChannelList(list, elements, index); },
                 nullptr);
    (this->*elements).insert(index, element);
    // Linked before the save and the notification, so that both find the element already pointing
    // at this feed.
    linkFeed(list, *element, this);
    if (list == ChannelList::Stylesheets)
        nameStylesheetAction("Add Stylesheet");
    saveFeedFile();
    channelListDidChange(list, ListChange::Insertion, {index});
}

// The index must be that of an existing entry; it is not checked here. Callers that start from an
// object look its index up first and stay away when there is none.
template <typename T>
void VLFeed::removeFromChannelList(ChannelList list, QList<std::shared_ptr<T>> VLFeed::*elements,
                                   qsizetype index)
{
    // A copy of the shared pointer, not a reference into the list: the entry is gone after
    // removeAt, while the unlinking and the undo action still need the object.
    const std::shared_ptr<T> element = (this->*elements).at(index);
    registerUndo([list, elements, element,
                  index](VLFeed &feed) { feed.insertInChannelList(list, elements, element, index); },
                 nullptr);
    (this->*elements).removeAt(index);
    unlinkFeed(list, *element, this);
    if (list == ChannelList::Stylesheets)
        nameStylesheetAction("Remove Stylesheet");
    saveFeedFile();
    channelListDidChange(list, ListChange::Removal, {index});
}

// Registers no undo and does not save. A caller that wants the feed file rewritten has to do so
// itself, as setSkipHours and setSkipDays do.
template <typename T>
void VLFeed::emptyChannelList(ChannelList list, QList<std::shared_ptr<T>> VLFeed::*elements)
{
    // Counted before the list is cleared, because observers are told the indexes that the entries
    // had. An empty list returns here and notifies nobody.
    const qsizetype count = (this->*elements).size();
    if (count == 0)
        return;
    // std::as_const keeps the loop from detaching the list, which would copy it if it is shared.
    for (const std::shared_ptr<T> &element : std::as_const(this->*elements))
        unlinkFeed(list, *element, this);
    (this->*elements).clear();
    channelListDidChange(list, ListChange::Removal, indexesUpTo(count));
}

// Call this after the list has changed, since the test for an append compares the reported index
// with the new size. A replacement is reported with no indexes.
void VLFeed::channelListDidChange(ChannelList list, ListChange change, const QList<qsizetype> &indexes)
{
    // Appending to four item categories arrives as {4} with a size of 5, which matches size - 1,
    // so the tables are extended. An insertion at 2 does not match and drops them. This comes
    // before the notification so that observers who look a category up do not meet outdated
    // tables.
    if (list == ChannelList::ItemCategories) {
        // An append keeps the lookup tables; any other change moves indexes, so they are built again.
        if (change == ListChange::Insertion && indexes == QList<qsizetype>{m_itemCategories.size() - 1})
            indexAppendedItemCategory();
        else
            m_itemCategoryIndex = {};
    }
    m_channelListObservers.notify(list, change, indexes);
}

// One set of observers serves all the lists. The wrapper added here passes on only the changes of
// the list asked for, and the returned token is what removeChannelListObserver needs to end the
// observation.
qint64 VLFeed::addChannelListObserver(ChannelList list, ChannelListObserver observer)
{
    return m_channelListObservers.add(
        [list, observer = std::move(observer)](ChannelList changed, ListChange change,
                                               const QList<qsizetype> &indexes) {
            if (changed == list)
                observer(change, indexes);
        });
}

void VLFeed::removeChannelListObserver(qint64 token)
{
    m_channelListObservers.remove(token);
}

// --- Stylesheets

void VLFeed::insertObjectInStylesheetsAtIndex(const std::shared_ptr<VLXMLStylesheet> &stylesheet,
                                              qsizetype index)
{
    insertInChannelList(ChannelList::Stylesheets, &VLFeed::m_stylesheets, stylesheet, index);
}

void VLFeed::removeObjectFromStylesheetsAtIndex(qsizetype index)
{
    removeFromChannelList(ChannelList::Stylesheets, &VLFeed::m_stylesheets, index);
}

// Neither undoable nor saved. Observers get a single replacement without indexes, even when the
// old and new lists are equal.
void VLFeed::setStylesheets(const QList<std::shared_ptr<VLXMLStylesheet>> &stylesheets)
{
    // The old stylesheets are let go before the new ones are linked. In the other order, a
    // stylesheet that is in both lists would end up without its feed.
    for (const auto &stylesheet : std::as_const(m_stylesheets))
        unlinkFeed(ChannelList::Stylesheets, *stylesheet, this);
    m_stylesheets = stylesheets;
    for (const auto &stylesheet : std::as_const(m_stylesheets))
        linkFeed(ChannelList::Stylesheets, *stylesheet, this);
    channelListDidChange(ChannelList::Stylesheets, ListChange::Replacement, {});
}

// --- Channel categories

void VLFeed::insertObjectInCategoriesAtIndex(const std::shared_ptr<VLCategory> &category, qsizetype index)
{
    insertInChannelList(ChannelList::Categories, &VLFeed::m_categories, category, index);
}

void VLFeed::removeObjectFromCategoriesAtIndex(qsizetype index)
{
    removeFromChannelList(ChannelList::Categories, &VLFeed::m_categories, index);
}

// There is no test for duplicates: adding the same category twice lists it twice, and each
// addition is a separate undoable step.
void VLFeed::addCategory(const std::shared_ptr<VLCategory> &category)
{
    insertObjectInCategoriesAtIndex(category, m_categories.size());
}

void VLFeed::removeCategory(const std::shared_ptr<VLCategory> &category)
{
    // Finds the first entry that is this very object, since shared pointers compare by address. An
    // unlisted category changes nothing and leaves no undo action.
    const qsizetype index = m_categories.indexOf(category);
    if (index >= 0)
        removeObjectFromCategoriesAtIndex(index);
}

// Unlike removing the categories one by one, this cannot be undone and leaves the feed file as it
// is.
void VLFeed::removeAllCategories()
{
    emptyChannelList(ChannelList::Categories, &VLFeed::m_categories);
}

// --- Skip hours and days

void VLFeed::insertObjectInSkipHoursAtIndex(const std::shared_ptr<VLFeedSkipHour> &hour, qsizetype index)
{
    insertInChannelList(ChannelList::SkipHours, &VLFeed::m_skipHours, hour, index);
}

void VLFeed::removeObjectFromSkipHoursAtIndex(qsizetype index)
{
    removeFromChannelList(ChannelList::SkipHours, &VLFeed::m_skipHours, index);
}

// Observers see two changes. Going from two hours to three reports the removal of {0, 1} while the
// list is empty, then the insertion of {0, 1, 2}. No undo is registered.
void VLFeed::setSkipHours(const QList<std::shared_ptr<VLFeedSkipHour>> &skipHours)
{
    emptyChannelList(ChannelList::SkipHours, &VLFeed::m_skipHours);
    m_skipHours = skipHours;
    // An empty new list has nothing to insert, so observers hear at most of the removal.
    if (!m_skipHours.isEmpty())
        channelListDidChange(ChannelList::SkipHours, ListChange::Insertion, indexesUpTo(m_skipHours.size()));
    // Saved whatever the lists held, because emptyChannelList does not save.
    saveFeedFile();
}

void VLFeed::removeAllSkipHours()
{
    emptyChannelList(ChannelList::SkipHours, &VLFeed::m_skipHours);
}

void VLFeed::insertObjectInSkipDaysAtIndex(const std::shared_ptr<VLFeedSkipDay> &day, qsizetype index)
{
    insertInChannelList(ChannelList::SkipDays, &VLFeed::m_skipDays, day, index);
}

void VLFeed::removeObjectFromSkipDaysAtIndex(qsizetype index)
{
    removeFromChannelList(ChannelList::SkipDays, &VLFeed::m_skipDays, index);
}

// Works as setSkipHours does: a removal of all the old indexes, an insertion of all the new ones,
// then one save and no undo.
void VLFeed::setSkipDays(const QList<std::shared_ptr<VLFeedSkipDay>> &skipDays)
{
    emptyChannelList(ChannelList::SkipDays, &VLFeed::m_skipDays);
    m_skipDays = skipDays;
    if (!m_skipDays.isEmpty())
        channelListDidChange(ChannelList::SkipDays, ListChange::Insertion, indexesUpTo(m_skipDays.size()));
    saveFeedFile();
}

void VLFeed::removeAllSkipDays()
{
    emptyChannelList(ChannelList::SkipDays, &VLFeed::m_skipDays);
}

// --- Item categories (the lookups are in VLFeedItemCategories.cpp)

void VLFeed::insertObjectInItemCategoriesAtIndex(const std::shared_ptr<VLCategory> &category, qsizetype index)
{
    insertInChannelList(ChannelList::ItemCategories, &VLFeed::m_itemCategories, category, index);
}

void VLFeed::removeObjectFromItemCategoriesAtIndex(qsizetype index)
{
    removeFromChannelList(ChannelList::ItemCategories, &VLFeed::m_itemCategories, index);
}

void VLFeed::addItemCategory(const std::shared_ptr<VLCategory> &category)
{
    // Inserting at the end is the cheap case for item categories, as the lookup tables are
    // extended and not dropped.
    insertObjectInItemCategoriesAtIndex(category, m_itemCategories.size());
}

void VLFeed::removeItemCategory(const std::shared_ptr<VLCategory> &category)
{
    // By identity: items hold the listed objects, so an equal category of the same name is another one.
    const qsizetype index = m_itemCategories.indexOf(category);
    if (index >= 0)
        removeObjectFromItemCategoriesAtIndex(index);
}

// Removes in one pass with a single notification, without undo or saving. With the list A, B, A, C
// and A to remove, the reported indexes are {0, 2} and B, C stay in their order.
void VLFeed::removeItemCategories(const QList<std::shared_ptr<VLCategory>> &categories)
{
    // A set of addresses, so that each listed category is tested without searching the argument
    // again.
    QSet<const VLCategory *> removed;
    removed.reserve(categories.size());
    for (const auto &category : categories)
        removed.insert(category.get());
    // Every index a removed category had, so that observers learn of each entry that went (a category
    // listed twice goes twice).
    QList<qsizetype> indexes;
    QList<std::shared_ptr<VLCategory>> kept;
    kept.reserve(m_itemCategories.size());
    for (qsizetype index = 0; index < m_itemCategories.size(); ++index) {
        if (removed.contains(m_itemCategories.at(index).get()))
            indexes.append(index);
        else
            kept.append(m_itemCategories.at(index));
    }
    // Nothing matched, so the list and its lookup tables stay untouched and observers are not
    // called.
    if (indexes.isEmpty())
        return;
    m_itemCategories = std::move(kept);
    channelListDidChange(ChannelList::ItemCategories, ListChange::Removal, indexes);
}

void VLFeed::removeAllItemCategories()
{
    emptyChannelList(ChannelList::ItemCategories, &VLFeed::m_itemCategories);
}

// --- Extension switches

bool VLFeed::changeSwitch(bool VLFeed::*field, void (VLFeed::*setter)(bool), bool use)
{
    // An unchanged value must leave no undo action, and the false tells the setter to skip its
    // further work, such as converting enclosures or saving.
    if (this->*field == use)
        return false;
    // The undo action calls the public setter and does not just write the field back, so that
    // undoing also repeats the setter's work on the template, the enclosures and the file. The old
    // value is captured before the field is overwritten.
    registerUndo([setter, current = this->*field](VLFeed &feed) { (feed.*setter)(current); }, nullptr);
    this->*field = use;
    return true;
}

void VLFeed::setUseiTunesExtension(bool use)
{
    if (!changeSwitch(&VLFeed::m_useiTunesExtension, &VLFeed::setUseiTunesExtension, use))
        return;
    setUseExtension(use, VLTemplate::UseiTunesExtensionKey, QStringLiteral("itunes"));
    saveFeedFile();
}

void VLFeed::setUseSparkleExtension(bool use)
{
    if (!changeSwitch(&VLFeed::m_useSparkleExtension, &VLFeed::setUseSparkleExtension, use))
        return;
    setUseExtension(use, VLTemplate::UseSparkleExtensionKey, QStringLiteral("sparkle"));
    // Reached only when the switch really changed, so enclosures are not converted again by
    // setting the same value twice.
    if (use)
        upgradeEnclosuresToUseSparkle();
    else
        downgradeEnclosuresToNotUseSparkle();
    saveFeedFile();
}

void VLFeed::setUseDublinCoreExtension(bool use)
{
    if (!changeSwitch(&VLFeed::m_useDublinCoreExtension, &VLFeed::setUseDublinCoreExtension, use))
        return;
    setUseExtension(use, VLTemplate::UseDublinCoreExtensionKey, QStringLiteral("dc"));
    saveFeedFile();
}

void VLFeed::setUseMediaExtension(bool use)
{
    if (!changeSwitch(&VLFeed::m_useMediaExtension, &VLFeed::setUseMediaExtension, use))
        return;
    setUseExtension(use, VLTemplate::UseMediaExtensionKey, QStringLiteral("media"));
    saveFeedFile();
}

void VLFeed::setUseFlattrExtension(bool use)
{
    // The item template has no Flattr settings.
    if (changeSwitch(&VLFeed::m_useFlattrExtension, &VLFeed::setUseFlattrExtension, use))
        saveFeedFile();
}

void VLFeed::setUseExtension(bool use, const QString &templateKey, const QString &prefix)
{
    // A template that already has the wanted setting is left alone, and the validation is skipped
    // too. A feed without a template goes on to changeOwnItemTemplate.
    const std::shared_ptr<VLTemplate> &current = m_feedAttributes->itemTemplate();
    if (current && current->extensionSwitch(templateKey) == use)
        return;
    // Switching off changes only the switch; the rows added for the prefix are not taken out here.
    changeOwnItemTemplate([&](VLTemplate &itemTemplate) {
        // The rows first: adding them reports no change, and setting the switch saves the template's holder
        // with both.
        if (use)
            itemTemplate.addViewSettingsForExtension(prefix);
        itemTemplate.setExtensionSwitch(templateKey, use);
    });
    // A feed that is not loaded yet is not validated, since its contents are not complete.
    if (m_isLoaded)
        validate();
}

void VLFeed::upgradeEnclosuresToUseSparkle()
{
    for (const std::shared_ptr<VLFeedItem> &item : std::as_const(m_items))
        item->setEnclosure(VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(item->enclosure()));
}

void VLFeed::downgradeEnclosuresToNotUseSparkle()
{
    for (const std::shared_ptr<VLFeedItem> &item : std::as_const(m_items))
        item->setEnclosure(VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(item->enclosure()));
}

// Blanks the values through their setters and keeps the attribute and owner objects, so references
// to them stay valid. The switch for the extension is not touched.
void VLFeed::removeAlliTunesAttributes()
{
    VLiTunesChannelAttributes &attributes = *m_iTunesAttributes;
    attributes.setAuthor(QString());
    attributes.setImageURL(QUrl());
    attributes.setSubtitle(QString());
    attributes.setSummary(QString());
    attributes.setKeywords(QString());
    // Back to "not set", which is a state of its own and not the same as a definite answer.
    attributes.setExplicitFlag(VLiTunesAttributes::ExplicitNotSet);
    attributes.setBlockFlag(false);
    attributes.setStoreNewFeedURL(QUrl());
    attributes.owner()->setName(QString());
    attributes.owner()->setEmail(QString());
    attributes.setCategories({});
}
