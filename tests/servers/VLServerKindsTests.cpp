/*
 * Checks what sets the server record kinds (Amazon S3, WebDAV, MobileMe and local folder) apart:
 * the addresses they compute, what they write to files, where their secrets go and how their
 * changes are undone. The tests run on a library fixture that supplies the undo manager, a folder
 * and a library that saves. Records are changed through their setters and then compared directly,
 * after undo and redo, or after a trip through a copy, a property list or an exported file. Some
 * addresses depend on user defaults, which are shared by the whole process, so they are set inside
 * a test and removed when it ends. Notifications and undo grouping follow the event loop, and for
 * that reason several tests spin it before they count or undo.
 */
#include "../model/VLLibraryTestFixture.h"

#include "platform/VLLog.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFileServer.h"
#include "servers/VLKeychainHelpers.h"
#include "servers/VLMobileMeServer.h"
#include "servers/VLWebDAVServer.h"

#include <QDirIterator>
#include <QJsonArray>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Every kind of this file in a library that saves its data, with the user defaults they read reset.
class VLServerKindsTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
    }

    void TearDown() override
    {
        // Removed after each test, because a host or member left behind would change the addresses
        // and names that the next test expects.
        for (const QString &key :
             {VLAmazonS3Server::ServiceDomainDefaultsKey, VLMobileMeServer::HomepageHostDefaultsKey,
              VLMobileMeServer::IDiskHostDefaultsKey, VLMobileMeServer::WebHostDefaultsKey,
              VLMobileMeServer::RSSHostDefaultsKey, VLMobileMeServer::MemberDefaultsKey})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
        VLLibraryTestFixture::TearDown();
    }

    // A new S3 record in the library with a bucket, the three default paths and a retrieved location, as
    // the connection leaves it; its undo steps are dropped and the event that made it is over.
    std::shared_ptr<VLAmazonS3Server> placedS3Server()
    {
        // The bucket comes before the paths and the location, since setting a new bucket clears
        // them. In the other order the record would end up with a bucket and nothing else.
        auto server = VLAmazonS3Server::amazonS3Server();
        m_library->addServer(server);
        server->setBucket(QStringLiteral("media"));
        server->setDefaultFeedsPath(QStringLiteral("feeds"));
        server->setDefaultImagesPath(QStringLiteral("images"));
        server->setDefaultEnclosuresPath(QStringLiteral("episodes"));
        server->setBucketLocationRetrieved(true);
        // The number is the index of the region named below in the table of regions, so the two
        // values agree.
        server->setBucketLocation(12);
        server->setBucketLocationString(QStringLiteral("eu-west-1"));
        VLTest::spinEventLoop(20ms);
        undoManager().removeAllActions();
        return server;
    }

    // The record's ".vlserver" file as Python's plistlib reads it.
    QJsonObject exportedWithPlistlib(VLServer &server, const QString &name)
    {
        // Reading the file back with a separate implementation shows that it is a real property
        // list, not just something this program's own reader accepts. A failed write is reported
        // but does not stop the helper, so the read is still tried.
        const QString path = m_folder + u'/' + name + QStringLiteral(".vlserver");
        VLError error;
        EXPECT_TRUE(server.writeToURL(QUrl::fromLocalFile(path), &error)) << error.toString().toStdString();
        return VLTest::readPropertyListWithPython(path);
    }

    // Comparing with QString() passes for a null and for an empty string alike, so cleared paths
    // may be either.
    static void expectDefaultPaths(const VLServer &server, const QString &feeds, const QString &images,
                                   const QString &enclosures)
    {
        EXPECT_EQ(server.defaultFeedsPath(), feeds);
        EXPECT_EQ(server.defaultImagesPath(), images);
        EXPECT_EQ(server.defaultEnclosuresPath(), enclosures);
    }

    // The number alone can't show that a location is missing: 0 is also the index of us-east-1.
    // The flag and the string settle it, and the string has to be null, as an empty one would fail
    // here.
    static void expectNoLocation(const VLAmazonS3Server &server)
    {
        EXPECT_FALSE(server.bucketLocationRetrieved());
        EXPECT_EQ(server.bucketLocation(), 0u);
        EXPECT_TRUE(server.bucketLocationString().isNull());
    }

    // Set in SetUp(), so each test gets a new library.
    std::shared_ptr<VLLibrary> m_library;
};

TEST_F(VLServerKindsTest, ANewBucketClearsTheDefaultPathsAndLocationInOneUndoStep)
{
    const auto server = placedS3Server();

    // A different bucket takes the three paths and the location with it. Undo is named after the
    // bucket alone, although the step covers the paths as well.
    server->setBucket(QStringLiteral("archive"));
    expectDefaultPaths(*server, QString(), QString(), QString());
    expectNoLocation(*server);
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Set Bucket"));

    undoManager().undo();
    EXPECT_EQ(server->bucket(), QStringLiteral("media"));
    expectDefaultPaths(*server, QStringLiteral("feeds"), QStringLiteral("images"),
                       QStringLiteral("episodes"));
    // The location belonged to the bucket in between; the connection asks again.
    expectNoLocation(*server);
    // The helper dropped all earlier steps, so anything left to undo here would be a piece of the
    // bucket change recorded on its own.
    EXPECT_FALSE(undoManager().canUndo()) << "the bucket and its paths are one step";

    EXPECT_EQ(undoManager().redoActionName(), QStringLiteral("Set Bucket"));
    // Redo has to clear the paths again, not only put the bucket name back.
    undoManager().redo();
    EXPECT_EQ(server->bucket(), QStringLiteral("archive"));
    expectDefaultPaths(*server, QString(), QString(), QString());

    // The same bucket again is no change: the paths set since stay.
    server->setDefaultFeedsPath(QStringLiteral("feeds"));
    server->setBucket(QStringLiteral("archive"));
    EXPECT_EQ(server->defaultFeedsPath(), QStringLiteral("feeds"));
}

TEST_F(VLServerKindsTest, ReadingAndCopyingAnS3RecordKeepItsPathsButNotItsLocation)
{
    const auto server = placedS3Server();
    server->setCustomURL(QUrl(QStringLiteral("https://cdn.example.org/casts/")));

    // The record goes out to its property list form, through the serialized form and back, and is
    // then built anew. This covers the conversion in both directions without a file.
    const QVariantMap stored = server->propertyListRepresentation();
    const auto read = std::dynamic_pointer_cast<VLAmazonS3Server>(
        VLServer::initWithPropertyListRepresentation(VLLibraryObject::dictionaryFromPropertyListSerialization(
            VLLibraryObject::dictionaryForPropertyListSerialization(stored))));
    const auto copy = std::dynamic_pointer_cast<VLAmazonS3Server>(server->copy());
    for (const auto &other : {read, copy}) {
        ASSERT_TRUE(other);
        EXPECT_EQ(other->bucket(), QStringLiteral("media"));
        EXPECT_EQ(other->customURL(), server->customURL());
        expectDefaultPaths(*other, QStringLiteral("feeds"), QStringLiteral("images"),
                           QStringLiteral("episodes"));
        // The source record had a retrieved location, so its absence here shows that neither way
        // of duplicating carries it over.
        expectNoLocation(*other);
    }
    // Reading gives the same library object back, while a copy is a new one and needs an
    // identifier of its own.
    EXPECT_EQ(read->libraryObjectIdentifier(), server->libraryObjectIdentifier());
    EXPECT_NE(copy->libraryObjectIdentifier(), server->libraryObjectIdentifier());
}

TEST_F(VLServerKindsTest, S3WebAddressComesFromTheBucketUnlessACustomURLIsSet)
{
    const struct
    {
        const char *name;
        // In the last row the setting replaces only "amazonaws.com": bucket "media", then the
        // fixed "s3", then "s3.test" give "media.s3.s3.test". In the row where a custom URL wins,
        // the scheme stays http although secure URLs are on, because the custom URL is used as it
        // stands.
        QString bucket;
        bool secure;
        QString customURL;
        QString domainSetting;
        QString webAddress;
        QString path;
    } cases[] = {
        {"a bucket", "media", false, {}, {}, "http://media.s3.amazonaws.com", "/media"},
        {"secure URLs", "media", true, {}, {}, "https://media.s3.amazonaws.com", "/media"},
        {"a custom URL wins",
         "media",
         true,
         "http://cdn.example.org/casts/",
         {},
         "http://cdn.example.org/casts/",
         "/media"},
        {"no bucket", {}, false, {}, {}, "http://s3.amazonaws.com", "/"},
        {"a custom URL without a bucket",
         {},
         false,
         "https://cdn.example.org/",
         {},
         "https://cdn.example.org/",
         "/"},
        {"the service domain setting", "media", true, {}, "s3.test", "https://media.s3.s3.test", "/media"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A row without a setting removes the key, so its result doesn't depend on which rows ran
        // before it.
        if (c.domainSetting.isEmpty())
            VLUserDefaults::standardUserDefaults().removeObjectForKey(
                VLAmazonS3Server::ServiceDomainDefaultsKey);
        else
            VLUserDefaults::standardUserDefaults().setObject(c.domainSetting,
                                                             VLAmazonS3Server::ServiceDomainDefaultsKey);
        const auto server = VLAmazonS3Server::amazonS3Server();
        server->setBucket(c.bucket);
        server->setGenerateSecureURLs(c.secure);
        server->setCustomURL(QUrl(c.customURL));
        EXPECT_EQ(server->webAddress().toString(), c.webAddress);
        EXPECT_EQ(server->URL(), server->webAddress());
        EXPECT_EQ(server->path(), c.path);
        // The computed address carries the bucket in its host, so it has no path of its own.
        // path() still answers "/media", or "/" without a bucket, and only a custom URL may bring
        // a path into the web address.
        EXPECT_TRUE(server->webAddress().path().isEmpty() || !c.customURL.isEmpty());
    }
}

TEST_F(VLServerKindsTest, BucketLocationTableHasNineteenRegionsAndKeepsUnknownNames)
{
    const QStringList &regions = VLAmazonS3Server::bucketLocationRegions();
    // Stops the test on a wrong size, because at(18) below would be out of range on a shorter
    // list.
    ASSERT_EQ(regions.size(), 19);
    EXPECT_EQ(regions.first(), QStringLiteral("us-east-1"));
    EXPECT_EQ(regions.at(12), QStringLiteral("eu-west-1"));
    EXPECT_EQ(regions.at(18), QStringLiteral("eu-north-1"));
    EXPECT_EQ(VLAmazonS3Server::bucketLocationForRegion(QStringLiteral("eu-north-1")), 18u);
    // An unlisted region and a null name both give 0, the same number as us-east-1, so the number
    // alone can't tell them from that region.
    EXPECT_EQ(VLAmazonS3Server::bucketLocationForRegion(QStringLiteral("me-south-1")), 0u);
    EXPECT_EQ(VLAmazonS3Server::bucketLocationForRegion(QString()), 0u);
}

TEST_F(VLServerKindsTest, PropertyListsHoldTheKindsKeysAndNothingElse)
{
    const auto s3 = placedS3Server();
    s3->setUserName(QStringLiteral("AKIAEXAMPLEPLIST"));
    s3->setPassword(QStringLiteral("s3-secret-plist"));
    const QJsonObject s3File = exportedWithPlistlib(*s3, QStringLiteral("s3"));
    EXPECT_EQ(s3File[QStringLiteral("protocol")].toInt(), VLServerProtocolAmazonS3);
    EXPECT_EQ(s3File[QStringLiteral("bucket")].toString(), QStringLiteral("media"));
    // A URL that isn't set is still written, as a marker string, so the key is present in the
    // file.
    EXPECT_EQ(s3File[QStringLiteral("customURL")].toString(), VLLibraryObject::NullMarker);
    // Compared as a JSON value and not through toBool(), which would also answer false for a
    // missing key or a number.
    EXPECT_EQ(s3File[QStringLiteral("generateSecureURLs")], QJsonValue(false));
    // The computed values are what the file holds.
    EXPECT_EQ(s3File[QStringLiteral("path")].toString(), QStringLiteral("/media"));
    EXPECT_EQ(s3File[QStringLiteral("webAddress")].toString(),
              QStringLiteral("$VLURL$ = http://media.s3.amazonaws.com"));
    // Goes through every key, so a location stored under another name would be noticed by its
    // value and the password by its text. Values that are not strings convert to an empty string
    // and pass.
    for (auto it = s3File.begin(); it != s3File.end(); ++it) {
        EXPECT_FALSE(it.key().contains(QStringLiteral("Location"), Qt::CaseInsensitive))
            << it.key().toStdString();
        EXPECT_NE(it.value().toString(), QStringLiteral("eu-west-1")) << it.key().toStdString();
        EXPECT_NE(it.value().toString(), QStringLiteral("s3-secret-plist")) << it.key().toStdString();
    }

    const auto webDAV = VLWebDAVServer::webDAVServer();
    EXPECT_TRUE(webDAV->URL().isEmpty());
    // The same key holds the null marker without an address and, once there is one, the address
    // behind the "$VLURL$ = " prefix. The file written second is then read back to show that the
    // prefix is taken off again.
    EXPECT_EQ(
        exportedWithPlistlib(*webDAV, QStringLiteral("dav-none"))[QStringLiteral("addressURL")].toString(),
        VLLibraryObject::NullMarker);
    const QUrl address(QStringLiteral("https://dav.example.org/site/"));
    webDAV->setAddressURL(address);
    EXPECT_EQ(webDAV->URL(), address);
    EXPECT_EQ(exportedWithPlistlib(*webDAV, QStringLiteral("dav"))[QStringLiteral("addressURL")].toString(),
              QStringLiteral("$VLURL$ = https://dav.example.org/site/"));
    VLError error;
    const auto read = std::dynamic_pointer_cast<VLWebDAVServer>(VLServer::serverWithFileAtURL(
        QUrl::fromLocalFile(m_folder + QStringLiteral("/dav.vlserver")), &error));
    ASSERT_TRUE(read) << error.toString().toStdString();
    EXPECT_EQ(read->addressURL(), address);
}

TEST_F(VLServerKindsTest, ANonASCIISecretIsInTheStoreAndInNoWrittenFile)
{
    // Characters outside ASCII make the stored password a test of encoding too: a store that
    // narrowed the text to single bytes would not return it unchanged.
    const QString secret = QStringLiteral("Geheimnis-\u00df\u00e9\u5bc6\u94a5-\u2713");
    // Starts before the first password is set, so that the log lines of every later step are
    // captured.
    VLLogCapture log;

    const auto s3 = placedS3Server();
    s3->setUserName(QStringLiteral("AKIAEXAMPLEKINDS"));
    s3->setPassword(secret);
    const auto webDAV = VLWebDAVServer::webDAVServer();
    m_library->addServer(webDAV);
    const QUrl address(QStringLiteral("https://dav.example.org/kinds/"));
    webDAV->setAddressURL(address);
    webDAV->setUserName(QStringLiteral("kinds"));
    webDAV->setPassword(secret);

    // The two kinds file their secret differently: S3 under a fixed service name with the access
    // key ID as account, WebDAV under its address and user name.
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("Amazon S3"), QStringLiteral("AKIAEXAMPLEKINDS")),
              secret);
    EXPECT_EQ(VLKeychainHTTPPassword(address, QStringLiteral("kinds")), secret);
    // A new access key ID takes the held key along.
    s3->setUserName(QStringLiteral("AKIAEXAMPLEMOVED"));
    EXPECT_EQ(VLKeychainGenericPassword(QStringLiteral("Amazon S3"), QStringLiteral("AKIAEXAMPLEMOVED")),
              secret);

    VLError error;
    ASSERT_TRUE(s3->writeToURL(QUrl::fromLocalFile(m_folder + QStringLiteral("/s3.vlserver")), &error));
    ASSERT_TRUE(webDAV->writeToURL(QUrl::fromLocalFile(m_folder + QStringLiteral("/dav.vlserver")), &error));
    // The data file must be on disk before it is looked for and scanned, so queued operations have
    // to finish first.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(QFileInfo::exists(dataFilePath()));

    // Every file of the test program's private HOME, XDG folders and library, the log among them.
    const QByteArray utf8 = secret.toUtf8();
    // The same text as raw UTF-16 in the machine's byte order, two bytes for each unit, in case a
    // file holds the string in its in-memory form. Searching for UTF-8 alone would miss that.
    const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
    // Hidden files are asked for explicitly, since QDirIterator otherwise leaves out names that
    // begin with a dot.
    QDirIterator files(qEnvironmentVariable("VELMOR_TEST_ROOT"), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray contents = fileBytes(path);
        EXPECT_FALSE(contents.contains(utf8) || contents.contains(utf16)) << path.toStdString();
        ++scanned;
    }
    // Two exported records and the library's data file were written above. Without this lower
    // bound, a wrong folder with no files in it would pass the whole scan.
    EXPECT_GE(scanned, 3);
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST_F(VLServerKindsTest, RecordsFindTheirSecretInTheStoreOnce)
{
    const QString secret = QStringLiteral("found-in-store");
    // The secrets are stored before any record exists, so a record can only get them by looking in
    // the store.
    ASSERT_TRUE(
        VLKeychainSetGenericPassword(QStringLiteral("Amazon S3"), QStringLiteral("AKIAFIND"), secret));
    const QUrl address(QStringLiteral("https://dav.example.org/find/"));
    ASSERT_TRUE(VLKeychainSetHTTPPassword(address, QStringLiteral("finder"), secret));
    ASSERT_TRUE(VLKeychainSetMobileMePassword(QStringLiteral("findme"), secret));
    const auto retrieved = countNotifications(VLServerPasswordRetrievedNotification);

    const auto s3 = VLAmazonS3Server::amazonS3Server();
    s3->setUserName(QStringLiteral("AKIAFIND"));
    const auto webDAV = VLWebDAVServer::webDAVServer();
    webDAV->setAddressURL(address);
    const auto mobileMe = VLMobileMeServer::mobileMeServer();
    mobileMe->setUserName(QStringLiteral("findme"));
    for (const std::shared_ptr<VLServer> &server :
         std::initializer_list<std::shared_ptr<VLServer>>{s3, mobileMe}) {
        // Asked twice on purpose: the second answer must come without another lookup, which the
        // notification count below confirms.
        EXPECT_EQ(server->password(), secret);
        EXPECT_EQ(server->password(), secret);
    }
    // WebDAV takes the password of an account as soon as the account is named.
    webDAV->setUserName(QStringLiteral("finder"));
    EXPECT_EQ(webDAV->password(), secret);
    EXPECT_TRUE(VLTest::waitUntil([&] { return *retrieved >= 2; }));
    // The wait ends as soon as two notifications have arrived. Spinning on lets a surplus one come
    // in before the exact count is compared. The WebDAV record adds none, so the two belong to S3
    // and MobileMe.
    VLTest::spinEventLoop(20ms);
    EXPECT_EQ(*retrieved, 2) << "one notification for each record that looked its secret up";

    // Without savePassword nothing is looked up.
    const auto unsaved = VLAmazonS3Server::amazonS3Server();
    // Turned off before the user name is set. The store does hold a secret for this name, so an
    // empty password can only be due to the flag.
    unsaved->setSavePassword(false);
    unsaved->setUserName(QStringLiteral("AKIAFIND"));
    EXPECT_TRUE(unsaved->password().isEmpty());
}

TEST_F(VLServerKindsTest, EachKindAnswersItsProtocolIconAndPasswordNeed)
{
    const struct
    {
        std::shared_ptr<VLServer> server;
        qint32 protocol;
        const char *icon;
        bool passwordRequired;
    } cases[] = {
        {VLAmazonS3Server::amazonS3Server(), VLServerProtocolAmazonS3, "S3Server", true},
        {VLWebDAVServer::webDAVServer(), VLServerProtocolWebDAV, "Server", true},
        {VLFileServer::fileServer(), VLServerProtocolFileExport, "FileServer", false},
        {VLMobileMeServer::mobileMeServer(), VLServerProtocolMobileMe, "network-server", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(c.server->protocol(), c.protocol);
        EXPECT_EQ(c.server->iconImage(), QString::fromLatin1(c.icon));
        EXPECT_EQ(c.server->isPasswordRequired(), c.passwordRequired);
        // Each record is asked about its own protocol, its neighbours and values below and above
        // them. A MobileMe record must refuse them all, even the protocol it reports itself.
        for (qint32 protocol = -1; protocol <= 7; ++protocol)
            EXPECT_EQ(c.server->canHandleProtocol(protocol),
                      protocol == c.protocol && protocol != VLServerProtocolMobileMe)
                << protocol;
    }
    // Making a record is no step to undo.
    VLTest::spinEventLoop(20ms);
    // Undoes whatever there is. If making a record had registered its protocol as a change, this
    // would take it back and the comparison after it would fail.
    while (undoManager().canUndo())
        undoManager().undo();
    for (const auto &c : cases)
        EXPECT_EQ(c.server->protocol(), c.protocol);
}

TEST_F(VLServerKindsTest, EmptinessAndTheLocalFolderURL)
{
    const auto s3 = VLAmazonS3Server::amazonS3Server();
    // An S3 record counts as empty until it has a bucket, while a MobileMe record is not empty
    // even when new.
    EXPECT_TRUE(s3->isEmpty());
    s3->setBucket(QStringLiteral("media"));
    EXPECT_FALSE(s3->isEmpty());
    EXPECT_FALSE(VLMobileMeServer::mobileMeServer()->isEmpty());

    const auto folder = VLFileServer::fileServer();
    EXPECT_TRUE(folder->URL().isEmpty());
    folder->setPath(QStringLiteral("/srv/www/podcast"));
    EXPECT_EQ(folder->URL(), QUrl(QStringLiteral("file:///srv/www/podcast")));
    EXPECT_EQ(std::dynamic_pointer_cast<VLFileServer>(folder->copy())->URL(), folder->URL());
}

TEST_F(VLServerKindsTest, MobileMeAddressesFollowTheFolderKind)
{
    // Only the web host is overridden. The row for kind 2 shows the new host, and the other rows
    // show that their built-in hosts stay as they were.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("web.example.test"),
                                                     VLMobileMeServer::WebHostDefaultsKey);
    const struct
    {
        qint32 kind;
        const char *webAddress;
        const char *URL;
        const char *path;
        const char *fullURL;
    } cases[] = {
        {0, "http://homepage.mac.com/jane/", "http://homepage.mac.com", "/Sites/blog",
         "http://homepage.mac.com/jane/Sites/blog"},
        {1, "http://idisk.mac.com/jane/Public/", "http://idisk.mac.com", "/Public/blog",
         "http://idisk.mac.com/jane/Public/blog"},
        {2, "http://web.example.test/jane/", "http://web.example.test", "/Web/Sites/blog",
         "http://web.example.test/jane/Web/Sites/blog"},
        {3, "http://rss.mac.com/jane/", "http://rss.mac.com", "/Web/RSS/blog",
         "http://rss.mac.com/jane/Web/RSS/blog"},
    };
    const auto server = VLMobileMeServer::mobileMeServer();
    server->setUserName(QStringLiteral("jane"));
    // Set once for all rows. The folder's prefix is added when the path is read and not stored, or
    // the second row would carry the first row's "/Sites" along.
    server->setPath(QStringLiteral("blog"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        server->setIDiskFolder(c.kind);
        EXPECT_EQ(server->webAddress().toString(), QString::fromLatin1(c.webAddress));
        EXPECT_EQ(server->URL().toString(), QString::fromLatin1(c.URL));
        EXPECT_EQ(server->path(), QString::fromLatin1(c.path));
        EXPECT_EQ(server->fullURL().toString(), QString::fromLatin1(c.fullURL));
    }
    // Kind 3 is still set here, yet this address uses https and the idisk host instead of the rss
    // one.
    EXPECT_EQ(server->webDAVURL().toString(), QStringLiteral("https://idisk.mac.com/jane"));
    EXPECT_EQ(server->rootPathDisplayName(), QStringLiteral("jane"));
    EXPECT_EQ(server->description(), QStringLiteral("MobileMe (jane)"));

    // A number outside the four known kinds falls back to "/" for both folder answers, but the
    // record keeps the number itself and passes it on to a copy.
    server->setIDiskFolder(9);
    EXPECT_EQ(server->iDiskFolderPath(), QStringLiteral("/"));
    EXPECT_EQ(server->iDiskFolderURL(), QStringLiteral("/"));
    EXPECT_EQ(std::dynamic_pointer_cast<VLMobileMeServer>(server->copy())->iDiskFolder(), 9);
}

TEST_F(VLServerKindsTest, MobileMeMemberNames)
{
    const struct
    {
        const char *typed;
        // The name ends at the first "@": "jane@a@b" gives "jane" and not "jane@a", and "@me.com"
        // leaves nothing.
        const char *validated;
    } cases[] = {{"jane@me.com", "jane"}, {"jane", "jane"}, {"jane@a@b", "jane"}, {"@me.com", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(VLMobileMeServer::validateUserName(QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.validated))
            << c.typed;

    // A new record takes the member of the user defaults and the library's name for it; the web address
    // falls back to that member while none is stored.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("jane"),
                                                     VLMobileMeServer::MemberDefaultsKey);
    const auto server = VLMobileMeServer::mobileMeServer();
    EXPECT_EQ(server->userName(), QStringLiteral("jane"));
    EXPECT_EQ(server->name(), QStringLiteral("MobileMe (jane)"));
    server->setUserName(QString());
    EXPECT_EQ(server->webAddress().toString(), QStringLiteral("http://homepage.mac.com/jane/"));
}

} // namespace
