/*
 * Keeps a library object in step with its own property list file, in both directions. A registered
 * object hears of outside changes as a file presenter, compares modification times and queues a
 * read on the main thread; its own writes record the new time so that they are not read back. The
 * key table drives both directions, turning fields into a dictionary and applying one to them.
 * While a read is applied, the object refuses to be saved. When the library closes, it stops
 * presenting its file.
 */
#include "VLLibraryObject.h"

#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueueBatch.h"
#include "platform/VLOperationQueue.h"
#include "platform/VLPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

const QString VLLibraryObject::LibraryObjectIdentifierKey = QStringLiteral("libraryObjectIdentifier");
const QString VLLibraryObject::LibraryObjectAppVersionKey = QStringLiteral("libraryObjectAppVersion");

namespace {

// The content modification time of a file in nanoseconds since the epoch; 0 when it cannot be read.
qint64 modificationTime(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // Whole nanoseconds keep two writes within one second apart: 12 seconds and 5 nanoseconds
    // become 12000000005.
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

} // namespace

// The observer's closure holds a bare pointer to this object, so it must be removed before the
// object goes. The presenter is already gone if the library closed first. An object that was never
// registered has neither.
VLLibraryObject::~VLLibraryObject()
{
    if (!m_registered)
        return;
    VLNotificationCenter::defaultCenter().removeObserver(m_closeObserver);
    if (!m_libraryIsClosing)
        VLFileCoordinator::removeFilePresenter(this);
}

// Gives a new object its identity. An object that is read from a file gets the stored identifier
// in its place.
void VLLibraryObject::init()
{
    m_libraryObjectIdentifier = VLString::UUIDString();
}

// The version written is the current format's, not the one the object was read with, since the
// object is now encoded in the current form.
void VLLibraryObject::encodeLibraryObjectKeys(VLKeyedArchiver &coder) const
{
    coder.encodeString(LibraryObjectIdentifierKey, m_libraryObjectIdentifier);
    coder.encodeInt64(LibraryObjectAppVersionKey, ObjectFormatVersion);
}

// A missing or empty identifier is replaced by a new one, so a decoded object can always be looked
// up. The stored version is kept as read and tells which format the data came from.
void VLLibraryObject::decodeLibraryObjectKeys(VLKeyedUnarchiver &coder)
{
    m_libraryObjectIdentifier = coder.decodeStringForKey(LibraryObjectIdentifierKey);
    if (m_libraryObjectIdentifier.isEmpty())
        m_libraryObjectIdentifier = VLString::UUIDString();
    m_libraryObjectAppVersion = coder.decodeInt64ForKey(LibraryObjectAppVersionKey);
}

// Must run once, and only when a shared pointer owns the object: shared_from_this() throws
// otherwise, so a constructor cannot call it. Objects without a file of their own stay
// unregistered, and the destructor then has nothing to undo.
void VLLibraryObject::registerObject()
{
    Q_ASSERT(!m_registered);
    if (!presentsOwnFile())
        return;
    m_registered = true;
    m_closeObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLLibraryManagerWillCloseLibraryNotification, nullptr,
        [this](const VLNotification &) { libraryManagerWillCloseLibrary(); });
    VLFileCoordinator::addFilePresenter(std::static_pointer_cast<VLFilePresenter>(shared_from_this()));
}

// The flag tells the destructor that the presenter has already been removed. From here on, outside
// changes to the file no longer reach the object.
void VLLibraryObject::libraryManagerWillCloseLibrary()
{
    m_libraryIsClosing = true;
    VLFileCoordinator::removeFilePresenter(this);
}

// The stored nanoseconds are cut to milliseconds, so 1500999 becomes 1. A stored 0 means no known
// time and gives an invalid date.
QDateTime VLLibraryObject::dateLibraryFileLastChanged() const
{
    const qint64 nanoseconds = m_dateLibraryFileLastChanged.load();
    return nanoseconds ? QDateTime::fromMSecsSinceEpoch(nanoseconds / 1000000, Qt::UTC) : QDateTime();
}

// An invalid date stores 0, which fileChangedSinceRead() treats as never read, so the next change
// notice leads to a read.
void VLLibraryObject::setDateLibraryFileLastChanged(const QDateTime &date)
{
    m_dateLibraryFileLastChanged = date.isValid() ? date.toMSecsSinceEpoch() * 1000000 : 0;
}

// The queue is made at the first request, so objects that are never asked for one do not pay for
// it. call_once keeps two threads asking together from making two.
VLOperationQueue *VLLibraryObject::presentedOperationQueue()
{
    std::call_once(m_queueOnce, [this] { m_presentedOperationQueue = std::make_unique<VLOperationQueue>(); });
    return m_presentedOperationQueue.get();
}

// Runs a cheap check first and queues a read only if the file exists and looks newer. The object
// is passed on weakly, so a waiting read does not keep it alive.
void VLLibraryObject::presentedItemDidChange()
{
    const QString path = libraryFileURL().toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path) || !fileChangedSinceRead(path))
        return;
    readFileChangedElsewhere(path, [weakSelf = weak_from_this()] { return weakSelf.lock(); });
}

void VLLibraryObject::readFileChangedElsewhere(const QString &path,
                                               std::function<std::shared_ptr<VLLibraryObject>()> find)
{
    // Read in the main thread's next batch: a burst that rewrites many records costs one turn, and a file
    // rewritten again within it is read once.
    VLMainQueueBatch::shared().add(QStringLiteral("read ") + path, [path, find = std::move(find)] {
        // The object is looked up only when the batch runs, and the time is compared again,
        // because it may have been released, read or saved since the read was queued.
        const std::shared_ptr<VLLibraryObject> object = find();
        // Changes made here since are still on their way to the file: reading it now would put the older
        // state back over them, and the queued write replaces the other side's anyway.
        if (!object || !object->fileChangedSinceRead(path) || object->hasUnwrittenChanges())
            return;
        VLError error;
        if (!object->readFromURL(QUrl::fromLocalFile(path), &error))
            VLLog::log("Error in presentedItemDidChange: %@", error);
    });
}

// Unknown times count as changed, since an extra read is better than a missed one. With 500
// recorded, a file at 501 is changed, while one at 500 or 400 is not.
bool VLLibraryObject::fileChangedSinceRead(const QString &path) const
{
    const qint64 recorded = m_dateLibraryFileLastChanged.load();
    const qint64 current = modificationTime(path);
    return !recorded || !current || current > recorded;
}

bool VLLibraryObject::hasUnwrittenChanges()
{
    return VLLibraryManager::sharedManager().hasUnwrittenChanges(this);
}

// False while readFromURL() applies values, so setters running then do not send the data just read
// back to disk. An object without a file URL has nowhere to be saved.
bool VLLibraryObject::shouldSaveInLibrary() const
{
    return !m_isBeingUpdated && !libraryFileURL().isEmpty();
}

// The base has no file. An empty URL makes shouldSaveInLibrary() false, presentedItemDidChange()
// return at once and removeFromLibrary() succeed without doing anything.
QUrl VLLibraryObject::libraryFileURL() const
{
    return {};
}

// The new time is noted inside the coordinated block and only after a successful write, before
// another coordinated writer can replace the file. shouldSaveInLibrary() is not asked here; that
// is left to the caller.
bool VLLibraryObject::saveInLibrary(VLError *error)
{
    VLFileCoordinator coordinator(this);
    return coordinator.coordinateWritingItemAtURL(
        libraryFileURL(), VLFileCoordinator::WritingNormally, error, [this](const QUrl &url, VLError *writeError) {
            if (!writeToURL(url, writeError))
                return false;
            noteOwnWrite(url);
            return true;
        });
}

// Writes bytes that were encoded beforehand, so the object's fields are not read during the write.
// The data is captured by reference and must outlive the coordinated call.
bool VLLibraryObject::saveDataInLibrary(const QByteArray &data, const QUrl &url, VLError *error)
{
    VLFileCoordinator coordinator(this);
    return coordinator.coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingNormally, error, [this, &data](const QUrl &target, VLError *writeError) {
            if (!VLPropertyList::writeDataAtomically(data, target.toLocalFile(), writeError))
                return false;
            noteOwnWrite(target);
            return true;
        });
}

void VLLibraryObject::noteOwnWrite(const QUrl &url)
{
    // The change this write makes is heard later, through this object's file or its folder; the file is as
    // this object left it, so it is not read back (reading it would also replace the sub-objects others
    // hold, an upload record a running publish job is about to stamp among them).
    if (const qint64 modified = modificationTime(url.toLocalFile()))
        m_dateLibraryFileLastChanged = modified;
}

QByteArray VLLibraryObject::propertyListFileData(VLError *error) const
{
    return VLPropertyList::binaryData(dictionaryForPropertyListSerialization(propertyListRepresentation()),
                                      error);
}

// Empty data means that encoding failed. Nothing is written then, and the file on disk keeps its
// last good content.
bool VLLibraryObject::writeToURL(const QUrl &url, VLError *error)
{
    const QByteArray data = propertyListFileData(error);
    return !data.isEmpty() && VLPropertyList::writeDataAtomically(data, url.toLocalFile(), error);
}

// Applies the file's values through the key table and records its time only if that worked. After
// a failed read the object keeps its former values and time, so a later change notice can try
// again.
bool VLLibraryObject::readFromURL(const QUrl &url, VLError *error)
{
    m_isBeingUpdated = true;
    // Taken before reading: a rewrite that slips in between is then read again, never missed.
    const qint64 modified = modificationTime(url.toLocalFile());
    VLError readError;
    const std::optional<QVariantMap> dictionary = dictionaryFromPropertyListFileAtURL(url, &readError);
    if (dictionary) {
        setValuesFromPropertyListRepresentation(*dictionary);
        if (modified)
            m_dateLibraryFileLastChanged = modified;
    } else {
        VLLog::log("Couldn't get plist for library data file %@: %@", url, readError);
        VLError::set(error, readError);
    }
    m_isBeingUpdated = false;
    return dictionary.has_value();
}

bool VLLibraryObject::removeFromLibrary(VLError *error)
{
    return removeFileInLibrary(libraryFileURL(), error);
}

// A file that is already gone counts as removed, so deleting twice does no harm. Folders are
// removed with everything in them.
bool VLLibraryObject::removeFileInLibrary(const QUrl &url, VLError *error)
{
    if (url.isEmpty() || !QFileInfo::exists(url.toLocalFile()))
        return true;
    VLFileCoordinator coordinator(this);
    return coordinator.coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingForDeleting, error, [](const QUrl &target, VLError *removeError) {
            const QString path = target.toLocalFile();
            const bool removed =
                QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
            if (!removed)
                VLError::set(removeError,
                             VLError::fromErrno(errno, QStringLiteral("Couldn't remove \"%1\".").arg(path)));
            return removed;
        });
}

// Hands the object to the manager and writes nothing itself.
void VLLibraryObject::dataDidChange()
{
    VLLibraryManager::sharedManager().libraryDataDidChange(this);
}

QVariantMap VLLibraryObject::propertyListRepresentation() const
{
    QVariantMap dictionary;
    propertyKeys().write(*this, dictionary);
    return dictionary;
}

// The keys go through the setters of the table, so the rules kept there, such as refusing an empty
// identifier, hold for each read.
void VLLibraryObject::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    propertyKeys().apply(*this, dictionary);
}

// A type with further fields answers with its own table; the base offers just the identifier and
// the version.
const VLPropertyKeyTable &VLLibraryObject::propertyKeys() const
{
    return baseKeyTable();
}

// The table is built at the first call and shared by all objects. Its functions therefore take the
// object as an argument and must not capture one.
const VLPropertyKeyTable &VLLibraryObject::baseKeyTable()
{
    static const VLPropertyKeyTable table(
        nullptr,
        {
            VLPropertyKey{
                LibraryObjectIdentifierKey,
                VLValueType::String,
                [](const VLLibraryObject &object) { return QVariant(object.m_libraryObjectIdentifier); },
                [](VLLibraryObject &object, const QVariant &value) {
                    // An object without an identifier could not be found again: keep the one it has.
                    if (!value.toString().isEmpty())
                        object.m_libraryObjectIdentifier = value.toString();
                },
            },
            VLPropertyKey{
                LibraryObjectAppVersionKey,
                VLValueType::Integer,
                [](const VLLibraryObject &) { return QVariant(ObjectFormatVersion); },
                [](VLLibraryObject &object, const QVariant &value) {
                    object.m_libraryObjectAppVersion = value.toLongLong();
                },
            },
        });
    return table;
}
