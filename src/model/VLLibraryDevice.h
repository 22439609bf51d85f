#pragma once

#include "model/VLLibraryObject.h"

#include <QString>
#include <QUrl>

#include <memory>

// A computer that uses the library. Each has a small record file in the package's Devices folder, named
// after its deviceIdentifier; a computer knows its own identifier from "Device.plist" in its local
// settings folder, which is never synchronised with the library.
//
// Records are compared by deviceIdentifier everywhere; the inherited libraryObjectIdentifier is new each
// time this computer's record is made and means nothing across launches.
class VLLibraryDevice : public VLLibraryObject
{
public:
    static const QString DeviceIdentifierKey;
    static const QString DeviceNameKey;
    // "vldevice", the extension of the record files.
    static const QString PathExtension;
    // "Device.plist" in the settings folder, and its one key.
    static const QString DeviceSettingsFilename;
    static const QString DeviceSettingsIdentifierKey;

    // A new record for this computer on each call: the host name and this computer's identifier.
    // Nothing is saved into the library here.
    static std::shared_ptr<VLLibraryDevice> currentDevice();

    // This computer's identifier: read from "Device.plist", or made and written there when the file is
    // missing, unreadable or holds no well-formed identifier. Settled once per settings folder for the
    // life of the process, so a folder that cannot be written still gives one identity per run.
    static QString currentDeviceIdentifier();

    // Whether this record is this computer's.
    bool isCurrentDevice() const;
    // The name shown to the user: "Studio (This Computer)" for this computer, the bare name otherwise.
    QString displayName() const;

    const QString &deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name) { m_deviceName = name; }
    const QString &deviceIdentifier() const { return m_deviceIdentifier; }
    void setDeviceIdentifier(const QString &identifier) { m_deviceIdentifier = identifier; }

    // Devices/<deviceIdentifier>.vldevice; none unless deviceIdentifier is a well-formed UUID string, so
    // an identifier that came from another computer never names a path of its choosing.
    QUrl libraryFileURL() const override;
    // Only a complete record that is one of the open library's devices is written.
    bool shouldSaveInLibrary() const override;
    // Fails with an error when the file's deviceIdentifier is not a well-formed UUID string; the record
    // then keeps the values it had.
    bool readFromURL(const QUrl &url, VLError *error) override;

protected:
    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;
    VLLibraryDevice() = default;

    QString m_deviceName;
    QString m_deviceIdentifier;
};
