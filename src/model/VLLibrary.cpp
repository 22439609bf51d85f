// The library's fields, a new library, and the library data file: reading it, writing it, and merging the
// changes that another process makes to it.

#include "VLLibrary.h"

#include "VLBuildSettings.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibraryDataScope.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "model/VLLibraryUpdateScope.h"
#include "model/VLStringText.h"
#include "model/VLTemplate.h"
#include "platform/VLFileVersionConflicts.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPingService.h"
#include "publishing/VLScheduledPublishJob.h"
#include "servers/VLServer.h"
#include "weblogs/VLWeblog.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <limits>
#include <optional>

const QString VLLibrary::RootFolderKey = QStringLiteral("rootFolder");
const QString VLLibrary::DefaultTemplateKey = QStringLiteral("defaultTemplate");
const QString VLLibrary::LibraryVersionKey = QStringLiteral("libraryVersion");
const QString VLLibrary::DeviceForScheduledFeedsKey = QStringLiteral("deviceForScheduledFeeds");
const QString VLLibrary::ServersKey = QStringLiteral("servers");
const QString VLLibrary::WeblogsKey = QStringLiteral("weblogs");
const QString VLLibrary::PingServicesKey = QStringLiteral("pingServices");
const QString VLLibrary::TemplatesKey = QStringLiteral("templates");
const QString VLLibrary::ScheduledJobsKey = QStringLiteral("scheduledJobs");
const QString VLLibrary::BuildVersionKey = QStringLiteral("buildVersion");

namespace {

const QString LibraryDataFilename = QStringLiteral("Library.vllibdata");
const QString RootFolderName = QStringLiteral("Feeds");

// The library data in the file with the markers undone; none when the file cannot be read or holds no
// dictionary. Failing to read the bytes logs the given line, failing to make a dictionary of them the
// plist line.
std::optional<QVariantMap> readLibraryDictionary(const QString &path, const char *readFailureLine)
{
    VLError error;
    const QVariant root = VLPropertyList::propertyListFromFile(path, &error);
    if (root.typeId() == QMetaType::QVariantMap)
        return VLLibraryObject::dictionaryFromPropertyListSerialization(root.toMap());
    if (root.isValid())
        error = VLPropertyList::errorWithReason(VLPropertyList::ReadCorruptError,
                                                QStringLiteral("Its content is not a dictionary."));
    if (error.domain() == VLErrorDomain::POSIX)
        VLLog::log(readFailureLine, path, error);
    else
        VLLog::log("Couldn't get plist for library data file %@: %@", path, error);
    return std::nullopt;
}

// The stored layout version; 0 when absent or of the wrong kind. A number beyond the signed range, which
// only another writer makes, is newer than anything this version knows.
qint64 libraryVersionFromValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::ULongLong)
        return std::numeric_limits<qint64>::max();
    return VLPropertyKeyTable::acceptedValue(VLValueType::Integer, value).toLongLong();
}

// The build number as the number "buildVersion" holds; none when the build has no numeric one.
std::optional<qint64> buildVersion()
{
    bool ok = false;
    const qint64 number = QStringLiteral(VELMOR_BUILD_NUMBER).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString libraryStringValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

template <typename T> QVariantList propertyLists(const QList<std::shared_ptr<T>> &records)
{
    QVariantList array;
    array.reserve(records.size());
    for (const auto &record : records)
        array.append(record->propertyListRepresentation());
    return array;
}

// Replaces the list by the records the array's dictionaries make; a value that is no array leaves the
// list alone, and an element that is no dictionary or makes no record is skipped.
template <typename T, typename Make>
void readRecords(QList<std::shared_ptr<T>> &list, const QVariant &value, Make make)
{
    if (value.typeId() != QMetaType::QVariantList)
        return;
    QList<std::shared_ptr<T>> records;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        if (auto record = make(element.toMap()))
            records.append(std::move(record));
    }
    list = std::move(records);
}

// Brings the list in line with the array of a changed data file: a listed record with an identifier of
// the file takes the file's values, a new one is made and appended, and every record the file no longer
// holds is removed. A value that is no array is skipped rather than taken for an empty list.
template <typename T, typename Make, typename Append, typename RemoveAt>
void mergeRecords(const QList<std::shared_ptr<T>> &list, const QVariant &value, Make make, Append append,
                  RemoveAt removeAt)
{
    if (value.typeId() != QMetaType::QVariantList)
        return;
    QHash<QString, std::shared_ptr<T>> byIdentifier;
    byIdentifier.reserve(list.size());
    for (const auto &record : list) {
        if (!byIdentifier.contains(record->libraryObjectIdentifier()))
            byIdentifier.insert(record->libraryObjectIdentifier(), record);
    }

    QSet<const T *> kept;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap dictionary = element.toMap();
        std::shared_ptr<T> record = byIdentifier.value(
            libraryStringValue(dictionary.value(VLLibraryObject::LibraryObjectIdentifierKey)));
        if (record) {
            record->setValuesFromPropertyListRepresentation(dictionary);
        } else {
            record = make(dictionary);
            if (!record)
                continue;
            append(record);
            if (!byIdentifier.contains(record->libraryObjectIdentifier()))
                byIdentifier.insert(record->libraryObjectIdentifier(), record);
        }
        kept.insert(record.get());
    }

    for (qsizetype index = 0; index < list.size();) {
        if (kept.contains(list.at(index).get()))
            ++index;
        else
            removeAt(index);
    }
}

} // namespace

VLLibrary::~VLLibrary() = default;

void VLLibrary::init()
{
    VLLibraryObject::init();
    m_rootFolder = makeRootFolder();
    m_templates = VLTemplate::standardTemplates();
    m_defaultTemplate = VLTemplate::defaultTemplate();
    m_templates.append(m_defaultTemplate);
    m_pingServices = VLPingService::builtInPingServices();
    m_devices = {VLLibraryDevice::currentDevice()};
    m_deviceForScheduledFeeds = m_devices.first();
}

std::shared_ptr<VLFolder> VLLibrary::makeRootFolder()
{
    auto folder = VLLibraryObject::create<VLFolder>();
    // Naming the root is part of making the library, not a rename the user could undo.
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    folder->setName(RootFolderName);
    return folder;
}

QUrl VLLibrary::libraryFileURL() const
{
    return QUrl::fromLocalFile(VLLibraryManager::sharedManager().libraryDataFilePath());
}

void VLLibrary::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_selectedFeed = feed;
}

void VLLibrary::dataDidChange()
{
    m_feedIndexIsCurrent = false;
    VLLibraryObject::dataDidChange();
}

bool VLLibrary::readFromURL(const QUrl &url, VLError *error)
{
    const QString path = url.toLocalFile();
    // Taken before reading, so that a rewrite slipping in between counts as newer than what was read.
    const QDateTime modified = QFileInfo(path).lastModified().toUTC();

    const std::optional<QVariantMap> dictionary =
        readLibraryDictionary(path, "Couldn't read library data file %@: %@");
    if (!dictionary)
        return false;
    if (!readDictionary(*dictionary, error))
        return false;
    if (modified.isValid())
        setDateLibraryFileLastChanged(modified);
    return true;
}

bool VLLibrary::readDictionary(const QVariantMap &dictionary, VLError *error)
{
    VLLibraryObject::setValuesFromPropertyListRepresentation(
        {{LibraryObjectIdentifierKey, dictionary.value(LibraryObjectIdentifierKey)}});
    m_libraryVersion = libraryVersionFromValue(dictionary.value(LibraryVersionKey));
    if (m_libraryVersion > CurrentLibraryVersion && !m_acceptsNewerLibraryVersion) {
        VLError::set(error, VLError(VLLibraryErrorDomain, NewerLibraryVersionError));
        return false;
    }

    UpdateScope scope(*this);
    {
        // Only the data file's records may point feeds at themselves ("inverse.*").
        const VLLibraryDataScope libraryData;
        readRecords(m_servers, dictionary.value(ServersKey), &VLServer::initWithPropertyListRepresentation);
    }
    readRecords(m_weblogs, dictionary.value(WeblogsKey),
                &VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>);
    readRecords(m_pingServices, dictionary.value(PingServicesKey),
                &VLLibraryObject::initWithPropertyListRepresentation<VLPingService>);
    {
        const VLLibraryDataScope libraryData;
        readRecords(m_templates, dictionary.value(TemplatesKey),
                    &VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>);
    }
    appendCurrentDeviceIfMissing();
    readDevicesFolder();
    m_defaultTemplate =
        templateWithLibraryObjectIdentifier(libraryStringValue(dictionary.value(DefaultTemplateKey)));
    upgradeTemplates();
    // Assigned rather than set: reading starts no scheduled job, the application does that after start-up.
    m_deviceForScheduledFeeds =
        deviceForScheduledFeedsFromValue(dictionary.value(DeviceForScheduledFeedsKey));

    m_rootFolder = makeRootFolder();
    const QVariant rootFolder = dictionary.value(RootFolderKey);
    if (rootFolder.typeId() == QMetaType::QVariantMap)
        m_rootFolder->setValuesFromPropertyListRepresentation(rootFolder.toMap());
    // The scheduled jobs find their feeds in the tree just read.
    m_feedIndexIsCurrent = false;
    readScheduledJobs(dictionary.value(ScheduledJobsKey));
    return true;
}

void VLLibrary::readDevicesFolder()
{
    QSet<QString> known;
    for (const auto &device : std::as_const(m_devices))
        known.insert(device->deviceIdentifier());

    const QDir folder(VLLibraryManager::sharedManager().devicesFolderPath());
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() != VLLibraryDevice::PathExtension)
            continue;
        // A sync tool's copy of a record names the same device and would win by listing order.
        if (VLFileVersionConflicts::isForeignEntryName(entry.fileName())) {
            VLLog::log("Ignoring %@: a conflict copy or hidden file", entry.filePath());
            continue;
        }
        VLError error;
        auto device = VLLibraryObject::initWithFileAtURL<VLLibraryDevice>(
            QUrl::fromLocalFile(entry.filePath()), &error);
        if (!device) {
            VLLog::log("Cannot create device: %@", error);
            continue;
        }
        if (known.contains(device->deviceIdentifier()))
            continue;
        known.insert(device->deviceIdentifier());
        m_devices.append(std::move(device));
    }
}

void VLLibrary::readScheduledJobs(const QVariant &value)
{
    readRecords(m_scheduledJobs, value,
                [](const QVariantMap &dictionary) -> std::shared_ptr<VLScheduledPublishJob> {
                    // A value of the wrong kind would leave a job that matches no item and never fires, yet
                    // counts as scheduled.
                    if (!VLScheduledPublishJob::hasValuesOfTheirKinds(dictionary))
                        return nullptr;
                    auto job = std::make_shared<VLScheduledPublishJob>();
                    job->setValuesFromPropertyListRepresentation(dictionary);
                    // A job whose feed is gone has nothing left to publish.
                    return job->feed() ? job : nullptr;
                });
}

std::shared_ptr<VLLibraryDevice> VLLibrary::currentDeviceRecord() const
{
    if (auto device = deviceWithIdentifier(VLLibraryDevice::currentDeviceIdentifier()))
        return device;
    return VLLibraryDevice::currentDevice();
}

void VLLibrary::appendCurrentDeviceIfMissing()
{
    if (!deviceWithIdentifier(VLLibraryDevice::currentDeviceIdentifier()))
        m_devices.append(VLLibraryDevice::currentDevice());
}

std::shared_ptr<VLLibraryDevice> VLLibrary::deviceForScheduledFeedsFromValue(const QVariant &value) const
{
    const QString identifier = libraryStringValue(value);
    if (identifier.isEmpty())
        return currentDeviceRecord();
    if (auto device = deviceWithIdentifier(identifier))
        return device;
    if (m_deviceForScheduledFeeds && m_deviceForScheduledFeeds->deviceIdentifier() == identifier)
        return m_deviceForScheduledFeeds;
    if (!VLString::isUUIDString(identifier)) {
        VLLog::log("Ignoring device for scheduled feeds with malformed identifier: %@", identifier);
        return currentDeviceRecord();
    }
    // Another computer runs the scheduled jobs but its record file has not arrived yet. Taking over here
    // would make two computers publish; a record that only holds the identifier keeps the role where it
    // is. It is not among the devices, so it is never written.
    auto device = VLLibraryObject::create<VLLibraryDevice>();
    device->setDeviceIdentifier(identifier);
    return device;
}

QVariantMap VLLibrary::propertyListRepresentation() const
{
    QVariantMap dictionary = VLLibraryObject::propertyListRepresentation();
    dictionary.insert(RootFolderKey, m_rootFolder->propertyListRepresentation());
    dictionary.insert(DefaultTemplateKey, m_defaultTemplate
                                              ? QVariant(m_defaultTemplate->libraryObjectIdentifier())
                                              : VLPropertyList::null());
    dictionary.insert(LibraryVersionKey, CurrentLibraryVersion);
    const QString deviceIdentifier =
        m_deviceForScheduledFeeds ? m_deviceForScheduledFeeds->deviceIdentifier() : QString();
    dictionary.insert(DeviceForScheduledFeedsKey,
                      deviceIdentifier.isEmpty() ? VLPropertyList::null() : QVariant(deviceIdentifier));
    dictionary.insert(ServersKey, propertyLists(m_servers));
    dictionary.insert(WeblogsKey, propertyLists(m_weblogs));
    dictionary.insert(PingServicesKey, propertyLists(m_pingServices));
    dictionary.insert(TemplatesKey, propertyLists(m_templates));
    dictionary.insert(ScheduledJobsKey, propertyLists(m_scheduledJobs));
    if (const std::optional<qint64> build = buildVersion())
        dictionary.insert(BuildVersionKey, *build);
    return dictionary;
}

void VLLibrary::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    VLLibraryObject::setValuesFromPropertyListRepresentation(
        {{LibraryObjectIdentifierKey, dictionary.value(LibraryObjectIdentifierKey)}});
    m_libraryVersion = libraryVersionFromValue(dictionary.value(LibraryVersionKey));
}

void VLLibrary::presentedItemDidChange()
{
    const QString path = libraryFileURL().toLocalFile();
    std::optional<QVariantMap> dictionary =
        readLibraryDictionary(path, "Couldn't read changed library data file %@: %@");
    if (!dictionary)
        return;
    VLMainQueue::post([weakSelf = weak_from_this(), dictionary = std::move(*dictionary)] {
        const auto self = std::static_pointer_cast<VLLibrary>(weakSelf.lock());
        if (!self || self->libraryIsClosing())
            return;
        // As for every library object: a change still on its way to the file is newer than what was read.
        if (self->hasUnwrittenChanges())
            return;
        self->mergeChangedFile(dictionary);
    });
}

void VLLibrary::mergeChangedFile(const QVariantMap &dictionary)
{
    const qint64 version = libraryVersionFromValue(dictionary.value(LibraryVersionKey));
    if (version > CurrentLibraryVersion) {
        // Merging would bring data of a newer layout in, and the next save would write it back in the
        // older form; the session stops writing instead.
        VLLog::log("The library data file was changed by a newer version of Velmor (library version %ld); "
                   "the change is not merged.",
                   version);
        VLLibraryManager::sharedManager().setReadOnly(true);
        return;
    }
    const QList<std::shared_ptr<VLFeed>> feedsBefore = m_rootFolder->allFeeds();
    merge(dictionary);
    // A feed the other computer removed is gone from the tree now; one it moved is still in it. The removed
    // one must stop publishing and close its editors, as when its library folder is deleted.
    const QList<std::shared_ptr<VLFeed>> feedsAfter = m_rootFolder->allFeeds();
    const QSet<const VLFeed *> kept = [&] {
        QSet<const VLFeed *> feeds;
        for (const auto &feed : feedsAfter)
            feeds.insert(feed.get());
        return feeds;
    }();
    for (const std::shared_ptr<VLFeed> &feed : feedsBefore) {
        if (!kept.contains(feed.get()))
            VLLibraryManager::sharedManager().feedWasRemovedElsewhere(feed);
    }
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryDidUpdateNotification, this);
}

void VLLibrary::merge(const QVariantMap &dictionary)
{
    UpdateScope scope(*this);
    VLLibraryObject::setValuesFromPropertyListRepresentation(
        {{LibraryObjectIdentifierKey, dictionary.value(LibraryObjectIdentifierKey)}});
    setDeviceForScheduledFeeds(
        deviceForScheduledFeedsFromValue(dictionary.value(DeviceForScheduledFeedsKey)));

    {
        const VLLibraryDataScope libraryData;
        mergeRecords(
            m_servers, dictionary.value(ServersKey), &VLServer::initWithPropertyListRepresentation,
            [this](const std::shared_ptr<VLServer> &server) { addServer(server); },
            [this](qsizetype index) { removeObjectFromServersAtIndex(index); });
    }
    mergeRecords(
        m_weblogs, dictionary.value(WeblogsKey),
        &VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>,
        [this](const std::shared_ptr<VLWeblog> &weblog) { addWeblog(weblog); },
        [this](qsizetype index) { removeObjectFromWeblogsAtIndex(index); });
    mergeRecords(
        m_pingServices, dictionary.value(PingServicesKey),
        &VLLibraryObject::initWithPropertyListRepresentation<VLPingService>,
        [this](const std::shared_ptr<VLPingService> &service) {
            // Appended without saving: the merged file holds it already.
            m_pingServices.append(service);
            recordListDidChange(RecordList::PingServices, RecordListChange::Insertion, m_pingServices.size() - 1);
        },
        [this](qsizetype index) { removeObjectFromPingServicesAtIndex(index); });
    {
        const VLLibraryDataScope libraryData;
        mergeRecords(
            m_templates, dictionary.value(TemplatesKey),
            &VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>,
            [this](const std::shared_ptr<VLTemplate> &itemTemplate) { m_templates.append(itemTemplate); },
            [this](qsizetype index) { removeObjectFromTemplatesAtIndex(index); });
    }
    // After the templates, so that a default template that is new in the file is found.
    m_defaultTemplate =
        templateWithLibraryObjectIdentifier(libraryStringValue(dictionary.value(DefaultTemplateKey)));

    appendCurrentDeviceIfMissing();
    // The open tree takes the change in: its folders and feeds are reused and moved, never rebuilt.
    const QVariant rootFolder = dictionary.value(RootFolderKey);
    if (rootFolder.typeId() == QMetaType::QVariantMap)
        m_rootFolder->setValuesFromPropertyListRepresentation(rootFolder.toMap());
}
