/*
 * Keeps a channel's podcast values, reads them from and writes them to the feed's XML, validates
 * them and makes edits undoable. A category element is matched against the known list, then
 * against the table of renames, and what it names is stored as copies so that the known objects
 * stay unchanged. The owner and the categories point back at this object, so code that replaces or
 * copies them has to renew that link. Saving goes through the feed given to setFeed(), and without
 * one saveFeed() does nothing.
 */
#include "VLiTunesChannelAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesCategoryTables.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLURLExtensions.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>

// Both strings are part of stored data: one names a file on disk, the other the class inside
// archives. Changing either cuts the program off from what it has already written.
const QString VLiTunesChannelAttributes::LibraryFilename = QStringLiteral("iTunes Attributes");
const QString VLiTunesChannelAttributes::ClassName = QStringLiteral("VLiTunesChannelAttributes");

namespace {

// The context has to equal the one given to QT_TRANSLATE_NOOP at the places that mark these
// strings, or the lookup finds no translation and returns the source text.
QString channelAttributesTr(const char *text)
{
    return QCoreApplication::translate("VLiTunesChannelAttributes", text);
}

// Compares the whole value without trimming it: "YES" matches "yes", but " yes" does not.
bool isCaseInsensitively(const QString &value, const char *text)
{
    return value.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

} // namespace

// Both ways of creating the object, init() for a new one and decodeValues() for an archived one,
// have to supply an owner, because isValid(), writeToElement() and copy() use m_owner without a
// null check.
void VLiTunesChannelAttributes::init()
{
    VLiTunesAttributes::init();
    setOwner(std::make_shared<VLiTunesOwner>());
}

void VLiTunesChannelAttributes::decodeValues(VLKeyedUnarchiver &coder)
{
    VLiTunesAttributes::decodeValues(coder);
    setOwner(std::make_shared<VLiTunesOwner>());
}

void VLiTunesChannelAttributes::saveFeed() const
{
    // An object without a feed, such as a fresh copy(), can be filled and changed without anything
    // being written.
    if (m_feed)
        m_feed->saveData(nullptr);
}

// Undoable setters

void VLiTunesChannelAttributes::setPodcastType(qint64 podcastType)
{
    // A false result ends the setter here, with neither a save nor a notification.
    if (!changeValue<VLiTunesChannelAttributes>(
            m_podcastType, podcastType, &VLiTunesChannelAttributes::setPodcastType,
            QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set iTunes Podcast Type"),
            QStringLiteral("podcastType")))
        return;
    saveFeed();
    // Posted last, so observers already see the new type and run after saveFeed() has returned.
    VLNotificationCenter::defaultCenter().postNotification(
        VLiTunesChannelAttributesPodcastTypeDidChangeNotification, this);
}

void VLiTunesChannelAttributes::setComplete(bool complete)
{
    if (changeValue<VLiTunesChannelAttributes>(
            m_complete, complete, &VLiTunesChannelAttributes::setComplete,
            QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set iTunes U Collection Completed"),
            QStringLiteral("complete")))
        saveFeed();
}

void VLiTunesChannelAttributes::setStoreNewFeedURL(const QUrl &storeNewFeedURL)
{
    if (changeValue<VLiTunesChannelAttributes>(
            m_storeNewFeedURL, storeNewFeedURL, &VLiTunesChannelAttributes::setStoreNewFeedURL,
            QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set iTunes New Feed URL"),
            QStringLiteral("storeNewFeedURL")))
        saveFeed();
}

void VLiTunesChannelAttributes::setOwner(const std::shared_ptr<VLiTunesOwner> &owner)
{
    // A replaced owner may still be held elsewhere, so it is unlinked here and no longer points at
    // attributes it has left.
    if (m_owner && m_owner != owner)
        m_owner->setITunesAttributes(nullptr);
    // A null argument becomes a fresh owner, which keeps m_owner non-null for the methods that use
    // it unchecked.
    m_owner = owner ? owner : std::make_shared<VLiTunesOwner>();
    m_owner->setITunesAttributes(this);
}

void VLiTunesChannelAttributes::setUndoManager(VLUndoManager *undoManager)
{
    VLiTunesAttributes::setUndoManager(undoManager);
    for (const std::shared_ptr<VLiTunesCategory> &category : std::as_const(m_categories))
        category->setUndoManager(undoManager);
}

// Categories

void VLiTunesChannelAttributes::setCategories(const QList<std::shared_ptr<VLiTunesCategory>> &categories)
{
    // The old list is captured before it is replaced. Undoing calls this setter again, which
    // registers the opposite change and so provides redo. The list holds shared pointers, so undo
    // brings back the same category objects. Nothing compares the two lists: assigning an equal
    // one still registers an undo step and saves.
    registerUndo(
        [old = m_categories](VLiTunesAttributes &self) {
            static_cast<VLiTunesChannelAttributes &>(self).setCategories(old);
        },
        QT_TRANSLATE_NOOP("VLiTunesAttributes", "Set iTunes Categories"));
    m_categories = categories;
    for (const std::shared_ptr<VLiTunesCategory> &category : std::as_const(m_categories))
        category->setITunesAttributes(this);
    notifyChange(QStringLiteral("categories"));
    saveFeed();
}

std::shared_ptr<VLiTunesCategory> VLiTunesChannelAttributes::objectInCategoriesAtIndex(qsizetype index) const
{
    // value() returns a null pointer for an index outside the list.
    return m_categories.value(index);
}

void VLiTunesChannelAttributes::insertObjectInCategoriesAtIndex(
    const std::shared_ptr<VLiTunesCategory> &category, qsizetype index)
{
    // An index equal to the size is allowed and appends. A null category or an index out of range
    // is dropped before any undo step is registered, so undo never tries to reverse an insertion
    // that did not happen.
    if (!category || index < 0 || index > m_categories.size())
        return;
    // The position alone is enough to reverse the insertion: undo steps run in reverse order, so
    // the list is back in the state this insertion left when the step runs.
    registerUndo(
        [index](VLiTunesAttributes &self) {
            static_cast<VLiTunesChannelAttributes &>(self).removeObjectFromCategoriesAtIndex(index);
        },
        nullptr);
    m_categories.insert(index, category);
    category->setITunesAttributes(this);
    notifyChange(QStringLiteral("categories"));
    saveFeed();
}

void VLiTunesChannelAttributes::removeObjectFromCategoriesAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_categories.size())
        return;
    // The undo step shares ownership of the removed category, which keeps it alive and lets undo
    // put back the same object, subcategories included, at its old index.
    const std::shared_ptr<VLiTunesCategory> category = m_categories.takeAt(index);
    registerUndo(
        [category, index](VLiTunesAttributes &self) {
            static_cast<VLiTunesChannelAttributes &>(self).insertObjectInCategoriesAtIndex(category, index);
        },
        nullptr);
    notifyChange(QStringLiteral("categories"));
    saveFeed();
}

std::shared_ptr<VLiTunesCategory> VLiTunesChannelAttributes::categoryWithText(const QString &text) const
{
    for (const std::shared_ptr<VLiTunesCategory> &category : m_categories) {
        if (category->text() == text)
            return category;
    }
    return nullptr;
}

qsizetype VLiTunesChannelAttributes::totalCategoriesInUse() const
{
    // For example, one category with three chosen subcategories and another with none give 3 + 1 =
    // 4.
    qsizetype total = 0;
    for (const std::shared_ptr<VLiTunesCategory> &category : m_categories)
        total += qMax(category->countOfSubcategories(), qsizetype(1));
    return total;
}

// Validation

bool VLiTunesChannelAttributes::validate()
{
    // Cleared before the early return, so errors from an earlier run disappear once the feed stops
    // using the extension.
    m_errors.clear();
    if (!m_feed || !m_feed->useiTunesExtension())
        return true;
    return isValid(m_errors);
}

bool VLiTunesChannelAttributes::isValid(VLValidationErrors &errors) const
{
    // No check ends the run early: each failure is added and only lowers the flag, so the user
    // sees all the problems at once.
    bool valid = VLiTunesAttributes::isValid(errors);
    VLValidationErrors ownerErrors;
    if (!m_owner->isValid(ownerErrors)) {
        errors.insert(QStringLiteral("owner"), ownerErrors);
        valid = false;
    }
    // Adds one error under the key and marks the result invalid. The texts arrive as untranslated
    // literals and are translated here, at run time, in the current language.
    const auto fail = [&](const char *key, const char *description, const char *failureReason) {
        VLValidation::addError(
            errors, QString::fromLatin1(key),
            validationError(channelAttributesTr(description), channelAttributesTr(failureReason)));
        valid = false;
    };
    if (imageURL().isEmpty())
        fail("imageURL", QT_TRANSLATE_NOOP("VLiTunesChannelAttributes", "No iTunes artwork provided."),
             QT_TRANSLATE_NOOP("VLiTunesChannelAttributes",
                               "Add some artwork for your podcast in the iTunes Store."));
    if (m_categories.isEmpty())
        fail("categories", QT_TRANSLATE_NOOP("VLiTunesChannelAttributes", "No iTunes category chosen."),
             QT_TRANSLATE_NOOP("VLiTunesChannelAttributes",
                               "Choose at least one iTunes category for the feed."));
    const QUrl feedURL = m_feed && m_feed->feedAttributes() ? m_feed->feedAttributes()->sourceURL() : QUrl();
    // The test for an empty address comes first because feedURL is empty without a feed or its
    // attributes, and two empty URLs would otherwise count as equal.
    if (!m_storeNewFeedURL.isEmpty() && m_storeNewFeedURL == feedURL)
        fail("newFeedURL",
             QT_TRANSLATE_NOOP("VLiTunesChannelAttributes",
                               "New Feed URL cannot be the same as the feed's URL."),
             QT_TRANSLATE_NOOP("VLiTunesChannelAttributes",
                               "Set the New Feed URL to the URL where the podcast has been moved."));
    return valid;
}

// XML

void VLiTunesChannelAttributes::writeToElement(VLXMLWriterElement &channel) const
{
    using VLFeedNamespaces::iTunesPrefix;
    VLiTunesAttributes::writeToElement(channel);
    if (!m_owner->isEmpty())
        m_owner->writeToElement(channel);
    if (!m_storeNewFeedURL.isEmpty())
        channel.addElementWithPrefix(iTunesPrefix, QStringLiteral("new-feed-url"),
                                     m_storeNewFeedURL.toString(QUrl::FullyEncoded));
    // Written in both states, unlike "complete" below, which is left out when false.
    channel.addElementWithPrefix(iTunesPrefix, QStringLiteral("block"),
                                 blockFlag() ? QStringLiteral("yes") : QStringLiteral("no"));
    if (m_complete)
        channel.addElementWithPrefix(iTunesPrefix, QStringLiteral("complete"), QStringLiteral("yes"));
    for (const std::shared_ptr<VLiTunesCategory> &category : m_categories)
        category->writeToElement(channel);
    // Compared with the episodic value rather than the serial one, so a stored number outside the
    // enum is written as "serial".
    channel.addElementWithPrefix(iTunesPrefix, QStringLiteral("type"),
                                 m_podcastType != EpisodicPodcastType ? QStringLiteral("serial")
                                                                      : QStringLiteral("episodic"));
}

// The completed flag and the type are assigned straight to their fields, so reading them registers
// no undo step, saves nothing and posts nothing. The new-feed address and the categories go
// through the undoable methods instead, which can save the feed. Any text other than "yes" or
// "serial" reads as false or episodic.
void VLiTunesChannelAttributes::readElementWithName(const QString &name, const QString &value,
                                                    const VLXMLElement &element)
{
    // The directory's own examples write "Yes" and "Serial": the flags are read whatever their case, so a
    // feed from elsewhere keeps them at its next write.
    if (name == u"owner")
        setOwner(VLiTunesOwner::ownerWithElement(element));
    else if (name == u"complete")
        m_complete = isCaseInsensitively(value, "yes");
    else if (name == u"category")
        readCategoryElement(element);
    else if (name == u"new-feed-url")
        setStoreNewFeedURL(VLURLExtensions::URLFromFeedText(value));
    else if (name == u"type")
        m_podcastType = isCaseInsensitively(value, "serial") ? SerialPodcastType : EpisodicPodcastType;
    else
        VLiTunesAttributes::readElementWithName(name, value, element);
}

std::shared_ptr<VLiTunesCategory> VLiTunesChannelAttributes::chosenCategoryWithText(const QString &text)
{
    // Looking among the chosen categories first merges repeated elements: a second element for the
    // same category adds its subcategories to the first one's object instead of creating a
    // duplicate.
    if (std::shared_ptr<VLiTunesCategory> chosen = categoryWithText(text))
        return chosen;
    const std::shared_ptr<VLiTunesCategory> known = VLiTunesCategory::categoryWithText(text);
    if (!known)
        return nullptr;
    // Insertion points the category at these attributes, and subcategories are added to it later.
    // Neither may touch the known object, so a copy goes in.
    std::shared_ptr<VLiTunesCategory> chosen = known->copy();
    insertObjectInCategoriesAtIndex(chosen, m_categories.size());
    return chosen;
}

void VLiTunesChannelAttributes::chooseSubcategory(VLiTunesCategory &category, const QString &text)
{
    if (category.subcategoryWithText(text))
        return;
    // The search is limited to the given category, so a name known only under another category
    // adds nothing. Appending at the end keeps the order in which the names were read.
    if (const std::shared_ptr<VLiTunesCategory> known = VLiTunesCategory::subcategoryWithText(text, category))
        category.insertObjectInSubcategoriesAtIndex(known->copy(), category.countOfSubcategories());
}

std::shared_ptr<VLiTunesCategory> VLiTunesChannelAttributes::choosePath(const QString &path)
{
    // For "$Arts>Design" the "$" is dropped, the separator is found at 4, and the parts are "Arts"
    // and "Design". For "$Arts" indexOf() gives -1 and left(-1) returns the whole string, so only
    // the category is chosen. "$Arts>" does the same, because nothing follows the separator.
    const QString rest = path.mid(1);
    const qsizetype separator = rest.indexOf(u'>');
    const std::shared_ptr<VLiTunesCategory> category = chosenCategoryWithText(rest.left(separator));
    if (category && separator >= 0 && separator + 1 < rest.size())
        chooseSubcategory(*category, rest.mid(separator + 1));
    return category;
}

// Works in two stages. A known top-level name is chosen together with those of its subcategories
// that are known. The table of renames is consulted only if the top-level name is unknown or some
// subcategory name was not recognised.
void VLiTunesChannelAttributes::readCategoryElement(const VLXMLElement &element)
{
    const VLiTunesCategory::CategoryDict names = VLiTunesCategory::categoryDictFromElement(element);
    std::shared_ptr<VLiTunesCategory> category;
    if (VLiTunesCategory::categoryWithText(names.text)) {
        // Cannot be null here: the name has just been found in the known list, so it is either
        // chosen already or copied from there.
        category = chosenCategoryWithText(names.text);
        bool needsUpgrade = false;
        for (const QString &name : names.subcategories) {
            // A subcategory chosen earlier needs no work and must not count as unrecognised.
            if (category->subcategoryWithText(name))
                continue;
            if (VLiTunesCategory::subcategoryWithText(name, *category))
                chooseSubcategory(*category, name);
            else
                needsUpgrade = true;
        }
        if (!needsUpgrade)
            return;
    }

    // A retired name: the directory's renames say where it went.
    const QVariantMap upgrade = VLiTunesCategoryTables::shared().upgradeEntryForText(names.text);
    if (upgrade.isEmpty())
        return;
    // An entry without "text" renames subcategories only. The category then stays as the first
    // stage left it, which is null for an unknown top-level name, and in that case only "$" paths
    // can still add something.
    const QString newText = upgrade.value(QStringLiteral("text")).toString();
    if (!newText.isEmpty()) {
        category = newText.startsWith(u'$') ? choosePath(newText) : chosenCategoryWithText(newText);
        if (!category)
            return;
    }
    const QVariantMap renamedSubcategories = upgrade.value(QStringLiteral("subcategories")).toMap();
    // Goes through all the names again, including those the first stage handled. Names without a
    // rename are skipped, and chooseSubcategory() ignores one that is already chosen, so nothing
    // is added twice.
    for (const QString &name : names.subcategories) {
        const QString newName = renamedSubcategories.value(name).toString();
        if (newName.isEmpty())
            continue;
        // A new name is first tried inside the current category. A "$" path can lead to a
        // different top-level category, which choosePath() adds when needed. A name that fits
        // neither case is dropped.
        if (category && VLiTunesCategory::subcategoryWithText(newName, *category))
            chooseSubcategory(*category, newName);
        else if (newName.startsWith(u'$'))
            choosePath(newName);
    }
}

// Storage

QUrl VLiTunesChannelAttributes::libraryFileURL() const
{
    const QUrl folder = m_feed ? m_feed->libraryFileURL() : QUrl();
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(folder.toLocalFile() + u'/' + LibraryFilename);
}

std::shared_ptr<VLiTunesChannelAttributes> VLiTunesChannelAttributes::copy() const
{
    // The new object has no feed yet, so nothing done to it below can save a feed file.
    auto copy = VLLibraryObject::create<VLiTunesChannelAttributes>();
    copyValuesTo(*copy);
    copy->m_podcastType = m_podcastType;
    // setOwner() also links the copied owner to the new attributes, which assigning the field
    // would not do.
    copy->setOwner(m_owner->copy());
    // Copies all the way down: the two feeds' category trees must not share objects, or an edit of one
    // would change the other and save the wrong feed.
    for (const std::shared_ptr<VLiTunesCategory> &category : m_categories) {
        const std::shared_ptr<VLiTunesCategory> categoryCopy = category->copy();
        QList<std::shared_ptr<VLiTunesCategory>> subcategories;
        for (const std::shared_ptr<VLiTunesCategory> &subcategory : category->subcategories()) {
            const std::shared_ptr<VLiTunesCategory> subcategoryCopy = subcategory->copy();
            // The copied subcategory gets both links, to the copied parent and to the copied
            // attributes, so that neither leads back into the source's tree.
            subcategoryCopy->setParentCategory(categoryCopy);
            subcategoryCopy->setITunesAttributes(copy.get());
            subcategories.append(subcategoryCopy);
        }
        categoryCopy->setSubcategories(subcategories);
        categoryCopy->setITunesAttributes(copy.get());
        // Appended to the field directly, because insertObjectInCategoriesAtIndex() would register
        // an undo step for what is only the filling of a new object.
        copy->m_categories.append(categoryCopy);
    }
    return copy;
}

void VLiTunesChannelAttributes::registerCodingClass()
{
    // The list is the class chain from the class itself up to the root, the order in which keyed
    // archives record it.
    VLCodingRegistry::registerClass(ClassName,
                                    {ClassName, QStringLiteral("VLiTunesAttributes"),
                                     QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) {
                                        return VLLibraryObject::initWithCoder<VLiTunesChannelAttributes>(
                                            coder);
                                    });
}
