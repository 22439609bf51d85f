/*
 * Checks which message a record reports while a field is missing, what makes a record count as
 * filled, and which SSH key files are offered. Each validation test takes a new record, clears its
 * name and passes expectValidationOrder a list that pairs the expected texts with the step that
 * cures them. The helper walks the list, so the order of the entries is itself under test. The key
 * file test needs no library and works in a temporary home folder.
 */
#include "../model/VLLibraryTestFixture.h"

#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLSSHDefaultKeyFiles.h"
#include "servers/VLServerValidation.h"
#include "servers/VLWebDAVServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

using Failure = VLServerValidation::Failure;

// The texts of the first failing test, or none.
std::optional<Failure> failureOf(const VLServer &server)
{
    return VLServerValidation::firstFailure(server);
}

// Fills the record field by field, in the order of its tests, checking before each step that the next
// field is the one reported.
template <typename Record>
void expectValidationOrder(const std::shared_ptr<Record> &record,
                           const QList<std::pair<Failure, std::function<void(Record &)>>> &steps)
{
    // Each message must appear before its own step runs and give way to the next one afterwards.
    // An FTP record that has only its name must report the website, not the missing FTP address.
    for (const auto &[failure, fill] : steps) {
        const auto reported = failureOf(*record);
        // Guards the dereference below. ASSERT leaves only this helper, so the calling test
        // continues with the statement after the call.
        ASSERT_TRUE(reported) << failure.messageText.toStdString();
        EXPECT_EQ(reported->messageText, failure.messageText);
        EXPECT_EQ(reported->informativeText, failure.informativeText);
        fill(*record);
    }
    // After the last step nothing may be reported, so a condition absent from the list would show
    // up here.
    EXPECT_FALSE(failureOf(*record)) << "every field set";
}

Failure textsOf(const char *message, const char *informative)
{
    return {QString::fromUtf8(message), QString::fromUtf8(informative)};
}

class VLServerValidationTest : public VLLibraryTestFixture
{
};

TEST_F(VLServerValidationTest, FTPRecordsAreCheckedInOrderAndNeedNoPassword)
{
    for (const qint32 protocol : {VLServerProtocolFTP, VLServerProtocolSFTP, VLServerProtocolFTPOverTLS}) {
        // Adds the protocol number to any failure message, since all three rounds run the same
        // checks.
        SCOPED_TRACE(protocol);
        auto server = VLFTPServer::FTPServer();
        server->setProtocol(protocol);
        // A new record carries the default name, which would satisfy the first condition; without
        // clearing it the name message would not appear.
        server->setName(QString());
        expectValidationOrder<VLFTPServer>(
            server,
            {{textsOf("No Name entered.", "Enter a descriptive name for the server and try again."),
              [](VLFTPServer &s) { s.setName(QStringLiteral("Site")); }},
             {textsOf("Website is empty.", "Enter the address of the web site for this server and try again."),
              [](VLFTPServer &s) { s.setWebAddress(QUrl(QStringLiteral("https://example.com/"))); }},
             {textsOf("No FTP Address entered.", "Enter an FTP address for the server and try again."),
              [](VLFTPServer &s) { s.setAddress(QStringLiteral("ftp.example.com")); }},
             {textsOf("No User Name entered.", "Enter a user name and try again."),
              [](VLFTPServer &s) { s.setUserName(QStringLiteral("me")); }}});
        // The record has just passed with no password set, so a missing one does not count as a
        // failure for these protocols.
        EXPECT_TRUE(server->password().isEmpty());
    }
}

TEST_F(VLServerValidationTest, WebDAVRecordsNeedAPassword)
{
    // Unlike the FTP records, this one still fails once the user name is set: the password is the
    // fifth and last condition.
    auto server = VLWebDAVServer::webDAVServer();
    server->setName(QString());
    expectValidationOrder<VLWebDAVServer>(
        server,
        {{textsOf("No Name entered.", "Enter a descriptive name for the server and try again."),
          [](VLWebDAVServer &s) { s.setName(QStringLiteral("Dav")); }},
         {textsOf("Website is empty.", "Enter the address of the web site for this server and try again."),
          [](VLWebDAVServer &s) { s.setWebAddress(QUrl(QStringLiteral("https://example.com/"))); }},
         {textsOf("No WebDAV URL entered.", "Enter an WebDAV URL for the server and try again."),
          [](VLWebDAVServer &s) { s.setAddressURL(QUrl(QStringLiteral("https://dav.example.com/"))); }},
         {textsOf("No User Name entered.", "Enter a user name and try again."),
          [](VLWebDAVServer &s) { s.setUserName(QStringLiteral("me")); }},
         {textsOf("No Password entered.", "Enter a password and try again."),
          [](VLWebDAVServer &s) { s.setPassword(QStringLiteral("secret")); }}});
}

TEST_F(VLServerValidationTest, AmazonS3RecordsNeedKeysAndABucket)
{
    auto server = VLAmazonS3Server::amazonS3Server();
    server->setName(QString());
    // The access key is kept as the user name and the secret key as the password. There is no
    // website step, and the record passes with just these four fields.
    expectValidationOrder<VLAmazonS3Server>(
        server, {{textsOf("No Name entered.", "Enter a descriptive name for the server and try again."),
                  [](VLAmazonS3Server &s) { s.setName(QStringLiteral("S3")); }},
                 {textsOf("No Access Key entered.", "Enter your Access Key ID and try again."),
                  [](VLAmazonS3Server &s) { s.setUserName(QStringLiteral("AKID")); }},
                 {textsOf("No Secret Key entered.", "Enter your Secret Access Key and try again."),
                  [](VLAmazonS3Server &s) { s.setPassword(QStringLiteral("secret")); }},
                 {textsOf("No Bucket chosen.", "Choose a bucket and try again."),
                  [](VLAmazonS3Server &s) { s.setBucket(QStringLiteral("media")); }}});
}

TEST_F(VLServerValidationTest, LocalFolderRecordsNeedAnExistingFolder)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("file.txt"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. The path then exists but is not a folder.
    QFile(file).open(QIODevice::WriteOnly);
    // Only a path; nothing is created there, so it serves as the folder that does not exist.
    const QString missing = folder.filePath(QStringLiteral("missing"));
    const char *choose = "Choose the folder where this web site is served.";
    auto server = VLFileServer::fileServer();
    server->setName(QString());
    // The site folder passes through three failures: not chosen, missing, and not a folder. Each
    // step sets the path that the next message must quote, so the steps cannot be reordered. The
    // last one gives the real folder, which must exist until the call returns.
    expectValidationOrder<VLFileServer>(
        server,
        {{textsOf("No Nickname entered.", "Enter a name for the server and try again."),
          [](VLFileServer &s) { s.setName(QStringLiteral("Local")); }},
         {textsOf("No Website entered.", "Enter the URL of the web site to which this feed will be published."),
          [](VLFileServer &s) { s.setWebAddress(QUrl(QStringLiteral("https://example.com/"))); }},
         {textsOf("No Site Folder chosen.", choose), [missing](VLFileServer &s) { s.setPath(missing); }},
         {{QStringLiteral("The site folder \"%1\" does not exist.").arg(missing), QString::fromUtf8(choose)},
          [file](VLFileServer &s) { s.setPath(file); }},
         {{QStringLiteral("The site folder specified \"%1\" is not a folder.").arg(file), QString::fromUtf8(choose)},
          [&folder](VLFileServer &s) { s.setPath(folder.path()); }}});
}

// A filled-in record that still bears the default name is not empty: the Servers window would drop it.
TEST_F(VLServerValidationTest, RecordsWithAnAddressAreNotEmptyWhateverTheirName)
{
    const auto webDAV = VLWebDAVServer::webDAVServer();
    const auto local = VLFileServer::fileServer();
    const auto ftp = VLFTPServer::FTPServer();
    // The records are held as VLServer for the shared checks, while each closure keeps access to
    // the setter of its own class.
    const std::pair<std::shared_ptr<VLServer>, std::function<void()>> cases[] = {
        {webDAV, [&] { webDAV->setAddressURL(QUrl(QStringLiteral("https://dav.example.com/"))); }},
        {local, [&] { local->setPath(QStringLiteral("/srv/www")); }},
        {ftp, [&] { ftp->setAddress(QStringLiteral("ftp.example.com")); }},
    };
    for (const auto &[server, fill] : cases) {
        SCOPED_TRACE(server->displayName().toStdString());
        EXPECT_TRUE(server->isEmpty());
        fill();
        // The name is still the default, so the address or path alone has made the record
        // non-empty.
        EXPECT_EQ(server->name(), VLServer::defaultServerName());
        EXPECT_FALSE(server->isEmpty());
    }
    // Uses a new record, because the one above already has its WebDAV URL and would not show that
    // a web address alone is enough.
    const auto withWebAddress = VLWebDAVServer::webDAVServer();
    withWebAddress->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
    EXPECT_FALSE(withWebAddress->isEmpty());
}

TEST(VLSSHDefaultKeyFilesTest, TheNewestExistingPairIsOffered)
{
    QTemporaryDir home;
    const QString ssh = home.filePath(QStringLiteral(".ssh"));
    // Looks in the folder afresh on each call, so every check sees the files made so far.
    const auto keysIn = [&] { return VLSSHDefaultKeyFiles::inHomeFolder(home.path()); };
    const auto makePair = [&ssh](const QString &kind, bool withPublic) {
        // Creates the folder on the first call and does nothing on later ones. It is left until
        // then so that the first check runs without a .ssh folder.
        QDir().mkpath(ssh);
        QFile(ssh + u'/' + kind).open(QIODevice::WriteOnly);
        if (withPublic)
            QFile(ssh + u'/' + kind + QStringLiteral(".pub")).open(QIODevice::WriteOnly);
    };
    // With nothing to find, the id_ed25519 names are still returned, so a caller cannot take the
    // result as proof that the files exist.
    EXPECT_EQ(keysIn().privateKeyFile, ssh + QStringLiteral("/id_ed25519")) << "no keys at all";
    EXPECT_EQ(keysIn().publicKeyFile, ssh + QStringLiteral("/id_ed25519.pub"));
    // Pairs are added from the least preferred kind upwards, so each new one must displace the
    // last: id_dsa, then id_rsa, then id_ed25519.
    makePair(QStringLiteral("id_dsa"), true);
    EXPECT_EQ(keysIn().privateKeyFile, ssh + QStringLiteral("/id_dsa"));
    makePair(QStringLiteral("id_rsa"), true);
    EXPECT_EQ(keysIn().privateKeyFile, ssh + QStringLiteral("/id_rsa"));
    // Made without its public half, so it is passed over and the answer stays id_rsa.
    makePair(QStringLiteral("id_ecdsa"), false);
    EXPECT_EQ(keysIn().privateKeyFile, ssh + QStringLiteral("/id_rsa")) << "a private key alone is no pair";
    makePair(QStringLiteral("id_ed25519"), true);
    EXPECT_EQ(keysIn().privateKeyFile, ssh + QStringLiteral("/id_ed25519"));
    EXPECT_EQ(keysIn().publicKeyFile, ssh + QStringLiteral("/id_ed25519.pub"));
}

} // namespace
