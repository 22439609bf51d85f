/*
 * Exercises an FTP server record: cleaning the address, settling the port against the protocol,
 * keeping passwords and key passphrases in the keychain, and copying. Address, port, user name and
 * protocol together form the key of a stored password, so the tests set those first and then look
 * the item up through the keychain helpers. An in-memory keychain counts writes, which lets a test
 * prove that nothing was stored. That keychain and the undo manager are shared across tests, so
 * the fixture clears them in between.
 */
#include "VLMemoryKeychain.h"
#include "VLTestSupport.h"

#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "servers/VLFTPServer.h"
#include "servers/VLKeychainHelpers.h"

#include <gtest/gtest.h>

namespace {

const QString Host = QStringLiteral("ftp.example.com");

class VLFTPServerTest : public ::testing::Test
{
protected:
    void SetUp() override { keychain().reset(); }
    // Undo actions are dropped as well, since a leftover one would make canUndo() true in a later
    // test that expects a fresh record to have none.
    void TearDown() override
    {
        keychain().reset();
        VLLibraryManager::undoManager()->removeAllActions();
    }

    static VLMemoryKeychain &keychain() { return VLMemoryKeychain::installed(); }

    static std::shared_ptr<VLFTPServer> serverAt(const QString &address, const QString &userName)
    {
        auto server = VLFTPServer::FTPServer();
        server->setAddress(address);
        server->setUserName(userName);
        return server;
    }

    // Counts the notifications of the name sent by the object, until the returned token is removed.
    static std::pair<VLNotificationCenter::Token, std::shared_ptr<int>>
    countNotifications(const QString &name, const void *sender)
    {
        // The count is shared with the observer, which outlives this call; a local int would be
        // gone when the first notification arrives.
        auto count = std::make_shared<int>(0);
        const auto token = VLNotificationCenter::defaultCenter().addObserver(
            name, sender, [count](const VLNotification &) { ++*count; });
        return {token, count};
    }
};

TEST_F(VLFTPServerTest, AddressValidationCleansAndNeverRefuses)
{
    const struct
    {
        const char *typed;
        const char *validated;
    } cases[] = {
        {" SFTP://Host.Example\n", "host.example"},
        {"\tftp://files.example.com\t", "files.example.com"},
        {"FTPS://a.example", "a.example"},
        {"https://web.example/path", "web.example/path"},
        {"http://http://twice.example", "http://twice.example"},
        {"ftp.example.com", "ftp.example.com"},
        {"sftp:/not-a-prefix", "sftp:/not-a-prefix"},
        // Line breaks inside are removed; other blanks are only trimmed at the ends.
        {"my\nhost", "myhost"},
        {"\n host", " host"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLFTPServer::validateAddress(QString::fromUtf8(c.typed)), QString::fromUtf8(c.validated))
            << c.typed;
}

TEST_F(VLFTPServerTest, PortsFollowTheProtocolsDefault)
{
    // With no port stored, port() answers the protocol's default, so switching from FTP to SFTP
    // moves it from 21 to 22 while storedPort() stays 0.
    auto ftp = VLFTPServer::FTPServer();
    EXPECT_EQ(ftp->port(), 21);
    ftp->setProtocol(VLServerProtocolSFTP);
    EXPECT_EQ(ftp->port(), 22);
    EXPECT_EQ(ftp->storedPort(), 0);
    EXPECT_EQ(VLFTPServer::SFTPServer()->port(), 22);
    EXPECT_EQ(VLFTPServer::SFTPServer()->protocol(), VLServerProtocolSFTP);

    const struct
    {
        qint32 protocol;
        qint64 set;
        // Zero stands for the protocol's default port. A port is stored when it differs from that
        // default: 22 is stored for FTP but becomes 0 for SFTP, and 990 is stored for FTP over
        // TLS, whose default here is 21.
        qint64 stored;
        const char *url;
    } cases[] = {
        {VLServerProtocolFTP, 21, 0, "ftp://ftp.example.com"},
        {VLServerProtocolFTP, 2121, 2121, "ftp://ftp.example.com:2121"},
        {VLServerProtocolFTP, 22, 22, "ftp://ftp.example.com:22"},
        {VLServerProtocolSFTP, 22, 0, "ftp://ftp.example.com"},
        {VLServerProtocolFTPOverTLS, 990, 990, "ftp://ftp.example.com:990"},
        {VLServerProtocolFTPOverTLS, 21, 0, "ftp://ftp.example.com"},
    };
    for (const auto &c : cases) {
        auto server = VLFTPServer::FTPServer();
        // The protocol goes in first, so that the port is judged against that protocol's default
        // rather than FTP's.
        server->setProtocol(c.protocol);
        server->setAddress(Host);
        server->setPort(c.set);
        EXPECT_EQ(server->storedPort(), c.stored) << c.protocol << " " << c.set;
        EXPECT_EQ(server->port(), c.set);
        EXPECT_EQ(server->URL(), QUrl(QString::fromUtf8(c.url)));
        // The saved form carries the port in force, not the stored zero: FTP on 21 stores 0 but
        // writes 21.
        EXPECT_EQ(server->propertyListRepresentation().value(QStringLiteral("port")).toLongLong(), c.set);
    }

    auto server = serverAt(Host, QStringLiteral("ada"));
    server->setPath(QStringLiteral("www"));
    EXPECT_EQ(server->fullURL(), QUrl(QStringLiteral("ftp://ftp.example.com/www")));
    EXPECT_EQ(server->validatePort(0), 21);
    EXPECT_EQ(server->validatePort(2121), 2121);
    server->setProtocol(VLServerProtocolSFTP);
    EXPECT_EQ(server->validatePort(0), 22);
}

TEST_F(VLFTPServerTest, StoredRecordsWithoutThePassiveSettingUsePassiveMode)
{
    // The protocol is the one key given, so the passive setting has to come from its default. An
    // explicit false must survive, which means that a missing key and false cannot be treated
    // alike.
    const QVariantMap stored{{VLServer::ProtocolKey, qint64(VLServerProtocolFTP)}};
    const auto unset = std::dynamic_pointer_cast<VLFTPServer>(VLServer::initWithPropertyListRepresentation(stored));
    ASSERT_TRUE(unset);
    EXPECT_TRUE(unset->usePassiveMode());
    QVariantMap active = stored;
    active.insert(QStringLiteral("usePassiveMode"), false);
    const auto kept = std::dynamic_pointer_cast<VLFTPServer>(VLServer::initWithPropertyListRepresentation(active));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->usePassiveMode());
}

TEST_F(VLFTPServerTest, NewRecordsTakeTheirDefaults)
{
    const auto server = VLFTPServer::FTPServer();
    EXPECT_EQ(server->name(), VLServer::defaultServerName());
    EXPECT_TRUE(server->savePassword());
    // Passive mode: active mode fails behind most home routers and firewalls.
    EXPECT_TRUE(server->usePassiveMode());
    EXPECT_TRUE(server->useEPSV() && server->useEPRT() && server->reuseConnections() &&
                server->verifyPeerCertificate() && server->keepAlive() && server->saveKeysPassphrase());
    EXPECT_FALSE(server->usePasswordlessSSH());
    EXPECT_TRUE(server->isEmpty());
    EXPECT_TRUE(server->isPasswordRequired());
    EXPECT_TRUE(server->canEditServerOptions());
    EXPECT_FALSE(VLLibraryManager::undoManager()->canUndo());
    for (const qint32 protocol : {0, 1, 2})
        EXPECT_TRUE(server->canHandleProtocol(protocol));
    for (const qint32 protocol : {3, 4, 5, 6})
        EXPECT_FALSE(server->canHandleProtocol(protocol));

    server->setAddress(Host);
    EXPECT_FALSE(server->isEmpty());
    EXPECT_EQ(server->rootPathDisplayName(), Host);
}

TEST_F(VLFTPServerTest, PasswordsAreStoredUnderTheRecordsURLPortAndProtocol)
{
    auto server = serverAt(Host, QStringLiteral("ada"));
    server->setPassword(QStringLiteral("first"));
    // Port 0 in the lookup means the default port, and the URL then carries none. With a stored
    // port both name it, as in the 2121 lookups below.
    EXPECT_EQ(VLKeychainFTPPassword(QUrl("ftp://" + Host), 0, QStringLiteral("ada"), VLServerProtocolFTP),
              QStringLiteral("first"));
    // Never offered to the same host under another protocol.
    EXPECT_TRUE(VLKeychainFTPPassword(QUrl("ftp://" + Host), 0, QStringLiteral("ada"), VLServerProtocolSFTP)
                    .isNull());

    // A stored port and a new address store the held password again; the old items stay.
    server->setPort(2121);
    EXPECT_EQ(VLKeychainFTPPassword(QUrl("ftp://" + Host + ":2121"), 2121, QStringLiteral("ada"), 0),
              QStringLiteral("first"));
    server->setAddress(QStringLiteral("mirror.example.com"));
    EXPECT_EQ(VLKeychainFTPPassword(QUrl("ftp://mirror.example.com:2121"), 2121, QStringLiteral("ada"), 0),
              QStringLiteral("first"));
    // One item each for the default port, port 2121 and the mirror address: changing part of the
    // key adds an item and does not move the old one.
    EXPECT_EQ(keychain().entries().size(), 3);

    // Storing the same value again writes nothing.
    const int writes = keychain().writeCount();
    server->setPassword(QStringLiteral("first"));
    server->setPort(2121);
    EXPECT_EQ(keychain().writeCount(), writes);

    // Without savePassword, or without an account, nothing is stored.
    auto unsaved = serverAt(QStringLiteral("other.example"), QStringLiteral("ada"));
    // Saving has to be off before the password is set, since setPassword stores at once when it is
    // on and the account is known.
    unsaved->setSavePassword(false);
    unsaved->setPassword(QStringLiteral("not kept"));
    auto anonymous = serverAt(QStringLiteral("third.example"), QString());
    anonymous->setPassword(QStringLiteral("not kept"));
    EXPECT_EQ(keychain().writeCount(), writes);
    EXPECT_EQ(unsaved->password(), QStringLiteral("not kept"));
}

TEST_F(VLFTPServerTest, AFailingStoreLeavesTheRecordAsItWas)
{
    auto server = serverAt(Host, QStringLiteral("ada"));
    // A failed write must not lose what was typed: the record goes on answering with it.
    keychain().injectFailure(VLKeychain::Status::Locked);
    server->setPassword(QStringLiteral("typed"));
    EXPECT_EQ(server->password(), QStringLiteral("typed"));
    keychain().clearInjectedFailure();

    auto fresh = serverAt(Host, QStringLiteral("ada"));
    keychain().injectFailure(VLKeychain::Status::Refused);
    // This record holds no password, so reading it goes to the store; a refusal gives empty text,
    // and nothing is kept from it.
    EXPECT_EQ(fresh->password(), QString());
    keychain().clearInjectedFailure();
    EXPECT_TRUE(keychain().entries().isEmpty());
}

TEST_F(VLFTPServerTest, PasswordlessSSHNeedsNoPassword)
{
    ASSERT_TRUE(VLKeychainSetFTPPassword(QUrl("ftp://" + Host), 0, QStringLiteral("ada"),
                                         QStringLiteral("in the store"), VLServerProtocolSFTP));
    auto server = VLFTPServer::SFTPServer();
    server->setAddress(Host);
    server->setUserName(QStringLiteral("ada"));
    // The setting hides the password and does not delete it: the stored item is untouched, so
    // switching back finds it again through the same key.
    server->setUsePasswordlessSSH(true);
    EXPECT_EQ(server->password(), QString());
    EXPECT_FALSE(server->isPasswordRequired());
    server->setUsePasswordlessSSH(false);
    EXPECT_EQ(server->password(), QStringLiteral("in the store"));
}

TEST_F(VLFTPServerTest, ChangingTheUserNameFillsThePasswordAndAnnouncesItOnce)
{
    ASSERT_TRUE(VLKeychainSetFTPPassword(QUrl("ftp://" + Host), 0, QStringLiteral("bob"),
                                         QStringLiteral("bobs"), VLServerProtocolFTP));
    auto server = serverAt(Host, QStringLiteral("ada"));
    const auto [token, count] = countNotifications(VLServerPasswordRetrievedNotification, server.get());
    const int writes = keychain().writeCount();

    server->setUserName(QStringLiteral("bob"));
    EXPECT_EQ(server->password(), QStringLiteral("bobs"));
    EXPECT_EQ(server->password(), QStringLiteral("bobs"));
    // The wait lets a late or repeated notification arrive before the count is checked. Two reads
    // of the password came before it, and the second must not announce anything again.
    VLTest::spinEventLoop(std::chrono::milliseconds(30));
    EXPECT_EQ(*count, 1);
    // It came from the store: it is not written back.
    EXPECT_EQ(keychain().writeCount(), writes);
    VLNotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(VLFTPServerTest, KeyPassphraseIsAGenericSSHItem)
{
    const QString keyFile = QStringLiteral("/home/ada/.ssh/id_ed25519");
    auto server = VLFTPServer::SFTPServer();
    {
        // The capture covers just the three refused saves, made in an order that gives each its
        // own reason: no key file yet, then an empty passphrase, then a store that refuses.
        VLLogCapture log;
        server->setPrivateKeyFilePassphrase(QStringLiteral("p"));
        server->setPrivateKeyFile(keyFile);
        server->setPrivateKeyFilePassphrase(QString());
        keychain().injectFailure(VLKeychain::Status::Refused);
        server->setPrivateKeyFilePassphrase(QStringLiteral("p"));
        keychain().clearInjectedFailure();
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.contains(
            QStringLiteral("Unable to save passphrase because no private key file specified.")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Unable to save empty passphrase for SSH")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Unable to save passphrase for SSH")));
    }

    server->setKeysPassphrase(QStringLiteral("Schlüssel"));
    // The item is filed under "SSH" with the key file's path as the account, so it belongs to the
    // key and not to a server; that is why a second record naming the same file finds it.
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("SSH"), keyFile), QStringLiteral("Schlüssel"));
    EXPECT_EQ(VLLibraryManager::undoManager()->undoActionName(), QStringLiteral("Set Keys Passphrase"));

    auto other = VLFTPServer::SFTPServer();
    other->setPrivateKeyFile(keyFile);
    EXPECT_EQ(other->keysPassphrase(), QStringLiteral("Schlüssel"));

    // Turning saving on stores the held passphrase; turning it off leaves the item.
    auto unsaved = VLFTPServer::SFTPServer();
    unsaved->setPrivateKeyFile(QStringLiteral("/k2"));
    // Saving is switched off before the passphrase is set, so the record alone holds it and the
    // store has no item for /k2 until saving is turned on.
    unsaved->setSaveKeysPassphrase(false);
    unsaved->setKeysPassphrase(QStringLiteral("later"));
    EXPECT_TRUE(VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k2")).isNull());
    unsaved->setSaveKeysPassphrase(true);
    EXPECT_EQ(VLLibraryManager::undoManager()->undoActionName(), QStringLiteral("Set Save Passphrase"));
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k2")),
              QStringLiteral("later"));
}

TEST_F(VLFTPServerTest, ACopyKeepsEveryFieldUnderANewIdentifier)
{
    auto server = serverAt(Host, QStringLiteral("ada"));
    server->setName(QStringLiteral("Studio"));
    server->setProtocol(VLServerProtocolFTPOverTLS);
    server->setPort(990);
    server->setPassword(QStringLiteral("secret"));
    // These switches are on in a new record, so false in the copy proves that the value was
    // carried over and not defaulted. EPSV stays on to show that it is not confused with EPRT.
    server->setVerifyPeerCertificate(false);
    server->setUsePassiveMode(false);
    server->setUseEPRT(false);
    server->setKeepAlive(false);
    server->setPublicKeyFile(QStringLiteral("/k.pub"));
    server->setDefaultEnclosuresPath(QStringLiteral("media"));
    // Clears whatever the setters above recorded, so that canUndo() at the end speaks of copy()
    // alone.
    VLLibraryManager::undoManager()->removeAllActions();

    const auto copy = std::dynamic_pointer_cast<VLFTPServer>(server->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->libraryObjectIdentifier(), server->libraryObjectIdentifier());
    EXPECT_FALSE(copy->verifyPeerCertificate());
    EXPECT_FALSE(copy->usePassiveMode());
    EXPECT_FALSE(copy->useEPRT());
    EXPECT_TRUE(copy->useEPSV());
    EXPECT_FALSE(copy->keepAlive());
    EXPECT_EQ(copy->storedPort(), 990);
    EXPECT_EQ(copy->protocol(), VLServerProtocolFTPOverTLS);
    EXPECT_EQ(copy->name(), QStringLiteral("Studio"));
    EXPECT_EQ(copy->publicKeyFile(), QStringLiteral("/k.pub"));
    EXPECT_EQ(copy->defaultEnclosuresPath(), QStringLiteral("media"));
    EXPECT_EQ(copy->password(), QStringLiteral("secret"));
    // A new record outside the library: nothing to undo.
    EXPECT_FALSE(VLLibraryManager::undoManager()->canUndo());
}

} // namespace
