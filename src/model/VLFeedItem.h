#pragma once

#include "model/VLFeedItemKept.h"
#include "model/VLValidationErrors.h"
#include "platform/VLCoding.h"
#include "platform/VLError.h"
#include "platform/VLObserverList.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class VLCategory;
class VLContentItemAttributes;
class VLDublinCoreItemAttributes;
class VLFeed;
class VLFeedItemAttributes;
class VLItemEnclosure;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLMediaItemAttributes;
class VLSparkleItemAttributes;
class VLUndoManager;
class VLUploadLibraryLocation;
class VLWeblogItemAttributes;
class VLXMLElement;
class VLXMLWriterElement;
class VLXMLWriterElement;
class VLiTunesItemAttributes;

// Posted (sender: the item) whenever an item is given its per-item record, also while it is made.
inline const QString VLFeedItemAttributesDidChangeNotification =
    QStringLiteral("VLFeedItemAttributesDidChangeNotification");
// "VLFeedItemDraftsErrorDomain": reading and writing draft files.
inline const QString VLFeedItemDraftsErrorDomain = QStringLiteral("VLFeedItemDraftsErrorDomain");

// One RSS item of a feed, or one draft of such an item: the RSS 2.0 fields, one attribute object per
// namespace extension, the per-item library record that never reaches the XML, and the undo manager of
// whoever edits it.
//
// Two identities: `guid` names the item within its feed, across its drafts and copies, and names its draft
// file; `identifier` tells item objects apart in memory, changes with every copy and is never stored.
//
// Items live in shared pointers (made by the factories below); the objects they own point back to them
// weakly. Main thread only.
class VLFeedItem : public VLCoding, public std::enable_shared_from_this<VLFeedItem>
{
public:
    // "VLFeedItem", the class name in keyed archives.
    static const QString ClassName;
    enum DraftsErrorCode : qint64 {
        DraftUnreadableError = 10001,  // the exception's reason
        DraftNotArchivedError = 10002, // "Cannot archive data."
    };
    // "Feed Item": the domain of the item's own validation errors.
    static const QString ValidationErrorDomain;
    enum ValidationErrorCode : qint64 { InvalidItemError = 10001 };
    // "vldraft", the extension of draft files.
    static const QString DraftFileExtension;

    static QString pboardType() { return QStringLiteral("VLFeedItemPboardType"); }

    // A new empty item of the feed (or of none): a fresh identifier, no GUID, an empty enclosure of the
    // feed's kind and a new record, both pointing back to the item; extension objects come when needed.
    static std::shared_ptr<VLFeedItem> initWithFeed(const std::shared_ptr<VLFeed> &feed);
    // initWithFeed, then the template's defaults.
    static std::shared_ptr<VLFeedItem> feedItemWithFeed(const std::shared_ptr<VLFeed> &feed);
    // A template-filled item whose enclosure is the file: the record gets the file's upload record and the
    // title comes from the file's tags, or from its name.
    static std::shared_ptr<VLFeedItem> feedItemWithFeed(const std::shared_ptr<VLFeed> &feed,
                                                        const QUrl &enclosureFile);

    ~VLFeedItem() override;
    VLFeedItem(const VLFeedItem &) = delete;
    VLFeedItem &operator=(const VLFeedItem &) = delete;

    // An independent copy for the same feed: a new identifier, the same GUID and the same category objects,
    // copies of everything else the item owns, no undo manager.
    std::shared_ptr<VLFeedItem> copy() const;

    // --- RSS fields. The undoable setters register their inverse and action name on the item's undo
    // manager only (none: they just store); a missing new value never counts as equal to the stored one.
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    // Observers called after each change of the title through setTitle (undo and redo included). Answers
    // the token that removes the observer; an observer may remove itself while called.
    using TitleObserver = std::function<void()>;
    qint64 addTitleObserver(TitleObserver observer);
    void removeTitleObserver(qint64 token);
    const QUrl &link() const { return m_link; }
    void setLink(const QUrl &link);
    // HTML. Not undoable (the editor's undoable change is setDescriptionTextForEditorTextFormat).
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText);
    const QString &author() const { return m_author; }
    void setAuthor(const QString &author);
    const QUrl &comments() const { return m_comments; }
    void setComments(const QUrl &comments);
    // Never none: setting none puts a new empty enclosure of the feed's kind in its place.
    const std::shared_ptr<VLItemEnclosure> &enclosure() const { return m_enclosure; }
    void setEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure);
    // Observers called after each change of the enclosure object through setEnclosure (undo and redo
    // included), as the title's.
    qint64 addEnclosureObserver(std::function<void()> observer);
    void removeEnclosureObserver(qint64 token);
    // Also sets the record's itemGUID and its enclosure upload's.
    const QString &guid() const { return m_guid; }
    void setGuid(const QString &guid);
    bool isPermaLink() const { return m_isPermaLink; }
    void setIsPermaLink(bool isPermaLink);
    const QString &source() const { return m_source; }
    void setSource(const QString &source);
    const QUrl &sourceURL() const { return m_sourceURL; }
    void setSourceURL(const QUrl &sourceURL);
    const QDateTime &pubDate() const { return m_pubDate; }
    void setPubDate(const QDateTime &pubDate);
    // Both halves answer the whole date; each setter changes only its half.
    const QDateTime &pubDateDate() const { return m_pubDate; }
    void setPubDateDate(const QDateTime &date);
    const QDateTime &pubDateTime() const { return m_pubDate; }
    void setPubDateTime(const QDateTime &time);

    // --- Owned extension objects; the setters hand them the item (content attributes: stored only). Each
    // is made empty when first asked for, and given the item's undo manager then: an item that never needs
    // one holds none, and answers as an empty one would.
    const std::shared_ptr<VLiTunesItemAttributes> &iTunesAttributes() const;
    void setITunesAttributes(const std::shared_ptr<VLiTunesItemAttributes> &attributes);
    const std::shared_ptr<VLSparkleItemAttributes> &sparkleAttributes() const;
    void setSparkleAttributes(const std::shared_ptr<VLSparkleItemAttributes> &attributes);
    const std::shared_ptr<VLDublinCoreItemAttributes> &dublinCoreAttributes() const;
    void setDublinCoreAttributes(const std::shared_ptr<VLDublinCoreItemAttributes> &attributes);
    const std::shared_ptr<VLMediaItemAttributes> &mediaAttributes() const;
    void setMediaAttributes(const std::shared_ptr<VLMediaItemAttributes> &attributes);
    const std::shared_ptr<VLWeblogItemAttributes> &weblogAttributes() const;
    void setWeblogAttributes(const std::shared_ptr<VLWeblogItemAttributes> &attributes);
    const std::shared_ptr<VLContentItemAttributes> &contentAttributes() const;
    void setContentAttributes(const std::shared_ptr<VLContentItemAttributes> &attributes);

    // The per-item record; never none after creation. The setter hands the record the item and posts
    // VLFeedItemAttributesDidChangeNotification on every call.
    const std::shared_ptr<VLFeedItemAttributes> &itemAttributes() const { return m_itemAttributes; }
    void setItemAttributes(const std::shared_ptr<VLFeedItemAttributes> &itemAttributes);

    // The feed the item belongs to (weakly held); none once the feed is gone.
    std::shared_ptr<VLFeed> feed() const { return m_feed.lock(); }
    void setFeed(const std::shared_ptr<VLFeed> &feed) { m_feed = feed; }
    // Values given under keys the item has no field for; they travel with copies and drafts only.
    const QVariantMap &otherValues() const { return m_otherValues; }
    void setOtherValues(const QVariantMap &otherValues);
    // The in-memory identity: an upper-case UUID string, new for every item object.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    // The item editor's undo manager, handed on to the categories, the enclosure and the extension objects
    // (not to the content attributes, not to the record); none until an editor hands one in.
    VLUndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(VLUndoManager *undoManager);
    // Filled by validation.
    VLValidationErrors &errors() { return m_errors; }
    const VLValidationErrors &errors() const { return m_errors; }

    // --- Categories: the same objects as the feed's item categories. The index operations register their
    // inverses (no action names).
    const QList<std::shared_ptr<VLCategory>> &categories() const { return m_categories; }
    // Replaces the list without undo; categories the feed does not list yet are added to its item
    // categories.
    void setCategories(const QList<std::shared_ptr<VLCategory>> &categories);
    qsizetype countOfCategories() const { return m_categories.size(); }
    std::shared_ptr<VLCategory> objectInCategoriesAtIndex(qsizetype index) const
    {
        return m_categories.at(index);
    }
    void insertObjectInCategoriesAtIndex(const std::shared_ptr<VLCategory> &category, qsizetype index);
    void removeObjectFromCategoriesAtIndex(qsizetype index);
    void addCategory(const std::shared_ptr<VLCategory> &category);
    // Removes the first category equal to the given one (same name and domain); none: nothing.
    void removeCategory(const std::shared_ptr<VLCategory> &category);
    void removeAllCategories();
    void addCategories(const QList<std::shared_ptr<VLCategory>> &categories);
    void removeCategories(const QList<std::shared_ptr<VLCategory>> &categories);
    // The names joined by ", "; a null string when there are no categories.
    QString categoryNames() const;

    // --- Queries and actions.
    // Applies the item template's defaults with undo off: the feed record's template, else the library's
    // default one; the template's own extension switches decide which groups apply.
    void populateWithDefaultValues();
    // A new episode of a podcast feed told in seasons: the feed's current season and the episode after its
    // highest one there, through the undoable iTunes setters. Nothing without the iTunes extension or while
    // the current season is 0.
    void addSeasonAndEpisodeIfNecessary();
    // A new UUID GUID and isPermaLink off: two undo steps.
    void generateGUID();
    // 1-based position among the feed's items, else among its drafts; 0 when in neither.
    qsizetype itemNumber() const;
    bool hasValidationErrors() const;
    bool hasFuturePubDate() const;
    // Case-insensitive search of title, description and author, then, in a podcast feed, the iTunes
    // summary, subtitle and title and the episode notes.
    bool containsString(const QString &string) const;
    // Keys without a field: "content:encoded" sets the description, "dc:date" a missing pubDate (ISO 8601),
    // anything else with a value goes to otherValues.
    void setValueForUndefinedKey(const QString &key, const QVariant &value);
    // Sets a value by key as template defaults do: the fields of the item's own key table through their
    // setters; any other key through setValueForUndefinedKey. The identity and ownership fields (guid,
    // feed, itemAttributes, identifier, undoManager, errors) are not in the table.
    void setValueForKey(const QString &key, const QVariant &value);

    // --- Validation against the RSS item rules and those of the extensions the feed uses. Never refuses
    // anything: every fault is an entry in a dictionary.
    // Empties errors and fills it with isValid; answers what isValid answered.
    bool validate();
    // Adds the item's errors ("Feed Item" 10001 for its own fields; the enclosure, its upload record,
    // the categories and the used extensions as sub-dictionaries); NO when it added anything.
    bool isValid(VLValidationErrors &errors);
    // The two halves of isValid: the enclosure's upload record, whose check looks at its file on disk, and
    // everything else, which depends on the item's values alone.
    bool isEnclosureUploadValid(VLValidationErrors &errors, const VLUploadLibraryLocation &location) const;
    bool isValidApartFromEnclosureUpload(VLValidationErrors &errors);
    // Key validators for the editor's text fields: they clean the value in place and never refuse it.
    // Title, GUID, author and source lose line breaks, control and unassigned characters; the description
    // loses only NUL and unassigned characters. A missing (null) value stays missing.
    static bool validateTitle(QString &title, VLError *error);
    static bool validateGuid(QString &guid, VLError *error);
    static bool validateAuthor(QString &author, VLError *error);
    static bool validateSource(QString &source, VLError *error);
    static bool validateDescriptionText(QString &descriptionText, VLError *error);

    // --- Drafts.
    // The GUID with ".vldraft", made from a GUID that is not one safe file-name component by hashing it,
    // so that no GUID names a path of its choosing. An item without a GUID is given one first.
    QString draftFilename();
    // The feed's drafts folder (created when missing) with draftFilename appended.
    QUrl draftsFileURL();
    // A keyed archive whose root is this item, written through a temporary file and a rename.
    bool writeDraftToURL(const QUrl &url, VLError *error);
    // The draft in the file, given the feed; none when the file does not read (logged, error untouched) or
    // does not decode (logged, 10001).
    static std::shared_ptr<VLFeedItem> draftItemFromURL(const QUrl &url, const std::shared_ptr<VLFeed> &feed,
                                                        VLError *error);
    // The classes a draft archive may name.
    static const QSet<QString> &archivedClasses();
    // Registers the item and every class it archives with VLCodingRegistry; safe to call repeatedly.
    static void registerArchivedClasses();
    // The record's status is 3: the feed holds a draft of the item.
    bool isDraft() const;

    // --- Legacy autosave files of older versions, which the item editor imports as drafts.
    // "<identifier>.vlautosave" in the library manager's autosave folder, which is created when missing
    // (a failure is logged and the URL answered all the same). The feed does not enter the path. An
    // identifier that is not a UUID string names no file: none, with a log line.
    static QUrl autosaveURLForItemInFeed(const std::shared_ptr<VLFeed> &feed,
                                         const QString &itemAttributesIdentifier);
    // The autosave file of this item's record.
    QUrl autosaveURL() const;

    // --- The description as the editor shows it: 0 HTML, 1 plain text with paragraphs, 2 Markdown.
    // The text in the record's effective format. A Markdown item whose HTML no longer matches its Markdown
    // source (changed elsewhere), or that has a description but no source, opens as plain text: the record
    // switches to format 1 and wasConverted is set. Formats outside 0 to 2 show the HTML. Out-parameters
    // may be null.
    QString descriptionTextForEditorWasConverted(bool *wasConverted, quint64 *format);
    // Stores the editor's text as the HTML description and the format (with the Markdown source while it
    // is Markdown) in the record, also when the HTML does not change. A changed HTML is one undo step
    // without an action name, whose undo restores the previous HTML, stored format and Markdown source
    // exactly. A format outside 0 to 2 is logged and the text stored as it is.
    void setDescriptionTextForEditorTextFormat(const QString &text, quint64 format);

    // --- What the item lists show of the description.
    // The description without markup on one line: trimmed, each line feed a blank, then each two blanks
    // one. Cached until the description changes.
    QString plainDescriptionText() const;
    // The web ("http...") addresses of the description's "<img" tags, largest width plus height first,
    // equal sizes in the order they appear.
    QList<QUrl> imagesURLsFromDescription() const;

    // --- Keyed coding.
    QString className() const override { return ClassName; }
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    // Null with the coder's error set when the archived values do not make an item. Sets no feed.
    static std::shared_ptr<VLFeedItem> initWithCoder(VLKeyedUnarchiver &coder);

    // --- The item element of the feed file.
    // Appends an "item" element to the parent, fills it and answers it.
    VLXMLWriterElement writeToElement(VLXMLWriterElement &parent) const;
    // A new item of the feed read from an "item" element; never none. The caller adds it to the feed.
    static std::shared_ptr<VLFeedItem> feedItemWithFeed(const std::shared_ptr<VLFeed> &feed,
                                                        const VLXMLElement &element);

    // --- What the feed's writer and validation keep of the item (VLFeedItemKept).
    VLFeedItemKept &kept() const { return m_kept; }
    // The one path of every change to a value the item writes or checks: its own setters call it, and so
    // do the enclosure and the extension objects it owns. Drops what is kept.
    void itemValuesDidChange()
    {
        if (!m_kept.isEmpty())
            m_kept = VLFeedItemKept();
    }

private:
    VLFeedItem() = default;

    // Registers the inverse on the item's undo manager (weakly holding the item) and names the action.
    void registerUndo(std::function<void(VLFeedItem &)> inverse, const char *actionName);
    // Steps 1 to 3 of the undoable setters; answers whether the value was stored.
    template <typename T>
    bool changeValue(T VLFeedItem::*field, void (VLFeedItem::*setter)(const T &), const T &value,
                     const char *actionName);
    std::shared_ptr<VLItemEnclosure> makeEmptyEnclosure() const;
    // The extension object in the field, made empty through the setter (and given the undo manager) when
    // there is none yet.
    template <typename T>
    const std::shared_ptr<T> &extensionObject(std::shared_ptr<T> VLFeedItem::*field,
                                              void (VLFeedItem::*setter)(const std::shared_ptr<T> &)) const;
    // Puts back a description with the record's stored format and Markdown source, registering the
    // state it replaces as its own inverse.
    void restoreDescriptionForEditor(const QString &descriptionText, quint64 storedFormat,
                                     const QString &originalMarkdownText);

    QString m_title;
    QUrl m_link;
    QString m_descriptionText;
    QString m_author;
    QList<std::shared_ptr<VLCategory>> m_categories;
    QUrl m_comments;
    std::shared_ptr<VLItemEnclosure> m_enclosure;
    QString m_guid;
    bool m_isPermaLink = false;
    QString m_source;
    QUrl m_sourceURL;
    QDateTime m_pubDate;
    // None until first needed (see iTunesAttributes).
    mutable std::shared_ptr<VLiTunesItemAttributes> m_iTunesAttributes;
    mutable std::shared_ptr<VLSparkleItemAttributes> m_sparkleAttributes;
    mutable std::shared_ptr<VLDublinCoreItemAttributes> m_dublinCoreAttributes;
    mutable std::shared_ptr<VLMediaItemAttributes> m_mediaAttributes;
    mutable std::shared_ptr<VLWeblogItemAttributes> m_weblogAttributes;
    mutable std::shared_ptr<VLContentItemAttributes> m_contentAttributes;
    std::weak_ptr<VLFeed> m_feed;
    QVariantMap m_otherValues;
    std::shared_ptr<VLFeedItemAttributes> m_itemAttributes;
    VLValidationErrors m_errors;
    QString m_identifier;
    VLUndoManager *m_undoManager = nullptr;
    VLObserverList<> m_titleObservers;
    VLObserverList<> m_enclosureObservers;
    // Null until plainDescriptionText is asked for after a change of the description.
    mutable QString m_plainDescriptionText;
    mutable VLFeedItemKept m_kept;
};
