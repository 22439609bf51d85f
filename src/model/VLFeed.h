#pragma once

#include "model/VLFolderItem.h"
#include "model/VLValidationErrors.h"
#include "platform/VLObserverList.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class QMimeData;
class VLCategory;
class VLFeedAttributes;
class VLFeedItem;
class VLFeedCloud;
class VLFeedImage;
class VLFeedLanguage;
class VLFeedSkipDay;
class VLFeedSkipHour;
class VLFeedXMLFileManager;
class VLFlattrFeedAttributes;
class VLiTunesChannelAttributes;
class VLTemplate;
class VLXMLElement;
class VLXMLStylesheet;
struct VLNotification;

// Sender: the feed.
inline const QString VLFeedItemsDidChangeNotification = QStringLiteral("VLFeedItemsDidChangeNotification");
inline const QString VLFeedDidLoadNotification = QStringLiteral("VLFeedDidLoadNotification");
inline const QString VLFeedWillReloadNotification = QStringLiteral("VLFeedWillReloadNotification");
inline const QString VLFeedDidReloadNotification = QStringLiteral("VLFeedDidReloadNotification");
inline const QString VLFeedDidCheckValidationNotification =
    QStringLiteral("VLFeedDidCheckValidationNotification");
// Sender: the draft, not the feed.
inline const QString VLFeedDidAddDraftItemNotification = QStringLiteral("VLFeedDidAddDraftItemNotification");
inline const QString VLFeedDidRemoveDraftItemNotification =
    QStringLiteral("VLFeedDidRemoveDraftItemNotification");
inline const QString VLFeedItemDraftDidChangeNotification =
    QStringLiteral("VLFeedItemDraftDidChangeNotification");
// User-info key of a rewritten item error: its description without the "Item %ld: " prefix.
inline const QString VLFeedOriginalErrorDescription = QStringLiteral("VLFeedOriginalErrorDescription");

// Posted (sender: the feed) when the feed's display name may have changed.
inline const QString VLFeedNameDidChangeNotification = QStringLiteral("VLFeedNameDidChangeNotification");

// A feed of the library: an RSS 2.0 channel whose file lies in its folder's directory (or is a symbolic link
// there), with its per-feed record and channel iTunes values in its library folder,
// "Feed Data/<libraryObjectIdentifier>.vlfeed". The channel is read from the file on demand and every
// change that reaches the file rewrites it whole through the feed's XML file manager. Main thread only.
class VLFeed : public VLFolderItem
{
public:
    static const QString FolderItemType;
    // "Feed": the domain of the feed's own errors.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        FilenameExistsError = 20001,     // the check of a new feed file name
        EmptyRequiredFieldError = 20002, // the key validators of the bound text fields
        InvalidChannelError = 20004,     // the channel checks of isValid
        UnknownFeedFormatError = 20006,
        DuplicateGUIDError = 20007,
        OriginalFileMissingError = 20008,
    };
    // "Drafts", the folder of draft files inside the library folder.
    static const QString DraftsFolderName;
    // "vlfeed", the extension of a feed's library folder.
    static const QString LibraryFolderExtension;
    // "Feed Attributes", the per-feed record's file inside the library folder.
    static const QString FeedAttributesFilename;
    // "Untitled Feed": the name of a feed that has none and whose file cannot be read.
    static QString untitledFeedName();
    // "VLFeedPboardType", the type of feeds dragged in the sidebar.
    static QString pboardType() { return QStringLiteral("VLFeedPboardType"); }
    // "xml" and "rss": the extensions taken for feed XML files.
    static QStringList XMLFileTypes() { return {QStringLiteral("xml"), QStringLiteral("rss")}; }
    // The feed document's entries: the feed file, and the folder of the server and ping-service records
    // ("<identifier>.vlserver", "<identifier>.vlping"); a library template lies beside them as
    // "<identifier>.vltemplate".
    static const QString DocumentXMLFilename;
    static const QString DocumentServersFolderName;
    static const QString DocumentServerExtension;
    static const QString DocumentPingServiceExtension;
    // The XML file types and "vlfeed", the self-contained feed document.
    static QStringList importableTypes() { return XMLFileTypes() << QStringLiteral("vlfeed"); }

    ~VLFeed() override;

    // This feed as the shared pointer that owns it (feeds are only ever made by the factories).
    std::shared_ptr<VLFeed> sharedFeed() { return std::static_pointer_cast<VLFeed>(shared_from_this()); }
    std::shared_ptr<const VLFeed> sharedFeed() const
    {
        return std::static_pointer_cast<const VLFeed>(shared_from_this());
    }

    // A feed read from its library folder; always a feed, even when reading failed (the error is handed
    // out). It has an XML file manager.
    static std::shared_ptr<VLFeed> initWithFileAtURL(const QUrl &url, VLError *error);
    // A feed read from RSS data; none with the reader's error. It has no parent and no XML file manager.
    static std::shared_ptr<VLFeed> initWithData(const QByteArray &data, VLError *error);
    // A feed read from Atom data by the Atom reader alone (repairing malformed data at once); none with the
    // reader's error. It has no parent and no XML file manager.
    static std::shared_ptr<VLFeed> initWithAtomData(const QByteArray &data, VLError *error);

    // A loaded copy of the channel and its items (copies, in the source's order), without drafts: new
    // identifiers, a copy of the record, the source's parent without being among its items. Writes nothing
    // while copying.
    std::shared_ptr<VLFeed> copy() const;

    // Channel values. Each setter is undoable under its own action name and rewrites the feed file (all but
    // setDocs, whose field never reaches the file); setting a string, link or date to none is never a no-op.
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QUrl &link() const { return m_link; }
    void setLink(const QUrl &link);
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText);
    // The version attribute of the file's rss element, as read.
    const QString &version() const { return m_version; }
    void setVersion(const QString &version);
    // A shared language object, or none.
    const std::shared_ptr<VLFeedLanguage> &language() const { return m_language; }
    void setLanguage(const std::shared_ptr<VLFeedLanguage> &language);
    // The key-value form: a string is a language code (an unlisted one gets a language of its own, an empty
    // one none); any other value sets none.
    void setLanguageValue(const QVariant &value);
    const QString &copyright() const { return m_copyright; }
    void setCopyright(const QString &copyright);
    const QString &managingEditor() const { return m_managingEditor; }
    void setManagingEditor(const QString &managingEditor);
    const QString &webMaster() const { return m_webMaster; }
    void setWebMaster(const QString &webMaster);
    // The docs element of a file that was read; the writer always writes its own.
    const QString &docs() const { return m_docs; }
    void setDocs(const QString &docs);
    const QDateTime &pubDate() const { return m_pubDate; }
    void setPubDate(const QDateTime &pubDate);
    const QDateTime &lastBuildDate() const { return m_lastBuildDate; }
    void setLastBuildDate(const QDateTime &lastBuildDate);
    // Minutes.
    qint64 ttl() const { return m_ttl; }
    void setTtl(qint64 ttl);
    // Always present, empty when the channel has none (setting none sets a new empty one); the feed is the
    // element's feed while it holds it.
    const std::shared_ptr<VLFeedImage> &image() const { return m_image; }
    void setImage(const std::shared_ptr<VLFeedImage> &image);
    const std::shared_ptr<VLFeedCloud> &cloud() const { return m_cloud; }
    void setCloud(const std::shared_ptr<VLFeedCloud> &cloud);

    // The display name: the record's name, else the title; an unloaded feed without either is loaded
    // first, and one that cannot be loaded is "Untitled Feed".
    QString name() const override;
    // Stores the name in the record, or none there when it equals the title, so that the name then
    // follows the title. Undoable ("Set Name").
    void setName(const QString &name) override;

    // Both halves answer the whole date; the setters replace only their half (Set Publication Date).
    const QDateTime &pubDateDate() const { return m_pubDate; }
    void setPubDateDate(const QDateTime &date);
    const QDateTime &pubDateTime() const { return m_pubDate; }
    void setPubDateTime(const QDateTime &time);
    const QDateTime &lastBuildDateDate() const { return m_lastBuildDate; }
    void setLastBuildDateDate(const QDateTime &date);
    const QDateTime &lastBuildDateTime() const { return m_lastBuildDate; }
    void setLastBuildDateTime(const QDateTime &time);

    // Extension switches. Setting a switch to another value registers the old one as undo (no action name),
    // records it in the item template (all but Flattr, see setUseExtension), converts the enclosures (the
    // appcast switch) and rewrites the feed file; the same value does nothing.
    bool useiTunesExtension() const { return m_useiTunesExtension; }
    void setUseiTunesExtension(bool use);
    bool useSparkleExtension() const { return m_useSparkleExtension; }
    void setUseSparkleExtension(bool use);
    bool useDublinCoreExtension() const { return m_useDublinCoreExtension; }
    void setUseDublinCoreExtension(bool use);
    bool useMediaExtension() const { return m_useMediaExtension; }
    void setUseMediaExtension(bool use);
    bool useFlattrExtension() const { return m_useFlattrExtension; }
    void setUseFlattrExtension(bool use);
    // Records a switch in the item template under the template key ("useiTunesExtension") and, when on,
    // adds the prefix's item-editor rows ("itunes"). A feed template (type 0) is changed in place; any other,
    // or none (the library's default stands for it), is replaced by a copy of type 0 of the feed's own, so
    // that templates other feeds share never change. Then posts VLItemTemplateDidChangeNotification
    // (VLEditor: this feed) and validates a loaded feed. A template already holding the value: nothing.
    // Switching off removes no rows.
    void setUseExtension(bool use, const QString &templateKey, const QString &prefix);
    // Shows or hides one row of the appcast item pane ("SparkleSignature", "SparkleEdDSASignature") in the
    // item template, through the same copy step: a feed following the library's default template gets a
    // copy of it. A template already holding the value (a missing row counts as hidden): nothing, and no
    // notification.
    void setSparkleItemViewSetting(const QString &identifier, bool show);
    // Every item's enclosure as an appcast enclosure with the same values, and back (undoable per item).
    void upgradeEnclosuresToUseSparkle();
    void downgradeEnclosuresToNotUseSparkle();
    // Every item's enclosure URL again after the record's redirect settings changed: from the item's upload
    // record when it has one (one without a name on the server leaves the URL); else an existing URL gets
    // the PodTrac prefix when that is on, else the feed's redirect URL when redirecting is on and one is
    // set, else loses a PodTrac prefix. Then rewrites the feed file.
    void updateEnclosureURLs();
    // The same walk, taking the redirect URL off every enclosure URL that begins with it (an upload record
    // still gives its item's URL).
    void updateEnclosureURLsToRemoveRedirect(const QUrl &redirectURL);
    // The items' enclosure URLs, to put back after a rewrite.
    struct EnclosureURL
    {
        std::weak_ptr<VLFeedItem> item;
        QString guid;
        QUrl url;
    };
    QList<EnclosureURL> enclosureURLs() const;
    // Puts the URLs back on the items still listed (the same object, else the item with the GUID), rewrites
    // the feed file once and registers putting back the URLs it replaced as the undo step.
    void restoreEnclosureURLs(const QList<EnclosureURL> &urls);
    // Clears the channel's podcast values in place, before a reload reads the new ones.
    void removeAlliTunesAttributes();
    // Applies the template's feed settings: the extension switches and the record's flag and integer
    // settings ("feedAttributes.<key>"), each only with a value of its kind; any other entry is logged and
    // ignored, so that a template from synced or imported data cannot reach other settings.
    void takeValuesFromTemplate(const VLTemplate &itemTemplate);
    // After an import: takes the library's podcast (serial podcast) or appcast template, shared, when the
    // feed uses that extension and its template does not; adds the Dublin Core and Media RSS rows and the
    // enclosure row (when an item has an enclosure) to a template of its own (a copy of type 0 of any
    // other); stores the template and posts VLItemTemplateDidChangeNotification (VLEditor: this feed).
    void updateTemplateForExtensions();
    const std::shared_ptr<VLiTunesChannelAttributes> &iTunesAttributes() const { return m_iTunesAttributes; }
    void setITunesAttributes(std::shared_ptr<VLiTunesChannelAttributes> attributes);
    const std::shared_ptr<VLFlattrFeedAttributes> &flattrAttributes() const { return m_flattrAttributes; }
    void setFlattrAttributes(std::shared_ptr<VLFlattrFeedAttributes> attributes);

    // --- The channel lists. Each insertion or removal at an index registers the other as its inverse on the
    // library's undo manager (no action name, but for stylesheets) and rewrites the feed file; the feed
    // becomes the feed of a channel category or stylesheet while it holds it. Observers learn of every
    // change.
    enum class ChannelList { Categories, SkipHours, SkipDays, ItemCategories, Stylesheets };
    // A replacement stands for the whole list and has no indexes.
    enum class ListChange { Insertion, Removal, Replacement };
    // Told after the list changed, with the indexes the change had (ascending; a removal's are the old ones).
    using ChannelListObserver = std::function<void(ListChange change, const QList<qsizetype> &indexes)>;
    // The answer is the token that removes the observer; an observer may remove itself while it is called.
    qint64 addChannelListObserver(ChannelList list, ChannelListObserver observer);
    void removeChannelListObserver(qint64 token);

    // The xml-stylesheet references of the file, in order.
    const QList<std::shared_ptr<VLXMLStylesheet>> &stylesheets() const { return m_stylesheets; }
    qsizetype countOfStylesheets() const { return m_stylesheets.size(); }
    std::shared_ptr<VLXMLStylesheet> objectInStylesheetsAtIndex(qsizetype index) const
    {
        return m_stylesheets.at(index);
    }
    // Named "Add Stylesheet" and "Remove Stylesheet", except while undoing.
    void insertObjectInStylesheetsAtIndex(const std::shared_ptr<VLXMLStylesheet> &stylesheet,
                                          qsizetype index);
    void removeObjectFromStylesheetsAtIndex(qsizetype index);
    // Replaces the list (none empties it): no undo and no rewrite, observed as a replacement.
    void setStylesheets(const QList<std::shared_ptr<VLXMLStylesheet>> &stylesheets);

    // The channel's own categories (not the items' vocabulary), in file order.
    const QList<std::shared_ptr<VLCategory>> &categories() const { return m_categories; }
    qsizetype countOfCategories() const { return m_categories.size(); }
    std::shared_ptr<VLCategory> objectInCategoriesAtIndex(qsizetype index) const
    {
        return m_categories.at(index);
    }
    void insertObjectInCategoriesAtIndex(const std::shared_ptr<VLCategory> &category, qsizetype index);
    void removeObjectFromCategoriesAtIndex(qsizetype index);
    void addCategory(const std::shared_ptr<VLCategory> &category);
    // The very object; one not listed is ignored.
    void removeCategory(const std::shared_ptr<VLCategory> &category);
    // No undo, no rewrite (a reload empties the lists with saving suspended).
    void removeAllCategories();

    // The hours and weekdays readers should not poll, as shared objects; the writer sorts them.
    const QList<std::shared_ptr<VLFeedSkipHour>> &skipHours() const { return m_skipHours; }
    qsizetype countOfSkipHours() const { return m_skipHours.size(); }
    std::shared_ptr<VLFeedSkipHour> objectInSkipHoursAtIndex(qsizetype index) const
    {
        return m_skipHours.at(index);
    }
    void insertObjectInSkipHoursAtIndex(const std::shared_ptr<VLFeedSkipHour> &hour, qsizetype index);
    void removeObjectFromSkipHoursAtIndex(qsizetype index);
    // Replaces the list and rewrites the feed file, without undo.
    void setSkipHours(const QList<std::shared_ptr<VLFeedSkipHour>> &skipHours);
    void removeAllSkipHours();
    const QList<std::shared_ptr<VLFeedSkipDay>> &skipDays() const { return m_skipDays; }
    qsizetype countOfSkipDays() const { return m_skipDays.size(); }
    std::shared_ptr<VLFeedSkipDay> objectInSkipDaysAtIndex(qsizetype index) const
    {
        return m_skipDays.at(index);
    }
    void insertObjectInSkipDaysAtIndex(const std::shared_ptr<VLFeedSkipDay> &day, qsizetype index);
    void removeObjectFromSkipDaysAtIndex(qsizetype index);
    void setSkipDays(const QList<std::shared_ptr<VLFeedSkipDay>> &skipDays);
    void removeAllSkipDays();

    // The per-feed record; never none. Setting it registers no undo and saves nothing.
    const std::shared_ptr<VLFeedAttributes> &feedAttributes() const { return m_feedAttributes; }
    void setFeedAttributes(std::shared_ptr<VLFeedAttributes> feedAttributes);

    // Whether the channel was read from the feed file (or made whole by copying); an unloaded feed never
    // writes its file.
    bool isLoaded() const { return m_isLoaded; }
    void setIsLoaded(bool loaded) { m_isLoaded = loaded; }
    // When the feed file was last written or found changed.
    const QDateTime &lastDateXMLFileChanged() const { return m_lastDateXMLFileChanged; }
    void setLastDateXMLFileChanged(const QDateTime &date) { m_lastDateXMLFileChanged = date; }
    // Writes and presents the feed file; none until the feed is placed with a file name, read from its
    // library folder, or copied.
    const std::shared_ptr<VLFeedXMLFileManager> &feedXMLFileManager() const { return m_feedXMLFileManager; }
    void setFeedXMLFileManager(std::shared_ptr<VLFeedXMLFileManager> manager);

    // The feed file's name in its folder's directory, kept in the record (see VLFeedAttributes::setFilename:
    // another name renames the file).
    QString filename() const;
    void setFilename(const QString &filename);
    void setFilenameWithoutRename(const QString &filename);
    // The file in the library tree: the parent folder's directory and the file name; none without a parent.
    QString velmorAbsoluteFilename() const;
    // Whether the file in the library tree is a symbolic link.
    bool isAlias() const;
    // The file the link leads to; the link's own path, logged, when it leads nowhere.
    QString aliasAbsoluteFilename() const;
    // The feed file itself: the link's target for a linked feed, else the file in the tree.
    QString absoluteFilename() const;
    // Whether the feed is placed, has a file name and its feed file exists.
    bool fileExists() const;
    // absoluteFilename as a file URL; none without a path.
    QUrl feedFileURL() const;

    // Moves the file in the library tree (a link itself, never its target) into the new parent's
    // directory; undoable without an action name. A first placement moves nothing and gives a feed with a
    // file name its XML file manager.
    void setParentFolder(const std::shared_ptr<VLFolder> &folder) override;

    // --- Items, newest first, in the order of the feed file. The index operations do the bookkeeping: undo
    // on the library's undo manager (no action names), the item records, the publish schedules, the rewrite
    // of the feed file and VLFeedItemsDidChangeNotification.
    const QList<std::shared_ptr<VLFeedItem>> &items() const { return m_items; }
    qsizetype countOfItems() const { return m_items.size(); }
    std::shared_ptr<VLFeedItem> objectInItemsAtIndex(qsizetype index) const { return m_items.at(index); }
    void insertObjectInItemsAtIndex(const std::shared_ptr<VLFeedItem> &item, qsizetype index);
    void removeObjectFromItemsAtIndex(qsizetype index);
    // No undo; the replaced item's record file stays (an edited copy shares its record's identifier).
    void replaceObjectInItemsAtIndex(qsizetype index, const std::shared_ptr<VLFeedItem> &item);
    // Puts an edited item back in place of the listed one (by identity, else by GUID), or adds it; no undo.
    void replaceItem(const std::shared_ptr<VLFeedItem> &item, const std::shared_ptr<VLFeedItem> &newItem);
    // Inserts at the front, then trims the list to the record's item limit.
    void addItem(const std::shared_ptr<VLFeedItem> &item);
    void removeItem(const std::shared_ptr<VLFeedItem> &item);
    // Undoable; rewrites the feed file and posts nothing.
    void moveItem(const std::shared_ptr<VLFeedItem> &item, qsizetype index);
    // Empties the list: no undo, records, schedules or file (the first step of a reload).
    void removeAllItems();
    // The reader's step for the items: appends the items read, in document order, without the index
    // operations' bookkeeping (each append observed, see addItemsObserver), then distributeItemAttributes.
    void appendReadItems(const QList<std::shared_ptr<VLFeedItem>> &items);
    // The readers' append: no undo, records, schedules or file; the items observers see the insertion.
    void appendReadItem(const std::shared_ptr<VLFeedItem> &item);
    // Observers of the items list, told of every single insertion (the readers' appends and
    // insertObjectInItemsAtIndex) with the new item's index, after the item is in the list. The answer is
    // the token that removes the observer; an observer may remove itself while it is called.
    using ItemsObserver = std::function<void(qsizetype index)>;
    qint64 addItemsObserver(ItemsObserver observer);
    void removeItemsObserver(qint64 token);
    // When the record limits the number of items (a maximum above 0), removes items from the end.
    void adjustNumberOfItems();
    // Whether the very item object is among the items; constant time (the records ask on every save).
    bool containsItem(const VLFeedItem *item) const { return m_itemSet.contains(item); }
    // The first item with the GUID; none for an empty GUID. Answered from a table (see m_itemIndex).
    std::shared_ptr<VLFeedItem> itemWithGUID(const QString &guid) const;
    // The items for which VLFeedItem::containsString holds, in item order.
    QList<std::shared_ptr<VLFeedItem>> itemsContainingString(const QString &string) const;
    // Sorts the items in place by an order in the stored form of VLItemSortDescriptors, keeping the order
    // of items it cannot tell apart; observers see one change of the whole list. Registers no undo and
    // saves nothing: the caller decides.
    void reorderItemsWithSortDescriptors(const QString &sortDescriptors);

    // --- Drafts: unsaved edits of items, one file each in the library folder's "Drafts".
    const QList<std::shared_ptr<VLFeedItem>> &drafts() const { return m_drafts; }
    qsizetype countOfDrafts() const { return m_drafts.size(); }
    std::shared_ptr<VLFeedItem> objectInDraftsAtIndex(qsizetype index) const { return m_drafts.at(index); }
    // Writes the draft's file only while undoing (the item editor writes them otherwise).
    void insertObjectInDraftsAtIndex(const std::shared_ptr<VLFeedItem> &draft, qsizetype index);
    // Deletes the draft's file under coordination with the feed as presenter.
    void removeObjectFromDraftsAtIndex(qsizetype index);
    void replaceObjectInDraftsAtIndex(qsizetype index, const std::shared_ptr<VLFeedItem> &draft);
    void addDraft(const std::shared_ptr<VLFeedItem> &draft);
    void removeDraft(const std::shared_ptr<VLFeedItem> &item);
    void replaceDraft(const std::shared_ptr<VLFeedItem> &draft);
    // The item itself when it is a draft, else the first draft with its (non-empty) GUID.
    std::shared_ptr<VLFeedItem> existingDraftForItem(const std::shared_ptr<VLFeedItem> &item) const;
    bool containsDraftForItem(const std::shared_ptr<VLFeedItem> &item) const;
    std::shared_ptr<VLFeedItem> draftWithIdentifier(const QString &guid) const;

    // --- The feed-wide vocabulary of item categories; items hold the same objects. A channel list (see
    // above) whose elements keep no feed link.
    const QList<std::shared_ptr<VLCategory>> &itemCategories() const { return m_itemCategories; }
    qsizetype countOfItemCategories() const { return m_itemCategories.size(); }
    std::shared_ptr<VLCategory> objectInItemCategoriesAtIndex(qsizetype index) const
    {
        return m_itemCategories.at(index);
    }
    void insertObjectInItemCategoriesAtIndex(const std::shared_ptr<VLCategory> &category, qsizetype index);
    void removeObjectFromItemCategoriesAtIndex(qsizetype index);
    void addItemCategory(const std::shared_ptr<VLCategory> &category);
    // The very object; one not listed is ignored.
    void removeItemCategory(const std::shared_ptr<VLCategory> &category);
    // Removes those of the categories that are listed (the very objects), without undo or rewrite: the Item
    // Categories window has taken them off the items and saved before, and clears the history after.
    void removeItemCategories(const QList<std::shared_ptr<VLCategory>> &categories);
    // The first with the name. Both lookups answer from tables (see m_itemCategoryIndex).
    std::shared_ptr<VLCategory> itemCategoryWithName(const QString &name) const;
    // The first with both the name and the domain (an empty domain matches only an empty one).
    std::shared_ptr<VLCategory> itemCategoryWithName(const QString &name, const QString &domain) const;
    // The items that hold the very category object, in item order.
    QList<std::shared_ptr<VLFeedItem>> itemsWithCategory(const std::shared_ptr<VLCategory> &category) const;
    void removeAllItemCategories();

    // --- Validation into the error dictionaries the windows read. Validation never refuses anything:
    // every fault is an entry in a dictionary.
    // Revalidates the channel, the extension values, the record and every item; posts
    // VLFeedDidCheckValidationNotification.
    bool validate();
    // The channel checks, added to the dictionary; NO when it added anything.
    bool isValid(VLValidationErrors &errors);
    // Validators of the bound text fields: YES for a non-empty title or description and for any link;
    // otherwise NO with a 20002 error, built only when the caller asks for one.
    static bool validateTitle(const QString &title, VLError *error);
    static bool validateDescriptionText(const QString &descriptionText, VLError *error);
    static bool validateLink(const QUrl &link, VLError *error);
    // Observers of the two validation flags, called with "hasValidationErrors" each time validate has
    // refreshed the channel's stores and with "itemsHaveValidationErrors" each time it has refreshed
    // itemErrors. Answers the token that removes the observer; an observer may remove itself while called.
    using ValidationObserver = std::function<void(const QString &key)>;
    qint64 addValidationObserver(ValidationObserver observer);
    void removeValidationObserver(qint64 token);
    const VLValidationErrors &channelErrors() const { return m_channelErrors; }
    // Keyed by item number; every error rewritten as "Item %ld: %@".
    const QMap<qsizetype, VLValidationErrors> &itemErrors() const { return m_itemErrors; }
    // The rewrite of an item's dictionary for itemErrors: every error, at any depth, described as
    // "Item %ld: %@" with its plain description kept under VLFeedOriginalErrorDescription.
    static void prefixErrorsWithItemNumber(VLValidationErrors &errors, qsizetype itemNumber);
    bool hasValidationErrors() const;
    bool itemsHaveValidationErrors() const { return !m_itemErrors.isEmpty(); }

    // --- Publication counts of the items, from their records' statuses (which a loaded feed computes
    // afresh). An unloaded feed counts as having no items, whatever its records stored: 0 and false.
    // Items waiting to be published: status 1 (needs publishing) or 2 (scheduled); drafts do not count.
    qsizetype unpublishedItemCount() const;
    // Whether any item is scheduled (status 2).
    bool hasScheduledItems() const;

    // --- The numbers a new podcast episode takes. The season: the highest season any item has (0 without
    // items), at least 1 for a serial podcast. The episode: the highest episode number among the items of
    // that season, 0 when none has one.
    qint64 currentPodcastSeason() const;
    qint64 currentPodcastEpisode() const;
    // The record's source URL for podcast applications: a leading "http://" becomes "itpc://", any other
    // address stays as it is; none without a source URL.
    QUrl podcastSubscribeURL() const;

    // --- The item pasteboard. Besides the program's own type (VLFeedItem::pboardType) items travel as RSS
    // items: a property list of one dictionary per item under RSSItemPboardType, the MIME type
    // "application/x-velmor-rss-items" (VLPasteboardTypes).
    static QString RSSItemPboardType();
    // One dictionary per item, in the given order: "rssItemTitle", "rssItemLink" (the feed's link for an
    // item without one), "rssItemDescription", "sourceName" (the feed's title) and "sourceHomeURL" (the
    // feed's link); a key without a value is left out.
    QVariantList prepareItemsForPasteboard(const QList<std::shared_ptr<VLFeedItem>> &items) const;
    // Puts those dictionaries on the pasteboard as a binary property list under RSSItemPboardType.
    void writeItemsToPasteboard(const QList<std::shared_ptr<VLFeedItem>> &items, QMimeData &pasteboard) const;
    // Adds one new item (without template defaults) per RSS item dictionary on the pasteboard, in order,
    // each at the front, dated now when the record updates item dates; the feed file is written once.
    // Data from any program: what is no property list adds nothing, a value that is not text is taken as
    // none. Answers how many items were added.
    qsizetype importItemsFromPasteboard(const QMimeData &pasteboard);

    // --- The feed file.
    // Reads the feed file once through the XML file manager, validates and posts VLFeedDidLoadNotification;
    // the original-file-missing error when it is not there.
    bool loadData(VLError *error);
    // Rewrites the feed file of a loaded feed and validates; YES without writing for an unloaded one.
    bool saveData(VLError *error);
    // saveData with an alert on failure.
    bool save();
    // The feed file, then the record and every item record under one coordinated write; an alert on
    // failure.
    bool saveEntireFeed();
    // Replaces the channel and the items with downloaded data ("application/rss+xml", "text/xml",
    // "application/atom+xml"), keeping item records by GUID; on failure the feed is read again from its
    // file. Empties the undo history.
    bool reloadFromData(const QByteArray &data, const QString &type, VLError *error);
    // Channel values by element name for names without a property ("description", Dublin Core names);
    // anything else is accepted without effect.
    void setValueForUndefinedKey(const QString &key, const QVariant &value);
    // Marks the upload records for the next publish (only those whose file exists, when asked).
    void resetFileUploadsIgnoringMissingFiles(bool ignoreMissingFiles);
    void removeAllFileUploads();
    // Every item's record into the feed record's list, in item order.
    void gatherItemAttributes();
    // Each listed record to the item with its GUID; records no item claims lose their files.
    void distributeItemAttributes();

    // Writes the feed document at the URL: the library folder, "feed.xml", the records of the feed's
    // servers and ping services, and its item template when that is a library template. The first failing
    // step ends the write; what it wrote stays.
    bool writeSelfContainedFeedToURL(const QUrl &url, VLError *error);
    // Makes a new feed of the folder from a feed document, taking into the open library the servers, ping
    // services and template it carries unless the library has them (by identifier); a server of another
    // protocol comes in under a new identifier. A failure leaves the library and the folder as they were.
    static std::shared_ptr<VLFeed> importSelfContainedFeedFromURL(const QUrl &url,
                                                                  const std::shared_ptr<VLFolder> &folder,
                                                                  VLError *error);

    // The library folder; none while the identifier is not a well-formed UUID string, so that an identifier
    // from another computer never names a path of its choosing.
    QUrl libraryFileURL() const override;
    // The library folder, and its "Item Attributes" folder, of a feed with the identifier (a UUID string).
    static QString libraryFolderPath(const QString &identifier);
    static QString itemRecordsFolderPath(const QString &identifier);
    // The library folder's "Drafts", created with its parents when missing.
    QUrl draftsFolderURL() const;
    // Writes the library folder at the URL: "Feed Attributes", "iTunes Attributes", every listed item
    // record and every draft. Deletes nothing.
    bool writeToURL(const QUrl &url, VLError *error) override;
    // Reads the library folder at the URL into the feed (record, iTunes values, item records, drafts) and
    // gives it a new XML file manager; NO only when the feed is left without a record or iTunes values.
    bool readFromURL(const QUrl &url, VLError *error) override;
    // The records of the library folder are written apart from the feed: a change of any of them leaves
    // the folder older than the feed.
    bool hasUnwrittenChanges() override;

    // Drafts that another process writes or deletes in the library folder.
    bool presentsSubitems() const override { return true; }
    void presentedSubitemDidChangeAtURL(const QUrl &url) override;
    void presentedSubitemDidAppearAtURL(const QUrl &url) override;
    void
    accommodatePresentedSubitemDeletionAtURL(const QUrl &url,
                                             const std::function<void(const VLError &)> &completion) override;

    // The feed node of the folder tree: the kept keys with "folderItemType", "identifier", "title", "link",
    // "descriptionText" and "filename".
    QVariantMap propertyListRepresentation() const override;
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLFeed() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;
    // An old library's feed, after the feed's own init: only library-side values, since the channel and
    // items come from the feed file.
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;
    // The readers trust the lookup tables' misses while they fill the feed (see m_lookupMissesTrusted).
    friend class VLFeedReadScope;

    // Steps 1 to 3 of every undoable setter: unless the value counts as equal, registers the setter with the
    // current value as inverse, names the action and stores the value. Answers whether it stored.
    template <typename T, typename Setter>
    bool changeValue(T VLFeed::*field, Setter setter, const T &value, const char *actionName);
    void registerUndo(std::function<void(VLFeed &)> inverse, const char *actionName);
    void saveFeedFile();
    // The walk of the enclosure URL updates: an item with an upload record takes its URL from it, any other
    // URL the rewrite's answer unless that is none; then one rewrite of the feed file.
    void rewriteEnclosureURLs(const std::function<QUrl(const QUrl &)> &rewrite);
    void takeImage(const std::shared_ptr<VLFeedImage> &image);
    void takeCloud(const std::shared_ptr<VLFeedCloud> &cloud);
    void makeFeedXMLFileManager();
    // Every feed follows changes of its item template made elsewhere (the template editor, another feed):
    // those of its own template object, or of the library's default template while it has none.
    void itemTemplateDidChange(const VLNotification &notification);
    // The template as one this feed may change: its own (type 0) as it is, else a new copy of type 0 of
    // it, or of the library's default template for none; the record does not hold a copy yet.
    std::shared_ptr<VLTemplate> editableItemTemplate(const std::shared_ptr<VLTemplate> &itemTemplate) const;
    // Applies the change to the editable template, stores a copy in the record and posts
    // VLItemTemplateDidChangeNotification (VLEditor: this feed).
    void changeOwnItemTemplate(const std::function<void(VLTemplate &)> &change);
    // The copy's part of the items and item categories.
    void copyItemsFrom(const VLFeed &source);
    // The lookup tables (see m_itemIndex): built whole, or kept up by one append.
    void buildItemIndex() const;
    void buildItemCategoryIndex() const;
    void indexAppendedItem() const;
    void indexAppendedItemCategory() const;
    void notifyItemsObservers(qsizetype index);
    void announceValidationChange(const QString &key);
    // The index operations shared by the channel lists (see VLFeedChannelLists.cpp).
    template <typename T>
    void insertInChannelList(ChannelList list, QList<std::shared_ptr<T>> VLFeed::*elements,
                             const std::shared_ptr<T> &element, qsizetype index);
    template <typename T>
    void removeFromChannelList(ChannelList list, QList<std::shared_ptr<T>> VLFeed::*elements,
                               qsizetype index);
    template <typename T>
    void emptyChannelList(ChannelList list, QList<std::shared_ptr<T>> VLFeed::*elements);
    // Keeps the item-category tables up and tells the list's observers.
    void channelListDidChange(ChannelList list, ListChange change, const QList<qsizetype> &indexes);
    // The common steps of the switch setters: unless the switch has the value, registers the setter with the
    // current value as inverse and stores. Answers whether it stored.
    bool changeSwitch(bool VLFeed::*field, void (VLFeed::*setter)(bool), bool use);

    QString m_title;
    QUrl m_link;
    QString m_descriptionText;
    QString m_version;
    std::shared_ptr<VLFeedLanguage> m_language;
    QString m_copyright;
    QString m_managingEditor;
    QString m_webMaster;
    QString m_docs;
    QDateTime m_pubDate;
    QDateTime m_lastBuildDate;
    qint64 m_ttl = 0;
    std::shared_ptr<VLFeedImage> m_image;
    std::shared_ptr<VLFeedCloud> m_cloud;
    bool m_useiTunesExtension = false;
    std::shared_ptr<VLiTunesChannelAttributes> m_iTunesAttributes;
    bool m_useSparkleExtension = false;
    bool m_useDublinCoreExtension = false;
    bool m_useMediaExtension = false;
    bool m_useFlattrExtension = false;
    std::shared_ptr<VLFlattrFeedAttributes> m_flattrAttributes;
    QList<std::shared_ptr<VLXMLStylesheet>> m_stylesheets;
    QList<std::shared_ptr<VLCategory>> m_categories;
    QList<std::shared_ptr<VLFeedSkipHour>> m_skipHours;
    QList<std::shared_ptr<VLFeedSkipDay>> m_skipDays;
    bool m_isLoaded = false;
    std::shared_ptr<VLFeedAttributes> m_feedAttributes;
    QDateTime m_lastDateXMLFileChanged;
    std::shared_ptr<VLFeedXMLFileManager> m_feedXMLFileManager;
    QList<std::shared_ptr<VLFeedItem>> m_items;
    QSet<const VLFeedItem *> m_itemSet; // the objects of m_items, kept in step by every list change
    VLObserverList<qsizetype> m_itemsObservers;
    VLObserverList<ChannelList, ListChange, QList<qsizetype>> m_channelListObservers;
    // Lookup tables for itemWithGUID and itemCategoryWithName, so that reading 20,000 items is not
    // quadratic. Built on first use; an append adds to them, any other list change drops them. A GUID,
    // name or domain can also change on the object itself, which the feed does not hear of: every hit is
    // checked against the object (a stale table is rebuilt), and a miss is taken as final only while
    // m_lookupMissesTrusted (the reader filling a new feed, when nothing else renames); otherwise the
    // table is rebuilt and asked once more.
    struct ItemIndex
    {
        bool isBuilt = false;
        QHash<QString, qsizetype> byGUID; // the first item of each GUID
    };
    struct ItemCategoryIndex
    {
        bool isBuilt = false;
        QHash<QString, qsizetype> byName;
        QHash<std::pair<QString, QString>, qsizetype> byNameAndDomain;
    };
    mutable ItemIndex m_itemIndex;
    mutable ItemCategoryIndex m_itemCategoryIndex;
    bool m_lookupMissesTrusted = false;
    QList<std::shared_ptr<VLFeedItem>> m_drafts;
    QList<std::shared_ptr<VLCategory>> m_itemCategories;
    VLValidationErrors m_channelErrors;
    QMap<qsizetype, VLValidationErrors> m_itemErrors;
    VLObserverList<QString> m_validationObservers;
    quint64 m_itemTemplateObserver = 0;
};
