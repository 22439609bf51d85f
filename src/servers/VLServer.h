#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// The kinds of server, stored as "protocol" in every record.
enum VLServerProtocol : qint32 {
    VLServerProtocolFTP = 0,
    VLServerProtocolSFTP = 1,
    VLServerProtocolFTPOverTLS = 2,
    // Old libraries only: no record of this kind is made from a dictionary.
    VLServerProtocolMobileMe = 3,
    VLServerProtocolFileExport = 4,
    VLServerProtocolAmazonS3 = 5,
    VLServerProtocolWebDAV = 6,
};

// A publishing server record of the library. Records live in the library's "servers" list and are stored
// inside the library data file; feed records refer to them by libraryObjectIdentifier. Equality is
// identity. Every key a record was read with is written back, the ones this class does not know included.
class VLServer : public VLPropertyListKeeping<VLLibraryObject>
{
public:
    static const QString ProtocolKey;

    // The record of the class that the dictionary's "protocol" names, filled from the dictionary; none
    // (and a log line) for a kind that is no longer made or unknown.
    static std::shared_ptr<VLServer> initWithPropertyListRepresentation(const QVariantMap &dictionary);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QUrl &webAddress() const { return m_webAddress; }
    void setWebAddress(const QUrl &webAddress) { m_webAddress = webAddress; }
    const QString &userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    qint32 protocol() const { return m_protocol; }
    void setProtocol(qint32 protocol) { m_protocol = protocol; }
    bool savePassword() const { return m_savePassword; }
    void setSavePassword(bool savePassword) { m_savePassword = savePassword; }
    const QString &defaultFeedsPath() const { return m_defaultFeedsPath; }
    void setDefaultFeedsPath(const QString &path) { m_defaultFeedsPath = path; }
    const QString &defaultImagesPath() const { return m_defaultImagesPath; }
    void setDefaultImagesPath(const QString &path) { m_defaultImagesPath = path; }
    const QString &defaultEnclosuresPath() const { return m_defaultEnclosuresPath; }
    void setDefaultEnclosuresPath(const QString &path) { m_defaultEnclosuresPath = path; }

protected:
    VLServer() = default;

    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    QString m_name;
    QUrl m_webAddress;
    QString m_userName;
    QString m_path;
    qint32 m_protocol = VLServerProtocolFTP;
    bool m_savePassword = true;
    QString m_defaultFeedsPath;
    QString m_defaultImagesPath;
    QString m_defaultEnclosuresPath;
};
