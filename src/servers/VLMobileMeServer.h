#pragma once

#include "servers/VLServer.h"

// A record of the discontinued MobileMe service that only old libraries hold. The base user name is the
// member name, whose password the secret store keeps as a generic "iTools" item; the folder kind chooses
// the iDisk folder and the service host its addresses start from.
class VLMobileMeServer : public VLServer
{
public:
    // User defaults holding the service's host names, each falling back to the built-in name when unset or
    // empty: the homepage host (folder kind 0), the iDisk host (kind 1, and the WebDAV address), the web
    // host (kind 2) and the RSS host (kind 3).
    static const QString HomepageHostDefaultsKey; // "VLMobileMeHomepageHost", "homepage.mac.com"
    static const QString IDiskHostDefaultsKey;    // "VLMobileMeIDiskHost", "idisk.mac.com"
    static const QString WebHostDefaultsKey;      // "VLMobileMeWebHost", "web.me.com"
    static const QString RSSHostDefaultsKey;      // "VLMobileMeRSSHost", "rss.mac.com"
    // The service's current and former domain names ("VLMobileMeCurrentDomain", "me.com";
    // "VLMobileMeFormerDomain", "mac.com"), each falling back to the built-in name when unset or empty.
    static const QString CurrentDomainDefaultsKey;
    static const QString FormerDomainDefaultsKey;
    static QString currentDomain();
    static QString formerDomain();
    // The user default naming the member of a new record.
    static const QString MemberDefaultsKey; // "iToolsMember"

    // A new record, saving its password.
    static std::shared_ptr<VLMobileMeServer> mobileMeServer();
    // The "iToolsMember" user default, or none.
    static QString defaultMemberName();
    // The editors' cleaning of a member name typed as a mail address: the text before the first "@".
    static QString validateUserName(const QString &userName);

    qint32 iDiskFolder() const { return m_iDiskFolder; }
    // Undo "Set MobileMe Folder". Does not save: the library data never brings these records back.
    void setIDiskFolder(qint32 iDiskFolder);
    // "/Sites", "/Public", "/Web/Sites" or "/Web/RSS" for the kinds 0 to 3, else "/".
    QString iDiskFolderPath() const;
    // "http://" and the kind's service host, without a path; "/" for other kinds.
    QString iDiskFolderURL() const;

    // The folder path joined with the stored path.
    QString path() const override;
    // The folder's public address: the kind's base URL and the member (the default member while none is
    // stored), with the folder path for kind 1 only.
    QUrl webAddress() const override;
    // The base URL, the member and the path.
    QUrl fullURL() const override;
    // The kind's base URL.
    QUrl URL() const override;
    // "https://" and the iDisk host, with the member as the path.
    QUrl webDAVURL() const;

    // The held password, looked up while none is held.
    QString password() const override;
    void setPassword(const QString &password) override;

    bool isEmpty() const override { return false; }
    // The desktop theme's icon of a network server.
    QString iconImage() const override { return QStringLiteral("network-server"); }
    QString rootPathDisplayName() const override { return userName(); }
    // "MobileMe (member)", for debugging.
    QString description() const;

protected:
    VLMobileMeServer() = default;

    // Protocol 3, the default member and the library's unique name for such a record.
    void init() override;
    std::shared_ptr<VLServer> makeEmptyCopy() const override;
    void copyValuesTo(VLServer &copy) const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    // The host of the folder kind, from the user defaults; empty for kinds without one.
    static QString serviceHost(qint32 iDiskFolder);

    qint32 m_iDiskFolder = 0;
};
