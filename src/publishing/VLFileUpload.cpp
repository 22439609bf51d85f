/*
 * Holds the state of one file to be uploaded: the local path, the server, the folder and name
 * there, the last upload date and the mark for the next upload. Setters compare first, then store
 * and call dataDidChange(), which passes the change to the owning record, as the upload is saved
 * as part of it. Restoring and copying write the fields directly and so skip marking and undo.
 * Subclasses supply the owner, the feed and the default folder, and use the helpers at the end to
 * let a record without a server of its own follow the feed's.
 */
#include "VLFileUpload.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLPropertyKeyTable.h"
#include "model/VLStringFileNames.h"
#include "model/VLURLExtensions.h"
#include "model/VLUndoableChange.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLArchivedServer.h"
#include "servers/VLServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

const QString VLFileUpload::ClassName = QStringLiteral("VLFileUpload");
const QString VLFileUpload::ErrorDomain = QStringLiteral("File Upload");
const QString VLFileUpload::AliasDataKey = QStringLiteral("aliasData");
const QString VLFileUpload::LastKnownFilenameKey = QStringLiteral("lastKnownFilename");
const QString VLFileUpload::ServerFilenameKey = QStringLiteral("serverFilename");
const QString VLFileUpload::ServerPathKey = QStringLiteral("serverPath");
const QString VLFileUpload::DateLastUploadedKey = QStringLiteral("dateLastUploaded");
const QString VLFileUpload::UploadNextTimeKey = QStringLiteral("uploadNextTime");
const QString VLFileUpload::ServerKey = QStringLiteral("server");

// --- The local file

QString VLFileUpload::localFilename() const
{
    // Callers get an empty string that is not null, while the field itself stays null, so the
    // stored forms can still tell that no name was ever set.
    return m_lastKnownFilename.isNull() ? QStringLiteral("") : m_lastKnownFilename;
}

void VLFileUpload::setLocalFilename(const QString &path)
{
    if (path.isEmpty()) {
        setAliasData(QByteArray());
        return;
    }
    // A new file starts afresh: the alias data of the former file is dropped, the server name is
    // derived from the new file name, and the upload date is cleared because this file has not
    // been sent. Setting the same path again does all this too.
    setAliasData(QByteArray());
    setLastKnownFilename(path);
    setServerFilename(VLString::stringSanitizedForOnlineFileName(QFileInfo(path).fileName()));
    setDateLastUploaded(QDateTime());
    // This is a virtual call, so a subclass may add to it; an enclosure registers an undo step
    // here if the mark was off.
    setUploadNextTime(true);
}

bool VLFileUpload::localFileExists() const
{
    const QString path = localFilename();
    return !path.isEmpty() && QFileInfo::exists(path);
}

QUrl VLFileUpload::localFileURL() const
{
    const QString path = localFilename();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QDateTime VLFileUpload::dateFileModified() const
{
    // The time is given in UTC, so it does not depend on the local time zone. A missing file gives
    // an invalid date.
    const QFileInfo file(localFilename());
    return file.exists() ? file.lastModified().toUTC() : QDateTime();
}

QString VLFileUpload::displayName() const
{
    const QString path = localFilename();
    const QString notFound = QCoreApplication::translate("VLFileUpload", "File Not Found");
    if (path.isEmpty())
        return notFound;
    const QFileInfo file(path);
    // The name is cut from the path and needs no file on disk, so a missing "show.mp3" reads
    // "show.mp3 - File Not Found" in English.
    return file.exists() ? file.fileName() : QStringLiteral("%1 - %2").arg(file.fileName(), notFound);
}

QIcon VLFileUpload::iconImage() const
{
    return iconImageForMimeType(QMimeDatabase().mimeTypeForFile(localFilename()));
}

QIcon VLFileUpload::iconImageForMimeType(const QMimeType &type)
{
    // Themes name icons after MIME types; one without an icon for the type has one for its kind.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

void VLFileUpload::setAliasData(const QByteArray &aliasData)
{
    // QByteArray treats null and empty as equal, so nullness is compared as well; otherwise going
    // from empty data to none would be lost.
    if (aliasData == m_aliasData && aliasData.isNull() == m_aliasData.isNull())
        return;
    m_aliasData = aliasData;
    dataDidChange();
}

// --- The place on the server

QString VLFileUpload::fullServerFilename() const
{
    // A folder alone is not a file, so without a name the result is empty even when a path is set.
    // Path "media" and name "a.mp3" give "media/a.mp3", and with no path just "a.mp3".
    if (m_serverFilename.isEmpty())
        return {};
    return m_serverPath.isEmpty() ? m_serverFilename : m_serverPath + u'/' + m_serverFilename;
}

QUrl VLFileUpload::fileURLOnServer() const
{
    // The feed is looked up only when there is no server. A server with an empty web address
    // therefore gives an empty URL and does not fall back on the feed's link.
    const std::shared_ptr<VLServer> server = actualServer();
    const VLFeed *feed = server ? nullptr : owningFeed();
    const QUrl start = server ? server->webAddress() : feed ? feed->link() : QUrl();
    // An address without a host is no place on the web.
    if (start.isEmpty())
        return {};
    return urlWithServerPath(start, serverFilenameForURL());
}

QUrl VLFileUpload::urlWithServerPath(const QUrl &start, const QString &filename) const
{
    // The folder goes before the file name; the order of the list is the order in the path.
    return VLURLExtensions::URLByAppendingPathComponents(start, {m_serverPath, filename});
}

// --- Upload state

void VLFileUpload::setDateLastUploaded(const QDateTime &date)
{
    // Validity is compared beside the value, so clearing a date or setting the first one counts as
    // a change.
    if (date == m_dateLastUploaded && date.isValid() == m_dateLastUploaded.isValid())
        return;
    m_dateLastUploaded = date;
    dataDidChange();
}

void VLFileUpload::setUploadNextTime(bool uploadNextTime)
{
    // No undo is registered at this level. A subclass that wants it overrides this and calls
    // storeUploadNextTime() itself.
    if (uploadNextTime != m_uploadNextTime)
        storeUploadNextTime(uploadNextTime);
}

// Stores and marks without comparing, so callers must already know that the value is new.
void VLFileUpload::storeUploadNextTime(bool uploadNextTime)
{
    m_uploadNextTime = uploadNextTime;
    dataDidChange();
}

VLUndoManager *VLFileUpload::undoManager() const
{
    VLUndoManager *own = ownUndoManager();
    // The record's own undo manager goes first, so that a step lands with the edits around it; the
    // library's serves when there is none.
    return own ? own : VLLibraryManager::undoManager();
}

void VLFileUpload::registerUndo(VLUndoManager *undoManager, std::function<void(VLFileUpload &)> inverse,
                                const char *actionName)
{
    // The record is passed weakly, so a waiting undo step does not own it. The action name may be
    // null when the caller names the step later.
    VLUndoableChange::registerInverse<VLFileUpload>(undoManager, weak_from_this(), std::move(inverse),
                                                    actionName, "VLFileUpload");
}

bool VLUploadLibraryLocation::libraryIsInDefaultLocation() const
{
    // The answer is fetched on first need and kept for the life of this object. Use one object per
    // validation run, as a library moved afterwards would not be noticed.
    if (!m_isInDefaultLocation)
        m_isInDefaultLocation = VLLibraryManager::sharedManager().libraryIsInDefaultLocation();
    return *m_isInDefaultLocation;
}

bool VLFileUpload::isValid(VLValidationErrors &errors) const
{
    // Makes a location just for this record. When validating many records, pass one shared
    // location to the other overload so that the library manager is asked once.
    return isValid(errors, VLUploadLibraryLocation());
}

bool VLFileUpload::isValid(VLValidationErrors &errors, const VLUploadLibraryLocation &location) const
{
    // A file that is missing matters only if it is to be uploaded: with the mark off or no path
    // set, the record is valid. The disk is looked at last, after the tests that need no file
    // access.
    const QString path = localFilename();
    // A library kept elsewhere reports no missing file: that answer, asked once per validation, comes first.
    if (!m_uploadNextTime || path.isEmpty() || !location.libraryIsInDefaultLocation() || QFileInfo::exists(path))
        return true;
    VLValidation::addError(
        errors, QStringLiteral("localFilename"),
        VLError::withDescription(
            ErrorDomain, LocalFileNotFoundError,
            QCoreApplication::translate("VLFileUpload", "The file to be uploaded cannot be found."),
            QCoreApplication::translate(
                "VLFileUpload",
                "The file \"%1\" cannot be found. Choose a new file to upload or remove the upload.")
                .arg(path)));
    return false;
}

// --- Copies and change marking

std::shared_ptr<VLFileUpload> VLFileUpload::copy() const
{
    // This makes a plain VLFileUpload, so a subclass must override it to keep its class and its
    // own fields.
    std::shared_ptr<VLFileUpload> upload = VLLibraryObject::create<VLFileUpload>();
    copyValuesTo(*upload);
    return upload;
}

// A new field has to be added here as well as to the property keys, encodeWithCoder() and
// decodeValues(), or it is lost on one of these ways.
void VLFileUpload::copyValuesTo(VLFileUpload &copy) const
{
    // Stored as they are: going through setLocalFilename would reset the name, date and mark the copy
    // is to keep.
    copy.m_aliasData = m_aliasData;
    copy.m_lastKnownFilename = m_lastKnownFilename;
    // Only the pointer is copied, so both records refer to the same server object.
    copy.m_server = m_server;
    copy.m_serverFilename = m_serverFilename;
    copy.m_serverPath = m_serverPath;
    copy.m_dateLastUploaded = m_dateLastUploaded;
    copy.m_uploadNextTime = m_uploadNextTime;
}

void VLFileUpload::dataDidChange()
{
    // While values are being restored the owner must not be marked, or loading a record would look
    // like an edit to be saved.
    if (isBeingUpdated())
        return;
    if (const std::shared_ptr<VLLibraryObject> owner = owningRecord())
        owner->dataDidChange();
}

// --- Property list

const VLPropertyKeyTable &VLFileUpload::propertyKeys() const
{
    // Values are stored directly: restoring is not a change to save, undo or mark for upload.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            VLPropertyKey{
                AliasDataKey,
                VLValueType::Data,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(
                        static_cast<const VLFileUpload &>(object).m_aliasData);
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLFileUpload &>(object).m_aliasData = value.toByteArray();
                },
            },
            VLPropertyKey{
                LastKnownFilenameKey,
                VLValueType::String,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(
                        static_cast<const VLFileUpload &>(object).m_lastKnownFilename);
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLFileUpload &>(object).m_lastKnownFilename = value.toString();
                },
            },
            VLPropertyKey{
                ServerFilenameKey,
                VLValueType::String,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(
                        static_cast<const VLFileUpload &>(object).m_serverFilename);
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLFileUpload &>(object).m_serverFilename = value.toString();
                },
            },
            VLPropertyKey{
                ServerPathKey,
                VLValueType::String,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(
                        static_cast<const VLFileUpload &>(object).m_serverPath);
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    static_cast<VLFileUpload &>(object).m_serverPath = value.toString();
                },
            },
            VLPropertyKey{
                DateLastUploadedKey,
                VLValueType::Date,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(
                        static_cast<const VLFileUpload &>(object).m_dateLastUploaded);
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    // A value that holds no date becomes an invalid QDateTime, the same state that
                    // setLocalFilename() sets for a file not yet uploaded.
                    static_cast<VLFileUpload &>(object).m_dateLastUploaded = value.toDateTime();
                },
            },
            VLPropertyKey{
                UploadNextTimeKey,
                VLValueType::Boolean,
                // A number, 1 or 0, as the records of other installations hold it.
                [](const VLLibraryObject &object) {
                    return QVariant(
                        qint64(static_cast<const VLFileUpload &>(object).m_uploadNextTime ? 1 : 0));
                },
                [](VLLibraryObject &object, const QVariant &value) {
                    // toBool() reads a number as well as a boolean, so both 1 and true turn the
                    // mark on.
                    static_cast<VLFileUpload &>(object).m_uploadNextTime = value.toBool();
                },
            },
        });
    return table;
}

QVariantMap VLFileUpload::propertyListRepresentation() const
{
    QVariantMap dictionary = VLLibraryObject::propertyListRepresentation();
    // The server is written as its identifier, not its contents, as it belongs to the library.
    // Having none is written as an explicit null, so the key is present either way.
    dictionary.insert(ServerKey,
                      m_server ? QVariant(m_server->libraryObjectIdentifier()) : VLPropertyList::null());
    return dictionary;
}

void VLFileUpload::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Works on a copy because take() removes the entry. The server has no entry in the key table
    // and is resolved here, so the general restoring code below must not meet it.
    QVariantMap values = dictionary;
    const QVariant serverIdentifier = values.take(ServerKey);
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    // A missing key, a value that is not a string, an empty identifier or the lack of a library
    // leaves the record without a server, replacing one it had. The library must therefore be in
    // place before its uploads are restored.
    m_server =
        library && serverIdentifier.typeId() == QMetaType::QString && !serverIdentifier.toString().isEmpty()
            ? library->serverWithIdentifier(serverIdentifier.toString())
            : nullptr;

    // The earlier state is put back and not simply switched off, so that an update already under
    // way around this call is not ended early.
    const bool wasBeingUpdated = isBeingUpdated();
    setIsBeingUpdated(true);
    VLLibraryObject::setValuesFromPropertyListRepresentation(values);
    setIsBeingUpdated(wasBeingUpdated);
}

// --- Keyed archive

void VLFileUpload::encodeWithCoder(VLKeyedArchiver &coder) const
{
    encodeLibraryObjectKeys(coder);
    coder.encodeData(AliasDataKey, m_aliasData);
    coder.encodeString(LastKnownFilenameKey, m_lastKnownFilename);
    // The server is wrapped in an archive object for this one write, and none is encoded as a null
    // object.
    coder.encodeObject(ServerKey, m_server ? std::make_shared<VLArchivedServer>(m_server) : nullptr);
    coder.encodeString(ServerFilenameKey, m_serverFilename);
    coder.encodeString(ServerPathKey, m_serverPath);
    coder.encodeDate(DateLastUploadedKey, m_dateLastUploaded);
    coder.encodeBool(UploadNextTimeKey, m_uploadNextTime);
}

void VLFileUpload::decodeValues(VLKeyedUnarchiver &coder)
{
    // Keys and value types must match those of encodeWithCoder(). The fields are assigned directly
    // because the setters would mark the owner and compute values anew.
    m_lastKnownFilename = coder.decodeStringForKey(LastKnownFilenameKey);
    m_aliasData = coder.decodeDataForKey(AliasDataKey);
    m_server = VLArchivedServer::decodeServerForKey(coder, ServerKey);
    m_serverFilename = coder.decodeStringForKey(ServerFilenameKey);
    m_serverPath = coder.decodeStringForKey(ServerPathKey);
    m_dateLastUploaded = coder.decodeDateForKey(DateLastUploadedKey);
    m_uploadNextTime = coder.decodeBoolForKey(UploadNextTimeKey);
}

void VLFileUpload::registerCodingClass()
{
    // The names run from the class itself up to its root, so a subclass puts its own name in front
    // of this chain.
    registerUploadClass<VLFileUpload>(
        {ClassName, QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")});
}

void VLFileUpload::registerArchivedServerClasses()
{
    VLArchivedServer::registerCodingClass();
}

std::shared_ptr<VLServer> VLFileUpload::feedDefaultServer(FeedServerGetter kindServer) const
{
    const VLFeed *feed = owningFeed();
    const std::shared_ptr<VLFeedAttributes> attributes = feed ? feed->feedAttributes() : nullptr;
    if (!attributes)
        return nullptr;
    // The getter chooses the kind of server, such as the one for enclosures or for images. If the
    // feed has none of that kind, its general server is used, and if that is unset too the result
    // is null.
    const std::shared_ptr<VLServer> &server = (*attributes.*kindServer)();
    return server ? server : attributes->server();
}

std::shared_ptr<VLServer> VLFileUpload::serverOrFeedServer(FeedServerGetter kindServer) const
{
    // The record's own server wins, and the feed is not consulted then.
    return m_server ? m_server : feedDefaultServer(kindServer);
}

bool VLFileUpload::validateServerFollowingFeed(std::shared_ptr<VLServer> &server,
                                               FeedServerGetter kindServer) const
{
    // Servers are compared as objects, not by their settings. If the feed's default is A, choosing
    // A stores none, and the record moves along when the feed later changes to C; choosing B
    // stores B, and it stays there.
    if (server && server == feedDefaultServer(kindServer))
        server = nullptr;
    return true;
}

void VLFileUpload::setServerInDefaultPath(std::shared_ptr<VLServer> server,
                                          const std::function<void()> &updateAddress)
{
    if (server == m_server)
        return;
    VLUndoManager *undo = undoManager();
    // The inverse calls the virtual setServer() with the old server, so undoing works out the
    // folder and the address again and registers the redo.
    registerUndo(
        undo, [old = m_server](VLFileUpload &upload) { upload.setServer(old); }, nullptr);
    m_server = std::move(server);
    // Asked after the new server is stored, because actualServer() depends on it. Setting none can
    // thus give the default folder of the feed's server, and if there is no server at all the
    // folder becomes empty.
    const std::shared_ptr<VLServer> actual = actualServer();
    setServerPath(actual ? defaultPathForServer(*actual) : QString());
    // Must follow the server and the folder, since the address is made from both.
    updateAddress();
    // Named last: the owner's own change of the address joins the same step.
    if (undo)
        undo->setActionName(QCoreApplication::translate("VLFileUpload", "Set Server"));
}
