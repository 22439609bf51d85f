#pragma once

#include "feedxml/VLiTunesAttributes.h"
#include "model/VLValidationErrors.h"

#include <QList>
#include <QUrl>

#include <memory>

class VLFeed;
class VLXMLElement;
class VLXMLWriterElement;
class VLiTunesCategory;
class VLiTunesOwner;

// Posted (sender: the channel attributes) after every change of the podcast type through its setter.
inline const QString VLiTunesChannelAttributesPodcastTypeDidChangeNotification =
    QStringLiteral("VLiTunesChannelAttributesPodcastTypeDidChangeNotification");

// A channel's podcast values: the common iTunes values, the owner, the chosen categories, the completed
// flag, the new-feed address and the podcast type. Every feed has one, used or not; its file "iTunes
// Attributes" in the feed's library folder keeps the artwork's upload record, the rest lives in the feed
// file. Every change is undoable on the application-wide undo manager and saves the feed at once.
class VLiTunesChannelAttributes : public VLiTunesAttributes
{
public:
    // "iTunes Attributes", the file in the feed's library folder.
    static const QString LibraryFilename;
    // "VLiTunesChannelAttributes", the class name in keyed archives.
    static const QString ClassName;

    enum PodcastType : qint64 {
        EpisodicPodcastType = 0,
        SerialPodcastType = 1,
    };

    // "Set iTunes Podcast Type", then the podcast-type notification.
    qint64 podcastType() const { return m_podcastType; }
    void setPodcastType(qint64 podcastType);
    // "itunes:complete": no more episodes will follow. "Set iTunes U Collection Completed".
    bool complete() const { return m_complete; }
    void setComplete(bool complete);
    // "itunes:new-feed-url": where the podcast has moved. "Set iTunes New Feed URL".
    const QUrl &storeNewFeedURL() const { return m_storeNewFeedURL; }
    void setStoreNewFeedURL(const QUrl &storeNewFeedURL);

    // Never none. Replacing it is no undoable change and saves nothing.
    const std::shared_ptr<VLiTunesOwner> &owner() const { return m_owner; }
    void setOwner(const std::shared_ptr<VLiTunesOwner> &owner);

    // The chosen top-level categories in document order, each with its chosen subcategories.
    const QList<std::shared_ptr<VLiTunesCategory>> &categories() const { return m_categories; }
    // "Set iTunes Categories": the list's contents replaced, each category pointed at these attributes.
    void setCategories(const QList<std::shared_ptr<VLiTunesCategory>> &categories);
    qsizetype countOfCategories() const { return m_categories.size(); }
    std::shared_ptr<VLiTunesCategory> objectInCategoriesAtIndex(qsizetype index) const;
    // Undoable without an action name; save the feed.
    void insertObjectInCategoriesAtIndex(const std::shared_ptr<VLiTunesCategory> &category, qsizetype index);
    void removeObjectFromCategoriesAtIndex(qsizetype index);
    // The first chosen top-level category with exactly this text, or none.
    std::shared_ptr<VLiTunesCategory> categoryWithText(const QString &text) const;
    // The chosen subcategories, a category without any counting as one.
    qsizetype totalCategoriesInUse() const;

    // Also every chosen category's.
    void setUndoManager(VLUndoManager *undoManager) override;

    // The owning feed; set by the feed, not an owner.
    VLFeed *feed() const override { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }
    // Writes the feed file (its result is the feed's to report).
    void saveFeed() const;

    // Filled by validate; the feed reports them only while it uses the iTunes extension.
    const VLValidationErrors &errors() const { return m_errors; }
    // Empties errors; YES without the iTunes extension, else isValid into errors.
    bool validate();
    // The common checks, the owner's (nested under "owner"), the artwork, the categories and the new-feed
    // address.
    bool isValid(VLValidationErrors &errors) const override;

    // The common elements, then "itunes:owner" (when not empty), "itunes:new-feed-url", "itunes:block"
    // ("yes"/"no"), "itunes:complete" (only "yes"), the categories and "itunes:type".
    void writeToElement(VLXMLWriterElement &channel) const;
    // owner, complete, category, new-feed-url and type; other names go to the common reader.
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element);

    // "iTunes Attributes" in the feed's library folder; none without a feed or a library folder.
    QUrl libraryFileURL() const override;

    // A new object (its own identifier, no feed) with the values, the same category objects (pointed at
    // the copy), copies of the owner and the upload record; the completed flag and the new-feed address
    // stay with the source.
    std::shared_ptr<VLiTunesChannelAttributes> copy() const;

    // The common keys only: the channel's own values are archived with the feed.
    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLiTunesChannelAttributes() = default;

    void init() override;
    void decodeValues(VLKeyedUnarchiver &coder) override;
    void valueDidChange() override { saveFeed(); }

private:
    friend class VLLibraryObject;

    // One "itunes:category" element: known categories and subcategories are added as copies, old names
    // through the upgrade table; anything else adds nothing.
    void readCategoryElement(const VLXMLElement &element);
    // The chosen category of the text, or a copy of the known one appended; none when it is unknown.
    std::shared_ptr<VLiTunesCategory> chosenCategoryWithText(const QString &text);
    // Appends a copy of the known subcategory to the chosen category unless it is chosen already.
    static void chooseSubcategory(VLiTunesCategory &category, const QString &text);
    // A "$Category>Subcategory" path of the upgrade table: the category, then the subcategory when one is
    // named. Answers the chosen category, none when the list does not know it.
    std::shared_ptr<VLiTunesCategory> choosePath(const QString &path);

    QList<std::shared_ptr<VLiTunesCategory>> m_categories;
    std::shared_ptr<VLiTunesOwner> m_owner;
    qint64 m_podcastType = EpisodicPodcastType;
    bool m_complete = false;
    QUrl m_storeNewFeedURL;
    VLFeed *m_feed = nullptr;
    VLValidationErrors m_errors;
};
