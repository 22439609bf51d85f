/*
 * Runs the functions that store, find and remove passwords against an in-memory keychain, then
 * looks straight into that keychain to see what was written. The keychain is one shared object, so
 * the fixture empties it around each test and the table-driven tests empty it again before each
 * row. A row usually stores through one of the functions and then compares entry names, found
 * values or the number of writes. The last test starts the test program again as a child, because
 * the record of the first storing failure belongs to the whole process and earlier tests may
 * already have set it.
 */
#include "servers/VLKeychainHelpers.h"

#include "VLMemoryKeychain.h"
#include "VLTestChild.h"
#include "VLTestSupport.h"
#include "platform/VLLog.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Status = VLKeychain::Status;

// Has no port and no path, so the port in the entry name comes from the port argument or the
// protocol's default, and the path part of the name stays empty.
const QUrl FTPURL(QStringLiteral("ftp://ftp.example.org"));
// The path, with its closing slash, is part of the entry name: it is stored as "%2Ffiles%2F".
const QUrl DAVURL(QStringLiteral("https://dav.example.org/files/"));

// Resets on both sides of a test, so a test that stops early at an ASSERT leaves nothing to the
// next one, and whatever was stored before the first test does not count either.
class VLKeychainHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override { keychain().reset(); }
    void TearDown() override { keychain().reset(); }

    // The same object the password functions work on. Through it a test can read the raw entries
    // and the write count, place bytes of its own, or make calls fail.
    static VLMemoryKeychain &keychain() { return VLMemoryKeychain::installed(); }
};

TEST_F(VLKeychainHelpersTest, DefaultPortsByProtocol)
{
    // The index is the protocol number: 0 and 2 give 21, 1 gives 22, and 3 to 7 have no default
    // port and give 0.
    const int expected[] = {21, 22, 21, 0, 0, 0, 0, 0};
    for (int protocol = 0; protocol < 8; ++protocol)
        EXPECT_EQ(VLDefaultPortForProtocol(protocol), expected[protocol]) << "protocol " << protocol;
    // A number below the table's range must get the same 0 as a protocol without a default.
    EXPECT_EQ(VLDefaultPortForProtocol(-1), 0);
}

// Items already in users' keyrings are found only while these names stay exactly as they are.
TEST_F(VLKeychainHelpersTest, EntryNamesAreFrozen)
{
    // The store is kept as a function and not as a result, so that it runs inside the loop, after
    // the keychain was emptied for its row.
    struct Row
    {
        const char *name;
        std::function<bool()> store;
        QString service;
        QString account;
    };
    // Slashes separate the parts of a service name, so each variable part is percent-encoded by
    // itself: a slash inside a path or an account becomes %2F and cannot be mistaken for a
    // separator. For FTP the parts are protocol number, host, port and path, and port 0 has
    // already been replaced by the default, 21 for protocols 0 and 2.
    const Row rows[] = {
        {"FTP, default port",
         [] { return VLKeychainSetFTPPassword(FTPURL, 0, QStringLiteral("jane"), "pw", 0); },
         QStringLiteral("velmor/ftp/0/ftp.example.org/21/"), QStringLiteral("jane")},
        {"SFTP, port and path",
         [] {
             // The host ends up in lower case. The path is decoded before it is encoded again, so
             // "/a%20b/c:d" becomes "%2Fa%20b%2Fc%3Ad" and its %20 does not turn into %2520. In
             // the account "a/b%c" the slash gives %2F and the percent sign %25.
             return VLKeychainSetFTPPassword(QUrl(QStringLiteral("ftp://Host.Example:2222/a%20b/c:d")), 2222,
                                             QStringLiteral("a/b%c"), "pw", 1);
         },
         QStringLiteral("velmor/ftp/1/host.example/2222/%2Fa%20b%2Fc%3Ad"), QStringLiteral("a%2Fb%25c")},
        {"FTPS, non-ASCII host",
         [] {
             // The host goes into the name in its ASCII (xn--) form, while the account is
             // percent-encoded from its UTF-8 bytes: "é" is C3 A9 and gives %C3%A9.
             return VLKeychainSetFTPPassword(QUrl(QStringLiteral("ftp://bücher.example")), 0,
                                             QStringLiteral("jérôme"), "pw", 2);
         },
         QStringLiteral("velmor/ftp/2/xn--bcher-kva.example/21/"), QStringLiteral("j%C3%A9r%C3%B4me")},
        {"HTTP", [] { return VLKeychainSetHTTPPassword(DAVURL, QStringLiteral("jane"), "pw"); },
         QStringLiteral("velmor/http/https/dav.example.org/%2Ffiles%2F"), QStringLiteral("jane")},
        {"generic", [] { return VLKeychainSetGenericPassword(QStringLiteral("Amazon S3"), "AKIA/1", "pw"); },
         QStringLiteral("velmor/generic/Amazon%20S3"), QStringLiteral("AKIA%2F1")},
        {"MobileMe", [] { return VLKeychainSetMobileMePassword(QStringLiteral("jane"), "pw"); },
         QStringLiteral("velmor/generic/iTools"), QStringLiteral("jane")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        keychain().reset();
        ASSERT_TRUE(row.store());
        // Comparing the whole list of keys, and not looking up one, also shows that the store made
        // no second entry.
        EXPECT_EQ(keychain().entries().keys(), QList<VLMemoryKeychain::Key>({{row.service, row.account}}));
    }
}

// The protocol number and the port are both part of the entry name, so a search must agree with
// the stored item in both. Port 0 is turned into the protocol's default before the name is built:
// an item stored on 2121 is missed by a search with port 0, which looks for 21.
TEST_F(VLKeychainHelpersTest, FTPItemsAreFoundOnlyForTheirProtocolAndPort)
{
    struct Row
    {
        const char *name;
        int storedProtocol;
        qint64 storedPort;
        int searchedProtocol;
        qint64 searchedPort;
        bool found;
    };
    // The last two rows search on the very port the item was stored with, so the protocol alone
    // makes them miss.
    const Row rows[] = {
        {"port 0 with SFTP searches 22", 1, 22, 1, 0, true},
        {"port 0 with FTPS searches 21", 2, 21, 2, 0, true},
        {"port 0 with S3 searches 0", 5, 0, 5, 0, true},
        {"a 2121 item is not the default port's", 0, 2121, 0, 0, false},
        {"a 2121 item is found on 2121", 0, 2121, 0, 2121, true},
        {"an FTPS secret is never offered to FTP", 2, 21, 0, 21, false},
        {"an SFTP secret is never offered to FTP", 1, 21, 0, 21, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        keychain().reset();
        ASSERT_TRUE(VLKeychainSetFTPPassword(FTPURL, row.storedPort, QStringLiteral("jane"),
                                             QStringLiteral("s3cret"), row.storedProtocol));
        const QString found =
            VLKeychainFTPPassword(FTPURL, row.searchedPort, QStringLiteral("jane"), row.searchedProtocol);
        // Qt compares a null string equal to an empty one, so this line tells the secret from no
        // secret but not null from empty.
        EXPECT_EQ(found, row.found ? QStringLiteral("s3cret") : QString());
    }
}

// The HTTP entry name holds scheme, host and path but no port. That is why 8443 finds an item
// stored without a port, while another scheme, account or path gives null.
TEST_F(VLKeychainHelpersTest, HTTPItemsServeEveryPortOfTheirSchemeOnly)
{
    ASSERT_TRUE(VLKeychainSetHTTPPassword(DAVURL, QStringLiteral("jane"), QStringLiteral("s3cret")));
    EXPECT_EQ(VLKeychainHTTPPassword(QUrl(QStringLiteral("https://dav.example.org:8443/files/")),
                                     QStringLiteral("jane")),
              QStringLiteral("s3cret"));
    EXPECT_TRUE(
        VLKeychainHTTPPassword(QUrl(QStringLiteral("http://dav.example.org/files/")), QStringLiteral("jane"))
            .isNull());
    EXPECT_TRUE(VLKeychainHTTPPassword(DAVURL, QStringLiteral("john")).isNull());
    EXPECT_TRUE(
        VLKeychainHTTPPassword(QUrl(QStringLiteral("https://dav.example.org/other/")), QStringLiteral("jane"))
            .isNull());
}

// A setter given the value that is already stored must report success and leave the store alone.
// The keychain's write count makes the difference visible, as the entries look the same either
// way.
TEST_F(VLKeychainHelpersTest, StoringTheStoredValueWritesNothing)
{
    struct Row
    {
        const char *name;
        // Takes the password as its argument, so one row can store "first" twice and then "second"
        // under the same name.
        std::function<bool(const QString &)> store;
    };
    const Row rows[] = {
        {"FTP", [](const QString &pw) { return VLKeychainSetFTPPassword(FTPURL, 0, "jane", pw, 0); }},
        {"HTTP", [](const QString &pw) { return VLKeychainSetHTTPPassword(DAVURL, "jane", pw); }},
        {"MobileMe", [](const QString &pw) { return VLKeychainSetMobileMePassword("jane", pw); }},
        {"generic",
         [](const QString &pw) { return VLKeychainSetGenericPassword("SSH", "/home/jane/.ssh/id", pw); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        keychain().reset();
        ASSERT_TRUE(row.store(QStringLiteral("first")));
        ASSERT_TRUE(row.store(QStringLiteral("first")));
        // Two stores succeeded but one write was counted, so the second call found its value
        // already there.
        EXPECT_EQ(keychain().writeCount(), 1);

        // A changed value replaces the item: still one, holding the new value.
        ASSERT_TRUE(row.store(QStringLiteral("second")));
        EXPECT_EQ(keychain().writeCount(), 2);
        // Has to be an ASSERT: first() on an empty map below would be undefined behaviour.
        ASSERT_EQ(keychain().entries().size(), 1);
        EXPECT_EQ(keychain().entries().first(), QByteArray("second"));
    }
}

// Null means that there is no item, and an empty string that is not null means an item with an
// empty password. Callers can tell the two apart with isNull() but not with isEmpty().
TEST_F(VLKeychainHelpersTest, AnEmptyStoredPasswordIsAPasswordAndIsUpdatedInPlace)
{
    ASSERT_TRUE(
        VLKeychainSetGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k"), QStringLiteral("")));
    const QString empty = VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k"));
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());

    // The empty item must count as present here. Were it taken for missing, the new value could
    // not be counted on to replace it and leave a single entry.
    ASSERT_TRUE(
        VLKeychainSetGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k"), QStringLiteral("phrase")));
    ASSERT_EQ(keychain().entries().size(), 1);
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("/k")),
              QStringLiteral("phrase"));
}

// Puts characters outside ASCII into every text a caller passes: host, account, service name and
// password.
TEST_F(VLKeychainHelpersTest, NonASCIIValuesRoundTripAsUTF8)
{
    const QUrl host(QStringLiteral("ftp://bücher.example"));
    const QString account = QStringLiteral("jérôme");
    const QString password = QStringLiteral("pässwörd ✓ 密码");
    ASSERT_TRUE(VLKeychainSetFTPPassword(host, 0, account, password, 0));
    ASSERT_TRUE(
        VLKeychainSetHTTPPassword(QUrl(QStringLiteral("https://bücher.example/dav/")), account, password));
    ASSERT_TRUE(VLKeychainSetGenericPassword(QStringLiteral("Sérvice"), account, password));

    // Stored with port 0 and searched with 21, which is the same entry because protocol 0 defaults
    // to 21.
    EXPECT_EQ(VLKeychainFTPPassword(host, 21, account, 0), password);
    EXPECT_EQ(VLKeychainHTTPPassword(QUrl(QStringLiteral("https://bücher.example/dav/")), account), password);
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("Sérvice"), account), password);
    // The round trip above would also succeed if both directions used some other encoding, so the
    // raw bytes are compared with UTF-8 as well.
    for (const QByteArray &stored : keychain().entries())
        EXPECT_EQ(stored, password.toUtf8());
}

// Bytes that are not valid UTF-8 give no password at all, not one with replacement characters.
// Valid text is cut at the first NUL.
TEST_F(VLKeychainHelpersTest, StoredBytesAreReadAsStrictUTF8UpToANul)
{
    struct Row
    {
        const char *name;
        QByteArray stored;
        QString expected; // null: none
    };
    // The explicit length 7 keeps the bytes behind the NUL, as a bare literal would end at "abc".
    // The rejected rows break UTF-8 in different ways: E4 needs two continuation bytes but an "s"
    // follows, C0 AF is a two-byte form of 2F, ED A0 80 encodes the surrogate D800, and C3 lacks
    // its second byte.
    const Row rows[] = {
        {"plain", "secret", QStringLiteral("secret")},
        {"text ends at a NUL byte", QByteArray("abc\0def", 7), QStringLiteral("abc")},
        {"a byte-order mark is part of it", "\xEF\xBB\xBFpw", QStringLiteral("\uFEFFpw")},
        {"Latin-1", "p\xE4ss", QString()},
        {"overlong slash", "a\xC0\xAF", QString()},
        {"surrogate", "\xED\xA0\x80", QString()},
        {"cut sequence", "ab\xC3", QString()},
    };
    // Spelled out exactly as the generic functions build the name for "SSH" and "key"; otherwise
    // the lookup below would miss the bytes placed here.
    const VLKeychain::Entry entry{QStringLiteral("velmor/generic/SSH"), QStringLiteral("key")};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        keychain().reset();
        // Goes past the password functions, which take strings and so could not be used to place
        // malformed bytes.
        keychain().store(entry, row.stored);
        const QString found = VLKeychainGenericPassword(QStringLiteral("SSH"), QStringLiteral("key"));
        // Checked apart from the value, because the comparison in the next line treats null and
        // empty as equal.
        EXPECT_EQ(found.isNull(), row.expected.isNull());
        EXPECT_EQ(found, row.expected);
    }

    // Data that reads as none is replaced by the next store, not kept beside it.
    ASSERT_TRUE(
        VLKeychainSetGenericPassword(QStringLiteral("SSH"), QStringLiteral("key"), QStringLiteral("ab")));
    // The last row left the cut sequence "ab" plus C3 under this name, and it must now be exactly
    // "ab".
    EXPECT_EQ(keychain().entries().value({entry.service, entry.account}), QByteArray("ab"));
    EXPECT_EQ(keychain().entries().size(), 1);
}

// Removal answers false both for an item that was not stored and for one already removed. It goes
// by service and account together, so john's item outlives the removal of jane's.
TEST_F(VLKeychainHelpersTest, RemovingAnswersWhetherAnItemWasThere)
{
    EXPECT_FALSE(VLKeychainRemoveGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("jane")));
    ASSERT_TRUE(VLKeychainSetGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("jane"), "key"));
    ASSERT_TRUE(VLKeychainSetGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("john"), "key"));
    EXPECT_TRUE(VLKeychainRemoveGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("jane")));
    EXPECT_FALSE(VLKeychainRemoveGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("jane")));
    EXPECT_TRUE(VLKeychainGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("jane")).isNull());
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("Velmor bit.ly"), QStringLiteral("john")), "key");
}

TEST_F(VLKeychainHelpersTest, AnAddressWithoutHostHasNoItem)
{
    EXPECT_FALSE(VLKeychainSetFTPPassword(QUrl(), 0, QStringLiteral("jane"), QStringLiteral("pw"), 0));
    EXPECT_FALSE(VLKeychainSetHTTPPassword(QUrl(QStringLiteral("https://")), QStringLiteral("jane"), "pw"));
    EXPECT_TRUE(VLKeychainFTPPassword(QUrl(), 0, QStringLiteral("jane"), 0).isNull());
    EXPECT_EQ(keychain().writeCount(), 0);
}

// Goes through each kind of store failure and checks three things: finders answer null and stay
// silent, setters and the removal answer false, and the contents stay as they were.
TEST_F(VLKeychainHelpersTest, AFailingStoreAnswersNoneOrNoAndKeepsWhatItHeld)
{
    // Differs from the stored "old", so the setters have a real change to write, and it is unusual
    // enough that finding it in a log line could not be chance.
    const QString secret = QStringLiteral("tr€sor-4711");
    ASSERT_TRUE(VLKeychainSetFTPPassword(FTPURL, 0, "jane", "old", 0));
    ASSERT_TRUE(VLKeychainSetGenericPassword("SSH", "/k", "old"));
    // Both items exist before the failures begin, so a null from the FTP or the generic finder
    // comes from the failure and not from a missing item.
    const auto before = keychain().entries();

    for (Status status : {Status::Locked, Status::Refused, Status::NoBackend, Status::Failed}) {
        SCOPED_TRACE(static_cast<int>(status));
        keychain().injectFailure(status, 42);
        // Made anew for each status, so the count of one "Error adding" line below starts from an
        // empty log.
        VLLogCapture log;
        EXPECT_TRUE(VLKeychainFTPPassword(FTPURL, 0, "jane", 0).isNull());
        EXPECT_TRUE(VLKeychainHTTPPassword(DAVURL, "jane").isNull());
        EXPECT_TRUE(VLKeychainMobileMePassword("jane").isNull());
        EXPECT_TRUE(VLKeychainGenericPassword("SSH", "/k").isNull());
        EXPECT_TRUE(log.lines().isEmpty()) << "finders log nothing";

        EXPECT_FALSE(VLKeychainSetFTPPassword(FTPURL, 0, "jane", secret, 0));
        // Counted right after the FTP setter and before the others run, so the line belongs to
        // that call. The 42 is the code injected above.
        EXPECT_EQ(log.lines().filter(QStringLiteral("Error adding keychain item: 42")).size(), 1);
        EXPECT_FALSE(VLKeychainSetHTTPPassword(DAVURL, "jane", secret));
        EXPECT_FALSE(VLKeychainSetMobileMePassword("jane", secret));
        EXPECT_FALSE(VLKeychainSetGenericPassword("SSH", "/k", secret));
        EXPECT_FALSE(VLKeychainRemoveGenericPassword("SSH", "/k"));
        EXPECT_TRUE(log.lines().filter(secret).isEmpty());

        keychain().clearInjectedFailure();
        // Covers the failed removal too: the "SSH" item it named must still be there with its old
        // value.
        EXPECT_EQ(keychain().entries(), before);
    }
    // This record lasts for the whole process and may stem from an earlier test, so its exact text
    // is left to the child process test below.
    EXPECT_TRUE(VLKeychain::storingHasFailed());
    EXPECT_FALSE(VLKeychain::firstStoringFailure().contains(secret));
}

// In a fresh process: the failure record is the program's, from its start.
int storeIntoLockedKeychain(const QStringList &)
{
    VLMemoryKeychain::installed().injectFailure(Status::Locked, 9);
    VLLogCapture log;
    // The second store runs only if the first answers false, so "stored: 0" in the output means
    // that both were tried and both failed.
    const bool stored = VLKeychainSetGenericPassword("SSH", "/k", "hidden-secret") ||
                        VLKeychainSetHTTPPassword(DAVURL, "jane", "hidden-secret");
    QTextStream out(stdout);
    // The prefix lets the parent pick log lines out of the mixed output.
    for (const QString &line : log.lines())
        out << "log: " << line << '\n';
    out << "stored: " << stored << '\n' << "status: " << VLKeychain::firstStoringFailure() << '\n';
    return 0;
}
// The first name is what the parent passes after "--child" to have this function run in place of
// the tests.
VL_TEST_CHILD(storeIntoLockedKeychain, storeIntoLockedKeychain);

// Reads the child's output line by line. Two stores failed there, yet one log line is expected,
// and the kept status repeats the text of that line.
TEST_F(VLKeychainHelpersTest, TheFirstStoringFailureIsLoggedOnceAndKeptForTheWindows)
{
    QProcess child;
    child.start(VLTest::testProgramPath(),
                {QStringLiteral("--child"), QStringLiteral("storeIntoLockedKeychain")});
    // Bounds the wait to 30 seconds, so a hanging child fails the test and does not block the run.
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));

    EXPECT_EQ(lines.filter(QStringLiteral("log: ")),
              QStringList{QStringLiteral(
                  "log: Passwords cannot be kept: The secret store is locked: injected failure")});
    EXPECT_TRUE(lines.contains(QStringLiteral("stored: 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("status: The secret store is locked: injected failure")));
    // Searches the whole output, and so covers the log lines and the kept status together.
    EXPECT_TRUE(lines.filter(QStringLiteral("hidden-secret")).isEmpty());
}

} // namespace
