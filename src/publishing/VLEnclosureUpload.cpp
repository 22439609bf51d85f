/*
 * Ties an upload record to the feed item whose enclosure it supplies and writes the file's web
 * address into that enclosure. The file's extension picks the class of the record; the item is
 * then linked before anything is asked of its feed, because the default folder, the default server
 * and the redirects are looked up through the item. The item is held weakly, so these lookups cope
 * with an item that is gone. A change of server goes through the base class, which sets the new
 * folder and then calls back to updateEnclosureURL.
 */
#include "VLEnclosureUpload.h"

#include "feedxml/VLMOVMediaFile.h"
#include "feedxml/VLMP3MediaFile.h"
#include "feedxml/VLMP4MediaFile.h"
#include "feedxml/VLiTunesMediaFile.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLPropertyKeyTable.h"
#include "model/VLStringFileNames.h"
#include "model/VLURLRedirects.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUndoManager.h"
#include "servers/VLServer.h"

#include <QFileInfo>

const QString VLEnclosureUpload::ClassName = QStringLiteral("VLEnclosureUpload");
const QString VLEnclosureUpload::ItemGUIDKey = QStringLiteral("itemGUID");

namespace {

// What make.operator()<T>() answers for the class T that takes the file: the media-file classes in their
// order of preference, else the plain enclosure upload.
template <typename Make> std::shared_ptr<VLEnclosureUpload> withClassForFile(const QString &path, Make make)
{
    // suffix() takes what follows the last dot, so "show.part1.mp3" gives "mp3", and a name
    // without a dot gives an empty string. The case is passed on as it is found.
    const QString extension = QFileInfo(path).suffix();
    // The first class to accept the extension wins, so the order of these tests decides for an
    // extension that two classes would take.
    if (VLMP3MediaFile::canInitWithFileOfType(extension))
        return make.template operator()<VLMP3MediaFile>();
    if (VLiTunesMediaFile::canInitWithFileOfType(extension))
        return make.template operator()<VLiTunesMediaFile>();
    if (VLMP4MediaFile::canInitWithFileOfType(extension))
        return make.template operator()<VLMP4MediaFile>();
    if (VLMOVMediaFile::canInitWithFileOfType(extension))
        return make.template operator()<VLMOVMediaFile>();
    // Nothing is refused here: a file of an unknown kind still gets a record, without the media
    // classes' own behaviour.
    return make.template operator()<VLEnclosureUpload>();
}

} // namespace

std::shared_ptr<VLEnclosureUpload> VLEnclosureUpload::enclosureUploadForFile(const QString &path)
{
    // A template lambda lets one selection serve both a new record and a restored one, since the
    // class is a compile-time argument and not a value. The path can be captured by reference
    // because the lambda runs before this function returns.
    return withClassForFile(path, [&path]<typename T>() -> std::shared_ptr<VLEnclosureUpload> {
        return uploadWithPath<T>(path);
    });
}

std::shared_ptr<VLEnclosureUpload>
VLEnclosureUpload::initWithPropertyListRepresentation(const QVariantMap &dictionary)
{
    // The bookmark is another platform's and is never resolved: the last known name picks the class.
    const QVariant lastKnownFilename = dictionary.value(LastKnownFilenameKey);
    // A missing or null entry is not a string and counts as an empty path, so the choice of class
    // goes on with an empty extension instead of failing.
    const QString path =
        lastKnownFilename.typeId() == QMetaType::QString ? lastKnownFilename.toString() : QString();
    return withClassForFile(path, [&dictionary]<typename T>() -> std::shared_ptr<VLEnclosureUpload> {
        return VLLibraryObject::initWithPropertyListRepresentation<T>(dictionary);
    });
}

std::shared_ptr<VLEnclosureUpload>
VLEnclosureUpload::enclosureUploadForItem(const std::shared_ptr<VLFeedItem> &item, const QUrl &file)
{
    // The URL is written after the record is complete, because it is built from the server, folder
    // and file name set in the first step.
    std::shared_ptr<VLEnclosureUpload> upload = newEnclosureUploadForItem(item, file);
    upload->updateEnclosureURL();
    return upload;
}

std::shared_ptr<VLEnclosureUpload>
VLEnclosureUpload::newEnclosureUploadForItem(const std::shared_ptr<VLFeedItem> &item, const QUrl &file)
{
    // toLocalFile() is empty for a URL that is not a file URL, and the record is then made for an
    // empty path.
    const QString path = file.toLocalFile();
    std::shared_ptr<VLEnclosureUpload> upload = enclosureUploadForFile(path);
    // The link comes before the other setters. defaultServerPath() finds the feed through the item
    // and would answer an empty folder without it, and setUploadNextTime() takes its undo manager
    // from the item.
    upload->setFeedItem(item);
    upload->setServerPath(upload->defaultServerPath());
    upload->setServerFilename(VLString::stringSanitizedForOnlineFileName(QFileInfo(path).fileName()));
    upload->setUploadNextTime(true);
    return upload;
}

void VLEnclosureUpload::setFeedItem(const std::shared_ptr<VLFeedItem> &item)
{
    m_feedItem = item;
    // Clearing the item keeps the GUID, so the record still says which item it belonged to.
    if (item)
        m_itemGUID = item->guid();
}

void VLEnclosureUpload::setUploadNextTime(bool uploadNextTime)
{
    // Setting the same value must stop here, or it would leave an undo step that changes nothing.
    if (uploadNextTime == this->uploadNextTime())
        return;
    const std::shared_ptr<VLFeedItem> item = feedItem();
    // The two values are known to differ at this point, so the old one is simply the opposite of
    // the new. The inverse calls this setter again, which registers the step back in turn. Without
    // an item the undo manager passed is null; the fallback of undoManager() is not used here.
    registerUndo(
        item ? item->undoManager() : nullptr,
        [old = !uploadNextTime](VLFileUpload &upload) { upload.setUploadNextTime(old); },
        QT_TRANSLATE_NOOP("VLFileUpload", "Set Upload Enclosure"));
    // The comparison is already done, so the value goes straight to the storing step that also
    // marks the owner as changed.
    storeUploadNextTime(uploadNextTime);
}

VLUndoManager *VLEnclosureUpload::undoManager() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    return item && item->undoManager() ? item->undoManager() : VLFileUpload::undoManager();
}

void VLEnclosureUpload::setServer(std::shared_ptr<VLServer> server)
{
    // The callback runs inside this call, after the new server and its folder are in place, so the
    // URL is built from the new values and capturing this is enough.
    setServerInDefaultPath(std::move(server), [this] { updateEnclosureURL(); });
}

bool VLEnclosureUpload::validateServer(std::shared_ptr<VLServer> &server, VLError *error) const
{
    Q_UNUSED(error);
    return validateServerFollowingFeed(server, &VLFeedAttributes::enclosuresServer);
}

std::shared_ptr<VLServer> VLEnclosureUpload::actualServer() const
{
    return serverOrFeedServer(&VLFeedAttributes::enclosuresServer);
}

QString VLEnclosureUpload::defaultServerPath() const
{
    const VLFeed *feed = owningFeed();
    // The folder is empty when the item, its feed or the feed's attributes are absent.
    return feed && feed->feedAttributes() ? feed->feedAttributes()->enclosuresPath() : QString();
}

QString VLEnclosureUpload::defaultPathForServer(const VLServer &server) const
{
    return server.defaultEnclosuresPath();
}

QUrl VLEnclosureUpload::fileURLOnServer() const
{
    // The base class gives the plain address, and the prefixes are wrapped around it. With both
    // switched on, the feed's redirect is outermost, PodTrac comes next and the file's own address
    // is last.
    QUrl url = VLFileUpload::fileURLOnServer();
    const VLFeed *feed = owningFeed();
    const VLFeedAttributes *attributes = feed ? feed->feedAttributes().get() : nullptr;
    if (url.isEmpty() || !attributes)
        return url;
    // The measurement prefix goes on first, so that it ends up behind the feed's own redirect.
    if (attributes->enablePodTrac())
        url = VLURLRedirects::URLWithPodTracRedirect(url);
    // The URL is tested again because the PodTrac step has replaced it. A redirect that is
    // switched on but has no address is treated as off.
    if (!url.isEmpty() && attributes->redirectEnclosureURLs() &&
        !attributes->enclosuresRedirectURL().isEmpty())
        url = VLURLRedirects::URLWithRedirectURL(url, attributes->enclosuresRedirectURL(),
                                                 attributes->includeSchemeInRedirectedURLs());
    return url;
}

void VLEnclosureUpload::updateEnclosureURL()
{
    // Without a file name there is no file to point to, so the enclosure keeps the URL it has.
    if (serverFilename().isEmpty())
        return;
    const std::shared_ptr<VLFeedItem> item = feedItem();
    if (item && item->enclosure())
        item->enclosure()->setURL(fileURLOnServer());
}

std::shared_ptr<VLLibraryObject> VLEnclosureUpload::owningRecord() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    // The base class's dataDidChange() marks this object, so a change to the upload is saved with
    // the item's attributes. With the item gone there is no owner and nothing is marked.
    return item ? item->itemAttributes() : nullptr;
}

VLFeed *VLEnclosureUpload::owningFeed() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    // The bare pointer does not keep the feed alive, so it is meant for use within a call and not
    // for storing.
    return item ? item->feed().get() : nullptr;
}

const VLPropertyKeyTable &VLEnclosureUpload::propertyKeys() const
{
    // Built on the first call and shared by all records of this class. It links to the file
    // upload's table, so only the additional key is listed here.
    static const VLPropertyKeyTable table(
        &VLFileUpload::propertyKeys(),
        {
            VLPropertyKey{
                ItemGUIDKey,
                VLValueType::String,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(
                        static_cast<const VLEnclosureUpload &>(object).m_itemGUID);
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    // Stored directly, like the base class's values, so that restoring does not
                    // mark the item as changed.
                    static_cast<VLEnclosureUpload &>(object).m_itemGUID = value.toString();
                },
            },
        });
    return table;
}

void VLEnclosureUpload::encodeWithCoder(VLKeyedArchiver &coder) const
{
    VLFileUpload::encodeWithCoder(coder);
    coder.encodeString(ItemGUIDKey, m_itemGUID);
}

void VLEnclosureUpload::decodeValues(VLKeyedUnarchiver &coder)
{
    VLFileUpload::decodeValues(coder);
    // Only the GUID is archived, not the link to the item. feedItem() stays null after decoding
    // until setFeedItem() is called.
    m_itemGUID = coder.decodeStringForKey(ItemGUIDKey);
}

void VLEnclosureUpload::registerCodingClass()
{
    registerUploadClass<VLEnclosureUpload>(
        {ClassName, VLFileUpload::ClassName, QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}
