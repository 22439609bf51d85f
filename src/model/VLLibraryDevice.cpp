#include "VLLibraryDevice.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <algorithm>
#include <mutex>

const QString VLLibraryDevice::DeviceIdentifierKey = QStringLiteral("deviceIdentifier");
const QString VLLibraryDevice::DeviceNameKey = QStringLiteral("deviceName");
const QString VLLibraryDevice::PathExtension = QStringLiteral("vldevice");
const QString VLLibraryDevice::DeviceSettingsFilename = QStringLiteral("Device.plist");
const QString VLLibraryDevice::DeviceSettingsIdentifierKey = QStringLiteral("identifier");

namespace {

// Of a refused identifier, the error quotes no more than this: it may be anything another computer wrote.
constexpr qsizetype MaximumQuotedLength = 64;

// The identifier "Device.plist" holds; none when the file is missing or unreadable, or when its
// identifier is not a well-formed UUID string (it becomes a file name in the library).
QString storedDeviceIdentifier(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    VLError error;
    const QVariant settings = VLPropertyList::propertyListFromFile(path, &error);
    if (!settings.isValid()) {
        VLLog::log("Cannot read device settings: %@", error);
        return {};
    }
    const QVariant identifier = settings.toMap().value(VLLibraryDevice::DeviceSettingsIdentifierKey);
    if (identifier.typeId() != QMetaType::QString || !VLString::isUUIDString(identifier.toString())) {
        VLLog::log("Device settings %@ hold no usable device identifier", path);
        return {};
    }
    return identifier.toString();
}

QString makeDeviceIdentifier(const QString &path)
{
    const QString identifier = VLString::UUIDString();
    VLError error;
    const QVariantMap settings{{VLLibraryDevice::DeviceSettingsIdentifierKey, identifier}};
    const QByteArray data = VLPropertyList::binaryData(settings, &error);
    if (data.isEmpty() || !VLPropertyList::writeDataAtomically(data, path, &error))
        VLLog::log("Cannot write device settings, this computer's identity lasts for this run only: %@",
                   error);
    return identifier;
}

} // namespace

std::shared_ptr<VLLibraryDevice> VLLibraryDevice::currentDevice()
{
    const auto device = create<VLLibraryDevice>();
    device->setDeviceName(QSysInfo::machineHostName());
    device->setDeviceIdentifier(currentDeviceIdentifier());
    return device;
}

QString VLLibraryDevice::currentDeviceIdentifier()
{
    // Kept for the life of the process: were it read again on every call, a settings folder that cannot
    // be written would make every call a new computer, and no record would ever be this one. Keyed by
    // the file, so the identity stays bound to the settings folder it belongs to.
    static std::mutex mutex;
    static QHash<QString, QString> identifiers;

    const QString path =
        QDir(VLLibraryManager::sharedManager().globalSettingsPath()).filePath(DeviceSettingsFilename);
    const std::lock_guard lock(mutex);
    QString &identifier = identifiers[path];
    if (identifier.isEmpty())
        identifier = storedDeviceIdentifier(path);
    if (identifier.isEmpty())
        identifier = makeDeviceIdentifier(path);
    return identifier;
}

bool VLLibraryDevice::isCurrentDevice() const
{
    return m_deviceIdentifier == currentDeviceIdentifier();
}

QString VLLibraryDevice::displayName() const
{
    if (!isCurrentDevice())
        return m_deviceName;
    return QCoreApplication::translate("VLLibraryDevice", "%1 (This Computer)").arg(m_deviceName);
}

QUrl VLLibraryDevice::libraryFileURL() const
{
    if (!VLString::isUUIDString(m_deviceIdentifier))
        return {};
    return QUrl::fromLocalFile(QDir(VLLibraryManager::sharedManager().devicesFolderPath())
                                   .filePath(m_deviceIdentifier + QLatin1Char('.') + PathExtension));
}

bool VLLibraryDevice::shouldSaveInLibrary() const
{
    if (!VLLibraryObject::shouldSaveInLibrary() || m_deviceName.isEmpty() || m_deviceIdentifier.isEmpty())
        return false;
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    return library && std::any_of(library->devices().cbegin(), library->devices().cend(),
                                  [this](const std::shared_ptr<VLLibraryDevice> &device) {
                                      return device.get() == this;
                                  });
}

bool VLLibraryDevice::readFromURL(const QUrl &url, VLError *error)
{
    const QString name = m_deviceName;
    const QString identifier = m_deviceIdentifier;
    if (!VLLibraryObject::readFromURL(url, error))
        return false;
    if (VLString::isUUIDString(m_deviceIdentifier))
        return true;

    const VLError invalid = VLPropertyList::errorWithReason(
        VLPropertyList::ReadCorruptError,
        QStringLiteral("The device identifier \"%1\" of \"%2\" is not a UUID string.")
            .arg(m_deviceIdentifier.left(MaximumQuotedLength), url.toLocalFile()));
    VLError::set(error, invalid);
    m_deviceName = name;
    m_deviceIdentifier = identifier;
    return false;
}

const VLPropertyKeyTable &VLLibraryDevice::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty(DeviceIdentifierKey, &VLLibraryDevice::deviceIdentifier,
                       &VLLibraryDevice::setDeviceIdentifier),
            vlProperty(DeviceNameKey, &VLLibraryDevice::deviceName, &VLLibraryDevice::setDeviceName),
        });
    return table;
}
