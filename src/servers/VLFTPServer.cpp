#include "VLFTPServer.h"

#include "platform/VLLog.h"
#include "servers/VLKeychainHelpers.h"

#include <array>

namespace {

// The secret-store service of SSH key passphrases; the account is the private key file's path.
const QString SSHService = QStringLiteral("SSH");

} // namespace

std::shared_ptr<VLFTPServer> VLFTPServer::FTPServer()
{
    return VLLibraryObject::create<VLFTPServer>();
}

std::shared_ptr<VLFTPServer> VLFTPServer::SFTPServer()
{
    std::shared_ptr<VLFTPServer> server = VLLibraryObject::create<VLFTPServer>();
    server->setProtocol(VLServerProtocolSFTP);
    return server;
}

void VLFTPServer::init()
{
    VLServer::init();
    // Passive mode unless the user turns it off: there is no system-wide FTP setting to follow here, and
    // active mode fails behind most home routers and firewalls. A stored value is kept as read.
    m_usePassiveMode = true;
    m_useEPSV = true;
    m_useEPRT = true;
    m_reuseConnections = true;
    m_verifyPeerCertificate = true;
    m_keepAlive = true;
    m_usePasswordlessSSH = false;
    m_saveKeysPassphrase = true;
}

// Address and port

void VLFTPServer::setAddress(const QString &address)
{
    // The address shares the name's action name: to the user both say which server this is.
    if (!changeUndoably<VLFTPServer>(m_address, address, &VLFTPServer::setAddress,
                                     QT_TRANSLATE_NOOP("VLServer", "Set Server Name")))
        return;
    storeHeldPassword();
    dataDidChange();
}

qint64 VLFTPServer::port() const
{
    return m_port != 0 ? m_port : VLDefaultPortForProtocol(protocol());
}

void VLFTPServer::setPort(qint64 port)
{
    // Compared after the default port becomes 0, so that setting the default on a record without a port is
    // no change and no undo step.
    const qint64 stored = port == VLDefaultPortForProtocol(protocol()) ? 0 : port;
    if (!changeUndoably<VLFTPServer>(m_port, stored, &VLFTPServer::setPort,
                                     QT_TRANSLATE_NOOP("VLServer", "Set Port")))
        return;
    if (m_port != 0)
        storeHeldPassword();
    dataDidChange();
}

QUrl VLFTPServer::URL() const
{
    // ftp for all three protocols: the URL is the secret store's key and the connections' host and port.
    const QString host = m_port != 0 ? QStringLiteral("%1:%2").arg(m_address).arg(m_port) : m_address;
    return QUrl(QStringLiteral("ftp://") + host);
}

QUrl VLFTPServer::fullURL() const
{
    const QString host = m_port != 0 ? QStringLiteral("%1:%2").arg(m_address).arg(m_port) : m_address;
    return QUrl(QStringLiteral("ftp://%1/%2").arg(host, path()));
}

QString VLFTPServer::validateAddress(const QString &address)
{
    QString value = address;
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    while (start < value.size() && isBlank(value.at(start)))
        ++start;
    qsizetype end = value.size();
    while (end > start && isBlank(value.at(end - 1)))
        --end;
    value = value.mid(start, end - start).toLower();
    value.remove(u'\n');
    static const std::array<QString, 5> schemes = {QStringLiteral("ftp"), QStringLiteral("ftps"),
                                                   QStringLiteral("sftp"), QStringLiteral("http"),
                                                   QStringLiteral("https")};
    for (const QString &scheme : schemes) {
        const QString prefix = scheme + QStringLiteral("://");
        if (value.startsWith(prefix))
            return value.mid(prefix.size());
    }
    return value;
}

qint64 VLFTPServer::validatePort(qint64 port) const
{
    return port != 0 ? port : VLDefaultPortForProtocol(protocol());
}

// Options: saved, though not undoable, so that a change made in an options sheet survives quitting.

void VLFTPServer::setOption(bool &field, bool value)
{
    if (field == value)
        return;
    field = value;
    dataDidChange();
}

void VLFTPServer::setUsePassiveMode(bool value)
{
    setOption(m_usePassiveMode, value);
}

void VLFTPServer::setUseEPSV(bool value)
{
    setOption(m_useEPSV, value);
}

void VLFTPServer::setUseEPRT(bool value)
{
    setOption(m_useEPRT, value);
}

void VLFTPServer::setReuseConnections(bool value)
{
    setOption(m_reuseConnections, value);
}

void VLFTPServer::setVerifyPeerCertificate(bool value)
{
    setOption(m_verifyPeerCertificate, value);
}

void VLFTPServer::setKeepAlive(bool value)
{
    setOption(m_keepAlive, value);
}

void VLFTPServer::setUsePasswordlessSSH(bool value)
{
    setOption(m_usePasswordlessSSH, value);
}

// SSH key login

QString VLFTPServer::privateKeyFile() const
{
    return m_privateKeyFile;
}

void VLFTPServer::setPrivateKeyFile(const QString &path)
{
    if (VLUndoableChange::isSameValue(path, m_privateKeyFile))
        return;
    m_privateKeyFile = path;
    dataDidChange();
}

QString VLFTPServer::publicKeyFile() const
{
    return m_publicKeyFile;
}

void VLFTPServer::setPublicKeyFile(const QString &path)
{
    if (VLUndoableChange::isSameValue(path, m_publicKeyFile))
        return;
    m_publicKeyFile = path;
    dataDidChange();
}

QString VLFTPServer::keysPassphrase() const
{
    {
        const std::lock_guard lock(m_secretMutex);
        if (!m_keysPassphrase.isEmpty() || !m_saveKeysPassphrase || !mayUseKeychain())
            return m_keysPassphrase;
    }
    // Searched without the lock: the store may take a while, and other readers need not wait for it.
    const QString found = privateKeyFilePassphrase();
    const std::lock_guard lock(m_secretMutex);
    if (m_keysPassphrase.isEmpty())
        m_keysPassphrase = found;
    return m_keysPassphrase;
}

void VLFTPServer::setKeysPassphrase(const QString &passphrase)
{
    QString held = heldKeysPassphrase();
    if (!changeUndoably<VLFTPServer>(held, passphrase, &VLFTPServer::setKeysPassphrase,
                                     QT_TRANSLATE_NOOP("VLServer", "Set Keys Passphrase")))
        return;
    {
        const std::lock_guard lock(m_secretMutex);
        m_keysPassphrase = passphrase;
    }
    if (m_saveKeysPassphrase && !passphrase.isEmpty())
        setPrivateKeyFilePassphrase(passphrase);
    dataDidChange();
}

void VLFTPServer::setSaveKeysPassphrase(bool value)
{
    if (!changeUndoably<VLFTPServer>(m_saveKeysPassphrase, value, &VLFTPServer::setSaveKeysPassphrase,
                                     QT_TRANSLATE_NOOP("VLServer", "Set Save Passphrase")))
        return;
    // Turning it off keeps a stored item: the user may only want this record to stop updating it.
    const QString held = heldKeysPassphrase();
    if (value && !held.isEmpty())
        setPrivateKeyFilePassphrase(held);
    dataDidChange();
}

QString VLFTPServer::privateKeyFilePassphrase() const
{
    if (m_privateKeyFile.isEmpty())
        return {};
    return VLKeychainGenericPassword(SSHService, m_privateKeyFile);
}

void VLFTPServer::setPrivateKeyFilePassphrase(const QString &passphrase)
{
    if (m_privateKeyFile.isEmpty()) {
        VLLog::log("Unable to save passphrase because no private key file specified.");
        return;
    }
    if (passphrase.isEmpty()) {
        VLLog::log("Unable to save empty passphrase for %@", SSHService);
        return;
    }
    if (!mayUseKeychain())
        return;
    if (!VLKeychainSetGenericPassword(SSHService, m_privateKeyFile, passphrase))
        VLLog::log("Unable to save passphrase for %@", SSHService);
}

QString VLFTPServer::heldKeysPassphrase() const
{
    const std::lock_guard lock(m_secretMutex);
    return m_keysPassphrase;
}

// Account and password

void VLFTPServer::setUserName(const QString &userName)
{
    if (VLUndoableChange::isSameValue(userName, VLServer::userName()))
        return;
    VLServer::setUserName(userName);
    if (!mayUseKeychain() || !savePassword() || m_address.isEmpty() || userName.isEmpty())
        return;
    // Held as found, not set: it is in the store already, and the editor learns of it by the notification.
    holdRetrievedPassword(VLKeychainFTPPassword(URL(), m_port, userName, protocol()));
}

QString VLFTPServer::password() const
{
    if (m_usePasswordlessSSH)
        return {};
    return heldOrStoredPassword(
        savePassword() && mayUseKeychain() && !m_address.isEmpty() && !userName().isEmpty(),
        [this] { return VLKeychainFTPPassword(URL(), m_port, userName(), protocol()); });
}

void VLFTPServer::setPassword(const QString &password)
{
    if (VLUndoableChange::isSameValue(password, heldPassword()))
        return;
    VLServer::setPassword(password);
    storeHeldPassword();
}

void VLFTPServer::storeHeldPassword()
{
    if (!mayUseKeychain() || !savePassword() || m_address.isEmpty() || userName().isEmpty())
        return;
    const QString held = heldPassword();
    // The helper logs a failure; the record keeps its held value either way.
    if (!held.isEmpty())
        VLKeychainSetFTPPassword(URL(), m_port, userName(), held, protocol());
}

// Record

bool VLFTPServer::isEmpty() const
{
    return VLServer::isEmpty() && m_address.isEmpty() && webAddress().isEmpty();
}

bool VLFTPServer::canHandleProtocol(qint32 protocol) const
{
    return protocol == VLServerProtocolFTP || protocol == VLServerProtocolSFTP ||
           protocol == VLServerProtocolFTPOverTLS;
}

std::shared_ptr<VLServer> VLFTPServer::makeEmptyCopy() const
{
    return VLLibraryObject::create<VLFTPServer>();
}

void VLFTPServer::copyValuesTo(VLServer &copy) const
{
    VLServer::copyValuesTo(copy);
    auto &target = static_cast<VLFTPServer &>(copy);
    target.setAddress(m_address);
    target.setPort(port());
    target.setUsePassiveMode(m_usePassiveMode);
    target.setUseEPSV(m_useEPSV);
    target.setUseEPRT(m_useEPRT);
    target.setReuseConnections(m_reuseConnections);
    target.setVerifyPeerCertificate(m_verifyPeerCertificate);
    target.setKeepAlive(m_keepAlive);
    target.setUsePasswordlessSSH(m_usePasswordlessSSH);
    target.setPrivateKeyFile(m_privateKeyFile);
    target.setPublicKeyFile(m_publicKeyFile);
    target.setKeysPassphrase(keysPassphrase());
    target.setSaveKeysPassphrase(m_saveKeysPassphrase);
}

void VLFTPServer::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    VLServer::setValuesFromPropertyListRepresentation(dictionary);
    // Keys are applied in their sorted order, "port" before "protocol": the effective port written for an
    // SFTP record (22) was taken against the FTP default, and must again be the default stored as 0.
    if (m_port == VLDefaultPortForProtocol(protocol()))
        m_port = 0;
}

const VLPropertyKeyTable &VLFTPServer::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &VLServer::propertyKeys(),
        {
            vlProperty("address", &VLFTPServer::address, &VLFTPServer::setAddress),
            vlProperty("port", &VLFTPServer::port, &VLFTPServer::setPort),
            vlProperty("usePassiveMode", &VLFTPServer::usePassiveMode, &VLFTPServer::setUsePassiveMode),
            vlProperty("useEPSV", &VLFTPServer::useEPSV, &VLFTPServer::setUseEPSV),
            vlProperty("useEPRT", &VLFTPServer::useEPRT, &VLFTPServer::setUseEPRT),
            vlProperty("reuseConnections", &VLFTPServer::reuseConnections, &VLFTPServer::setReuseConnections),
            vlProperty("verifyPeerCertificate", &VLFTPServer::verifyPeerCertificate,
                       &VLFTPServer::setVerifyPeerCertificate),
            vlProperty("keepAlive", &VLFTPServer::keepAlive, &VLFTPServer::setKeepAlive),
            vlProperty("privateKeyFile", &VLFTPServer::privateKeyFile, &VLFTPServer::setPrivateKeyFile),
            vlProperty("usePasswordlessSSH", &VLFTPServer::usePasswordlessSSH,
                       &VLFTPServer::setUsePasswordlessSSH),
            vlProperty("saveKeysPassphrase", &VLFTPServer::saveKeysPassphrase,
                       &VLFTPServer::setSaveKeysPassphrase),
            vlProperty("publicKeyFile", &VLFTPServer::publicKeyFile, &VLFTPServer::setPublicKeyFile),
        });
    return table;
}
