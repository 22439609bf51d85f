/*
 * Checks that the server and ping service records of an old library's keyed archive become objects
 * of the current model classes. A Python script writes a real archive, prepare() gives the
 * unarchiver the old class name and the factories, and
 * VLArchivedLibraryRecord::decodeRecordsForKey returns the objects. How an FTP record is taken
 * over also depends on the last launched version in the user defaults. Other tests read the
 * archive without the factories, or ask for a type that one record does not have.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLArchivedLibraryRecord.h"
#include "publishing/VLArchivedServer.h"
#include "publishing/VLPingService.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLMobileMeServer.h"
#include "servers/VLWebDAVServer.h"

namespace {

const QString LastLaunchedVersionKey = QStringLiteral("VelmorVersion");
const QString RootKey = QStringLiteral("root");
// Handed to the script, so that the identifier of the decoded FTP record can be compared with a
// known value.
const QString FTPIdentifier = QStringLiteral("0F2D7A4C-1B3E-4F5A-9C8D-7E6F5A4B3C2D");

// The servers and ping service of an old library: one FTP record listed twice, a MobileMe record under
// its old class name with no member name, an S3 and a WebDAV record, then a ping service unless left out.
const char *const ArchivedRecordsScript = R"(
from keyed_archive import Obj, URL, write
ftp = Obj('VLFTPServer', {'libraryObjectIdentifier': sys.argv[2], 'name': 'Studio', 'protocol': 1, 'port': 22,
                          'url': URL('ftp://host.example.com/feeds'), 'useEPSV': False,
                          'verifyPeerCertificate': False, 'savePassword': True})
dotmac = Obj('VLDotMacServer', {'name': 'iDisk', 'protocol': 3, 'dotMacFolder': 2})
s3 = Obj('VLAmazonS3Server', {'protocol': 5, 'userName': 'AKIDEXAMPLE', 'bucket': 'shows',
                              'customURL': URL('https://cdn.example.com/'), 'generateSecureURLs': True})
dav = Obj('VLWebDAVServer', {'protocol': 6, 'addressURL': URL('https://dav.example.com/podcast/')})
ping = Obj('VLPingService', {'name': 'Pinger', 'url': URL('http://rpc.example.com/RPC2'),
                             'methodName': 'weblogUpdates.extendedPing'})
records = [ftp, ftp, dotmac, s3, dav] + ([ping] if sys.argv[3] == 'ping' else [])
write(sys.argv[1], records)
)";

class VLArchivedLibraryRecordTest : public VLLibraryTestFixture
{
protected:
    void TearDown() override
    {
        // A version left behind, such as 113, would keep later tests from seeing the address and
        // path filled in from the archived URL.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(LastLaunchedVersionKey);
        VLLibraryTestFixture::TearDown();
    }

    QByteArray archivedRecords(bool withPingService = true)
    {
        // The script reads its arguments by position: the path, the identifier, then a word that
        // keeps the ping service only if it is "ping".
        const QString path = m_folder + QStringLiteral("/records.archive");
        VLTest::runKeyedArchivePython(
            QString::fromLatin1(ArchivedRecordsScript),
            {path, FTPIdentifier, withPingService ? QStringLiteral("ping") : QStringLiteral("none")});
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // An unarchiver set up as an old library's: the old class name mapped, the records made here.
    static void prepare(VLKeyedUnarchiver &unarchiver)
    {
        // The current name comes first, then the one found in the archive. This has to be set
        // before anything is decoded.
        unarchiver.setClassNameForArchivedName(QStringLiteral("VLMobileMeServer"),
                                               QStringLiteral("VLDotMacServer"));
        // Kept in a variable so that both iterators belong to the same map.
        const auto factories = VLServer::archivedLibraryFactories();
        for (auto it = factories.cbegin(); it != factories.cend(); ++it)
            unarchiver.setFactoryForClassName(it.key(), it.value());
        unarchiver.setFactoryForClassName(VLPingService::ArchivedClassName,
                                          VLPingService::archivedLibraryFactory());
    }

    static QSet<QString> recordClasses()
    {
        // Taken from the same factories that prepare() registers, so a server class added there is
        // accepted here without a second list.
        const auto names = VLServer::archivedLibraryFactories().keys();
        return QSet<QString>(names.cbegin(), names.cend()) + QSet<QString>{VLPingService::ArchivedClassName};
    }

    static QList<std::shared_ptr<VLLibraryObject>> decodedRecords(const QByteArray &data)
    {
        VLKeyedUnarchiver unarchiver(data);
        prepare(unarchiver);
        const auto records = VLArchivedLibraryRecord::decodeRecordsForKey<VLLibraryObject>(
            unarchiver, RootKey, recordClasses());
        // An ASSERT cannot be used in a function that returns a value, so a failure is only noted
        // here. Callers check the size before they index the records.
        EXPECT_FALSE(unarchiver.hasFailed()) << unarchiver.error().toString().toStdString();
        return records;
    }
};

} // namespace

TEST_F(VLArchivedLibraryRecordTest, ServersAndPingServicesBecomeRecordsOfTheirOwn)
{
    const auto records = decodedRecords(archivedRecords());
    // Six entries but five distinct records, because the script lists the FTP record twice.
    ASSERT_EQ(records.size(), 6);
    // One record for both references.
    EXPECT_EQ(records.at(0), records.at(1));
    const auto ftp = std::dynamic_pointer_cast<VLFTPServer>(records.at(0));
    ASSERT_TRUE(ftp);
    EXPECT_EQ(ftp->libraryObjectIdentifier(), FTPIdentifier);
    EXPECT_EQ(ftp->name(), QStringLiteral("Studio"));
    EXPECT_EQ(ftp->protocol(), VLServerProtocolSFTP);
    // The archive holds 22, the usual SFTP port, yet the decoded record stores 0.
    EXPECT_EQ(ftp->storedPort(), 0);
    EXPECT_TRUE(ftp->savePassword());
    EXPECT_FALSE(ftp->verifyPeerCertificate());
    // The archive has no entry for this, so it is the value a record gets when the key is absent.
    EXPECT_TRUE(ftp->keepAlive());

    const auto mobileMe = std::dynamic_pointer_cast<VLMobileMeServer>(records.at(2));
    ASSERT_TRUE(mobileMe);
    EXPECT_EQ(mobileMe->iDiskFolder(), 2);
    // The archived record has neither a user name nor an identifier: the first is filled with the
    // default member name, and the second must not stay empty.
    EXPECT_EQ(mobileMe->userName(), VLMobileMeServer::defaultMemberName());
    EXPECT_FALSE(mobileMe->libraryObjectIdentifier().isEmpty());

    const auto s3 = std::dynamic_pointer_cast<VLAmazonS3Server>(records.at(3));
    ASSERT_TRUE(s3);
    EXPECT_EQ(s3->bucket(), QStringLiteral("shows"));
    EXPECT_EQ(s3->userName(), QStringLiteral("AKIDEXAMPLE"));
    EXPECT_EQ(s3->customURL(), QUrl(QStringLiteral("https://cdn.example.com/")));
    EXPECT_TRUE(s3->generateSecureURLs());

    const auto dav = std::dynamic_pointer_cast<VLWebDAVServer>(records.at(4));
    ASSERT_TRUE(dav);
    EXPECT_EQ(dav->addressURL(), QUrl(QStringLiteral("https://dav.example.com/podcast/")));

    const auto ping = std::dynamic_pointer_cast<VLPingService>(records.at(5));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->name(), QStringLiteral("Pinger"));
    EXPECT_EQ(ping->url(), QUrl(QStringLiteral("http://rpc.example.com/RPC2")));
    EXPECT_EQ(ping->methodName(), QStringLiteral("weblogUpdates.extendedPing"));
    EXPECT_FALSE(ping->isBuiltIn());

    // Decoding left nothing to undo.
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLArchivedLibraryRecordTest, FTPRecordsOfOlderBuildsGainTheirAddressAndExtendedCommands)
{
    // One archive serves every row, so any difference between rows comes from the version alone.
    const QByteArray data = archivedRecords();
    struct Row
    {
        std::optional<qint64> lastLaunched;
        QString address;
        QString path;
        bool useEPSV;
    };
    // No version: a computer that never finished launching this program, so the oldest layout.
    const Row rows[] = {
        {std::nullopt, QStringLiteral("host.example.com"), QStringLiteral("/feeds"), true},
        {109, QStringLiteral("host.example.com"), QStringLiteral("/feeds"), true},
        {110, QString(), QString(), true},
        {113, QString(), QString(), false},
    };
    for (const Row &row : rows) {
        // The trace needs a printable value, so -1 marks the row without a version.
        SCOPED_TRACE(row.lastLaunched.value_or(-1));
        // A row without a version removes the key, so the result does not depend on which row ran
        // before.
        if (row.lastLaunched)
            VLUserDefaults::standardUserDefaults().setObject(*row.lastLaunched, LastLaunchedVersionKey);
        else
            VLUserDefaults::standardUserDefaults().removeObjectForKey(LastLaunchedVersionKey);
        // Decoding has to come after the key is set, since the version decides how the archived
        // fields are taken over.
        const auto records = decodedRecords(data);
        ASSERT_FALSE(records.isEmpty());
        const auto ftp = std::dynamic_pointer_cast<VLFTPServer>(records.at(0));
        ASSERT_TRUE(ftp);
        EXPECT_EQ(ftp->address(), row.address);
        EXPECT_EQ(ftp->path(), row.path);
        EXPECT_EQ(ftp->useEPSV(), row.useEPSV);
        EXPECT_FALSE(ftp->usePassiveMode());
    }
}

TEST_F(VLArchivedLibraryRecordTest, ElsewhereAnArchivedServerStillNamesTheLibrarysRecord)
{
    VLArchivedServer::registerCodingClass();
    // The library is installed without servers, so none of the archived references can find its
    // record.
    const auto library = installNewLibrary(false);

    // Without the library's factories a server is a reference: the library has that record or none.
    VLKeyedUnarchiver unarchiver(archivedRecords(false));
    // The old class name is still in the archive, so the mapping is needed here even without the
    // factories.
    unarchiver.setClassNameForArchivedName(QStringLiteral("VLMobileMeServer"),
                                           QStringLiteral("VLDotMacServer"));
    const QVariantList servers = unarchiver.decodeArrayForKey(RootKey, VLArchivedServer::archivedClasses());
    ASSERT_FALSE(unarchiver.hasFailed()) << unarchiver.error().toString().toStdString();
    ASSERT_EQ(servers.size(), 5);
    for (const QVariant &server : servers) {
        const auto reference = std::dynamic_pointer_cast<VLArchivedServer>(server.value<VLCodingPointer>());
        ASSERT_TRUE(reference);
        // A reference that finds no record is no error: the object exists, but its server is null.
        EXPECT_FALSE(reference->server());
    }
    // Reading references must not add servers to the library as a side effect.
    EXPECT_TRUE(library->servers().isEmpty());
}

TEST_F(VLArchivedLibraryRecordTest, ARecordOfAnotherKindFailsTheArchive)
{
    // Where a decoder reads servers, a ping service among them fails the whole archive.
    VLKeyedUnarchiver unarchiver(archivedRecords());
    prepare(unarchiver);
    // The set of classes allows the ping service, so it is the requested type VLServer that turns
    // it away. The five server entries before it are not returned either: the caller gets an empty
    // list and has to ask hasFailed() to tell this from an archive without records.
    EXPECT_TRUE(VLArchivedLibraryRecord::decodeRecordsForKey<VLServer>(unarchiver, RootKey, recordClasses())
                    .isEmpty());
    EXPECT_TRUE(unarchiver.hasFailed());
}
