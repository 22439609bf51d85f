#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLValidationErrors.h"
#include "platform/VLObserverList.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

class VLFeed;
class VLFeedItemAttributes;
class VLPingService;
class VLPreviewStyle;
class VLServer;
class VLSparkleSettings;
class VLTemplate;
class VLTwitterSettings;
class VLWeblog;

// Posted with the feed as sender unless said otherwise.
inline const QString VLFeedEditorTextFormatDidChangeNotification =
    QStringLiteral("VLFeedEditorTextFormatDidChangeNotification");
// User-info key of VLFeedEditorTextFormatDidChangeNotification: the effective format before the change.
inline const QString VLOldEditorTextFormat = QStringLiteral("VLOldEditorTextFormat");
// Sender: the per-feed record, not the feed.
inline const QString VLFeedItemTemplateDidChangeNotification =
    QStringLiteral("VLFeedItemTemplateDidChangeNotification");
inline const QString VLFeedPublishFutureItemsDidChangeNotification =
    QStringLiteral("VLFeedPublishFutureItemsDidChangeNotification");
inline const QString VLFeedPublishStatusSettingsDidChangeNotification =
    QStringLiteral("VLFeedPublishStatusSettingsDidChangeNotification");
inline const QString VLFeedShowPreviewSettingDidChangeNotification =
    QStringLiteral("VLFeedShowPreviewSettingDidChangeNotification");
inline const QString VLFeedShowThumbnailsSettingDidChangeNotification =
    QStringLiteral("VLFeedShowThumbnailsSettingDidChangeNotification");
inline const QString VLFeedWeblogDidChangeNotification = QStringLiteral("VLFeedWeblogDidChangeNotification");
inline const QString VLFeedServerDidChangeNotification = QStringLiteral("VLFeedServerDidChangeNotification");

// The per-feed record: the feed's settings that never enter its RSS file. Stored as "Feed Attributes" in
// the feed's library folder, with exactly the keys of its key table plus the relations: servers, weblog,
// ping services and library templates by libraryObjectIdentifier (found again in the open library when
// the record is read), the feed's own template and the Sparkle and Twitter settings whole.
//
// The setters that the user reaches are undoable on the library manager's undo manager and report the
// change, which has the record's file written. Main thread only.
class VLFeedAttributes : public VLLibraryObject
{
public:
    // The stored editor text format that stands for the user default DefaultEditorTextFormat.
    static constexpr quint64 FollowsDefaultEditorTextFormat = 9999;
    // Editor text formats: HTML, plain text with paragraphs, Markdown.
    enum EditorTextFormat : quint64 { HTMLFormat = 0, PlainTextFormat = 1, MarkdownFormat = 2 };
    // User defaults read by the record.
    static const QString DefaultEditorTextFormatKey;
    static const QString ShowPublishConfirmationKey;
    static const QString DefaultPublishFutureItemsActionKey;

    // A copy for a duplicated feed: a new record given the copied settings through the setters (so undoable
    // ones register their inverses). Name, file name, weblog, ping services, warnings, dates, script and
    // the redirect switches that follow the feed stay the new record's defaults.
    std::shared_ptr<VLFeedAttributes> copy() const;

    ~VLFeedAttributes() override;

    // The owning feed; set by the feed, not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed);

    // The display name; none while it equals the channel title. Not undoable (the feed's setName is).
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    // For the feed's decoding from an old library: the name alone, told to no one.
    void storeDecodedName(const QString &name) { m_name = name; }
    // For an old library's upgrade: the images and enclosures paths become the default paths of the
    // default images and enclosures servers (none without one), told to no one.
    void storeDefaultUploadPaths();
    // The feed file's name in its folder's directory. Another name than the stored one renames the file in
    // the library tree and, for a linked feed, the feed file the link leads to in its own directory (the
    // link then leads to it under its new name); a failure is shown in an alert (only logged while the
    // record is updated from another computer's data) and keeps the stored name. The first name only
    // stores; a change reports itself, without undo.
    const QString &filename() const { return m_filename; }
    void setFilename(const QString &filename);
    // Stores the name and nothing else: the file is put in place apart (an imported feed document).
    void setFilenameWithoutRename(const QString &filename) { m_filename = filename; }
    // The check before setFilename: YES for the stored name; NO with a "Feed" 20001 error for an empty
    // name, one that is not a single path component, and one another entry of the file's directory (or of
    // the link target's) has, ignoring letter case and Unicode form.
    bool validateFilename(const QString &filename, VLError *error) const;
    const QUrl &sourceURL() const { return m_sourceURL; }
    void setSourceURL(const QUrl &url);

    bool autoUpdatePubDate() const { return m_autoUpdatePubDate; }
    void setAutoUpdatePubDate(bool value);
    bool autoUpdateLastBuildDate() const { return m_autoUpdateLastBuildDate; }
    void setAutoUpdateLastBuildDate(bool value);
    bool autoUpdateItemPubDates() const { return m_autoUpdateItemPubDates; }
    void setAutoUpdateItemPubDates(bool value);
    bool limitNumberOfItems() const { return m_limitNumberOfItems; }
    void setLimitNumberOfItems(bool value);
    // 0 or less: no limit.
    qint64 maxNumberOfItems() const { return m_maxNumberOfItems; }
    void setMaxNumberOfItems(qint64 value);
    bool enablePodTrac() const { return m_enablePodTrac; }
    void setEnablePodTrac(bool value);

    // The stored format, FollowsDefaultEditorTextFormat included. The setter posts
    // VLFeedEditorTextFormatDidChangeNotification with the former effective format; not undoable.
    quint64 editorTextFormat() const { return m_editorTextFormat; }
    void setEditorTextFormat(quint64 format);
    // The stored format, or the user default when the record follows it (an absent default reads 0).
    quint64 effectiveEditorTextFormat() const;
    // Stores FollowsDefaultEditorTextFormat when the format is the user default's, so the feed keeps
    // following it.
    void setEffectiveEditorTextFormat(quint64 format);

    bool warnWhenItemTitleEmpty() const { return m_warnWhenItemTitleEmpty; }
    void setWarnWhenItemTitleEmpty(bool value);
    bool warnWhenItemLinkEmpty() const { return m_warnWhenItemLinkEmpty; }
    void setWarnWhenItemLinkEmpty(bool value);
    bool warnWhenItemDescriptionEmpty() const { return m_warnWhenItemDescriptionEmpty; }
    void setWarnWhenItemDescriptionEmpty(bool value);
    // Not undoable; each posts its notification.
    bool showItemThumbnails() const { return m_showItemThumbnails; }
    void setShowItemThumbnails(bool value);
    bool showItemPreviewInList() const { return m_showItemPreviewInList; }
    void setShowItemPreviewInList(bool value);

    // A template of the library, or the feed's own (kind 0) that lives only in this record; none means the
    // library's default template. The setter hands the template's feed settings to the feed and posts
    // VLFeedItemTemplateDidChangeNotification; not undoable.
    const std::shared_ptr<VLTemplate> &itemTemplate() const { return m_itemTemplate; }
    void setItemTemplate(std::shared_ptr<VLTemplate> itemTemplate);

    // Free-form view state of the windows. The setter replaces the entries and reports nothing.
    const QVariantMap &otherViewSettings() const { return m_otherViewSettings; }
    void setOtherViewSettings(const QVariantMap &settings) { m_otherViewSettings = settings; }

    // The style the feed's items are previewed in: the chosen one, else the default style. Not stored.
    std::shared_ptr<VLPreviewStyle> previewStyle() const;
    void setPreviewStyle(std::shared_ptr<VLPreviewStyle> style) { m_previewStyle = std::move(style); }

    // The enclosure redirects: the PodTrac prefix (enablePodTrac) and the feed's own redirect URL, put in
    // front of the URL with or without its scheme. Setting them rewrites no URL, but for the scheme switch:
    // while redirecting through a URL it takes the redirect off every enclosure URL and puts it on again
    // in the new form (one write of the feed file). It and the https switch validate the feed after.
    bool redirectEnclosureURLs() const { return m_redirectEnclosureURLs; }
    void setRedirectEnclosureURLs(bool value);
    const QUrl &enclosuresRedirectURL() const { return m_enclosuresRedirectURL; }
    void setEnclosuresRedirectURL(const QUrl &url);
    bool allowHTTPSEnclosureURLs() const { return m_allowHTTPSEnclosureURLs; }
    void setAllowHTTPSEnclosureURLs(bool value);
    bool includeSchemeInRedirectedURLs() const { return m_includeSchemeInRedirectedURLs; }
    void setIncludeSchemeInRedirectedURLs(bool value);
    // The checks the editing controls run before those setters; they always pass. They ask the user
    // (VLAlert) and rewrite the enclosure URLs of the items in the feed as if the proposed value were in
    // force; that rewrite is undone in the same step as the setter that follows. "Cancel" turns the
    // proposed value into the stored one, so that nothing changes.
    bool validateEnablePodTrac(bool &value, VLError *error);
    bool validateRedirectEnclosureURLs(bool &value, VLError *error);
    bool validateEnclosuresRedirectURL(QUrl &url, VLError *error);
    // "Example: <address>" of an enclosure "example.mp3" beside the channel link behind the redirect URL
    // (a placeholder while none is set); null while not redirecting.
    QString exampleRedirectURLString() const;

    // Publishing locations. Records of the library, referred to, not owned. Setting a server fills in its
    // default folders; the feed server's setter posts VLFeedServerDidChangeNotification.
    const std::shared_ptr<VLServer> &server() const { return m_server; }
    void setServer(std::shared_ptr<VLServer> server);
    const QString &serverPath() const { return m_serverPath; }
    void setServerPath(const QString &path);
    const QString &serverFilename() const { return m_serverFilename; }
    void setServerFilename(const QString &filename);
    // None: images go to the feed server.
    const std::shared_ptr<VLServer> &imagesServer() const { return m_imagesServer; }
    void setImagesServer(std::shared_ptr<VLServer> server);
    const QString &imagesPath() const { return m_imagesPath; }
    void setImagesPath(const QString &path);
    // None: enclosures go to the feed server.
    const std::shared_ptr<VLServer> &enclosuresServer() const { return m_enclosuresServer; }
    void setEnclosuresServer(std::shared_ptr<VLServer> server);
    const QString &enclosuresPath() const { return m_enclosuresPath; }
    void setEnclosuresPath(const QString &path);
    // The address of the published feed file: the server's web address with serverPath and serverFilename
    // (each when not empty) joined to its path, or to "/"; null without a server or a web address.
    QString feedURLPreview() const;
    // The folders' addresses, ending in "/": the web address of the server that applies with the folder
    // (when not empty) joined to its path, runs of "/" made one; null without a server or a web address.
    QString imagesPathURLPreview() const;
    QString enclosuresPathURLPreview() const;
    // The address of a folder on the server, as the two above; null without a server or a web address.
    static QString folderURLPreview(const std::shared_ptr<VLServer> &server, const QString &folder);
    // The server images (enclosures) go to: their own, else the feed server.
    std::shared_ptr<VLServer> defaultImagesServer() const;
    std::shared_ptr<VLServer> defaultEnclosuresServer() const;
    // The checks before the server setters; they always pass. A separate server is never the feed server
    // itself: a proposed feed server that is the images or enclosures server clears that one, and a
    // proposed images or enclosures server that is the feed server becomes none.
    bool validateServer(std::shared_ptr<VLServer> &server, VLError *error);
    bool validateImagesServer(std::shared_ptr<VLServer> &server, VLError *error);
    bool validateEnclosuresServer(std::shared_ptr<VLServer> &server, VLError *error);

    // Observers of the values worked out from the settings, called with the value's key
    // ("feedURLPreview", "imagesPathURLPreview", "enclosuresPathURLPreview", "defaultImagesServer",
    // "defaultEnclosuresServer", "exampleRedirectURLString", "absoluteFilename", "publishFutureItemsAction")
    // whenever a setting it depends on changed. The answer is the token that removes the observer.
    using DerivedValueObserver = std::function<void(const QString &key)>;
    qint64 addDerivedValueObserver(DerivedValueObserver observer);
    void removeDerivedValueObserver(qint64 token);

    // Not undoable.
    const QDateTime &lastPublished() const { return m_lastPublished; }
    void setLastPublished(const QDateTime &date);
    const QDateTime &lastReloaded() const { return m_lastReloaded; }
    void setLastReloaded(const QDateTime &date);

    bool showPublishConfirmation() const { return m_showPublishConfirmation; }
    void setShowPublishConfirmation(bool value);
    bool updateSourceURLWhenPublishing() const { return m_updateSourceURLWhenPublishing; }
    void setUpdateSourceURLWhenPublishing(bool value);
    // What publishing does with items dated in the future: 0 write them all, 1 leave them out, 2 leave
    // them out and schedule a publish at their dates. Answers 0 while there is no server; the stored value
    // is kept (and written) and counts again once a server is set.
    qint32 publishFutureItemsAction() const;
    void setPublishFutureItemsAction(qint32 action);
    bool showItemPublicationStatus() const { return m_showItemPublicationStatus; }
    void setShowItemPublicationStatus(bool value);

    // A record of the library, referred to, not owned.
    const std::shared_ptr<VLWeblog> &weblog() const { return m_weblog; }
    void setWeblog(std::shared_ptr<VLWeblog> weblog);
    const QUrl &postPublishingScriptURL() const { return m_postPublishingScriptURL; }
    void setPostPublishingScriptURL(const QUrl &url);
    bool includeOrderTag() const { return m_includeOrderTag; }
    void setIncludeOrderTag(bool value);

    // The services pinged after each publish, in order; records of the library, referred to, not owned.
    // The index operations register their inverses; add and remove also name the action and report.
    const QList<std::shared_ptr<VLPingService>> &pingServices() const { return m_pingServices; }
    // Replaces the list; no undo, no change report.
    void setPingServices(const QList<std::shared_ptr<VLPingService>> &services) { m_pingServices = services; }
    qsizetype countOfPingServices() const { return m_pingServices.size(); }
    std::shared_ptr<VLPingService> objectInPingServicesAtIndex(qsizetype index) const
    {
        return m_pingServices.at(index);
    }
    void insertObjectInPingServicesAtIndex(const std::shared_ptr<VLPingService> &service, qsizetype index);
    void removeObjectFromPingServicesAtIndex(qsizetype index);
    void addPingService(const std::shared_ptr<VLPingService> &service);
    // Removes the first listed service equal to the given one (ping-service equality); none: nothing.
    void removePingService(const VLPingService &service);

    // Owned; each gets its back reference to the record, through which it reports its changes.
    const std::shared_ptr<VLSparkleSettings> &sparkleSettings() const { return m_sparkleSettings; }
    void setSparkleSettings(std::shared_ptr<VLSparkleSettings> settings);
    const std::shared_ptr<VLTwitterSettings> &twitterSettings() const { return m_twitterSettings; }
    void setTwitterSettings(std::shared_ptr<VLTwitterSettings> settings);

    // The records of the feed's items, in item order. The feed's list operations keep it in step with the
    // items, changing it in place; each record has a file of its own, never part of this record's file.
    const QList<std::shared_ptr<VLFeedItemAttributes>> &itemAttributes() const { return m_itemAttributes; }
    QList<std::shared_ptr<VLFeedItemAttributes>> &mutableItemAttributes() { return m_itemAttributes; }
    void setItemAttributes(QList<std::shared_ptr<VLFeedItemAttributes>> records)
    {
        m_itemAttributes = std::move(records);
    }

    // Validation errors of the sharing settings, read by the feed's error summary; validate empties them
    // and answers YES.
    const VLValidationErrors &sharingErrors() const { return m_sharingErrors; }
    bool validate()
    {
        m_sharingErrors.clear();
        return true;
    }

    // One of the record's flag or integer settings, named by its key, set through its setter from an item
    // template's feed settings. Any other key, or a value that is not a number, sets nothing: NO.
    bool takeTemplateFeedSetting(const QString &key, const QVariant &value);

    // "Feed Attributes" in the feed's library folder; none without a feed or a library folder.
    QUrl libraryFileURL() const override;

    QVariantMap propertyListRepresentation() const override;
    // Relations first, then the other keys: the stored paths take the place of the default folders that
    // the server setters fill in. An identifier that names nothing, or a value of the wrong type, gives
    // none. Registers no undo.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLFeedAttributes() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;
    // The record inside an old library's feed, after init: the archived values stored directly.
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    // The common shape of an undoable setter: compare, register the inverse, name the action, store,
    // report. Answers whether the value changed.
    template <typename V, typename Setter>
    bool setUndoably(V &field, const V &value, Setter setter, const char *actionName);
    void registerUndo(std::function<void(VLFeedAttributes &)> inverse);
    void setUndoActionName(const char *actionName);
    void postFeedNotification(const QString &name, const QVariantMap &userInfo = {});
    void readRelations(QVariantMap &dictionary);
    // Runs the rewrite of the feed's enclosure URLs and registers putting the former ones back.
    void rewriteEnclosureURLsUndoably(const std::function<void(VLFeed &)> &rewrite);
    // Tells the observers of the values that depend on the setting of the key.
    void didChangeKey(const QString &key);
    // Moves the feed's file (and a link's target) to the name; false when it did not (shown or logged).
    bool renameFeedFile(const QString &name);

    VLFeed *m_feed = nullptr;
    // The feed again, for the record file's presenter callbacks: they run off the main thread and may
    // overlap the feed's destruction there, so they reach the feed only through a reference they hold.
    mutable std::mutex m_feedReferenceMutex;
    std::weak_ptr<VLLibraryObject> m_feedReference;
    QString m_name;
    QString m_filename;
    QUrl m_sourceURL;
    bool m_autoUpdatePubDate = true;
    bool m_autoUpdateLastBuildDate = true;
    bool m_autoUpdateItemPubDates = true;
    bool m_limitNumberOfItems = false;
    qint64 m_maxNumberOfItems = 0;
    bool m_enablePodTrac = false;
    quint64 m_editorTextFormat = FollowsDefaultEditorTextFormat;
    bool m_warnWhenItemTitleEmpty = false;
    bool m_warnWhenItemLinkEmpty = false;
    bool m_warnWhenItemDescriptionEmpty = false;
    bool m_showItemThumbnails = true;
    bool m_showItemPreviewInList = true;
    std::shared_ptr<VLTemplate> m_itemTemplate;
    QVariantMap m_otherViewSettings;
    std::shared_ptr<VLPreviewStyle> m_previewStyle;
    bool m_redirectEnclosureURLs = false;
    QUrl m_enclosuresRedirectURL;
    bool m_allowHTTPSEnclosureURLs = true;
    bool m_includeSchemeInRedirectedURLs = false;
    std::shared_ptr<VLServer> m_server;
    QString m_serverPath;
    QString m_serverFilename;
    std::shared_ptr<VLServer> m_imagesServer;
    QString m_imagesPath;
    std::shared_ptr<VLServer> m_enclosuresServer;
    QString m_enclosuresPath;
    QDateTime m_lastPublished;
    QDateTime m_lastReloaded;
    bool m_showPublishConfirmation = false;
    bool m_updateSourceURLWhenPublishing = true;
    qint32 m_publishFutureItemsAction = 0;
    bool m_showItemPublicationStatus = true;
    std::shared_ptr<VLWeblog> m_weblog;
    QUrl m_postPublishingScriptURL;
    bool m_includeOrderTag = false;
    QList<std::shared_ptr<VLPingService>> m_pingServices;
    std::shared_ptr<VLSparkleSettings> m_sparkleSettings;
    std::shared_ptr<VLTwitterSettings> m_twitterSettings;
    QList<std::shared_ptr<VLFeedItemAttributes>> m_itemAttributes;
    VLValidationErrors m_sharingErrors;
    VLObserverList<QString> m_derivedValueObservers;
};
