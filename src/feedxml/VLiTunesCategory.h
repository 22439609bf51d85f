#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class VLLibraryObject;
class VLUndoManager;
class VLXMLElement;
class VLXMLWriterElement;
class VLiTunesChannelAttributes;

// One podcast directory category or subcategory. The program knows the directory's categories from its
// resource "iTunesCategories"; a feed's chosen categories are copies of known ones, held as a two-level
// tree by its channel attributes (top-level categories, each with its chosen subcategories). Edits of a
// chosen category's subcategories are undoable and save the feed. Main thread only.
class VLiTunesCategory : public std::enable_shared_from_this<VLiTunesCategory>
{
public:
    // The names an "itunes:category" element holds: its "text" (null without the attribute) and the
    // "text" of each nested "itunes:category", in document order.
    struct CategoryDict
    {
        QString text;
        QStringList subcategories;
    };

    VLiTunesCategory();
    VLiTunesCategory(const VLiTunesCategory &) = delete;
    VLiTunesCategory &operator=(const VLiTunesCategory &) = delete;

    // The known top-level categories, sorted by their localised names without regard to case.
    static QList<std::shared_ptr<VLiTunesCategory>> categories();
    // The known top-level category with exactly this text, or none.
    static std::shared_ptr<VLiTunesCategory> categoryWithText(const QString &text);
    // The first known subcategory with this text under the category's text (known or chosen), or none.
    static std::shared_ptr<VLiTunesCategory> subcategoryWithText(const QString &text,
                                                                 const VLiTunesCategory &category);
    // The known subcategories of the category's text, sorted as categories() is.
    static QList<std::shared_ptr<VLiTunesCategory>>
    subcategoriesForCategory(const VLiTunesCategory &category);
    // "VLiTunesCategoryPboardType", the type under which the categories editor drags categories.
    static QString pboardType();

    static CategoryDict categoryDictFromElement(const VLXMLElement &element);
    static QString subcategoryNameFromElement(const VLXMLElement &element);
    // A copy of the known category the element names, with copies of the known subcategories its nested
    // elements name; none when the category is unknown.
    static std::shared_ptr<VLiTunesCategory> categoryFromElement(const VLXMLElement &element);
    // A copy of the known subcategory under the category that the element names, or none.
    static std::shared_ptr<VLiTunesCategory> subcategoryForCategory(const VLiTunesCategory &category,
                                                                    const VLXMLElement &element);

    // The name written to feeds, never localised.
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // The name shown to the user.
    const QString &localizedText() const { return m_localizedText; }
    void setLocalizedText(const QString &localizedText) { m_localizedText = localizedText; }
    // The category a subcategory belongs to; none for a top-level category.
    std::shared_ptr<VLiTunesCategory> parentCategory() const { return m_parentCategory.lock(); }
    void setParentCategory(const std::shared_ptr<VLiTunesCategory> &parent) { m_parentCategory = parent; }
    // The channel attributes that chose the category; their feed is saved after each edit.
    // Held weakly: an undo step may keep a category alive longer than its feed.
    VLiTunesChannelAttributes *iTunesAttributes() const;
    void setITunesAttributes(VLiTunesChannelAttributes *attributes);
    VLUndoManager *undoManager() const { return m_undoManager; }
    // Also every chosen subcategory's.
    void setUndoManager(VLUndoManager *undoManager);

    // The chosen subcategories; always empty in the known objects.
    const QList<std::shared_ptr<VLiTunesCategory>> &subcategories() const { return m_subcategories; }
    // Replaces the list's contents; no undo, no save.
    void setSubcategories(const QList<std::shared_ptr<VLiTunesCategory>> &subcategories);
    qsizetype countOfSubcategories() const { return m_subcategories.size(); }
    std::shared_ptr<VLiTunesCategory> objectInSubcategoriesAtIndex(qsizetype index) const;
    // Undoable without an action name: the subcategory is pointed at this category and its channel
    // attributes (and away again on removal), then the feed is saved.
    void insertObjectInSubcategoriesAtIndex(const std::shared_ptr<VLiTunesCategory> &subcategory,
                                            qsizetype index);
    void removeObjectFromSubcategoriesAtIndex(qsizetype index);
    // The first chosen subcategory with this text, or none.
    std::shared_ptr<VLiTunesCategory> subcategoryWithText(const QString &text) const;
    // NO for a subcategory; for a top-level category whether the directory lists subcategories for it.
    bool canHaveSubcategories() const;

    // A new category with the same names and parent, whose new list holds the same subcategory objects.
    std::shared_ptr<VLiTunesCategory> copy() const;

    // Appends "itunes:category" with the attribute "text", holding one nested element per chosen
    // subcategory.
    void writeToElement(VLXMLWriterElement &parent) const;

private:
    void saveFeed() const;

    QString m_text;
    QString m_localizedText;
    std::weak_ptr<VLiTunesCategory> m_parentCategory;
    QList<std::shared_ptr<VLiTunesCategory>> m_subcategories;
    VLUndoManager *m_undoManager = nullptr;
    std::weak_ptr<VLLibraryObject> m_iTunesAttributes;
};
