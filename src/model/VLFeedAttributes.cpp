/*
 * Keeps the settings of one feed, from publishing folders and ping services to its template, and
 * turns them into a property list and back. Most setters go through setUndoably, which registers
 * the inverse, stores the value and reports the change; the server setters do the same by hand
 * because they also fill in folders. Notifications are posted for the owning feed, which setFeed
 * links. When a record is read, undo registration is paused, readRelations resolves the linked
 * objects, and the base class then receives the remaining plain values.
 */
#include "VLFeedAttributes.h"

#include "editing/VLPreviewStyle.h"
#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "model/VLURLExtensions.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPingService.h"
#include "servers/VLServer.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLWeblog.h"

#include <QCoreApplication>

#include <optional>

const QString VLFeedAttributes::DefaultEditorTextFormatKey = QStringLiteral("DefaultEditorTextFormat");
const QString VLFeedAttributes::ShowPublishConfirmationKey = QStringLiteral("VLShowPublishConfirmation");
const QString VLFeedAttributes::DefaultPublishFutureItemsActionKey =
    QStringLiteral("VLDefaultPublishFutureItemsAction");

namespace {

// Keys of the values that readRelations and propertyListRepresentation handle by hand, because
// they refer to other objects and have no entry in the propertyKeys table. They are stored names:
// with a changed text, existing records would read as having no such relation.
const QString ServerKey = QStringLiteral("server");
const QString ImagesServerKey = QStringLiteral("imagesServer");
const QString EnclosuresServerKey = QStringLiteral("enclosuresServer");
const QString WeblogKey = QStringLiteral("weblog");
const QString ItemTemplateKey = QStringLiteral("itemTemplate");
const QString SparkleSettingsKey = QStringLiteral("sparkleSettings");
const QString TwitterSettingsKey = QStringLiteral("twitterSettings");
const QString PingServicesKey = QStringLiteral("pingServices");

// A record of the library as the per-feed record stores it: its identifier, or null.
QVariant identifierValue(const std::shared_ptr<VLLibraryObject> &object)
{
    return object ? QVariant(object->libraryObjectIdentifier()) : VLPropertyList::null();
}

// Stores an object whole, for settings that belong to this record alone. A missing object is
// written as null, which readRelations sees as something other than a map and turns back into no
// settings.
QVariant propertyListValue(const std::shared_ptr<VLLibraryObject> &object)
{
    return object ? QVariant(object->propertyListRepresentation()) : VLPropertyList::null();
}

// The identifier a relation is stored as; empty for a value of any other kind.
QString identifierFrom(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Asks the user defaults on each call, so records that follow the default pick up a new one
// without being rewritten.
quint64 userDefaultEditorTextFormat()
{
    return quint64(
        VLUserDefaults::standardUserDefaults().integerForKey(VLFeedAttributes::DefaultEditorTextFormatKey));
}

// Without an undo manager nothing can be undone, so the answer is false and the server setters
// fill in their default folders.
bool isUndoing()
{
    const VLUndoManager *undoManager = VLLibraryManager::undoManager();
    return undoManager && undoManager->isUndoing();
}

// The comparison of the undoable setters: a missing new string or URL never counts as equal, so setting
// one always takes effect.
template <typename V> bool isSameAttributeValue(const V &stored, const V &value)
{
    // Null and empty strings differ here. Setting an empty but non-null string over a null one
    // counts as equal in Qt and changes nothing, while setting a null string goes through even
    // when the stored one is null. Shared pointers take the last branch and are equal only when
    // they point to the same object.
    if constexpr (std::is_same_v<V, QString>)
        return !value.isNull() && stored == value;
    else if constexpr (std::is_same_v<V, QUrl>)
        return !value.isEmpty() && stored == value;
    else
        return stored == value;
}

} // namespace

// The check against this matters because settings may meanwhile have been given to another record;
// their link to that record has to stay.
VLFeedAttributes::~VLFeedAttributes()
{
    // The settings may outlive the record in other hands; they must not report to a record that is gone.
    if (m_sparkleSettings && m_sparkleSettings->feedAttributes() == this)
        m_sparkleSettings->setFeedAttributes(nullptr);
    if (m_twitterSettings && m_twitterSettings->feedAttributes() == this)
        m_twitterSettings->setFeedAttributes(nullptr);
}

void VLFeedAttributes::init()
{
    // The base class is set up first. The two defaults go straight into the fields, so a new
    // record starts without undo steps for them, and it gets settings objects of its own that
    // already point back to it.
    VLLibraryObject::init();
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    m_showPublishConfirmation = defaults.boolForKey(ShowPublishConfirmationKey);
    m_publishFutureItemsAction = qint32(defaults.integerForKey(DefaultPublishFutureItemsActionKey));
    setSparkleSettings(VLLibraryObject::create<VLSparkleSettings>());
    setTwitterSettings(VLLibraryObject::create<VLTwitterSettings>());
}

std::shared_ptr<VLFeedAttributes> VLFeedAttributes::copy() const
{
    const auto copy = VLLibraryObject::create<VLFeedAttributes>();
    // These fields are assigned directly, which registers no undo step and reports no change. The
    // values further down go through their setters, and for the template and the settings objects
    // that also sets the link back to the copy.
    copy->m_autoUpdatePubDate = m_autoUpdatePubDate;
    copy->m_autoUpdateLastBuildDate = m_autoUpdateLastBuildDate;
    copy->m_autoUpdateItemPubDates = m_autoUpdateItemPubDates;
    copy->m_limitNumberOfItems = m_limitNumberOfItems;
    copy->m_maxNumberOfItems = m_maxNumberOfItems;
    copy->m_enablePodTrac = m_enablePodTrac;
    copy->m_redirectEnclosureURLs = m_redirectEnclosureURLs;
    copy->m_enclosuresRedirectURL = m_enclosuresRedirectURL;

    copy->setSourceURL(m_sourceURL);
    copy->setShowPublishConfirmation(m_showPublishConfirmation);
    copy->setUpdateSourceURLWhenPublishing(m_updateSourceURLWhenPublishing);
    copy->setShowItemPublicationStatus(m_showItemPublicationStatus);
    copy->setPublishFutureItemsAction(m_publishFutureItemsAction);
    // A template of the library is shared; the feed's own is the copy's own.
    if (m_itemTemplate)
        copy->setItemTemplate(m_itemTemplate->isGlobalTemplate() ? m_itemTemplate : m_itemTemplate->copy());
    copy->setOtherViewSettings(m_otherViewSettings);
    // The server has to come before its folders, because setServer fills in the server's default
    // paths. If the default is "feeds" and this record uses "news", the copy briefly holds "feeds"
    // and then gets "news"; in the opposite order it would end up with "feeds". The same holds for
    // the enclosures and images servers below.
    copy->setServer(m_server);
    copy->setServerPath(m_serverPath);
    copy->setServerFilename(m_serverFilename);
    copy->setEnclosuresServer(m_enclosuresServer);
    copy->setEnclosuresPath(m_enclosuresPath);
    copy->setImagesServer(m_imagesServer);
    copy->setImagesPath(m_imagesPath);
    // Copied, not shared, because a settings object points back to a single record. Handing over
    // the same object would make this record's settings report their changes to the copy.
    copy->setSparkleSettings(m_sparkleSettings ? m_sparkleSettings->copy() : nullptr);
    copy->setIncludeOrderTag(m_includeOrderTag);
    copy->setTwitterSettings(m_twitterSettings ? m_twitterSettings->copy() : nullptr);
    copy->setEditorTextFormat(m_editorTextFormat);
    copy->setShowItemThumbnails(m_showItemThumbnails);
    copy->setShowItemPreviewInList(m_showItemPreviewInList);
    return copy;
}

// Undo and notifications

void VLFeedAttributes::registerUndo(std::function<void(VLFeedAttributes &)> inverse)
{
    // Without an undo manager the change itself still takes place; it just cannot be undone.
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (!undoManager)
        return;
    // The step holds the record weakly, so the undo history does not keep a closed record alive,
    // and a step whose record is gone does nothing. The weak pointer is of the base type, hence
    // the cast back.
    undoManager->registerUndo([weakSelf = weak_from_this(), inverse = std::move(inverse)] {
        if (const auto self = weakSelf.lock())
            inverse(static_cast<VLFeedAttributes &>(*self));
    });
}

void VLFeedAttributes::setUndoActionName(const char *actionName)
{
    // The name is translated when the step is registered, in the context "VLFeedAttributes", so
    // the literals passed by the setters are the source texts of the translations.
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->setActionName(QCoreApplication::translate("VLFeedAttributes", actionName));
}

// Shared body of the undoable setters. It returns true only when the value was stored, so callers
// send their notifications for real changes alone. The setter passed in should be the calling one:
// undoing then runs through the same method, with the same side effects, and registers the
// opposite step in turn.
template <typename V, typename Setter>
bool VLFeedAttributes::setUndoably(V &field, const V &value, Setter setter, const char *actionName)
{
    if (isSameAttributeValue(field, value))
        return false;
    // The old value is captured before the field is overwritten. Going from 10 to 25 items
    // registers a call of the setter with 10; running that call stores 10 and registers one with
    // 25.
    registerUndo([setter, old = field](VLFeedAttributes &self) { (self.*setter)(old); });
    setUndoActionName(actionName);
    field = value;
    dataDidChange();
    return true;
}

void VLFeedAttributes::postFeedNotification(const QString &name, const QVariantMap &userInfo)
{
    // A record without a feed is still being made (read or copied); nobody can be watching its feed.
    if (m_feed)
        VLNotificationCenter::defaultCenter().postNotification(name, m_feed, userInfo);
}

// Settings

void VLFeedAttributes::setName(const QString &name)
{
    // The name changes without an undo step, and setting the same name again neither notifies nor
    // marks the record as changed.
    if (m_name == name)
        return;
    m_name = name;
    postFeedNotification(VLFeedNameDidChangeNotification);
    dataDidChange();
}

void VLFeedAttributes::setSourceURL(const QUrl &url)
{
    setUndoably(m_sourceURL, url, &VLFeedAttributes::setSourceURL, "Set Source URL");
}

void VLFeedAttributes::setAutoUpdatePubDate(bool value)
{
    setUndoably(m_autoUpdatePubDate, value, &VLFeedAttributes::setAutoUpdatePubDate,
                "Set Automatic Publication Date");
}

void VLFeedAttributes::setAutoUpdateLastBuildDate(bool value)
{
    setUndoably(m_autoUpdateLastBuildDate, value, &VLFeedAttributes::setAutoUpdateLastBuildDate,
                "Set Automatic Build Date");
}

void VLFeedAttributes::setAutoUpdateItemPubDates(bool value)
{
    setUndoably(m_autoUpdateItemPubDates, value, &VLFeedAttributes::setAutoUpdateItemPubDates,
                "Set Automatic Item Dates");
}

void VLFeedAttributes::setLimitNumberOfItems(bool value)
{
    setUndoably(m_limitNumberOfItems, value, &VLFeedAttributes::setLimitNumberOfItems,
                "Limit Number Of Items");
}

void VLFeedAttributes::setMaxNumberOfItems(qint64 value)
{
    setUndoably(m_maxNumberOfItems, value, &VLFeedAttributes::setMaxNumberOfItems,
                "Set Maximum Number Of Items");
}

void VLFeedAttributes::setEnablePodTrac(bool value)
{
    setUndoably(m_enablePodTrac, value, &VLFeedAttributes::setEnablePodTrac, "Enable PodTrac");
}

void VLFeedAttributes::setEditorTextFormat(quint64 format)
{
    if (m_editorTextFormat == format)
        return;
    // Read before the field changes, since observers are told the format that was in force and not
    // the stored marker. If the record followed a default of 2 and is now set to 3, the
    // notification carries 2.
    const quint64 oldEffectiveFormat = effectiveEditorTextFormat();
    m_editorTextFormat = format;
    dataDidChange();
    postFeedNotification(VLFeedEditorTextFormatDidChangeNotification,
                         {{VLOldEditorTextFormat, QVariant::fromValue(oldEffectiveFormat)}});
}

quint64 VLFeedAttributes::effectiveEditorTextFormat() const
{
    // The marker is resolved here and stays out of the result, so callers can use the returned
    // format directly.
    return m_editorTextFormat == FollowsDefaultEditorTextFormat ? userDefaultEditorTextFormat()
                                                                : m_editorTextFormat;
}

void VLFeedAttributes::setEffectiveEditorTextFormat(quint64 format)
{
    // A format equal to the current default is stored as the marker, not as its number. The record
    // then moves along when the user changes the default later, whereas a different format stays
    // fixed.
    setEditorTextFormat(format == userDefaultEditorTextFormat() ? FollowsDefaultEditorTextFormat : format);
    // Reports the change even when setEditorTextFormat returned early because the stored value was
    // already the same.
    dataDidChange();
}

void VLFeedAttributes::setWarnWhenItemTitleEmpty(bool value)
{
    setUndoably(m_warnWhenItemTitleEmpty, value, &VLFeedAttributes::setWarnWhenItemTitleEmpty,
                "Warn When Item Title Empty");
}

void VLFeedAttributes::setWarnWhenItemLinkEmpty(bool value)
{
    setUndoably(m_warnWhenItemLinkEmpty, value, &VLFeedAttributes::setWarnWhenItemLinkEmpty,
                "Warn When Item Link Empty");
}

void VLFeedAttributes::setWarnWhenItemDescriptionEmpty(bool value)
{
    setUndoably(m_warnWhenItemDescriptionEmpty, value, &VLFeedAttributes::setWarnWhenItemDescriptionEmpty,
                "Warn When Description Empty");
}

void VLFeedAttributes::setShowItemThumbnails(bool value)
{
    // The two list display options are changed without an undo step. The change is reported before
    // the notification goes out, and the field already holds the new value when observers read it.
    if (m_showItemThumbnails == value)
        return;
    m_showItemThumbnails = value;
    dataDidChange();
    postFeedNotification(VLFeedShowThumbnailsSettingDidChangeNotification);
}

void VLFeedAttributes::setShowItemPreviewInList(bool value)
{
    if (m_showItemPreviewInList == value)
        return;
    m_showItemPreviewInList = value;
    dataDidChange();
    postFeedNotification(VLFeedShowPreviewSettingDidChangeNotification);
}

void VLFeedAttributes::setItemTemplate(std::shared_ptr<VLTemplate> itemTemplate)
{
    // Compares the objects, not their contents: setting the template already in use does not make
    // the feed take its values again.
    if (m_itemTemplate == itemTemplate)
        return;
    m_itemTemplate = std::move(itemTemplate);
    if (m_itemTemplate)
        m_itemTemplate->setFeedAttributes(this);
    // Only a record attached to a feed passes the template's values on; a copy that has no feed
    // yet just keeps the link. Removing the template leaves the feed's present values as they are.
    if (m_feed && m_itemTemplate)
        m_feed->takeValuesFromTemplate(*m_itemTemplate);
    dataDidChange();
    // Posted with the record itself as sender, unlike the notifications sent through
    // postFeedNotification. Observers have to register for the record, and it goes out even while
    // there is no feed.
    VLNotificationCenter::defaultCenter().postNotification(VLFeedItemTemplateDidChangeNotification, this);
}

std::shared_ptr<VLPreviewStyle> VLFeedAttributes::previewStyle() const
{
    // Callers get the shared default style when none is set, while the field stays empty.
    return m_previewStyle ? m_previewStyle : VLPreviewStyle::defaultStyle();
}

void VLFeedAttributes::setRedirectEnclosureURLs(bool value)
{
    // The key change is announced only when a new value was stored, so setting the same value
    // twice does not set off observers again. The other setters of this form follow the same rule.
    if (setUndoably(m_redirectEnclosureURLs, value, &VLFeedAttributes::setRedirectEnclosureURLs,
                    "Redirect Enclosure URLs"))
        didChangeKey(QStringLiteral("redirectEnclosureURLs"));
}

void VLFeedAttributes::setEnclosuresRedirectURL(const QUrl &url)
{
    if (setUndoably(m_enclosuresRedirectURL, url, &VLFeedAttributes::setEnclosuresRedirectURL,
                    "Enclosure URL Redirect"))
        didChangeKey(QStringLiteral("enclosuresRedirectURL"));
}

void VLFeedAttributes::setAllowHTTPSEnclosureURLs(bool value)
{
    // Whether https enclosure URLs count as valid changes the feed's errors at once.
    if (setUndoably(m_allowHTTPSEnclosureURLs, value, &VLFeedAttributes::setAllowHTTPSEnclosureURLs,
                    "Allow HTTP Enclosures") &&
        m_feed)
        m_feed->validate();
}

void VLFeedAttributes::setIncludeSchemeInRedirectedURLs(bool value)
{
    // Checked up front, ahead of the check in setUndoably, because the code below would otherwise
    // rewrite the URLs and save the feed for an unchanged value.
    if (value == m_includeSchemeInRedirectedURLs)
        return;
    // Reading the record's file finds the URLs already in the form it describes.
    const bool rewrites =
        m_feed && !isBeingUpdated() && m_redirectEnclosureURLs && !m_enclosuresRedirectURL.isEmpty();
    {
        // Taking the old form off and putting the new one on is one change of the feed file.
        std::optional<VLFeedXMLFileManager::SaveSuspension> suspension;
        // The suspension exists only when URLs are rewritten and the feed has a file manager. It
        // is held in an optional so that it lasts to the closing brace and covers both passes over
        // the URLs.
        if (rewrites && m_feed->feedXMLFileManager())
            suspension.emplace(*m_feed->feedXMLFileManager());
        // Has to run while the flag still holds its old value, because the URLs in the feed carry
        // the old form. Once the flag has changed, the record would no longer describe what is to
        // be taken off.
        if (rewrites)
            m_feed->updateEnclosureURLsToRemoveRedirect(m_enclosuresRedirectURL);
        // The inverse is this whole method, so undoing the flag also converts the URLs back.
        setUndoably(m_includeSchemeInRedirectedURLs, value,
                    &VLFeedAttributes::setIncludeSchemeInRedirectedURLs, "Include Scheme in Redirects");
        if (rewrites)
            m_feed->updateEnclosureURLs();
    }
    // Saved only after the block above has ended and with it the suspension, so both passes reach
    // the file as one save. When nothing was rewritten, the feed is only validated against the new
    // flag.
    if (rewrites)
        m_feed->saveData(nullptr);
    else if (m_feed)
        m_feed->validate();
    didChangeKey(QStringLiteral("includeSchemeInRedirectedURLs"));
}

// Publishing locations

void VLFeedAttributes::setServer(std::shared_ptr<VLServer> server)
{
    // Choosing the server already in use returns here, which keeps folders the user has edited
    // from being reset to that server's defaults.
    if (m_server == server)
        return;
    // Registered by hand, not through setUndoably, because the folder setters below add steps and
    // names of their own. The former server is captured before the move replaces it.
    registerUndo([old = m_server](VLFeedAttributes &self) { self.setServer(old); });
    m_server = std::move(server);
    // Undoing restores the former folders through their own inverses; filling in defaults then would
    // overwrite them.
    if (!isUndoing()) {
        // The feed folder follows the new server at once. The images and enclosures folders follow
        // only where no separate server is chosen for them: with an images server set, imagesPath
        // describes a folder on that server and is left alone. Without a server the folders
        // concerned are emptied.
        setServerPath(m_server ? m_server->defaultFeedsPath() : QString());
        if (!m_imagesServer)
            setImagesPath(m_server ? m_server->defaultImagesPath() : QString());
        if (!m_enclosuresServer)
            setEnclosuresPath(m_server ? m_server->defaultEnclosuresPath() : QString());
    }
    dataDidChange();
    // Named last on purpose: the folder setters have each set a name, and the user would otherwise
    // be offered to undo "Set Enclosures Path" or the like instead of "Set Server".
    setUndoActionName("Set Server");
    didChangeKey(QStringLiteral("server"));
    postFeedNotification(VLFeedServerDidChangeNotification);
}

void VLFeedAttributes::setServerPath(const QString &path)
{
    if (setUndoably(m_serverPath, path, &VLFeedAttributes::setServerPath, "Set Server Path"))
        didChangeKey(QStringLiteral("serverPath"));
}

void VLFeedAttributes::setServerFilename(const QString &filename)
{
    if (setUndoably(m_serverFilename, filename, &VLFeedAttributes::setServerFilename, "Set Server File Name"))
        didChangeKey(QStringLiteral("serverFilename"));
}

void VLFeedAttributes::setImagesServer(std::shared_ptr<VLServer> server)
{
    if (m_imagesServer == server)
        return;
    registerUndo([old = m_imagesServer](VLFeedAttributes &self) { self.setImagesServer(old); });
    m_imagesServer = std::move(server);
    // A newly chosen server brings its own default folder, since the former path belonged to
    // another server. This comes before the action name is set, because setImagesPath sets one
    // too. setEnclosuresServer works in the same order.
    if (!isUndoing())
        setImagesPath(m_imagesServer ? m_imagesServer->defaultImagesPath() : QString());
    setUndoActionName("Set Images Server");
    dataDidChange();
    didChangeKey(QStringLiteral("imagesServer"));
}

void VLFeedAttributes::setImagesPath(const QString &path)
{
    if (setUndoably(m_imagesPath, path, &VLFeedAttributes::setImagesPath, "Set Images Path"))
        didChangeKey(QStringLiteral("imagesPath"));
}

void VLFeedAttributes::setEnclosuresServer(std::shared_ptr<VLServer> server)
{
    if (m_enclosuresServer == server)
        return;
    registerUndo([old = m_enclosuresServer](VLFeedAttributes &self) { self.setEnclosuresServer(old); });
    m_enclosuresServer = std::move(server);
    if (!isUndoing())
        setEnclosuresPath(m_enclosuresServer ? m_enclosuresServer->defaultEnclosuresPath() : QString());
    setUndoActionName("Set Enclosures Server");
    dataDidChange();
    didChangeKey(QStringLiteral("enclosuresServer"));
}

void VLFeedAttributes::setEnclosuresPath(const QString &path)
{
    if (setUndoably(m_enclosuresPath, path, &VLFeedAttributes::setEnclosuresPath, "Set Enclosures Path"))
        didChangeKey(QStringLiteral("enclosuresPath"));
}

// Publishing

void VLFeedAttributes::setLastPublished(const QDateTime &date)
{
    // The dates of publishing and reloading are recorded without undo steps, so undoing an edit
    // does not turn them back.
    if (m_lastPublished == date)
        return;
    m_lastPublished = date;
    dataDidChange();
}

void VLFeedAttributes::setLastReloaded(const QDateTime &date)
{
    if (m_lastReloaded == date)
        return;
    m_lastReloaded = date;
    dataDidChange();
}

void VLFeedAttributes::setShowPublishConfirmation(bool value)
{
    setUndoably(m_showPublishConfirmation, value, &VLFeedAttributes::setShowPublishConfirmation,
                "Set Show Publish Confirmation");
}

void VLFeedAttributes::setUpdateSourceURLWhenPublishing(bool value)
{
    setUndoably(m_updateSourceURLWhenPublishing, value, &VLFeedAttributes::setUpdateSourceURLWhenPublishing,
                "Set Update URL After Publish");
}

qint32 VLFeedAttributes::publishFutureItemsAction() const
{
    // Without a server the answer is 0, but the stored choice is kept. With 2 stored, removing the
    // server makes this return 0, and setting a server again brings back 2.
    return m_server ? m_publishFutureItemsAction : 0;
}

void VLFeedAttributes::setPublishFutureItemsAction(qint32 action)
{
    // Compares with the stored field and not with the getter, so a choice made while there is no
    // server is kept as well.
    if (setUndoably(m_publishFutureItemsAction, action, &VLFeedAttributes::setPublishFutureItemsAction,
                    "Set Publish Future Items Action"))
        postFeedNotification(VLFeedPublishFutureItemsDidChangeNotification);
}

void VLFeedAttributes::setShowItemPublicationStatus(bool value)
{
    if (setUndoably(m_showItemPublicationStatus, value, &VLFeedAttributes::setShowItemPublicationStatus,
                    "Set Item Publication Status"))
        postFeedNotification(VLFeedPublishStatusSettingsDidChangeNotification);
}

void VLFeedAttributes::setWeblog(std::shared_ptr<VLWeblog> weblog)
{
    if (setUndoably(m_weblog, weblog, &VLFeedAttributes::setWeblog, "Set Blog"))
        postFeedNotification(VLFeedWeblogDidChangeNotification);
}

void VLFeedAttributes::setPostPublishingScriptURL(const QUrl &url)
{
    setUndoably(m_postPublishingScriptURL, url, &VLFeedAttributes::setPostPublishingScriptURL, "Set Script");
}

void VLFeedAttributes::setIncludeOrderTag(bool value)
{
    setUndoably(m_includeOrderTag, value, &VLFeedAttributes::setIncludeOrderTag, "Set Include Order");
}

// Ping services

void VLFeedAttributes::insertObjectInPingServicesAtIndex(const std::shared_ptr<VLPingService> &service,
                                                         qsizetype index)
{
    // The inverses go by the service and clamp the index: the library may have changed the list since,
    // without undo, when it removed a service.
    registerUndo([service](VLFeedAttributes &self) {
        // The place is looked up when the step runs. A service that is no longer listed gives -1,
        // and the step then does nothing.
        const qsizetype at = self.m_pingServices.indexOf(service);
        if (at >= 0)
            self.removeObjectFromPingServicesAtIndex(at);
    });
    // The index may run from 0 to the size of the list; the size itself appends.
    m_pingServices.insert(index, service);
}

void VLFeedAttributes::removeObjectFromPingServicesAtIndex(qsizetype index)
{
    // Copied out of the list before the entry goes, so the undo step keeps the service alive and
    // can put the same object back. The index must be that of an existing entry.
    const std::shared_ptr<VLPingService> service = m_pingServices.at(index);
    registerUndo([service, index](VLFeedAttributes &self) {
        // If the service stood at index 3 and only one is left when the step runs, the smaller of
        // 3 and 1 is used and the service goes to the end.
        self.insertObjectInPingServicesAtIndex(service, std::min(index, self.countOfPingServices()));
    });
    m_pingServices.removeAt(index);
}

void VLFeedAttributes::addPingService(const std::shared_ptr<VLPingService> &service)
{
    insertObjectInPingServicesAtIndex(service, m_pingServices.size());
    if (!isUndoing())
        setUndoActionName("Add Ping Service");
    dataDidChange();
}

void VLFeedAttributes::removePingService(const VLPingService &service)
{
    // Matches by isEqual and not by address, so the caller may pass another object that stands for
    // the same service. If there is no match, no undo step is registered and no change reported.
    const auto found = std::find_if(
        m_pingServices.cbegin(), m_pingServices.cend(),
        [&service](const std::shared_ptr<VLPingService> &listed) { return listed->isEqual(service); });
    if (found == m_pingServices.cend())
        return;
    removeObjectFromPingServicesAtIndex(found - m_pingServices.cbegin());
    if (!isUndoing())
        setUndoActionName("Remove Ping Service");
    dataDidChange();
}

// Owned settings

void VLFeedAttributes::setSparkleSettings(std::shared_ptr<VLSparkleSettings> settings)
{
    // The outgoing settings are released only if they still point to this record. Setting the same
    // object again skips this, and null is accepted and leaves the record without settings.
    if (m_sparkleSettings && m_sparkleSettings != settings && m_sparkleSettings->feedAttributes() == this)
        m_sparkleSettings->setFeedAttributes(nullptr);
    m_sparkleSettings = std::move(settings);
    if (m_sparkleSettings)
        m_sparkleSettings->setFeedAttributes(this);
}

void VLFeedAttributes::setTwitterSettings(std::shared_ptr<VLTwitterSettings> settings)
{
    if (m_twitterSettings && m_twitterSettings != settings && m_twitterSettings->feedAttributes() == this)
        m_twitterSettings->setFeedAttributes(nullptr);
    m_twitterSettings = std::move(settings);
    // Given at once, not only when the record is read: the settings report their changes through it.
    if (m_twitterSettings)
        m_twitterSettings->setFeedAttributes(this);
}

bool VLFeedAttributes::takeTemplateFeedSetting(const QString &key, const QVariant &value)
{
    // Only the record's own flags and integers: never a relation, path, address or script, and never the
    // identity keys of the base table.
    const VLPropertyKey *property = propertyKeys().find(key);
    // The search also covers the base table, so the base class's app version key, which is no
    // setting of the feed, has to be refused by name. A key such as serverPath is known but holds
    // text, and is refused by its type.
    if (!property || key == LibraryObjectAppVersionKey ||
        (property->type != VLValueType::Boolean && property->type != VLValueType::Integer))
        return false;
    // The value must also fit the property's type; one that cannot be accepted leaves the record
    // untouched and gives false.
    const QVariant accepted = VLPropertyKeyTable::acceptedValue(property->type, value);
    if (!accepted.isValid())
        return false;
    // Goes through the property's ordinary setter, so a setting taken from a template is undoable
    // and announced just like one changed by the user.
    property->set(*this, accepted);
    return true;
}

// Storage

QString VLFeedAttributes::feedURLPreview() const
{
    // Without a server, or with one that has no web address, there is nothing to build on and the
    // preview is empty.
    const QUrl webAddress = m_server ? m_server->webAddress() : QUrl();
    if (webAddress.isEmpty())
        return {};
    // The folder comes first, then the file name, and the result is percent-encoded: a file called
    // "my feed.xml" shows as "my%20feed.xml".
    return VLURLExtensions::URLByAppendingPathComponents(webAddress, {m_serverPath, m_serverFilename})
        .toString(QUrl::FullyEncoded);
}

void VLFeedAttributes::setFeed(VLFeed *feed)
{
    // The feed is kept in two forms. The plain pointer serves the setters and notifications of
    // this record; the weak reference, guarded by the mutex, is the one libraryFileURL uses, so
    // that method does not touch the plain pointer.
    m_feed = feed;
    std::lock_guard lock(m_feedReferenceMutex);
    // The feed must already be owned by a shared pointer when it is linked. Otherwise the weak
    // reference stays empty and libraryFileURL has no folder to offer.
    m_feedReference = feed ? feed->weak_from_this() : std::weak_ptr<VLLibraryObject>();
}

QUrl VLFeedAttributes::libraryFileURL() const
{
    // Declared outside the locked block so that the feed is asked for its folder, and possibly
    // released, after the mutex is free. Holding it also keeps the feed alive during that call.
    std::shared_ptr<VLLibraryObject> owner;
    {
        std::lock_guard lock(m_feedReferenceMutex);
        owner = m_feedReference.lock();
    }
    const QUrl folder = owner ? static_cast<const VLFeed &>(*owner).libraryFileURL() : QUrl();
    // A record whose feed is gone or has no folder yet has no file of its own, and the empty URL
    // tells the caller so.
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(folder.toLocalFile() + u'/' + VLFeed::FeedAttributesFilename);
}

QVariantMap VLFeedAttributes::propertyListRepresentation() const
{
    // The base class supplies the first part of the dictionary; the relations are added here.
    // Linked library objects go in as identifiers, the record's own settings as whole
    // dictionaries.
    QVariantMap dictionary = VLLibraryObject::propertyListRepresentation();
    dictionary.insert(ServerKey, identifierValue(m_server));
    dictionary.insert(ImagesServerKey, identifierValue(m_imagesServer));
    dictionary.insert(EnclosuresServerKey, identifierValue(m_enclosuresServer));
    dictionary.insert(WeblogKey, identifierValue(m_weblog));
    dictionary.insert(SparkleSettingsKey, propertyListValue(m_sparkleSettings));
    dictionary.insert(TwitterSettingsKey, propertyListValue(m_twitterSettings));

    // The feed's own template lives only here, so it is stored whole; a library template by identifier.
    if (m_itemTemplate && m_itemTemplate->templateType() == VLTemplate::FeedTemplateType)
        dictionary.insert(ItemTemplateKey, m_itemTemplate->propertyListRepresentation());
    else
        dictionary.insert(ItemTemplateKey, identifierValue(m_itemTemplate));

    // An empty list is left out altogether. Reading treats the missing key as an empty list, so
    // the result is the same.
    if (!m_pingServices.isEmpty()) {
        QVariantList identifiers;
        identifiers.reserve(m_pingServices.size());
        for (const auto &service : m_pingServices)
            identifiers.append(service->libraryObjectIdentifier());
        dictionary.insert(PingServicesKey, identifiers);
    }
    return dictionary;
}

void VLFeedAttributes::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Reading restores a state; it is no step the user could undo.
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    // A working copy, because readRelations takes each key it handles out of the map. The base
    // class then sees only what is left.
    QVariantMap values = dictionary;
    // Relations come first because their setters fill in default folders. The stored paths are
    // still in the map handed to the base class afterwards, so a folder the user chose replaces
    // the default; the other way round, the default would replace it.
    readRelations(values);
    VLLibraryObject::setValuesFromPropertyListRepresentation(values);
}

void VLFeedAttributes::readRelations(QVariantMap &values)
{
    // The records referred to are found in the open library; without one, or when a record is not there,
    // the relation is none.
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    // The key is taken out of the map even when its value is unusable. A null, an unknown
    // identifier or a missing library gives no server, and the setters below then clear a server
    // the record had before.
    const auto serverFor = [&](const QString &key) -> std::shared_ptr<VLServer> {
        const QString identifier = identifierFrom(values.take(key));
        return library && !identifier.isEmpty() ? library->serverWithIdentifier(identifier) : nullptr;
    };
    setServer(serverFor(ServerKey));
    setImagesServer(serverFor(ImagesServerKey));
    setEnclosuresServer(serverFor(EnclosuresServerKey));

    const QString weblogIdentifier = identifierFrom(values.take(WeblogKey));
    setWeblog(library && !weblogIdentifier.isEmpty() ? library->weblogWithIdentifier(weblogIdentifier)
                                                     : nullptr);

    const QVariant itemTemplate = values.take(ItemTemplateKey);
    if (itemTemplate.typeId() == QMetaType::QVariantMap) {
        // Only the feed's own template is updated in place; a template of the library is never rewritten
        // from one feed's record.
        if (m_itemTemplate && !m_itemTemplate->isGlobalTemplate())
            m_itemTemplate->setValuesFromPropertyListRepresentation(itemTemplate.toMap());
        else
            setItemTemplate(
                VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(itemTemplate.toMap()));
        // Stored whole, it is the feed's own whatever kind it claims; written back as an identifier it
        // would name nothing.
        m_itemTemplate->setTemplateType(VLTemplate::FeedTemplateType);
    } else {
        const QString identifier = identifierFrom(itemTemplate);
        setItemTemplate(library && !identifier.isEmpty()
                            ? library->templateWithLibraryObjectIdentifier(identifier)
                            : nullptr);
    }
    // Needed although setItemTemplate sets the link too: that method returns early when the
    // template is already in use, and a library template shared by several feeds may by then point
    // to another record.
    if (m_itemTemplate)
        m_itemTemplate->setFeedAttributes(this);

    // A value that is not a dictionary, null included, removes the settings. Existing settings are
    // updated in place, so others holding the object keep seeing the current values and its link
    // to this record stays. The Twitter settings below are read the same way.
    const QVariant sparkleSettings = values.take(SparkleSettingsKey);
    if (sparkleSettings.typeId() != QMetaType::QVariantMap)
        setSparkleSettings(nullptr);
    else if (m_sparkleSettings)
        m_sparkleSettings->setValuesFromPropertyListRepresentation(sparkleSettings.toMap());
    else
        setSparkleSettings(
            VLLibraryObject::initWithPropertyListRepresentation<VLSparkleSettings>(sparkleSettings.toMap()));

    const QVariant twitterSettings = values.take(TwitterSettingsKey);
    if (twitterSettings.typeId() != QMetaType::QVariantMap)
        setTwitterSettings(nullptr);
    else if (m_twitterSettings)
        m_twitterSettings->setValuesFromPropertyListRepresentation(twitterSettings.toMap());
    else
        setTwitterSettings(
            VLLibraryObject::initWithPropertyListRepresentation<VLTwitterSettings>(twitterSettings.toMap()));
    // Earlier versions stored the shortener's key in the clear; the settings moved it to the secret store,
    // and the record is written again without it.
    if (m_twitterSettings && twitterSettings.toMap().contains(QStringLiteral("shortenerAPIKey")))
        dataDidChange();

    // Collected in stored order and handed over as one list, replacing the former one. Identifiers
    // the library does not know are skipped: stored as A, B, A, X with X unknown, the result is A,
    // B.
    QList<std::shared_ptr<VLPingService>> pingServices;
    for (const QVariant &element : values.take(PingServicesKey).toList()) {
        const QString identifier = identifierFrom(element);
        if (!library || identifier.isEmpty())
            continue;
        // A service listed twice would be pinged twice: each is linked once.
        auto service = library->pingServiceWithIdentifier(identifier);
        if (service && !pingServices.contains(service))
            pingServices.append(std::move(service));
    }
    setPingServices(pingServices);
}

const VLPropertyKeyTable &VLFeedAttributes::propertyKeys() const
{
    using A = VLFeedAttributes;
    // Built once, on first use, and shared by all records, so it must hold nothing that belongs to
    // a single one. The keys are the names in stored records and must not change. Values are set
    // through the ordinary setters, which is why reading pauses undo registration. Adding a
    // Boolean or Integer entry here also opens it to takeTemplateFeedSetting.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("name", &A::name, &A::setName),
            vlProperty("filename", &A::filename, &A::setFilename),
            vlProperty("autoUpdatePubDate", &A::autoUpdatePubDate, &A::setAutoUpdatePubDate),
            vlProperty("autoUpdateLastBuildDate", &A::autoUpdateLastBuildDate,
                       &A::setAutoUpdateLastBuildDate),
            vlProperty("autoUpdateItemPubDates", &A::autoUpdateItemPubDates, &A::setAutoUpdateItemPubDates),
            vlProperty("limitNumberOfItems", &A::limitNumberOfItems, &A::setLimitNumberOfItems),
            vlProperty("maxNumberOfItems", &A::maxNumberOfItems, &A::setMaxNumberOfItems),
            vlProperty("enablePodTrac", &A::enablePodTrac, &A::setEnablePodTrac),
            vlProperty("editorTextFormat", &A::editorTextFormat, &A::setEditorTextFormat),
            vlProperty("warnWhenItemTitleEmpty", &A::warnWhenItemTitleEmpty, &A::setWarnWhenItemTitleEmpty),
            vlProperty("warnWhenItemDescriptionEmpty", &A::warnWhenItemDescriptionEmpty,
                       &A::setWarnWhenItemDescriptionEmpty),
            vlProperty("warnWhenItemLinkEmpty", &A::warnWhenItemLinkEmpty, &A::setWarnWhenItemLinkEmpty),
            vlProperty("showItemThumbnails", &A::showItemThumbnails, &A::setShowItemThumbnails),
            vlProperty("showItemPreviewInList", &A::showItemPreviewInList, &A::setShowItemPreviewInList),
            vlProperty("redirectEnclosureURLs", &A::redirectEnclosureURLs, &A::setRedirectEnclosureURLs),
            vlProperty("serverPath", &A::serverPath, &A::setServerPath),
            vlProperty("serverFilename", &A::serverFilename, &A::setServerFilename),
            vlProperty("imagesPath", &A::imagesPath, &A::setImagesPath),
            vlProperty("enclosuresPath", &A::enclosuresPath, &A::setEnclosuresPath),
            vlProperty("showPublishConfirmation", &A::showPublishConfirmation,
                       &A::setShowPublishConfirmation),
            vlProperty("updateSourceURLWhenPublishing", &A::updateSourceURLWhenPublishing,
                       &A::setUpdateSourceURLWhenPublishing),
            // The stored action, not the getter's: without a server the getter answers 0, and writing that
            // would lose the setting at the next start.
            VLPropertyKey{
                QStringLiteral("publishFutureItemsAction"),
                VLValueType::Integer,
                [](const VLLibraryObject &object) {
                    return QVariant(qint64(static_cast<const A &>(object).m_publishFutureItemsAction));
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    // Writing does use the setter, so a stored action is compared and announced as
                    // usual. The value arrives as a 64-bit integer and is narrowed to the 32 bits
                    // of the field.
                    static_cast<A &>(object).setPublishFutureItemsAction(qint32(value.toLongLong()));
                },
            },
            vlProperty("showItemPublicationStatus", &A::showItemPublicationStatus,
                       &A::setShowItemPublicationStatus),
            vlProperty("includeOrderTag", &A::includeOrderTag, &A::setIncludeOrderTag),
            vlProperty("lastPublished", &A::lastPublished, &A::setLastPublished),
            vlProperty("lastReloaded", &A::lastReloaded, &A::setLastReloaded),
            vlProperty("otherViewSettings", &A::otherViewSettings, &A::setOtherViewSettings),
            vlProperty("sourceURL", &A::sourceURL, &A::setSourceURL),
            vlProperty("enclosuresRedirectURL", &A::enclosuresRedirectURL, &A::setEnclosuresRedirectURL),
            vlProperty("allowHTTPSEnclosureURLs", &A::allowHTTPSEnclosureURLs,
                       &A::setAllowHTTPSEnclosureURLs),
            vlProperty("postPublishingScriptURL", &A::postPublishingScriptURL,
                       &A::setPostPublishingScriptURL),
            // Not among the keys other installations write; they ignore it, and here it survives a restart.
            vlProperty("includeSchemeInRedirectedURLs", &A::includeSchemeInRedirectedURLs,
                       &A::setIncludeSchemeInRedirectedURLs),
        });
    return table;
}
