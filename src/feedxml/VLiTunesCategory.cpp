/*
 * Turns "itunes:category" elements into category objects and back, and carries out edits of a
 * chosen category's subcategories. Lookups by text go to the shared tables, whose objects serve as
 * templates: reading an element copies the match, so a feed's edits leave the tables alone.
 * Insertion and removal are each other's inverse: both register the undo step, change the list,
 * set or clear the subcategory's links and then save the feed. Saving goes through the weakly held
 * channel attributes, so a category without them changes in memory alone.
 */
#include "VLiTunesCategory.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLiTunesCategoryTables.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

namespace {

const QString CategoryElementName = QStringLiteral("itunes:category");
const QString TextAttribute = QStringLiteral("text");

} // namespace

VLiTunesCategory::VLiTunesCategory() : m_undoManager(VLLibraryManager::undoManager())
{
    m_subcategories.reserve(10);
}

// The known categories

QList<std::shared_ptr<VLiTunesCategory>> VLiTunesCategory::categories()
{
    return VLiTunesCategoryTables::shared().sortedCategories();
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategory::categoryWithText(const QString &text)
{
    return VLiTunesCategoryTables::shared().categoryWithText(text);
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategory::subcategoryWithText(const QString &text,
                                                                        const VLiTunesCategory &category)
{
    return VLiTunesCategoryTables::shared().subcategoryWithText(category.text(), text);
}

// Goes by the category's text, so a chosen copy gives the same list as the known object, whatever
// subcategories it holds itself.
QList<std::shared_ptr<VLiTunesCategory>>
VLiTunesCategory::subcategoriesForCategory(const VLiTunesCategory &category)
{
    return VLiTunesCategoryTables::sortedByLocalizedText(
        VLiTunesCategoryTables::shared().subcategoriesForText(category.text()));
}

QString VLiTunesCategory::pboardType()
{
    return QStringLiteral("VLiTunesCategoryPboardType");
}

// Elements

VLiTunesCategory::CategoryDict VLiTunesCategory::categoryDictFromElement(const VLXMLElement &element)
{
    CategoryDict dict{element.attributeValue(TextAttribute), {}};
    for (const VLXMLElement &child : element.childElementsNamed(CategoryElementName)) {
        const QString name = subcategoryNameFromElement(child);
        // Null means the attribute is absent; an empty "text" is kept. Names are not looked up
        // here, so ones the tables lack stay in the result.
        if (!name.isNull())
            dict.subcategories.append(name);
    }
    return dict;
}

QString VLiTunesCategory::subcategoryNameFromElement(const VLXMLElement &element)
{
    return element.attributeValue(TextAttribute);
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategory::categoryFromElement(const VLXMLElement &element)
{
    const std::shared_ptr<VLiTunesCategory> known = categoryWithText(element.attributeValue(TextAttribute));
    if (!known)
        return nullptr;
    // The copy has no channel attributes yet, so the insertions below save no feed.
    const std::shared_ptr<VLiTunesCategory> category = known->copy();
    for (const VLXMLElement &child : element.childElementsNamed(CategoryElementName)) {
        // The count serves as the index, so matches are appended in document order: the first goes
        // to 0, the second to 1. A child with an unknown name is skipped and leaves no gap.
        if (const std::shared_ptr<VLiTunesCategory> subcategory = subcategoryForCategory(*category, child))
            category->insertObjectInSubcategoriesAtIndex(subcategory, category->countOfSubcategories());
    }
    return category;
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategory::subcategoryForCategory(const VLiTunesCategory &category,
                                                                           const VLXMLElement &element)
{
    const std::shared_ptr<VLiTunesCategory> known =
        subcategoryWithText(subcategoryNameFromElement(element), category);
    return known ? known->copy() : nullptr;
}

// A chosen category

VLiTunesChannelAttributes *VLiTunesCategory::iTunesAttributes() const
{
    // The cast relies on setITunesAttributes accepting channel attributes alone. The locked
    // pointer ends with this statement, so the result keeps nothing alive and must not be stored.
    return static_cast<VLiTunesChannelAttributes *>(m_iTunesAttributes.lock().get());
}

void VLiTunesCategory::setITunesAttributes(VLiTunesChannelAttributes *attributes)
{
    // The attributes must already be owned by a shared pointer, otherwise the weak pointer is
    // empty and edits save nothing.
    m_iTunesAttributes = attributes ? attributes->weak_from_this() : std::weak_ptr<VLLibraryObject>();
}

void VLiTunesCategory::setUndoManager(VLUndoManager *undoManager)
{
    m_undoManager = undoManager;
    for (const std::shared_ptr<VLiTunesCategory> &subcategory : std::as_const(m_subcategories))
        subcategory->setUndoManager(undoManager);
}

void VLiTunesCategory::setSubcategories(const QList<std::shared_ptr<VLiTunesCategory>> &subcategories)
{
    // The new members' parent and channel links stay as the caller left them, unlike with
    // insertion.
    m_subcategories = subcategories;
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategory::objectInSubcategoriesAtIndex(qsizetype index) const
{
    // An index out of range gives a null pointer.
    return m_subcategories.value(index);
}

void VLiTunesCategory::insertObjectInSubcategoriesAtIndex(
    const std::shared_ptr<VLiTunesCategory> &subcategory, qsizetype index)
{
    // An index equal to the size appends: with two subcategories, 2 is accepted and 3 is ignored,
    // without an undo step or a save.
    if (!subcategory || index < 0 || index > m_subcategories.size())
        return;
    if (m_undoManager) {
        // The step holds this category weakly, so the undo stack does not keep it alive; if it is
        // gone, undoing does nothing. Undoing calls the removal, which registers the opposite step
        // and so provides redo.
        m_undoManager->registerUndo([weakSelf = weak_from_this(), index] {
            if (const auto self = weakSelf.lock())
                self->removeObjectFromSubcategoriesAtIndex(index);
        });
    }
    m_subcategories.insert(index, subcategory);
    // Needs this category to be owned by a shared pointer; shared_from_this throws otherwise.
    subcategory->setParentCategory(shared_from_this());
    subcategory->m_iTunesAttributes = m_iTunesAttributes;
    saveFeed();
}

void VLiTunesCategory::removeObjectFromSubcategoriesAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_subcategories.size())
        return;
    // Copied rather than referenced, since removeAt destroys the list's own pointer while the
    // subcategory is still needed below.
    const std::shared_ptr<VLiTunesCategory> subcategory = m_subcategories.at(index);
    if (m_undoManager) {
        // The subcategory is held strongly, because this step may be its last owner and has to put
        // the same object back at its old index.
        m_undoManager->registerUndo([weakSelf = weak_from_this(), subcategory, index] {
            if (const auto self = weakSelf.lock())
                self->insertObjectInSubcategoriesAtIndex(subcategory, index);
        });
    }
    m_subcategories.removeAt(index);
    subcategory->setParentCategory(nullptr);
    subcategory->setITunesAttributes(nullptr);
    saveFeed();
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategory::subcategoryWithText(const QString &text) const
{
    for (const std::shared_ptr<VLiTunesCategory> &subcategory : m_subcategories) {
        if (subcategory->text() == text)
            return subcategory;
    }
    return nullptr;
}

bool VLiTunesCategory::canHaveSubcategories() const
{
    // Tested first because the tables are asked by text alone, which does not tell a subcategory
    // from a top-level category of the same name.
    if (parentCategory())
        return false;
    return !VLiTunesCategoryTables::shared().subcategoriesForText(m_text).isEmpty();
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategory::copy() const
{
    // The undo manager comes from the constructor, not from this category, and the channel
    // attributes stay unset until the caller or an insertion sets them.
    auto copy = std::make_shared<VLiTunesCategory>();
    copy->m_text = m_text;
    copy->m_localizedText = m_localizedText;
    copy->m_parentCategory = m_parentCategory;
    copy->m_subcategories = m_subcategories;
    return copy;
}

void VLiTunesCategory::writeToElement(VLXMLWriterElement &parent) const
{
    VLXMLWriterElement element =
        parent.addElementWithPrefix(VLFeedNamespaces::iTunesPrefix, QStringLiteral("category"));
    element.setAttribute(TextAttribute, m_text);
    // Each subcategory writes itself inside the new element, so "Arts" holding "Design" becomes an
    // element with text "Arts" around one with text "Design".
    for (const std::shared_ptr<VLiTunesCategory> &subcategory : m_subcategories)
        subcategory->writeToElement(element);
}

void VLiTunesCategory::saveFeed() const
{
    if (const VLiTunesChannelAttributes *attributes = iTunesAttributes())
        attributes->saveFeed();
}
