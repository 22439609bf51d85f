#pragma once

#include "servers/VLServer.h"

// An FTP, SFTP or FTP-over-TLS server, reached by host name and port with a user name; the record's protocol
// tells which. Holds the FTP transfer options and the SSH key files; the password and the key passphrase
// are kept in the secret store.
class VLFTPServer : public VLServer
{
public:
    // A new record with protocol 0.
    static std::shared_ptr<VLFTPServer> FTPServer();
    // A new record whose protocol is then set to 1 through the undoable setter.
    static std::shared_ptr<VLFTPServer> SFTPServer();

    QString address() const { return m_address; }
    // Undo "Set Server Name"; stores the held password under the new address; saves.
    void setAddress(const QString &address);
    // The stored port, or the protocol's default port when none is stored.
    qint64 port() const;
    // The stored port: 0 for the protocol's default.
    qint64 storedPort() const { return m_port; }
    // Undo "Set Port"; the default port is stored as 0; stores the password under a stored port; saves.
    void setPort(qint64 port);

    // FTP transfer options, copied by the FTP connection. Changing one saves the library data (no undo).
    bool usePassiveMode() const { return m_usePassiveMode; }
    void setUsePassiveMode(bool value);
    bool useEPSV() const { return m_useEPSV; }
    void setUseEPSV(bool value);
    bool useEPRT() const { return m_useEPRT; }
    void setUseEPRT(bool value);
    bool reuseConnections() const { return m_reuseConnections; }
    void setReuseConnections(bool value);
    bool verifyPeerCertificate() const { return m_verifyPeerCertificate; }
    void setVerifyPeerCertificate(bool value);
    bool keepAlive() const { return m_keepAlive; }
    void setKeepAlive(bool value);

    // SSH key login.
    bool usePasswordlessSSH() const { return m_usePasswordlessSSH; }
    void setUsePasswordlessSSH(bool value);
    QString privateKeyFile() const;
    void setPrivateKeyFile(const QString &path);
    QString publicKeyFile() const;
    void setPublicKeyFile(const QString &path);
    // The held passphrase, looked up (generic item "SSH", the private key file's path) while none is held.
    QString keysPassphrase() const;
    void setKeysPassphrase(const QString &passphrase);
    bool saveKeysPassphrase() const { return m_saveKeysPassphrase; }
    void setSaveKeysPassphrase(bool value);
    QString privateKeyFilePassphrase() const;
    void setPrivateKeyFilePassphrase(const QString &passphrase);

    void setUserName(const QString &userName) override;
    // None with key login; else the held password, looked up while none is held.
    QString password() const override;
    void setPassword(const QString &password) override;

    // "ftp://host" or "ftp://host:port" with a stored port, for all three protocols.
    QUrl URL() const override;
    // The URL with the record's path: "ftp://%@/%@".
    QUrl fullURL() const override;
    bool isEmpty() const override;
    bool isPasswordRequired() const override { return !m_usePasswordlessSSH; }
    bool canEditServerOptions() const { return true; }
    QString rootPathDisplayName() const override { return m_address; }
    bool canHandleProtocol(qint32 protocol) const override;

    // The base reading, then the default port stored as 0 whatever order the keys came in.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

    // Value cleaning of the editors: always valid. Blanks and tabs trimmed, lower case, line feeds removed,
    // then the first of "ftp://", "ftps://", "sftp://", "http://", "https://" that begins the value.
    static QString validateAddress(const QString &address);
    // 0 becomes the protocol's default port.
    qint64 validatePort(qint64 port) const;

protected:
    VLFTPServer() = default;

    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;
    std::shared_ptr<VLServer> makeEmptyCopy() const override;
    void copyValuesTo(VLServer &copy) const override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    void setOption(bool &field, bool value);
    QString heldKeysPassphrase() const;
    // Stores the held password under the record's current URL, stored port, user name and protocol, when
    // the record may use the secret store and has all of them.
    void storeHeldPassword();

    QString m_address;
    qint64 m_port = 0;
    bool m_usePassiveMode = false;
    bool m_useEPSV = false;
    bool m_useEPRT = false;
    bool m_reuseConnections = false;
    bool m_verifyPeerCertificate = false;
    bool m_keepAlive = false;
    bool m_usePasswordlessSSH = false;
    QString m_privateKeyFile;
    QString m_publicKeyFile;
    mutable QString m_keysPassphrase; // guarded by m_secretMutex; the getter fills it
    bool m_saveKeysPassphrase = false;
};
