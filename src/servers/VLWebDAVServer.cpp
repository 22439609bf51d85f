/*
 * Keeps a WebDAV address with the server record and ties the password to the keychain entry for
 * that address and user name. Changing either one touches the keychain: a new address stores the
 * held password again, and a new user name looks for a password already saved. Both depend on
 * keepsPasswordFor, which requires password saving to be on and both values to be filled.
 */
#include "VLWebDAVServer.h"

#include "servers/VLKeychainHelpers.h"

std::shared_ptr<VLWebDAVServer> VLWebDAVServer::webDAVServer()
{
    return create<VLWebDAVServer>();
}

void VLWebDAVServer::init()
{
    VLServer::init();
    setInitialProtocol(VLServerProtocolWebDAV);
}

void VLWebDAVServer::setAddressURL(const QUrl &addressURL)
{
    if (!changeUndoably<VLWebDAVServer>(m_addressURL, addressURL, &VLWebDAVServer::setAddressURL,
                                        QT_TRANSLATE_NOOP("VLServer", "Set WebDAV URL")))
        return;
    // The keychain entry is found by address, so the held password has to be stored under the new
    // one as well.
    storePassword(heldPassword());
    dataDidChange();
}

void VLWebDAVServer::setUserName(const QString &userName)
{
    if (VLUndoableChange::isSameValue(userName, this->userName()))
        return;
    VLServer::setUserName(userName);
    // Runs after the base class has taken the new name, because setPassword stores under the
    // current userName(). When nothing is found, the held password stays.
    if (!mayUseKeychain() || !keepsPasswordFor(userName))
        return;
    const QString found = VLKeychainHTTPPassword(m_addressURL, userName);
    if (!found.isEmpty())
        setPassword(found);
}

QString VLWebDAVServer::password() const
{
    return heldOrStoredPassword(keepsPasswordFor(userName()),
                                [this] { return VLKeychainHTTPPassword(m_addressURL, userName()); });
}

void VLWebDAVServer::setPassword(const QString &password)
{
    // Compared with the held password, not with password(), which could answer from the keychain.
    if (password == heldPassword())
        return;
    VLServer::setPassword(password);
    storePassword(password);
}

bool VLWebDAVServer::keepsPasswordFor(const QString &userName) const
{
    return savePassword() && !m_addressURL.isEmpty() && !userName.isEmpty();
}

void VLWebDAVServer::storePassword(const QString &password) const
{
    // An empty password is not written, so clearing the field leaves the keychain entry as it was.
    if (mayUseKeychain() && !password.isEmpty() && keepsPasswordFor(userName()))
        VLKeychainSetHTTPPassword(m_addressURL, userName(), password);
}

const VLPropertyKeyTable &VLWebDAVServer::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &VLServer::propertyKeys(),
        {vlProperty("addressURL", &VLWebDAVServer::addressURL, &VLWebDAVServer::setAddressURL)});
    return table;
}

std::shared_ptr<VLServer> VLWebDAVServer::makeEmptyCopy() const
{
    return webDAVServer();
}

void VLWebDAVServer::copyValuesTo(VLServer &copy) const
{
    VLServer::copyValuesTo(copy);
    // The cast is unchecked: the copy has to be a VLWebDAVServer, as makeEmptyCopy creates it.
    static_cast<VLWebDAVServer &>(copy).setAddressURL(m_addressURL);
}

bool VLWebDAVServer::isEmpty() const
{
    return VLServer::isEmpty() && m_addressURL.isEmpty() && webAddress().isEmpty();
}
