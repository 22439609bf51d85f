/*
 * Exercises server records through their factories, their property list form, their setters, the
 * secret store and the text they display. Records come from a map in stored form or from a file
 * written by plistlib, and results are read through the record's getters or by Python, so the
 * program's own reader and writer are not checked only against each other. The fixture empties the
 * in-memory keychain before each test. Notifications, library writes and some password lookups
 * finish later or on another thread, so tests spin the event loop or wait for the operation queue
 * before they judge a result.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLMemoryKeychain.h"

#include "model/VLLibraryDataScope.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLValueTransformer.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLKeychainHelpers.h"
#include "servers/VLServer.h"
#include "servers/VLServerProtocolTransformer.h"
#include "servers/VLWebDAVServer.h"

#include <QJsonArray>

#include <thread>
#include <typeinfo>

namespace {

// Set explicitly in stored records, so a test can tell an identifier that was read from one a new
// record was given.
const QString StoredIdentifier = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");

// A server record in its stored form, as another installation writes it: keys of kinds this version has
// no fields for, the feed relations kept on the server's side, and null markers.
QVariantMap storedServer(qint64 protocol)
{
    // Values are still marked as in a file: "$VLURL$ = " precedes an address and "$VLNULL$" stands
    // for null. Only the protocol varies, so the same keys can be put to each record class.
    return {
        {QStringLiteral("libraryObjectIdentifier"), StoredIdentifier},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Studio Site")},
        {QStringLiteral("userName"), QStringLiteral("ada")},
        {QStringLiteral("path"), QStringLiteral("/var/www")},
        {QStringLiteral("protocol"), protocol},
        {QStringLiteral("webAddress"), QStringLiteral("$VLURL$ = https://example.com/podcast/")},
        {QStringLiteral("savePassword"), false},
        {QStringLiteral("defaultFeedsPath"), QStringLiteral("feeds")},
        {QStringLiteral("defaultImagesPath"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("defaultEnclosuresPath"), QStringLiteral("media")},
        {QStringLiteral("inverse.feeds.feedAttributes.server"),
         QVariantList{QStringLiteral("9C5B94B1-35AD-49BB-B118-8E8FC24ABF80")}},
        {QStringLiteral("futureKey"), QStringLiteral("kept")},
    };
}

std::shared_ptr<VLServer> serverFromStoredForm(const QVariantMap &stored)
{
    return VLServer::initWithPropertyListRepresentation(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
}

// ASSERT cannot be used in a function that returns a value, so a failed open is only recorded
// here. The result is then an empty object, and the caller's comparison fails as well.
QJsonObject jsonFromFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The folder is derived from the path the compiler saw for this source, so the source tree must be
// present when the tests run. A relative __FILE__ is resolved against the working directory.
QString testDataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/data/") + name;
}

class VLServerTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // The store is reached through a static accessor and is not a member of the fixture.
        // Without the reset, a secret left by an earlier test could be found by a lookup or spoil
        // a count of entries.
        keychain().reset();
        // Needed before a test looks the transformer up by its name.
        VLServerProtocolTransformer::registerTransformer();
    }

    static VLMemoryKeychain &keychain() { return VLMemoryKeychain::installed(); }

    // Written with plistlib, as another installation or a hand-edited export would be.
    QString writeServerFile(const QString &name, const QJsonObject &dictionary)
    {
        // A name used again gives the same path, so loops can replace one file for each case. The
        // path is returned because the factories need it as a URL.
        const QString path = m_folder + u'/' + name;
        writeWithPlistlib(path, dictionary);
        return path;
    }

    // Each relation of the record as the feeds' identifiers, in folder order.
    static QJsonObject inverseArraysOfFile(const QString &path)
    {
        const QJsonObject stored = VLTest::readPropertyListWithPython(path);
        QJsonObject arrays;
        for (const QString &key : {VLServer::InverseServerKey, VLServer::InverseImagesServerKey,
                                   VLServer::InverseEnclosuresServerKey})
            arrays.insert(key, stored.value(key));
        return arrays;
    }
};

// --- Factories ---

TEST_F(VLServerTest, FactoriesMakeTheRecordClassOfEachProtocol)
{
    struct Case
    {
        qint64 protocol;
        // std::type_info cannot be copied, so the case holds a reference. Objects named by typeid
        // live until the program ends, which keeps the reference valid.
        const std::type_info &type;
    };
    // Three protocols share VLFTPServer, so the class alone does not tell them apart and the
    // protocol is compared too. MobileMe is absent because the factories refuse it, which the next
    // test covers.
    const Case cases[] = {
        {VLServerProtocolFTP, typeid(VLFTPServer)},
        {VLServerProtocolSFTP, typeid(VLFTPServer)},
        {VLServerProtocolFTPOverTLS, typeid(VLFTPServer)},
        {VLServerProtocolFileExport, typeid(VLFileServer)},
        {VLServerProtocolAmazonS3, typeid(VLAmazonS3Server)},
        {VLServerProtocolWebDAV, typeid(VLWebDAVServer)},
    };
    for (const Case &c : cases) {
        const auto fromDictionary = serverFromStoredForm(storedServer(c.protocol));
        // The file holds just three keys, unlike the full map above it, so both factories must
        // choose the class from the protocol alone. The protocol in the file name gives each case
        // its own file.
        const QString path = writeServerFile(
            QStringLiteral("%1.vlserver").arg(c.protocol),
            {{"libraryObjectIdentifier", StoredIdentifier}, {"protocol", c.protocol}, {"name", "From File"}});
        VLError error;
        const auto fromFile = VLServer::serverWithFileAtURL(QUrl::fromLocalFile(path), &error);
        for (const auto &server : {fromDictionary, fromFile}) {
            // Must stop the test here: the typeid check below dereferences the pointer to get the
            // dynamic class of the record.
            ASSERT_TRUE(server) << c.protocol << error.toString().toStdString();
            EXPECT_EQ(typeid(*server), c.type) << c.protocol;
            EXPECT_EQ(server->protocol(), c.protocol);
            EXPECT_EQ(server->libraryObjectIdentifier(), StoredIdentifier);
            EXPECT_FALSE(server->isBeingUpdated());
        }
        // Starts at a value that no case uses, so a call that returned true without storing the
        // protocol would be noticed.
        qint32 protocol = -1;
        EXPECT_TRUE(VLServer::getProtocolForServerFileAtURL(&protocol, QUrl::fromLocalFile(path), &error));
        EXPECT_EQ(protocol, c.protocol);
    }
}

TEST_F(VLServerTest, FactoriesRefuseMobileMeAndUnknownProtocolsWithOneLogLine)
{
    // The last value has its low 32 bits all zero. Cut to 32 bits before the check it would become
    // 0 and pass for FTP, so the refusal shows that the full value is judged.
    for (const qint64 protocol : {qint64(VLServerProtocolMobileMe), qint64(7), qint64(-1), qint64(1) << 32}) {
        VLLogCapture log;
        EXPECT_FALSE(serverFromStoredForm(storedServer(protocol))) << protocol;
        // The log prints the low 32 bits unsigned: -1 appears as 4294967295, and 1 << 32 appears
        // as 0 although the value was refused.
        EXPECT_EQ(
            log.lines(),
            QStringList(QStringLiteral("Cannot create server for protocol: %1").arg(quint32(protocol))));
    }
    for (const qint64 protocol : {qint64(VLServerProtocolMobileMe), qint64(7), qint64(1) << 32}) {
        const QString path = writeServerFile(QStringLiteral("other.vlserver"), {{"protocol", protocol}});
        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(VLServer::serverWithFileAtURL(QUrl::fromLocalFile(path), &error)) << protocol;
        // The file itself was readable, so the refusal is told by the null result and the log
        // line, while the error stays unset. Callers cannot rely on the error alone to notice it.
        EXPECT_TRUE(error.isNull());
        EXPECT_EQ(log.lines(), QStringList(QStringLiteral("Cannot create server from file: ") + path));
    }
}

TEST_F(VLServerTest, DictionaryFactoryStartsFromInitAndFileFactoryDoesNot)
{
    // Only two keys are given, so every other field shows what its factory began with. No value
    // carries a marker, so the map can go to the factory without decoding.
    const QJsonObject sparse{{"libraryObjectIdentifier", StoredIdentifier}, {"protocol", 0}};
    const auto fromDictionary = VLServer::initWithPropertyListRepresentation(sparse.toVariantMap());
    const QString path = writeServerFile(QStringLiteral("sparse.vlserver"), sparse);
    const auto fromFile = VLServer::serverWithFileAtURL(QUrl::fromLocalFile(path), nullptr);
    ASSERT_TRUE(fromDictionary && fromFile);

    // Keys missing from a dictionary keep the defaults of a newly made record: the default name,
    // and true for savePassword and useEPSV.
    const auto &ftpFromDictionary = static_cast<const VLFTPServer &>(*fromDictionary);
    EXPECT_EQ(ftpFromDictionary.name(), VLServer::defaultServerName());
    EXPECT_TRUE(ftpFromDictionary.savePassword());
    EXPECT_TRUE(ftpFromDictionary.useEPSV());

    // Keys missing from a file leave the field null or false instead. A file that omits
    // savePassword therefore reads as false, where the same keys in a dictionary read as true.
    const auto &ftpFromFile = static_cast<const VLFTPServer &>(*fromFile);
    EXPECT_EQ(ftpFromFile.name(), QString());
    EXPECT_FALSE(ftpFromFile.savePassword());
    EXPECT_FALSE(ftpFromFile.useEPSV());
    EXPECT_FALSE(ftpFromFile.verifyPeerCertificate());
    EXPECT_EQ(ftpFromFile.libraryObjectIdentifier(), StoredIdentifier);
}

TEST_F(VLServerTest, UnreadableServerFilesGiveNoneWithTheError)
{
    // Five thousand array tags are opened and none is closed. The reader must return with an error
    // and not exhaust the stack on the way down.
    QByteArray deep;
    for (int level = 0; level < 5000; ++level)
        deep += "<array>";
    const struct
    {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"not a property list", "this is no property list"},
        {"truncated binary list", "bplist00\xd1\x01\x02"},
        {"root is an array", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"deep nesting", "<plist version=\"1.0\">" + deep + "</plist>"},
    };
    for (const auto &c : cases) {
        const QString path = m_folder + QStringLiteral("/bad.vlserver");
        writeFile(path, c.contents);
        VLError error;
        // A failed read must leave the caller's variable alone; 42 is there to show any write to
        // it.
        qint32 protocol = 42;
        EXPECT_FALSE(VLServer::getProtocolForServerFileAtURL(&protocol, QUrl::fromLocalFile(path), &error))
            << c.name;
        EXPECT_EQ(protocol, 42) << c.name;
        // Cleared so that the check after the factory call sees an error set by the factory, not
        // one left by the protocol lookup.
        error = VLError();
        EXPECT_FALSE(VLServer::serverWithFileAtURL(QUrl::fromLocalFile(path), &error)) << c.name;
        EXPECT_FALSE(error.isNull()) << c.name;
    }
    // A file that does not exist ends the same way as one that cannot be parsed: no record, and an
    // error set.
    VLError error;
    EXPECT_FALSE(VLServer::serverWithFileAtURL(QUrl::fromLocalFile(m_folder + "/missing.vlserver"), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(VLServerTest, ValuesOfTheWrongKindAreIgnoredKeyByKey)
{
    QVariantMap stored = storedServer(VLServerProtocolFTP);
    // The text "5" is not converted to a number, although the protocol transformer accepts it as
    // S3. The key counts as absent and the record falls back to FTP.
    stored.insert(QStringLiteral("protocol"), QStringLiteral("5"));
    stored.insert(QStringLiteral("name"), QVariantList{QStringLiteral("Studio")});
    stored.insert(QStringLiteral("userName"), QVariantMap{{QStringLiteral("a"), 1}});
    stored.insert(QStringLiteral("port"), QStringLiteral("2121"));
    stored.insert(VLServer::InverseServerKey, QStringLiteral("not an array"));
    const auto server = serverFromStoredForm(stored);
    ASSERT_TRUE(server);
    EXPECT_EQ(typeid(*server), typeid(VLFTPServer));
    EXPECT_EQ(server->protocol(), VLServerProtocolFTP);
    // A rejected value leaves the default of a new record in place, here the default name, no user
    // name and a stored port of 0.
    EXPECT_EQ(server->name(), VLServer::defaultServerName());
    EXPECT_EQ(server->userName(), QString());
    EXPECT_EQ(static_cast<const VLFTPServer &>(*server).storedPort(), 0);
    // The keys with valid values are still read, so one bad value does not cost the record its
    // other fields.
    EXPECT_EQ(server->webAddress(), QUrl(QStringLiteral("https://example.com/podcast/")));
    EXPECT_EQ(server->defaultFeedsPath(), QStringLiteral("feeds"));
}

TEST_F(VLServerTest, ALibraryWithABadServerEntryReadsTheRest)
{
    // Apart from the identifier, every value here has the wrong kind. The entry after it is valid
    // and must not suffer from it.
    const QJsonObject bad{{"libraryObjectIdentifier", "B"},
                          {"protocol", "FTP"},
                          {"name", QJsonArray{1, 2}},
                          {"webAddress", 12},
                          {"savePassword", "yes"}};
    writeWithPlistlib(dataFilePath(),
                      {{"libraryObjectIdentifier", "L"},
                       {"libraryVersion", 300},
                       {"servers", QJsonArray{bad, QJsonObject{{"protocol", 4}, {"name", "Export"}}}}});
    auto library = installNewLibrary(false);
    VLError error;
    ASSERT_TRUE(library->readFromURL(QUrl::fromLocalFile(dataFilePath()), &error))
        << error.toString().toStdString();
    // The bad entry is kept, not dropped: it stays at position 0 as an FTP record with the default
    // name, and "Export" keeps position 1.
    ASSERT_EQ(library->servers().size(), 2);
    EXPECT_EQ(library->servers().at(0)->protocol(), VLServerProtocolFTP);
    EXPECT_EQ(library->servers().at(0)->name(), VLServer::defaultServerName());
    EXPECT_EQ(library->servers().at(1)->name(), QStringLiteral("Export"));
}

// --- Property lists ---

TEST_F(VLServerTest, EveryRecordWritesBackTheKeysItReadAndTheFeedsOfTheLibrary)
{
    // Not S3: its path and web address are computed from the bucket.
    for (const qint64 protocol :
         {qint64(VLServerProtocolSFTP), qint64(VLServerProtocolFileExport), qint64(VLServerProtocolWebDAV)}) {
        const QVariantMap stored = storedServer(protocol);
        const auto server = serverFromStoredForm(stored);
        ASSERT_TRUE(server);
        // Encoding puts the markers back, so the result can be compared directly with the stored
        // map, including "$VLNULL$", the 372 of the app version and the unknown futureKey.
        const QVariantMap written =
            VLLibraryObject::dictionaryForPropertyListSerialization(server->propertyListRepresentation());
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            // Without a library no feed uses the record, whatever the stored arrays said.
            const QVariant expected =
                it.key().startsWith(QStringLiteral("inverse.")) ? QVariantList() : it.value();
            // A key that was lost on the way gives an invalid QVariant, which differs from the
            // expected value, so missing keys fail here too.
            EXPECT_EQ(written.value(it.key()), expected) << protocol << it.key().toStdString();
        }
        // These two relations were not in the stored map. They are written all the same, as empty
        // arrays, so a reader finds all three keys.
        EXPECT_EQ(written.value(VLServer::InverseImagesServerKey), QVariantList());
        EXPECT_EQ(written.value(VLServer::InverseEnclosuresServerKey), QVariantList());
    }
}

TEST_F(VLServerTest, GoldenPropertyListsReadFromOutside)
{
    auto ftp = VLFTPServer::FTPServer();
    // The golden file holds this fixed identifier, so the record must be given it before the two
    // can match.
    ftp->setLibraryObjectIdentifier(StoredIdentifier);
    ftp->setName(QStringLiteral("Studio Site"));
    ftp->setAddress(QStringLiteral("ftp.example.com"));
    ftp->setUserName(QStringLiteral("ada"));
    ftp->setPath(QStringLiteral("/var/www"));
    ftp->setWebAddress(QUrl(QStringLiteral("https://example.com/podcast/")));
    ftp->setDefaultFeedsPath(QStringLiteral("feeds"));
    ftp->setUsePassiveMode(true);
    ftp->setPrivateKeyFile(QStringLiteral("/home/ada/.ssh/id_ed25519"));

    const QString path = m_folder + QStringLiteral("/ftp.vlserver");
    ASSERT_TRUE(ftp->writeToURL(QUrl::fromLocalFile(path), nullptr));
    // Python reads the file, so a mistake shared by the program's writer and reader cannot cancel
    // itself out.
    EXPECT_EQ(VLTest::readPropertyListWithPython(path), jsonFromFile(testDataPath("ftp-server.json")));

    // The effective port is written; read back, the default is again no stored port.
    const auto readBack = VLServer::serverWithFileAtURL(QUrl::fromLocalFile(path), nullptr);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(static_cast<const VLFTPServer &>(*readBack).storedPort(), 0);

    // A port other than the default survives the round trip: 2121 is written, and 2121 is the
    // stored port after reading. Compare the default above, which comes back as 0.
    ftp->setPort(2121);
    ASSERT_TRUE(ftp->writeToURL(QUrl::fromLocalFile(path), nullptr));
    EXPECT_EQ(VLTest::readPropertyListWithPython(path)["port"].toInt(), 2121);
    EXPECT_EQ(
        static_cast<const VLFTPServer &>(*VLServer::serverWithFileAtURL(QUrl::fromLocalFile(path), nullptr))
            .storedPort(),
        2121);

    // The same path is used for each remaining record, so every write replaces the file of the one
    // before and must be read before the next.
    auto file = VLLibraryObject::create<VLFileServer>();
    file->setLibraryObjectIdentifier(StoredIdentifier);
    file->setPath(QStringLiteral("/srv/site"));
    ASSERT_TRUE(file->writeToURL(QUrl::fromLocalFile(path), nullptr));
    EXPECT_EQ(VLTest::readPropertyListWithPython(path), jsonFromFile(testDataPath("file-server.json")));

    auto webDAV = VLLibraryObject::create<VLWebDAVServer>();
    ASSERT_TRUE(webDAV->writeToURL(QUrl::fromLocalFile(path), nullptr));
    // An address that was never set is written as the null marker; the key is not left out.
    EXPECT_EQ(VLTest::readPropertyListWithPython(path)["addressURL"].toString(), QStringLiteral("$VLNULL$"));

    auto s3 = VLLibraryObject::create<VLAmazonS3Server>();
    s3->setBucketLocationString(QStringLiteral("eu-west-1"));
    ASSERT_TRUE(s3->writeToURL(QUrl::fromLocalFile(path), nullptr));
    // A bucket location was set above, yet no key may mention it. The comparison ignores case, so
    // a key that merely contains "location" is caught as well.
    for (const QString &key : VLTest::readPropertyListWithPython(path).keys())
        EXPECT_FALSE(key.contains(QStringLiteral("Location"), Qt::CaseInsensitive)) << key.toStdString();
}

TEST_F(VLServerTest, InverseArraysRoundTripThroughTheLibrary)
{
    auto library = installNewLibrary(true);
    const auto first = addFeed(*library->rootFolder());
    const auto second = addFeed(*library->rootFolder());
    const auto third = addFeed(*library->rootFolder());
    auto server = makeServer(QStringLiteral("Shared"));
    library->addServer(server);
    // The links differ on purpose: the first feed uses the record once, the second in two roles
    // and the third not at all. Each array must then hold its own set of feeds.
    first->feedAttributes()->setServer(server);
    second->feedAttributes()->setServer(server);
    second->feedAttributes()->setImagesServer(server);
    // The relations are the feeds' data; the record's side is written with the library data.
    library->dataDidChange();
    // The library file is written by an operation on this queue. Reading it before the queue is
    // empty could find old contents or no file.
    manager().operationQueue().waitUntilAllOperationsAreFinished();

    const QJsonArray servers = VLTest::readPropertyListWithPython(dataFilePath())["servers"].toArray();
    ASSERT_EQ(servers.size(), 1);
    const QJsonObject stored = servers.first().toObject();
    // The order counts: identifiers follow the order in which the feeds stand in the folder, so
    // the first feed comes before the second.
    EXPECT_EQ(stored[VLServer::InverseServerKey],
              (QJsonArray{first->libraryObjectIdentifier(), second->libraryObjectIdentifier()}));
    EXPECT_EQ(stored[VLServer::InverseImagesServerKey], QJsonArray{second->libraryObjectIdentifier()});
    EXPECT_EQ(stored[VLServer::InverseEnclosuresServerKey], QJsonArray());

    // With every link cut, any link found later can only come from the dictionary.
    for (const auto &feed : {first, second, third}) {
        feed->feedAttributes()->setServer(nullptr);
        feed->feedAttributes()->setImagesServer(nullptr);
    }
    QVariantMap dictionary = VLLibraryObject::dictionaryFromPropertyListSerialization(stored.toVariantMap());
    // A feed the library does not have, and entries that are no identifiers, are passed over.
    dictionary.insert(VLServer::InverseEnclosuresServerKey,
                      QVariantList{QStringLiteral("0000-GONE"), qint64(3), third->libraryObjectIdentifier()});
    // Emptied so that the last check proves that relinking registers no undo step.
    undoManager().removeAllActions();

    // Outside the library's own data the arrays relink nothing.
    const auto imported = VLServer::initWithPropertyListRepresentation(dictionary);
    EXPECT_FALSE(first->feedAttributes()->server());

    std::shared_ptr<VLServer> restored;
    {
        // Arrays relink feeds only while this object lives, which is why the block ends right
        // after the factory call. The record is declared outside so that it outlasts the scope.
        const VLLibraryDataScope libraryData;
        restored = VLServer::initWithPropertyListRepresentation(dictionary);
    }
    // The comparison is by pointer. The earlier record still exists under the same identifier, so
    // this shows that the feeds point to the new one.
    EXPECT_EQ(first->feedAttributes()->server(), restored);
    EXPECT_EQ(second->feedAttributes()->server(), restored);
    EXPECT_EQ(second->feedAttributes()->imagesServer(), restored);
    EXPECT_FALSE(first->feedAttributes()->imagesServer());
    // Of the three entries only the last names a feed in the library; the unknown identifier and
    // the number 3 before it did not stop the reading.
    EXPECT_EQ(third->feedAttributes()->enclosuresServer(), restored);
    EXPECT_FALSE(third->feedAttributes()->server());
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLServerTest, AServerFileRelinksNoFeedAndTouchesNoSecret)
{
    auto library = installNewLibrary(true);
    const auto feed = addFeed(*library->rootFolder());
    auto ftp = VLFTPServer::FTPServer();
    ftp->setAddress(QStringLiteral("ftp.example.com"));
    ftp->setUserName(QStringLiteral("ada"));
    ftp->setPassword(QStringLiteral("stored-secret"));
    // Taken after the password was stored, so that only writes caused by the import would raise
    // the count.
    const int writes = keychain().writeCount();
    const auto retrieved = countNotifications(VLServerPasswordRetrievedNotification);

    // Address and user name match the record above, so a lookup during the import would find its
    // secret and betray itself. The inverse array names a real feed for the same reason.
    const QString path = writeServerFile(
        QStringLiteral("import.vlserver"),
        {{"protocol", 0},
         {"address", "ftp.example.com"},
         {"userName", "ada"},
         {"savePassword", true},
         {"keysPassphrase", "not a key of any record"},
         {"privateKeyFile", "/k"},
         {"saveKeysPassphrase", true},
         {"inverse.feeds.feedAttributes.server", QJsonArray{feed->libraryObjectIdentifier()}}});
    VLLogCapture log;
    const auto imported = VLServer::serverWithFileAtURL(QUrl::fromLocalFile(path), nullptr);
    const auto fromDictionary =
        VLServer::initWithPropertyListRepresentation(VLTest::readPropertyListWithPython(path).toVariantMap());
    ASSERT_TRUE(imported && fromDictionary);
    // Gives a lookup or a queued notification time to arrive; checking at once could pass merely
    // because nothing had been delivered yet.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));

    EXPECT_FALSE(feed->feedAttributes()->server());
    EXPECT_EQ(keychain().writeCount(), writes);
    // A search that found the item would have announced it.
    EXPECT_EQ(*retrieved, 0);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(imported->propertyListRepresentation().value(VLServer::InverseServerKey), QVariantList());
    // The secret is looked up when it is asked for.
    EXPECT_EQ(imported->password(), QStringLiteral("stored-secret"));
}

TEST_F(VLServerTest, ASecretIsInNoFileLogOrLibraryData)
{
    // The characters outside ASCII make the UTF-8 and UTF-16 forms differ in more than padding,
    // and the text is distinctive enough not to turn up in a file by chance.
    const QString secret = QStringLiteral("Zwölf-Geheimnis-秘密-Ω7");
    auto library = installNewLibrary(true);
    // Capture begins before any secret is set, so lines logged by the setters are included.
    VLLogCapture log;
    auto ftp = VLFTPServer::SFTPServer();
    library->addServer(ftp);
    ftp->setAddress(QStringLiteral("sftp.example.com"));
    ftp->setUserName(QStringLiteral("ada"));
    ftp->setPassword(secret);
    ftp->setPrivateKeyFile(QStringLiteral("/home/ada/.ssh/id_rsa"));
    ftp->setKeysPassphrase(secret);
    ftp->setKeepAlive(false);
    ASSERT_TRUE(ftp->writeToURL(QUrl::fromLocalFile(m_folder + QStringLiteral("/export.vlserver")), nullptr));
    const auto copy = ftp->copy();
    library->addServer(copy);
    manager().operationQueue().waitUntilAllOperationsAreFinished();

    // The secrets are kept, in the store only.
    EXPECT_EQ(copy->password(), secret);
    // One entry is the password and the other the passphrase of the key file. The copy reads the
    // same password, yet adds no entry of its own.
    EXPECT_EQ(keychain().entries().size(), 2);
    EXPECT_FALSE(VLTest::readPropertyListWithPython(dataFilePath())["servers"]
                     .toArray()
                     .first()["keepAlive"]
                     .toBool());

    // The home folder is searched along with the test folder, hidden files included, so a secret
    // written to a settings or cache file there is noticed.
    for (const QString &folder : {m_folder, QDir::homePath()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QByteArray contents = fileBytes(it.next());
            // Both byte forms are sought, since Qt holds strings as UTF-16 and a raw dump would
            // not contain the UTF-8 form. Each UTF-16 unit takes two bytes, hence size() * 2.
            for (const QByteArray &form :
                 {secret.toUtf8(),
                  QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)})
                EXPECT_FALSE(contents.contains(form)) << it.filePath().toStdString();
        }
    }
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

// --- Setters ---

TEST_F(VLServerTest, TheSameNameTwiceIsOneUndoStepAndOneNotificationAfterTheEvent)
{
    auto server = makeServer(QStringLiteral("Old"));
    // Lets notifications from creating and naming the record go out before counting starts.
    VLTest::spinEventLoop(std::chrono::milliseconds(20));
    undoManager().removeAllActions();
    const auto changes = countNotifications(VLServerNameDidChangeNotification);
    server->setName(QStringLiteral("New"));
    // An equal value must change nothing. Otherwise this call would add a second undo step, and
    // one undo would not bring back "Old".
    server->setName(QStringLiteral("New"));
    // Still 0, because the notification is held back until control returns to the event loop.
    EXPECT_EQ(*changes, 0);
    VLTest::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(*changes, 1);

    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Server Name"));
    undoManager().undo();
    EXPECT_EQ(server->name(), QStringLiteral("Old"));
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLServerTest, SettersNameTheirUndoStepsAndSavePasswordIsNotOne)
{
    auto server = VLFTPServer::FTPServer();
    const struct
    {
        const char *actionName;
        std::function<void()> change;
    } cases[] = {
        {"Set Web Address", [&] { server->setWebAddress(QUrl(QStringLiteral("https://a.example/"))); }},
        {"Set Path", [&] { server->setPath(QStringLiteral("/www")); }},
        {"Set User Name", [&] { server->setUserName(QStringLiteral("ada")); }},
        {"Set Protocol", [&] { server->setProtocol(VLServerProtocolFTPOverTLS); }},
        {"Set Path", [&] { server->setDefaultImagesPath(QStringLiteral("img")); }},
        // Null and empty differ: clearing a field is a change.
        {"Set Path", [&] { server->setDefaultFeedsPath(QStringLiteral("")); }},
        {"Set Server Name", [&] { server->setAddress(QStringLiteral("ftp.example.com")); }},
        {"Set Port", [&] { server->setPort(2121); }},
    };
    // The stack is emptied before each change, so the name read belongs to that change. The record
    // itself is kept between cases, which leaves the port at 2121 for the part below.
    for (const auto &c : cases) {
        undoManager().removeAllActions();
        c.change();
        EXPECT_EQ(undoManager().undoActionName(), QString::fromUtf8(c.actionName));
    }
    undoManager().removeAllActions();
    server->setSavePassword(false);
    server->setUseEPSV(false);
    server->setPort(21);
    // Of the three changes only the port can be undone. One undo takes it from 21 back to 2121 and
    // empties the stack, while both flags stay false.
    undoManager().undo();
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_EQ(server->storedPort(), 2121);
    EXPECT_FALSE(server->savePassword());
    EXPECT_FALSE(server->useEPSV());
}

TEST_F(VLServerTest, ChangesMadeOffTheMainThreadAreNotUndoable)
{
    auto server = makeServer(QStringLiteral("Old"));
    undoManager().removeAllActions();
    // join() ends the thread before the path is read and before the captured references go out of
    // scope.
    std::thread([&] { server->setPath(QStringLiteral("/elsewhere")); }).join();
    EXPECT_EQ(server->path(), QStringLiteral("/elsewhere"));
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLServerTest, PasswordFoundOnAnotherThreadIsAnnouncedOnTheMainThread)
{
    // The item goes straight into the store, so the record does not hold the password and has to
    // find it by address and user name.
    ASSERT_TRUE(VLKeychainSetFTPPassword(QUrl(QStringLiteral("ftp://ftp.example.com")), 0,
                                         QStringLiteral("ada"), QStringLiteral("found-later"),
                                         VLServerProtocolFTP));
    auto server = VLFTPServer::FTPServer();
    server->setAddress(QStringLiteral("ftp.example.com"));
    QStringList announcements;
    observe(VLServerPasswordRetrievedNotification, [&](const VLNotification &notification) {
        EXPECT_EQ(notification.object, server.get());
        announcements.append(VLMainQueue::isMainThread() ? QStringLiteral("main") : QStringLiteral("other"));
    });
    // Filled while the user name changes on the main thread, and announced after the event.
    server->setUserName(QStringLiteral("ada"));
    // The announcement waits for the event loop, even though the lookup was started on the main
    // thread.
    EXPECT_TRUE(announcements.isEmpty());
    ASSERT_TRUE(VLTest::waitUntil([&] { return !announcements.isEmpty(); }));

    // A connection's queue asks a record that holds nothing yet.
    server->setPassword(QString());
    QString found;
    std::thread([&] { found = server->password(); }).join();
    EXPECT_EQ(found, QStringLiteral("found-later"));
    // A fixed wait, not waitUntil, so that a surplus announcement would also arrive. Exactly two
    // are expected, both on the main thread although the second lookup ran elsewhere.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(announcements, (QStringList{"main", "main"}));
}

// --- Display ---

TEST_F(VLServerTest, DisplayNamesAddressesAndEmptiness)
{
    auto server = VLFTPServer::FTPServer();
    // A new record already bears the default name, and that name does not count as content.
    EXPECT_TRUE(server->isEmpty());
    EXPECT_EQ(server->displayName(), QStringLiteral("Untitled Server (FTP)"));
    EXPECT_EQ(server->displayAddress(), QStringLiteral("No Address Set"));
    EXPECT_EQ(server->iconImage(), QStringLiteral("Server"));

    // Without a name the display falls back to the same "Untitled Server" text, and the protocol
    // in brackets follows the change.
    server->setName(QString());
    server->setProtocol(VLServerProtocolFTPOverTLS);
    EXPECT_EQ(server->displayName(), QStringLiteral("Untitled Server (FTP with SSL/TLS)"));
    server->setName(QStringLiteral("Studio"));
    // A name other than the default is enough to make the record count as filled.
    EXPECT_FALSE(server->isEmpty());
    EXPECT_EQ(server->displayName(), QStringLiteral("Studio (FTP with SSL/TLS)"));

    const struct
    {
        const char *webAddress;
        const char *shown;
    } addresses[] = {
        {"https://example.com:8443/podcast/", "example.com:8443/podcast"},
        {"http://example.com/", "example.com"},
        {"file:///srv/site/", "srv/site"},
    };
    for (const auto &a : addresses) {
        server->setWebAddress(QUrl(QString::fromUtf8(a.webAddress)));
        EXPECT_EQ(server->displayAddress(), QString::fromUtf8(a.shown));
    }
}

TEST_F(VLServerTest, ProtocolTransformerNamesTheSevenProtocolsOnly)
{
    const VLValueTransformer::Function transformer =
        VLValueTransformer::valueTransformerForName(QStringLiteral("VLServerProtocolTransformer"));
    ASSERT_TRUE(transformer);
    // The position in the list is the protocol number, from 0 for FTP to 6 for WebDAV. MobileMe
    // has a name to show, though no record can be made for it.
    const QStringList names{"FTP", "SFTP", "FTP with SSL/TLS", "MobileMe", "File Export", "S3", "WebDAV"};
    for (int protocol = 0; protocol < names.size(); ++protocol)
        EXPECT_EQ(transformer(protocol), names.at(protocol));
    // Text that holds a number is converted first, so "5" gives the same name as 5.
    EXPECT_EQ(transformer(QStringLiteral("5")), QStringLiteral("S3"));
    // QVariant::toInt() gives 0 for "FTP" and for an invalid value, which would be shown as FTP.
    // The transformer must notice the failed conversion and return an invalid value.
    for (const QVariant &other : {QVariant(7), QVariant(-1), QVariant(QStringLiteral("FTP")), QVariant()})
        EXPECT_FALSE(transformer(other).isValid()) << other.toString().toStdString();
    // An unknown name gives an empty function, so a caller has to test the result before calling
    // it.
    EXPECT_FALSE(VLValueTransformer::valueTransformerForName(QStringLiteral("NoSuchTransformer")));
}

} // namespace
