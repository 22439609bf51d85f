/*
 * Holds the values common to the server records and makes the record class that fits a stored
 * protocol number. A factory reads the protocol first, picks the class, and the values then come
 * in through the setters of the key table. The undoable setters pass through changeUndoably and
 * then dataDidChange, which marks the library rather than the record and does nothing while the
 * record is being updated. Links between feeds and servers live on the feeds: saving collects them
 * into arrays of identifiers, and reading hands the record back to those feeds. The password stays
 * apart, behind its own mutex.
 */
#include "VLServer.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDataScope.h"
#include "model/VLLibraryManager.h"
#include "model/VLURLExtensions.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLValueTransformer.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLServerProtocolTransformer.h"
#include "servers/VLWebDAVServer.h"

#include <QCoreApplication>

#include <array>

const QString VLServerNameDidChangeNotification = QStringLiteral("VLServerNameDidChangeNotification");
const QString VLServerPasswordRetrievedNotification = QStringLiteral("VLServerPasswordRetrievedNotification");

// Shared by the key table and the factories, which must read this entry before there is a record
// to ask.
const QString VLServer::ProtocolKey = QStringLiteral("protocol");
const QString VLServer::InverseServerKey = QStringLiteral("inverse.feeds.feedAttributes.server");
const QString VLServer::InverseImagesServerKey = QStringLiteral("inverse.feeds.feedAttributes.imagesServer");
const QString VLServer::InverseEnclosuresServerKey =
    QStringLiteral("inverse.feeds.feedAttributes.enclosuresServer");

namespace {

// The three relations a feed record has to servers, with the key of the array naming its feeds.
struct InverseRelation
{
    const QString &key;
    // Pointers to the getter and setter let saving and relinking run the same loop over all three
    // relations.
    const std::shared_ptr<VLServer> &(VLFeedAttributes::*get)() const;
    void (VLFeedAttributes::*set)(std::shared_ptr<VLServer>);
};

const std::array<InverseRelation, 3> &inverseRelations()
{
    static const std::array<InverseRelation, 3> relations = {{
        {VLServer::InverseServerKey, &VLFeedAttributes::server, &VLFeedAttributes::setServer},
        {VLServer::InverseImagesServerKey, &VLFeedAttributes::imagesServer,
         &VLFeedAttributes::setImagesServer},
        {VLServer::InverseEnclosuresServerKey, &VLFeedAttributes::enclosuresServer,
         &VLFeedAttributes::setEnclosuresServer},
    }};
    return relations;
}

// An empty value that carries a type. The generic lambdas below receive one and recover the class
// with decltype, since they cannot be given a template argument directly.
template <typename T> struct RecordClass
{
    using Type = T;
};

// Calls make with the record class of the protocol; none for a protocol without one (MobileMe records are
// only decoded from old archives).
template <typename Make> std::shared_ptr<VLServer> makeRecordOfProtocol(qint64 protocol, Make make)
{
    switch (protocol) {
    case VLServerProtocolFTP:
    case VLServerProtocolSFTP:
    case VLServerProtocolFTPOverTLS:
        return make(RecordClass<VLFTPServer>());
    case VLServerProtocolFileExport:
        return make(RecordClass<VLFileServer>());
    case VLServerProtocolAmazonS3:
        return make(RecordClass<VLAmazonS3Server>());
    case VLServerProtocolWebDAV:
        return make(RecordClass<VLWebDAVServer>());
    default:
        return nullptr;
    }
}

// Must agree with the switch in makeRecordOfProtocol: it relies on the protocol numbers from FTP
// to WebDAV having no gap but MobileMe. The factories ask here first so that they can log an
// unsupported number.
bool hasRecordClass(qint64 protocol)
{
    return protocol >= VLServerProtocolFTP && protocol <= VLServerProtocolWebDAV &&
           protocol != VLServerProtocolMobileMe;
}

// The "protocol" entry of a stored record; an entry of another kind counts as absent, like any key whose
// value has the wrong kind.
qint64 protocolFromValue(const QVariant &value)
{
    const QVariant accepted = VLPropertyKeyTable::acceptedValue(VLValueType::Integer, value);
    // A record without a usable protocol entry is therefore read as FTP and becomes a VLFTPServer.
    return accepted.isValid() ? accepted.toLongLong() : qint64(VLServerProtocolFTP);
}

// Posted after the current event, so that observers never run inside the setter, and only while the record
// still exists: observers may read it.
void postOnMainQueue(const QString &name, const std::weak_ptr<const VLLibraryObject> &record)
{
    // Only a weak pointer waits in the queue, so a pending notification does not keep a discarded
    // record alive; the strong one holds it while the observers run.
    VLMainQueue::post([name, record] {
        if (const auto strong = record.lock())
            VLNotificationCenter::defaultCenter().postNotification(
                name, static_cast<const VLServer *>(strong.get()));
    });
}

} // namespace

QString VLServer::defaultServerName()
{
    return QCoreApplication::translate("VLServer", "Untitled Server");
}

// Covers MobileMe too, although no record of that protocol can be made here. An unknown number
// gives an empty string.
QString VLServer::displayNameForProtocol(qint64 protocol)
{
    switch (protocol) {
    case VLServerProtocolFTP:
        return QCoreApplication::translate("VLServer", "FTP");
    case VLServerProtocolSFTP:
        return QCoreApplication::translate("VLServer", "SFTP");
    case VLServerProtocolFTPOverTLS:
        return QCoreApplication::translate("VLServer", "FTP with SSL/TLS");
    case VLServerProtocolMobileMe:
        return QCoreApplication::translate("VLServer", "MobileMe");
    case VLServerProtocolFileExport:
        return QCoreApplication::translate("VLServer", "File Export");
    case VLServerProtocolAmazonS3:
        return QCoreApplication::translate("VLServer", "S3");
    case VLServerProtocolWebDAV:
        return QCoreApplication::translate("VLServer", "WebDAV");
    default:
        return {};
    }
}

// Factories

std::shared_ptr<VLServer> VLServer::initWithPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Taken from the raw dictionary because the class has to be known before the record exists.
    // The dictionary is then passed on whole, so the record reads the same entry again as one of
    // its values.
    const qint64 protocol = protocolFromValue(dictionary.value(ProtocolKey));
    if (!hasRecordClass(protocol)) {
        VLLog::log("Cannot create server for protocol: %u", quint32(protocol));
        return nullptr;
    }
    return makeRecordOfProtocol(protocol, [&](auto recordClass) -> std::shared_ptr<VLServer> {
        using T = typename decltype(recordClass)::Type;
        return VLLibraryObject::initWithPropertyListRepresentation<T>(dictionary);
    });
}

// Reads the file here for its protocol alone; the chosen class then loads its values from the same
// URL. A file that cannot be read is reported through error, a protocol without a record class
// only in the log.
std::shared_ptr<VLServer> VLServer::serverWithFileAtURL(const QUrl &url, VLError *error)
{
    qint32 protocol = 0;
    if (!getProtocolForServerFileAtURL(&protocol, url, error))
        return nullptr;
    if (!hasRecordClass(protocol)) {
        VLLog::log("Cannot create server from file: %@", url);
        return nullptr;
    }
    return makeRecordOfProtocol(protocol, [&](auto recordClass) -> std::shared_ptr<VLServer> {
        using T = typename decltype(recordClass)::Type;
        return VLLibraryObject::initWithFileAtURL<T>(url, error);
    });
}

bool VLServer::getProtocolForServerFileAtURL(qint32 *protocol, const QUrl &url, VLError *error)
{
    const std::optional<QVariantMap> dictionary = dictionaryFromPropertyListFileAtURL(url, error);
    if (!dictionary)
        return false;
    // The pointer may be null when the caller only wants to know whether the file can be read. As
    // an example of the range test, 4294967297 is 2^32 + 1 and would be cut down to 1, the number
    // of SFTP; as 1 differs from the full value, -1 is stored instead.
    if (protocol) {
        // Out of the 32-bit range is no protocol at all; it must not wrap round onto one.
        const qint64 value = protocolFromValue(dictionary->value(ProtocolKey));
        *protocol = value == qint32(value) ? qint32(value) : qint32(-1);
    }
    return true;
}

std::shared_ptr<VLServer> VLServer::copy() const
{
    std::shared_ptr<VLServer> copy = makeEmptyCopy();
    // The copy is a new record outside the library: its filling is no step the user could undo.
    const VLUndoRegistrationPause pause(VLMainQueue::isMainThread() ? VLLibraryManager::undoManager()
                                                                    : nullptr);
    copyValuesTo(*copy);
    return copy;
}

// Copies the record's own values, the password included. Feeds are not carried over: they go on
// pointing to the original, and the copy starts with none.
void VLServer::copyValuesTo(VLServer &copy) const
{
    copy.setName(name());
    copy.setWebAddress(webAddress());
    copy.setPath(path());
    copy.setUserName(userName());
    copy.setPassword(password());
    copy.setProtocol(protocol());
    copy.setSavePassword(savePassword());
    copy.setDefaultFeedsPath(defaultFeedsPath());
    copy.setDefaultImagesPath(defaultImagesPath());
    copy.setDefaultEnclosuresPath(defaultEnclosuresPath());
}

// The default name also makes a new record count as empty in isEmpty() until it is renamed.
void VLServer::init()
{
    VLLibraryObject::init();
    // Set directly: a record being made is nothing to undo, to save or to announce.
    m_name = defaultServerName();
    m_savePassword = true;
}

// Setters

void VLServer::setName(const QString &name)
{
    // The setter hands itself over as the way to put the old value back, so undoing a rename is
    // saved and announced like the rename itself. When nothing changed, neither happens. The
    // action name is only marked for translation here; registerInverse supplies the matching
    // "VLServer" context.
    if (!changeUndoably<VLServer>(m_name, name, &VLServer::setName,
                                  QT_TRANSLATE_NOOP("VLServer", "Set Server Name")))
        return;
    dataDidChange();
    postOnMainQueue(VLServerNameDidChangeNotification, weak_from_this());
}

void VLServer::setWebAddress(const QUrl &webAddress)
{
    if (changeUndoably<VLServer>(m_webAddress, webAddress, &VLServer::setWebAddress,
                                 QT_TRANSLATE_NOOP("VLServer", "Set Web Address")))
        dataDidChange();
}

void VLServer::setUserName(const QString &userName)
{
    if (changeUndoably<VLServer>(m_userName, userName, &VLServer::setUserName,
                                 QT_TRANSLATE_NOOP("VLServer", "Set User Name")))
        dataDidChange();
}

QString VLServer::password() const
{
    return heldPassword();
}

// Kept in memory only: no undo step, no save and no entry in propertyKeys(), so this class does
// not write the password into the library data.
void VLServer::setPassword(const QString &password)
{
    setHeldPassword(password);
}

void VLServer::setPath(const QString &path)
{
    if (changeUndoably<VLServer>(m_path, path, &VLServer::setPath, QT_TRANSLATE_NOOP("VLServer", "Set Path")))
        dataDidChange();
}

// Changes the number, not the class of the object. Moving between FTP, SFTP and FTP over TLS fits,
// since all three are made as VLFTPServer.
void VLServer::setProtocol(qint32 protocol)
{
    if (changeUndoably<VLServer>(m_protocol, protocol, &VLServer::setProtocol,
                                 QT_TRANSLATE_NOOP("VLServer", "Set Protocol")))
        dataDidChange();
}

void VLServer::setSavePassword(bool savePassword)
{
    if (m_savePassword == savePassword)
        return;
    m_savePassword = savePassword;
    // Saved, though not undoable: a flag kept only until the next save would be lost on quitting.
    dataDidChange();
}

void VLServer::setDefaultFeedsPath(const QString &path)
{
    if (changeUndoably<VLServer>(m_defaultFeedsPath, path, &VLServer::setDefaultFeedsPath,
                                 QT_TRANSLATE_NOOP("VLServer", "Set Path")))
        dataDidChange();
}

void VLServer::setDefaultImagesPath(const QString &path)
{
    if (changeUndoably<VLServer>(m_defaultImagesPath, path, &VLServer::setDefaultImagesPath,
                                 QT_TRANSLATE_NOOP("VLServer", "Set Path")))
        dataDidChange();
}

void VLServer::setDefaultEnclosuresPath(const QString &path)
{
    if (changeUndoably<VLServer>(m_defaultEnclosuresPath, path, &VLServer::setDefaultEnclosuresPath,
                                 QT_TRANSLATE_NOOP("VLServer", "Set Path")))
        dataDidChange();
}

void VLServer::registerInverse(std::function<void(VLServer &)> inverse, const char *actionName)
{
    // The undo manager lives on the main thread; a change made elsewhere is simply not undoable.
    if (!VLMainQueue::isMainThread())
        return;
    // The weak pointer keeps the undo stack from holding on to a record that has been removed.
    VLUndoableChange::registerInverse<VLServer>(VLLibraryManager::undoManager(), weak_from_this(),
                                                std::move(inverse), actionName, "VLServer");
}

// Held secret

QString VLServer::heldPassword() const
{
    // The copy is made while the lock is held, so a caller on another thread never sees a
    // half-changed string.
    const std::lock_guard lock(m_secretMutex);
    return m_password;
}

void VLServer::setHeldPassword(const QString &password)
{
    const std::lock_guard lock(m_secretMutex);
    m_password = password;
}

// An empty result is ignored, so a lookup that found nothing cannot wipe a password already held,
// and an unchanged one causes no notification. The method is const because getters call it; it
// fills a cache rather than editing the record. The inner block releases the mutex before the
// notification is posted.
void VLServer::holdRetrievedPassword(const QString &password) const
{
    {
        const std::lock_guard lock(m_secretMutex);
        if (password.isEmpty() || password == m_password)
            return;
        m_password = password;
    }
    postOnMainQueue(VLServerPasswordRetrievedNotification, weak_from_this());
}

// The lookup runs without the mutex, so other threads can still read or set the password
// meanwhile. With nothing held and a lookup giving "abc", the first call stores and returns "abc"
// and later calls return it without looking. An empty result is not remembered, so the next
// permitted call looks again.
QString VLServer::heldOrStoredPassword(bool mayLookUp, const std::function<QString()> &lookUp) const
{
    const QString held = heldPassword();
    if (!held.isEmpty() || !mayLookUp)
        return held;
    holdRetrievedPassword(lookUp());
    // Read again rather than returning the lookup's result: if that was empty, a password set by
    // another thread in the meantime is still found.
    return heldPassword();
}

// Display

bool VLServer::canHandleProtocol(qint32 protocol) const
{
    Q_UNUSED(protocol);
    return false;
}

QString VLServer::displayName() const
{
    const QString shownName = m_name.isEmpty() ? defaultServerName() : m_name;
    const VLValueTransformer::Function transformer =
        VLValueTransformer::valueTransformerForName(VLServerProtocolTransformer::Name);
    const QString protocolName = transformer ? transformer(QVariant(m_protocol)).toString() : QString();
    // Both texts go in through one arg call, so a server named "A%2" keeps its name; chained calls
    // would put the protocol inside it. Without a transformer the brackets stay empty.
    return QStringLiteral("%1 (%2)").arg(shownName, protocolName);
}

QString VLServer::displayAddress() const
{
    const QUrl address = webAddress();
    if (address.isEmpty())
        return QCoreApplication::translate("VLServer", "No Address Set");
    return VLURLExtensions::displayStringWithoutScheme(address);
}

QString VLServer::iconImage() const
{
    return QStringLiteral("Server");
}

// Looks at the name alone: a record with an address but still the default name counts as empty.
bool VLServer::isEmpty() const
{
    return m_name.isEmpty() || m_name == defaultServerName();
}

// Persistence

void VLServer::dataDidChange()
{
    // Reading a record goes through the same setters as editing it; this test keeps a load from
    // marking the library as changed.
    if (isBeingUpdated())
        return;
    // A record has no file of its own: it is stored in the library data.
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->dataDidChange();
}

QVariantMap VLServer::propertyListRepresentation() const
{
    QVariantMap dictionary = VLPropertyListKeeping::propertyListRepresentation();
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    // Without a library or root folder the list is empty, and the three arrays are still written,
    // with nothing in them.
    const QList<std::shared_ptr<VLFeed>> feeds = library && library->rootFolder()
                                                     ? library->rootFolder()->allFeeds()
                                                     : QList<std::shared_ptr<VLFeed>>();
    for (const InverseRelation &relation : inverseRelations()) {
        QVariantList identifiers;
        for (const std::shared_ptr<VLFeed> &feed : feeds) {
            const std::shared_ptr<VLFeedAttributes> &attributes = feed->feedAttributes();
            // Compares identity, not values, so an equal copy of this record claims no feeds. A
            // feed that uses the record for both its pages and its images is listed in both
            // arrays.
            if (attributes && ((*attributes).*relation.get)().get() == this)
                identifiers.append(feed->libraryObjectIdentifier());
        }
        dictionary.insert(relation.key, identifiers);
    }
    return dictionary;
}

void VLServer::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    // Reading restores a state: no setter saves, touches the secret store or registers an undo step.
    const VLUndoRegistrationPause pause(VLMainQueue::isMainThread() ? VLLibraryManager::undoManager()
                                                                    : nullptr);
    // Restored at the end instead of being cleared, so that a caller already updating the record
    // stays in that state.
    const bool wasBeingUpdated = isBeingUpdated();
    setIsBeingUpdated(true);
    // The arrays describe the library's feeds, not the record: they are written afresh from the feeds and
    // never kept, so a file's arrays cannot come back at the next save.
    QVariantMap values = dictionary;
    // Removed from the copy only; relinkInverseFeeds still needs the arrays in the original
    // dictionary.
    for (const InverseRelation &relation : inverseRelations())
        values.remove(relation.key);
    VLPropertyListKeeping::setValuesFromPropertyListRepresentation(values);
    setIsBeingUpdated(wasBeingUpdated);
    // After the values, so that feeds taking the record see its default folders.
    if (VLLibraryDataScope::isActive())
        relinkInverseFeeds(dictionary);
}

// Called only while a VLLibraryDataScope is active, so a record read at other times leaves the
// feeds' links alone. Identifiers of feeds the library does not hold are skipped, which means the
// feeds must be there before the servers are read. If two records name the same feed for one
// relation, the one read last gets it.
void VLServer::relinkInverseFeeds(const QVariantMap &dictionary)
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library)
        return;
    // Needs a shared_ptr that already owns the record; shared_from_this throws otherwise, so this
    // cannot run from a constructor.
    const auto self = std::static_pointer_cast<VLServer>(shared_from_this());
    for (const InverseRelation &relation : inverseRelations()) {
        const QVariant identifiers = dictionary.value(relation.key);
        if (identifiers.typeId() != QMetaType::QVariantList)
            continue;
        for (const QVariant &identifier : identifiers.toList()) {
            if (identifier.typeId() != QMetaType::QString)
                continue;
            const std::shared_ptr<VLFeed> feed = library->feedWithIdentifier(identifier.toString());
            if (feed && feed->feedAttributes())
                ((*feed->feedAttributes()).*relation.set)(self);
        }
    }
}

const VLPropertyKeyTable &VLServer::propertyKeys() const
{
    // Built once and chained to the base's table. Each entry ties a key to its getter and setter,
    // so saving and reading cannot drift apart. The feed arrays are missing on purpose, as they
    // are derived from the feeds at each save.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("name", &VLServer::name, &VLServer::setName),
            vlProperty("userName", &VLServer::userName, &VLServer::setUserName),
            vlProperty("path", &VLServer::path, &VLServer::setPath),
            vlProperty(ProtocolKey, &VLServer::protocol, &VLServer::setProtocol),
            vlProperty("webAddress", &VLServer::webAddress, &VLServer::setWebAddress),
            vlProperty("savePassword", &VLServer::savePassword, &VLServer::setSavePassword),
            vlProperty("defaultFeedsPath", &VLServer::defaultFeedsPath, &VLServer::setDefaultFeedsPath),
            vlProperty("defaultEnclosuresPath", &VLServer::defaultEnclosuresPath,
                       &VLServer::setDefaultEnclosuresPath),
            vlProperty("defaultImagesPath", &VLServer::defaultImagesPath, &VLServer::setDefaultImagesPath),
        });
    return table;
}
