// The per-feed record as old single-file libraries archived it inside the feed. The values go straight
// into the fields: nothing is renamed, saved, posted or registered for undo.

#include "VLFeedAttributes.h"

#include "feedxml/VLSparkleSettings.h"
#include "model/VLArchivedLibraryRecord.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolderItem.h"
#include "model/VLLibrary.h"
#include "model/VLTemplate.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLArchivedServer.h"
#include "publishing/VLPingService.h"
#include "servers/VLServer.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLWeblog.h"

namespace {

// Booleans read NO and integers 0 when absent, unless decodeValues says otherwise.
struct VLArchivedFlag
{
    // Looked up through QString::fromLatin1, so a key has to be plain Latin-1 and match the
    // archived name exactly.
    const char *key;
    bool VLFeedAttributes::*field;
};

} // namespace

// Fills the record key by key. It returns nothing, so the caller learns of a failure only through
// the coder. On an early return the fields read so far keep their values and the later ones stay
// as they were.
void VLFeedAttributes::decodeValues(VLKeyedUnarchiver &coder)
{
    // The classes passed along with each nested object read through the coder or
    // VLArchivedLibraryRecord below.
    const QSet<QString> &classes = VLLibrary::archivedClasses();
    const auto key = [](const char *name) { return QString::fromLatin1(name); };

    // Read and checked first, so that a bad name ends the decoding before any other field is
    // touched. An empty or absent name passes the check.
    m_filename = coder.decodeStringForKey(key("filename"));
    // The feed file lies in its folder's directory under this name, so it must be one plain file name.
    if (!m_filename.isEmpty() && !VLFolderItem::isValidFileName(m_filename)) {
        coder.failWithReason(QStringLiteral("A feed's file name “%1” is no file name.").arg(m_filename));
        return;
    }
    m_sourceURL = coder.decodeURLForKey(key("sourceURL"));
    m_otherViewSettings = coder.decodeDictionaryForKey(key("otherViewSettings"));
    m_enclosuresRedirectURL = coder.decodeURLForKey(key("enclosuresRedirectURL"));
    m_server = VLArchivedServer::decodeServerForKey(coder, key("server"));
    m_serverPath = coder.decodeStringForKey(key("serverPath"));
    m_serverFilename = coder.decodeStringForKey(key("serverFilename"));
    // None is a normal value here and for the enclosures server: defaultImagesServer() and
    // defaultEnclosuresServer() then fall back to m_server.
    m_imagesServer = VLArchivedServer::decodeServerForKey(coder, key("imagesServer"));
    m_imagesPath = coder.decodeStringForKey(key("imagesPath"));
    m_enclosuresServer = VLArchivedServer::decodeServerForKey(coder, key("enclosuresServer"));
    m_enclosuresPath = coder.decodeStringForKey(key("enclosuresPath"));
    m_weblog = coder.decodeObjectOfClassForKey<VLWeblog>(key("weblog"), classes);
    m_lastPublished = coder.decodeDateForKey(key("lastPublished"));
    m_lastReloaded = coder.decodeDateForKey(key("lastReloaded"));
    m_pingServices =
        VLArchivedLibraryRecord::decodeRecordsForKey<VLPingService>(coder, key("pingServices"), classes);

    // Emptied first, so that the list holds just the archived records, in archive order.
    m_itemAttributes.clear();
    for (const QVariant &value : coder.decodeArrayForKey(key("itemAttributes"), classes)) {
        // value() gives a null pointer when the entry holds another kind of value, and the cast
        // gives null for an object of another class. The one check below catches both.
        const auto record = std::dynamic_pointer_cast<VLFeedItemAttributes>(value.value<VLCodingPointer>());
        if (!record) {
            // One wrong entry fails the whole record instead of being skipped; the entries before
            // it are already in the list.
            coder.failWithReason(QStringLiteral("An item record of a feed is no item record."));
            return;
        }
        m_itemAttributes.append(record);
    }

    // May be none, which is why the type is checked only after the pointer.
    m_itemTemplate =
        VLArchivedLibraryRecord::decodeRecordForKey<VLTemplate>(coder, key("itemTemplate"), classes);
    // Only the feed's own template reports its changes through the record; a library template through the
    // library.
    if (m_itemTemplate && m_itemTemplate->templateType() == VLTemplate::FeedTemplateType)
        m_itemTemplate->setFeedAttributes(this);

    // Each row ties an archive key to its field, so a further flag that reads NO when absent needs
    // only a row here. Flags that default to YES must stay out of the table and go through
    // flagOrYes.
    static const VLArchivedFlag flags[] = {
        {"autoUpdatePubDate", &VLFeedAttributes::m_autoUpdatePubDate},
        {"autoUpdateLastBuildDate", &VLFeedAttributes::m_autoUpdateLastBuildDate},
        {"autoUpdateItemPubDates", &VLFeedAttributes::m_autoUpdateItemPubDates},
        {"limitNumberOfItems", &VLFeedAttributes::m_limitNumberOfItems},
        {"enablePodTrac", &VLFeedAttributes::m_enablePodTrac},
        {"warnWhenItemTitleEmpty", &VLFeedAttributes::m_warnWhenItemTitleEmpty},
        {"warnWhenItemLinkEmpty", &VLFeedAttributes::m_warnWhenItemLinkEmpty},
        {"warnWhenItemDescriptionEmpty", &VLFeedAttributes::m_warnWhenItemDescriptionEmpty},
        {"redirectEnclosureURLs", &VLFeedAttributes::m_redirectEnclosureURLs},
        {"allowHTTPSEnclosureURLs", &VLFeedAttributes::m_allowHTTPSEnclosureURLs},
        {"showPublishConfirmation", &VLFeedAttributes::m_showPublishConfirmation},
        {"showItemPublicationStatus", &VLFeedAttributes::m_showItemPublicationStatus},
        {"includeOrderTag", &VLFeedAttributes::m_includeOrderTag},
    };
    for (const VLArchivedFlag &flag : flags)
        this->*flag.field = coder.decodeBoolForKey(key(flag.key));
    // The coder reads an absent flag as NO, so presence has to be asked for separately. An absent
    // key gives true, a stored NO gives false.
    const auto flagOrYes = [&coder](const QString &name) {
        return !coder.containsValueForKey(name) || coder.decodeBoolForKey(name);
    };
    m_showItemThumbnails = flagOrYes(key("showItemThumbnails"));
    m_showItemPreviewInList = flagOrYes(key("showItemPreviewInList"));
    // Two keys can carry this setting, and updateSourceURLWhenPublishing wins. With only
    // updateSourceURLAfterPublish stored as NO the result is false; with neither key stored it is
    // true.
    const QString updateSourceKey = key("updateSourceURLWhenPublishing");
    m_updateSourceURLWhenPublishing = coder.containsValueForKey(updateSourceKey)
                                          ? coder.decodeBoolForKey(updateSourceKey)
                                          : flagOrYes(key("updateSourceURLAfterPublish"));

    m_maxNumberOfItems = coder.decodeInt64ForKey(key("maxNumberOfItems"));
    m_publishFutureItemsAction = qint32(coder.decodeInt64ForKey(key("publishFutureItemsAction")));
    // When this key is present it decides alone, and editorTextFormat isn't read.
    const QString formatItemDescriptionsKey = key("formatItemDescriptions");
    if (coder.containsValueForKey(formatItemDescriptionsKey)) {
        // Libraries before editor text formats only knew whether descriptions were formatted.
        const quint64 format = coder.decodeBoolForKey(formatItemDescriptionsKey) ? 1 : 0;
        // Read at decoding time, so the same archive can give different results under different
        // user defaults.
        const auto userDefault =
            quint64(VLUserDefaults::standardUserDefaults().integerForKey(DefaultEditorTextFormatKey));
        // A format equal to the user's default is stored as following that default, not as a fixed
        // number. A stored YES gives 1: with a default of 1 the record follows the default, with a
        // default of 0 it keeps 1.
        m_editorTextFormat = format == userDefault ? FollowsDefaultEditorTextFormat : format;
    } else {
        // The coder reads a signed number; the cast keeps all 64 bits, so an archived -1 becomes
        // the largest quint64. An absent key gives 0.
        m_editorTextFormat = quint64(coder.decodeInt64ForKey(key("editorTextFormat")));
    }

    // An absent object is replaced by a fresh one, so the setter is handed a settings object
    // either way. The Twitter settings below follow the same rule.
    const auto sparkle = coder.decodeObjectOfClassForKey<VLSparkleSettings>(key("sparkleSettings"), classes);
    setSparkleSettings(sparkle ? sparkle : VLLibraryObject::create<VLSparkleSettings>());
    // Sharing settings of the older, general kind decode as Twitter settings with their three values.
    const auto twitter = VLArchivedLibraryRecord::decodeRecordForKey<VLTwitterSettings>(
        coder, key("twitterSettings"), classes);
    setTwitterSettings(twitter ? twitter : VLLibraryObject::create<VLTwitterSettings>());
}

// Overwrites both paths with the defaults of the servers that apply, whatever the paths held
// before. The fields are set directly, so didChangeKey() isn't called and observers of the
// previews hear nothing.
void VLFeedAttributes::storeDefaultUploadPaths()
{
    // Asks for the server in effect, not m_imagesServer: a feed without a separate images server
    // takes the images path from its feed server. With no server at all the path becomes empty.
    const std::shared_ptr<VLServer> imagesServer = defaultImagesServer();
    m_imagesPath = imagesServer ? imagesServer->defaultImagesPath() : QString();
    const std::shared_ptr<VLServer> enclosuresServer = defaultEnclosuresServer();
    m_enclosuresPath = enclosuresServer ? enclosuresServer->defaultEnclosuresPath() : QString();
}
