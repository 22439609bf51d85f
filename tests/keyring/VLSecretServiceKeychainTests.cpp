// The Secret Service store against a real gnome-keyring (suites SecretServiceWithKeyring and
// SecretServiceWithLockedKeyring, run through run-with-keyring.sh) and with no session bus at all (suite
// SecretServiceWithoutSessionBus). CTest runs each suite in its own process, as tests/keyring/CMakeLists.txt
// sets up.

#include "VLTestSupport.h"

#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "platform/VLKeychain.h"
#include "platform/VLLog.h"
#include "platform/VLSecretServiceKeychain.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLWeblog.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Names no port. The tests pass 0 or 21 for it, and both lead to the entry whose name holds 21,
// the default port of FTP.
const QUrl FTPURL(QStringLiteral("ftp://ftp.example.org"));
// The entry names of docs/architecture.md, as another program reads them.
const QString FTPService = QStringLiteral("velmor/ftp/0/ftp.example.org/21/");

// The cast on the address gives null for another kind of store, where a cast on the reference
// would throw.
bool runsOnSecretService()
{
    return dynamic_cast<VLSecretServiceKeychain *>(&VLKeychain::shared()) != nullptr;
}

// secret-tool's standard output; fails the test when it does not end with the expected exit code.
QByteArray secretTool(const QStringList &arguments, int expectedExitCode = 0)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    // Waits 30 seconds at the longest, so that a keyring that does not answer fails the test
    // instead of hanging it.
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), expectedExitCode) << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput();
}

// The keyring's own count of the items of an entry.
int itemsInKeyring(const QString &service, const QString &account)
{
    QProcess tool;
    // With --all the tool lists the matches beyond the first, without which a duplicate would go
    // unnoticed.
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), service,
                QStringLiteral("user"), account});
    EXPECT_TRUE(tool.waitForFinished(30000));
    int count = 0;
    // A match opens with its path in brackets, as in [/12], and its other lines begin differently.
    // No match gives empty output, which splits into one empty line and counts as 0.
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n'))
        count += line.startsWith("[/") ? 1 : 0;
    return count;
}

// Fails instead of skipping when the keyring is not there, so that a run outside the script cannot
// pass for a success. A fatal failure in SetUp() also keeps the test body from running.
class SecretServiceWithKeyring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !runsOnSecretService())
            FAIL() << "runs through tests/keyring/run-with-keyring.sh only";
    }
};

TEST_F(SecretServiceWithKeyring, StoresFindsChangesInPlaceAndRemoves)
{
    // The test needs a keyring without an entry for jane; a null string is the answer for none.
    EXPECT_TRUE(VLKeychainFTPPassword(FTPURL, 0, QStringLiteral("jane"), 0).isNull());
    ASSERT_TRUE(VLKeychainSetFTPPassword(FTPURL, 0, QStringLiteral("jane"), QStringLiteral("first"), 0));
    // Stored with port 0 and found with port 21: 0 stands for the default port of the scheme.
    EXPECT_EQ(VLKeychainFTPPassword(FTPURL, 21, QStringLiteral("jane"), 0), QStringLiteral("first"));
    // Storing the value that is already there has to succeed as well.
    EXPECT_TRUE(VLKeychainSetFTPPassword(FTPURL, 0, QStringLiteral("jane"), QStringLiteral("first"), 0));

    ASSERT_TRUE(VLKeychainSetFTPPassword(FTPURL, 0, QStringLiteral("jane"), QStringLiteral("second"), 0));
    EXPECT_EQ(VLKeychainFTPPassword(FTPURL, 0, QStringLiteral("jane"), 0), QStringLiteral("second"));
    // Three stores have been made by now, and a single item shows that a change replaces the
    // secret in the entry instead of adding a second one.
    EXPECT_EQ(itemsInKeyring(FTPService, QStringLiteral("jane")), 1);
    // The tool adds no line end when its output goes to a pipe, so the bytes can be compared
    // exactly.
    EXPECT_EQ(secretTool({QStringLiteral("lookup"), QStringLiteral("server"), FTPService,
                          QStringLiteral("user"), QStringLiteral("jane")}),
              QByteArray("second"));

    ASSERT_TRUE(
        VLKeychainSetGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k"), QStringLiteral("phrase")));
    EXPECT_TRUE(VLKeychainRemoveGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k")));
    // The second removal finds nothing and says so with false. The last check of this test shows
    // that this does not count as a failure to store.
    EXPECT_FALSE(VLKeychainRemoveGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k")));
    EXPECT_TRUE(VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k")).isNull());
    // The account is percent-encoded in the entry, so the search has to use %2Fk; a search for /k
    // would give 0 whether or not the entry was gone.
    EXPECT_EQ(itemsInKeyring(QStringLiteral("velmor/generic/SSH"), QStringLiteral("%2Fk")), 0);
    EXPECT_FALSE(VLKeychain::storingHasFailed());
}

TEST_F(SecretServiceWithKeyring, NonASCIIValuesRoundTripAndReadTheSameFromOutside)
{
    const QUrl address(QStringLiteral("https://bücher.example/dav/"));
    const QString account = QStringLiteral("jérôme");
    const QString password = QStringLiteral("pässwörd ✓ 密码");
    ASSERT_TRUE(VLKeychainSetHTTPPassword(address, account, password));
    EXPECT_EQ(VLKeychainHTTPPassword(address, account), password);
    // The host is in its Punycode form, and path and account are percent-encoded UTF-8: é is the
    // bytes C3 A9 and so becomes %C3%A9, and a slash becomes %2F. The password is stored as plain
    // UTF-8, without such encoding.
    EXPECT_EQ(secretTool({QStringLiteral("lookup"), QStringLiteral("server"),
                          QStringLiteral("velmor/http/https/xn--bcher-kva.example/%2Fdav%2F"),
                          QStringLiteral("user"), QStringLiteral("j%C3%A9r%C3%B4me")}),
              password.toUtf8());
}

// The appcast key pair: imported from the file a key tool exports, found by other programs under the service
// and account the key tools use, and signing the RFC 8032 message of test 1.
TEST_F(SecretServiceWithKeyring, AnImportedEdDSAKeyReadsBackAndSigns)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QFile key(folder + QStringLiteral("/exported.key"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    // The line end belongs to the file and not to the key: the lookup below expects the same text
    // without it.
    key.write("nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=\n");
    key.close();
    QFile message(folder + QStringLiteral("/empty"));
    // Opened and closed without a write, because the message of that RFC test is empty.
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.close();

    VLError error;
    ASSERT_TRUE(VLSparkleSettings::importEdDSAKeyFromFile(key.fileName(), &error))
        << error.toString().toStdString();
    EXPECT_EQ(secretTool({QStringLiteral("lookup"), QStringLiteral("server"),
                          QStringLiteral("velmor/generic/https%3A%2F%2Fsparkle-project.org"),
                          QStringLiteral("user"), QStringLiteral("ed25519")}),
              QByteArray("nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A="));
    // Ed25519 signatures are deterministic, so key and message together give one fixed text to
    // compare with.
    EXPECT_EQ(VLSparkleItemEnclosure::generateEdDSASignatureForFile(message.fileName(), &error),
              QStringLiteral(
                  "5VZDAMNgrHKQhuLMgG6CioSHfx645dl02HPgZSJJAVVfuIIVkKM7rMYeOXAc+bRr0lv18FlbviRlUUFDjnoQCw=="))
        << error.toString().toStdString();
    // Leaves the keyring without the pair, and shows that edDSAKeychainService() is the service
    // spelled out in the lookup above.
    EXPECT_TRUE(VLKeychainRemoveGenericPassword(VLSparkleSettings::edDSAKeychainService(),
                                                QStringLiteral("ed25519")));
}

TEST_F(SecretServiceWithKeyring, AWeblogKeepsItsPasswordInTheKeyringOnly)
{
    const auto weblog = VLWeblog::weblog();
    // Scheme, host and path of this address and the user name make up the entry name that is
    // looked up below.
    weblog->setSiteURL(QUrl(QStringLiteral("https://journal.example.com/notes/")));
    weblog->setUserName(QStringLiteral("ed"));
    weblog->setPassword(QStringLiteral("weblog secret"));
    EXPECT_FALSE(weblog->propertyListRepresentation().contains(QStringLiteral("password")));
    EXPECT_EQ(secretTool({QStringLiteral("lookup"), QStringLiteral("server"),
                          QStringLiteral("velmor/http/https/journal.example.com/%2Fnotes%2F"),
                          QStringLiteral("user"), QStringLiteral("ed")}),
              QByteArray("weblog secret"));

    // Read again, as at the next launch: the record finds it there.
    const auto again =
        VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(weblog->propertyListRepresentation());
    // The property list was shown to hold no password, so the new record can have it from the
    // keyring alone.
    EXPECT_EQ(again->password(), QStringLiteral("weblog secret"));
}

TEST_F(SecretServiceWithKeyring, AnswersCallersOnManyThreadsAtOnce)
{
    constexpr int Callers = 6;
    // Ints and not bools: std::vector<bool> packs its elements into shared bytes, and threads
    // writing neighbouring ones would race. The vector has its full size from the start, so the
    // references held by the threads stay good.
    std::vector<int> found(Callers, 0);
    std::vector<std::thread> callers;
    for (int i = 0; i < Callers; ++i) {
        // The index is captured by value because the loop goes on changing it. A thread stores and
        // reads under its own account, so an answer handed to the wrong caller shows as a
        // mismatch.
        callers.emplace_back([i, &found] {
            const QString account = QStringLiteral("caller %1").arg(i);
            const QString secret = QStringLiteral("secret %1").arg(i);
            found[i] = VLKeychainSetGenericPassword(QStringLiteral("Amazon S3"), account, secret) &&
                       VLKeychainGenericPassword(QStringLiteral("Amazon S3"), account) == secret;
        });
    }
    // The main thread asks too, while the others wait for their answers.
    EXPECT_TRUE(VLKeychainSetMobileMePassword(QStringLiteral("jane"), QStringLiteral("main")));
    // Joining comes before the results are read, which makes the writes of the threads visible
    // here. The check above must not end the test early, since destroying a thread that was not
    // joined terminates the program.
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_EQ(found, std::vector<int>(Callers, 1));
    EXPECT_EQ(VLKeychainMobileMePassword(QStringLiteral("jane")), QStringLiteral("main"));
}

// Takes over the check in SetUp() under a suite name of its own, by which CTest can run it apart
// from the unlocked tests.
class SecretServiceWithLockedKeyring : public SecretServiceWithKeyring
{
};

TEST_F(SecretServiceWithLockedKeyring, AnswersLockedAndNoneOrNo)
{
    const QString secret = QStringLiteral("locked-€-4711");
    // Asks the store directly, since the helper functions below reduce the status to false or a
    // null string.
    EXPECT_EQ(VLKeychain::shared().store({QStringLiteral("velmor/generic/SSH"), QStringLiteral("k")},
                                         secret.toUtf8()),
              VLKeychain::Status::Locked);
    EXPECT_FALSE(VLKeychainSetGenericPassword(QStringLiteral("SSH"), QStringLiteral("k"), secret));
    EXPECT_TRUE(VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("k")).isNull());
    EXPECT_TRUE(VLKeychain::firstStoringFailure().startsWith(QStringLiteral("The secret store is locked")))
        << VLKeychain::firstStoringFailure().toStdString();
}

class SecretServiceWithoutSessionBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // DISPLAY has to be unset too, because the D-Bus library can find or launch a session bus
        // through an X display.
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
            !qEnvironmentVariableIsEmpty("DISPLAY") || !runsOnSecretService())
            FAIL() << "runs with VELMOR_TEST_SECRET_SERVICE=1 and without a session bus or display only";
    }
};

// Every file below the program's private root (its HOME and XDG folders) that holds the data.
QStringList filesHolding(const QByteArray &data)
{
    QStringList holders;
    // Without the Hidden flag the iterator would pass over dot folders such as .config, where a
    // program's settings usually lie.
    QDirIterator files(qEnvironmentVariable("VELMOR_TEST_ROOT"), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(data))
            holders.append(file.fileName());
    }
    return holders;
}

TEST_F(SecretServiceWithoutSessionBus, ReportsNoStoreAndKeepsTheSecretNowhere)
{
    const QString secret = QStringLiteral("nowhere-€-4711");
    // The capture starts ahead of the first call to the store, so that a message logged on first
    // use is caught.
    VLLogCapture log;

    QByteArray data;
    EXPECT_EQ(VLKeychain::shared().find({QStringLiteral("velmor/generic/SSH"), QStringLiteral("k")}, &data),
              VLKeychain::Status::NoBackend);
    EXPECT_TRUE(VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("k")).isNull());
    EXPECT_FALSE(VLKeychainSetGenericPassword(QStringLiteral("SSH"), QStringLiteral("k"), secret));
    EXPECT_FALSE(VLKeychainSetFTPPassword(FTPURL, 0, QStringLiteral("jane"), secret, 0));
    EXPECT_TRUE(VLKeychainFTPPassword(FTPURL, 0, QStringLiteral("jane"), 0).isNull());
    EXPECT_FALSE(VLKeychainRemoveGenericPassword(QStringLiteral("SSH"), QStringLiteral("k")));

    EXPECT_TRUE(VLKeychain::storingHasFailed());
    EXPECT_TRUE(VLKeychain::firstStoringFailure().startsWith(QStringLiteral("No secret store is available")))
        << VLKeychain::firstStoringFailure().toStdString();
    // Two stores failed above, the generic and the FTP one, yet the log has the message once.
    EXPECT_EQ(
        log.lines().filter(QStringLiteral("Passwords cannot be kept: No secret store is available")).size(),
        1);
    EXPECT_TRUE(log.lines().filter(secret).isEmpty());

    // Looks for the secret as UTF-8, as Base64 and as the raw UTF-16 of a QString. The last has
    // two bytes per unit, so the 14 units of this secret make 28 bytes.
    for (const QByteArray &form :
         {secret.toUtf8(), secret.toUtf8().toBase64(),
          QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)})
        EXPECT_EQ(filesHolding(form), QStringList()) << form.toStdString();
}

} // namespace
