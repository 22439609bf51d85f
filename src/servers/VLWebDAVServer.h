#pragma once

#include "servers/VLServer.h"

// A WebDAV folder, reached at its address with a user name. The password is kept in the secret store as an
// HTTP item of the address's scheme, host and path and the user name.
class VLWebDAVServer : public VLServer
{
public:
    static std::shared_ptr<VLWebDAVServer> webDAVServer();

    const QUrl &addressURL() const { return m_addressURL; }
    // Undo "Set WebDAV URL"; stores the held password under the new address; saves.
    void setAddressURL(const QUrl &addressURL);

    // Takes the password stored for the new account, when there is one.
    void setUserName(const QString &userName) override;
    // The held password, looked up while none is held.
    QString password() const override;
    void setPassword(const QString &password) override;

    // The address.
    QUrl URL() const override { return m_addressURL; }
    bool canHandleProtocol(qint32 protocol) const override { return protocol == VLServerProtocolWebDAV; }
    // Still as new: the default name and neither a WebDAV address nor a web address.
    bool isEmpty() const override;

protected:
    VLWebDAVServer() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;
    std::shared_ptr<VLServer> makeEmptyCopy() const override;
    void copyValuesTo(VLServer &copy) const override;

private:
    friend class VLLibraryObject;

    // Whether the record keeps its password in the secret store and has the address and account to name it.
    bool keepsPasswordFor(const QString &userName) const;
    void storePassword(const QString &password) const;

    QUrl m_addressURL;
};
