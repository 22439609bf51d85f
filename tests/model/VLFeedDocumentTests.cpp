/*
 * Takes one feed through a self-contained document folder and back. Exporting writes feed.xml, a
 * Feed Attributes record, a Servers folder with server and ping service records, and a template
 * file when the feed uses a template of the library; importing builds a new feed in m_root from
 * those files. Every import here follows an export, because the import and the steps that damage a
 * document work on the files on disk. The helpers read the fixture's members at the time of the
 * call, so a test that installs another library has to replace both m_library and m_root before
 * importing. Failures are judged by comparing snapshots of the library's lists and files.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLTemplate.h"
#include "platform/VLLog.h"
#include "publishing/VLPingService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The import test counts this single item after loading. The same bytes also serve as a valid feed
// outside the document, where the link to them is the only thing an import can object to.
const QByteArray DocumentFeedFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link>
<description>Episodes</description>
<item><title>One</title><guid isPermaLink="false">one</guid></item></channel></rss>
)";

} // namespace

// A library with one feed that publishes to one server (feed, images and enclosures alike) and pings
// one service; the feed can be exported into a document and brought back.
class VLFeedDocumentTest : public VLLibraryTestFixture
{
protected:
    // One server takes all three roles, but each role gets a path of its own, so a role or path
    // that is mixed up on the way through the document shows in the imported record.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_root = m_library->rootFolder();
        m_feed = placedFeed(*m_root, QStringLiteral("Show.xml"), DocumentFeedFile);
        m_server = makeServer(QStringLiteral("Main"));
        m_library->addServer(m_server);
        VLFeedAttributes &record = *m_feed->feedAttributes();
        record.setServer(m_server);
        record.setImagesServer(m_server);
        record.setEnclosuresServer(m_server);
        record.setServerPath(QStringLiteral("feeds"));
        record.setImagesPath(QStringLiteral("images"));
        record.setEnclosuresPath(QStringLiteral("media"));
        // Relies on installNewLibrary(true) giving a library that already has a ping service,
        // since first() must not be called on an empty list.
        m_pingService = m_library->pingServices().first();
        record.addPingService(m_pingService);
        undoManager().removeAllActions();
        // Only the path is set here. Nothing exists at it until exportFeed() runs.
        m_documentPath = VLTest::makeTemporaryFolder() + QStringLiteral("/Show.vlfeed");
    }

    QUrl documentURL() const { return QUrl::fromLocalFile(m_documentPath); }

    // A fatal assertion in a helper leaves only the helper, so after a failed export the calling
    // test still runs on and reports further failures of its own.
    void exportFeed()
    {
        VLError error;
        ASSERT_TRUE(m_feed->writeSelfContainedFeedToURL(documentURL(), &error)) << error.toString().toStdString();
    }

    // Returns null when the import fails, with the reason in error. The target is whatever m_root
    // points to now, not the folder the feed was exported from.
    std::shared_ptr<VLFeed> importDocument(VLError *error)
    {
        return VLFeed::importSelfContainedFeedFromURL(documentURL(), m_root, error);
    }

    // Sorted by name, because the file names are made of identifiers whose order is not known
    // beforehand. A missing folder gives an empty list.
    QStringList serverFiles() const
    {
        return QDir(m_documentPath + QStringLiteral("/Servers")).entryList(QDir::Files, QDir::Name);
    }

    // Changes one key of a record file as another installation would write it.
    static void setPropertyListString(const QString &path, const QString &key, const QString &value)
    {
        // Replaces one top-level key and stores the value as a string; the other keys are loaded
        // and dumped back as they were. Using plistlib keeps the library's own writer out of the
        // change, so values it might not write itself can be put into a record.
        VLTest::runPython(QStringLiteral("import plistlib,sys\n"
                                         "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                         "d[sys.argv[2]]=sys.argv[3]\n"
                                         "plistlib.dump(d,open(sys.argv[1],'wb'),fmt=plistlib.FMT_BINARY)"),
                          {path, key, value});
    }

    // What an import must leave alone when it fails: the tree, the lists and the files of the library.
    struct LibraryState
    {
        // libraryState() fills this struct by position, so the order of the members here and of
        // the values there must stay the same.
        qsizetype feeds, servers, pingServices, templates;
        QStringList files;
        bool operator==(const LibraryState &) const = default;
    };
    LibraryState libraryState() const
    {
        // Saves still waiting in the queue would otherwise reach the disk between two snapshots
        // and look like changes made by the import.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        // Folders gain and lose entries, and the library data file is saved again with the same lists: only
        // their dates may change.
        QStringList files;
        for (const QString &entry : folderSnapshot(m_folder)) {
            // Cuts the last two space-separated fields and keeps the rest, so spaces in a path do
            // no harm: "/lib/My Show.xml 120 99" becomes "/lib/My Show.xml".
            const QString path = entry.section(u' ', 0, -3);
            files.append(QFileInfo(path).isDir() || path.endsWith(QLatin1String("/Library.vllibdata")) ? path : entry);
        }
        return {m_root->countOfItems(), m_library->countOfServers(), m_library->countOfPingServices(),
                m_library->countOfTemplates(), files};
    }

    // When a test installs a second library, m_feed, m_server and m_pingService still refer to
    // objects of the first one. That is intended: their identifiers are the ones the document
    // holds.
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_root;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLServer> m_server;
    std::shared_ptr<VLPingService> m_pingService;
    QString m_documentPath;
};

// Exports twice to the same path. The first time the item template belongs to no library and must
// not be written; the second time it is one of the library's templates and must appear under its
// identifier. The second export also has to cope with the document that is already there.
TEST_F(VLFeedDocumentTest, ExportWritesOneServerRecordPingServicesAndOnlyALibraryTemplate)
{
    auto ownTemplate = VLLibraryObject::create<VLTemplate>();
    m_feed->feedAttributes()->setItemTemplate(ownTemplate);
    exportFeed();

    const QString serverFile = m_server->libraryObjectIdentifier() + QStringLiteral(".vlserver");
    const QString pingFile = m_pingService->libraryObjectIdentifier() + QStringLiteral(".vlping");
    // One server file is expected although the server is used for feed, images and enclosures. The
    // sort matches the order in which serverFiles() lists the names.
    QStringList expected{serverFile, pingFile};
    expected.sort();
    EXPECT_EQ(serverFiles(), expected);
    const QJsonObject server = VLTest::readPropertyListWithPython(m_documentPath + QStringLiteral("/Servers/") + serverFile);
    EXPECT_EQ(server.value(QStringLiteral("name")).toString(), QStringLiteral("Main"));
    EXPECT_EQ(server.value(QStringLiteral("libraryObjectIdentifier")).toString(), m_server->libraryObjectIdentifier());
    EXPECT_TRUE(QFileInfo(m_documentPath + QStringLiteral("/feed.xml")).isFile());
    EXPECT_TRUE(QFileInfo(m_documentPath + QStringLiteral("/Feed Attributes")).isFile());
    EXPECT_TRUE(QDir(m_documentPath).entryList({QStringLiteral("*.vltemplate")}).isEmpty());

    const std::shared_ptr<VLTemplate> libraryTemplate = m_library->templates().first();
    // The library's first template is about to be used as an item template, which makes no sense
    // for a feed template.
    ASSERT_NE(libraryTemplate->templateType(), VLTemplate::FeedTemplateType);
    m_feed->feedAttributes()->setItemTemplate(libraryTemplate);
    exportFeed();
    EXPECT_EQ(QDir(m_documentPath).entryList({QStringLiteral("*.vltemplate")}),
              QStringList{libraryTemplate->libraryObjectIdentifier() + QStringLiteral(".vltemplate")});
}

// The library already has the document's server and ping service under the same identifiers, so
// both imports must reuse them. Only the root's item count grows, by one for each import.
TEST_F(VLFeedDocumentTest, ImportIntoTheSameLibraryAddsOnlyTheFeed)
{
    exportFeed();
    const LibraryState before = libraryState();

    VLError error;
    const auto first = importDocument(&error);
    ASSERT_TRUE(first) << error.toString().toStdString();
    const auto second = importDocument(&error);
    ASSERT_TRUE(second) << error.toString().toStdString();

    EXPECT_EQ(m_library->countOfServers(), before.servers);
    EXPECT_EQ(m_library->countOfPingServices(), before.pingServices);
    EXPECT_EQ(m_library->countOfTemplates(), before.templates);
    EXPECT_EQ(m_root->countOfItems(), before.feeds + 2);
    EXPECT_NE(first->libraryObjectIdentifier(), m_feed->libraryObjectIdentifier());
    EXPECT_NE(first->libraryObjectIdentifier(), second->libraryObjectIdentifier());
    // Show.xml is taken by the exported feed, so the first import becomes "Show 1.xml", and the
    // second, finding that taken too, "Show 2.xml".
    EXPECT_EQ(first->filename(), QStringLiteral("Show 1.xml"));
    EXPECT_EQ(second->filename(), QStringLiteral("Show 2.xml"));
    EXPECT_TRUE(first->isLoaded());
    EXPECT_EQ(first->items().size(), 1);
    EXPECT_EQ(first->feedAttributes()->server(), m_server);
    // value(0) gives null for an empty list, so a lost ping service fails the comparison instead
    // of reading past the end. Comparing pointers proves that the library's own object is used,
    // not an equal copy.
    EXPECT_EQ(first->feedAttributes()->pingServices().value(0), m_pingService);
    EXPECT_EQ(fileBytes(first->absoluteFilename()), fileBytes(m_documentPath + QStringLiteral("/feed.xml")));
    EXPECT_TRUE(QFileInfo(first->libraryFileURL().toLocalFile()).isDir());
}

TEST_F(VLFeedDocumentTest, ImportGivesAServerOfAnotherProtocolANewIdentifierAndRemapsTheSettings)
{
    exportFeed();
    // Another library whose server of that identifier speaks another protocol.
    m_library = installNewLibrary(true);
    m_root = m_library->rootFolder();
    auto other = makeServer(QStringLiteral("Other"), VLServerProtocolSFTP);
    // The clash is set up before the server joins the library. With the same identifier but SFTP
    // instead of FTP, the existing server cannot stand in for the document's, so the import has to
    // add one.
    other->setLibraryObjectIdentifier(m_server->libraryObjectIdentifier());
    m_library->addServer(other);

    VLError error;
    const auto feed = importDocument(&error);
    ASSERT_TRUE(feed) << error.toString().toStdString();
    // One server was placed above and one comes from the document. The count also relies on a new
    // library starting without servers.
    ASSERT_EQ(m_library->countOfServers(), 2);
    const std::shared_ptr<VLServer> added = m_library->servers().last();
    EXPECT_NE(added->libraryObjectIdentifier(), m_server->libraryObjectIdentifier());
    EXPECT_EQ(added->protocol(), VLServerProtocolFTP);
    const VLFeedAttributes &record = *feed->feedAttributes();
    // The document names the old identifier in all three roles. Each must now lead to the one
    // added server; a role left on the old identifier would silently publish through the SFTP
    // server.
    EXPECT_EQ(record.server(), added);
    EXPECT_EQ(record.imagesServer(), added);
    EXPECT_EQ(record.enclosuresServer(), added);
    EXPECT_EQ(record.serverPath(), QStringLiteral("feeds"));
    EXPECT_EQ(record.imagesPath(), QStringLiteral("images"));
    EXPECT_EQ(record.enclosuresPath(), QStringLiteral("media"));
    EXPECT_EQ(other->protocol(), VLServerProtocolSFTP);
}

// The Servers folder is optional, unlike feed.xml and Feed Attributes, whose absence makes the
// import fail.
TEST_F(VLFeedDocumentTest, ImportWithoutServersFolderWorks)
{
    exportFeed();
    ASSERT_TRUE(QDir(m_documentPath + QStringLiteral("/Servers")).removeRecursively());
    VLError error;
    EXPECT_TRUE(importDocument(&error)) << error.toString().toStdString();
}

// Every failure leaves the library as it was: what the import added to the lists, the feed's library
// folder and the copied file all go again.
TEST_F(VLFeedDocumentTest, FailedImportsLeaveNothingBehind)
{
    exportFeed();
    // Into a new library, so that the document's server and ping service are added before the failure.
    m_library = installNewLibrary(true);
    m_root = m_library->rootFolder();

    struct Case
    {
        const char *name;
        // Damages one copy of the document in one way, given the path of that copy.
        std::function<void(const QString &document)> spoil;
    };
    const QList<Case> cases = {
        {"no feed.xml", [](const QString &document) { QFile::remove(document + QStringLiteral("/feed.xml")); }},
        {"feed.xml is no feed",
         [](const QString &document) { writeFile(document + QStringLiteral("/feed.xml"), "<html><p>no</p>"); }},
        {"feed.xml is a link",
         [](const QString &document) {
             // The link leads to a well-formed feed, so the refusal can only come from feed.xml
             // being a link, not from its content.
             const QString outside = VLTest::makeTemporaryFolder() + QStringLiteral("/outside.xml");
             writeFile(outside, DocumentFeedFile);
             QFile::remove(document + QStringLiteral("/feed.xml"));
             QFile::link(outside, document + QStringLiteral("/feed.xml"));
         }},
        {"Servers is a link",
         [](const QString &document) {
             // The folder is moved out and linked back, which leaves its records readable through
             // the link. A check that merely followed the path would notice nothing.
             const QString servers = document + QStringLiteral("/Servers");
             const QString outside = VLTest::makeTemporaryFolder() + QStringLiteral("/Servers");
             QDir().rename(servers, outside);
             QFile::link(outside, servers);
         }},
        {"a record file is a link",
         [this](const QString &document) {
             // The same with a single record: the folder is real and only the file in it is a
             // link.
             const QString record = document + QStringLiteral("/Servers/") + m_server->libraryObjectIdentifier() +
                                    QStringLiteral(".vlserver");
             const QString outside = VLTest::makeTemporaryFolder() + QStringLiteral("/record.vlserver");
             QFile::rename(record, outside);
             QFile::link(outside, record);
         }},
        {"no Feed Attributes",
         [](const QString &document) { QFile::remove(document + QStringLiteral("/Feed Attributes")); }},
    };
    // The untouched export is kept aside, and each case gets a fresh copy at the path that
    // importDocument() reads, so the damage of one case does not reach the next.
    const QString pristine = VLTest::makeTemporaryFolder() + QStringLiteral("/Pristine.vlfeed");
    ASSERT_TRUE(QDir().rename(m_documentPath, pristine));
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // copytree() refuses an existing target, which is why the export was moved away above and
        // each copy is removed at the end of the loop. With symlinks=True a link would be copied
        // as a link, not as its content.
        VLTest::runPython(QStringLiteral("import shutil,sys\nshutil.copytree(sys.argv[1],sys.argv[2],symlinks=True)"),
                          {pristine, m_documentPath});
        testCase.spoil(m_documentPath);
        const LibraryState before = libraryState();
        VLError error;
        EXPECT_FALSE(importDocument(&error));
        EXPECT_FALSE(error.isNull());
        const LibraryState after = libraryState();
        EXPECT_EQ(after, before) << after.files.join(u'\n').toStdString() << "\n---\n"
                                 << before.files.join(u'\n').toStdString();
        ASSERT_TRUE(QDir(m_documentPath).removeRecursively());
    }
}

// A file name in the record that leads elsewhere or is empty must not fail the import. It is
// replaced by a name based on feed.xml, and the new file lies directly in the root folder.
TEST_F(VLFeedDocumentTest, HostileFileNamesAndRecordsStayInsideTheLibrary)
{
    exportFeed();
    const QString record = m_documentPath + QStringLiteral("/Feed Attributes");
    // The folder around the library is listed before and after each import, since a name with ".."
    // in it could leave an entry there.
    const QString outsideFolder = QFileInfo(m_folder).path();
    for (const QString &filename : {QStringLiteral("../../x.xml"), QStringLiteral("a/b"), QString(), QStringLiteral("..")}) {
        SCOPED_TRACE(filename.toStdString());
        setPropertyListString(record, QStringLiteral("filename"), filename);
        const QStringList outsideBefore = QDir(outsideFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Created anew for each name, before the import, so a message from an earlier pass cannot
        // satisfy the check below.
        VLLogCapture log;
        VLError error;
        const auto feed = importDocument(&error);
        ASSERT_TRUE(feed) << error.toString().toStdString();
        // Only the start is compared. All four imports go into the same folder, so feed.xml is
        // free for the first one only and the later ones need a different name.
        EXPECT_TRUE(feed->filename().startsWith(QStringLiteral("feed"))) << feed->filename().toStdString();
        EXPECT_EQ(QFileInfo(feed->absoluteFilename()).path(), m_root->absoluteFilename());
        EXPECT_EQ(QDir(outsideFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outsideBefore);
        EXPECT_FALSE(log.lines().filter(QStringLiteral("using feed.xml")).isEmpty());
    }
}

TEST_F(VLFeedDocumentTest, RecordFilesCountOnlyUnderTheirOwnIdentifier)
{
    exportFeed();
    m_library = installNewLibrary(true);
    m_root = m_library->rootFolder();
    const QString servers = m_documentPath + QStringLiteral("/Servers/");
    const QString serverFile = servers + m_server->libraryObjectIdentifier() + QStringLiteral(".vlserver");
    // A record claiming another identifier inside, and one whose name is no identifier.
    const QString otherIdentifier = QStringLiteral("0D6B1C4E-8F0A-4B53-9C47-2E3F4A5B6C7D");
    // Copied before the record is changed, so this file still has the proper identifier inside and
    // is wrong only in its name.
    QFile::copy(serverFile, servers + QStringLiteral("x.vlserver"));
    setPropertyListString(serverFile, QStringLiteral("libraryObjectIdentifier"), QStringLiteral("../a"));
    // Copied after the change, so the name is a well-formed identifier while the content says
    // "../a".
    QFile::copy(serverFile, servers + otherIdentifier + QStringLiteral(".vlserver"));
    const qsizetype serversBefore = m_library->countOfServers();

    VLLogCapture log;
    VLError error;
    const auto feed = importDocument(&error);
    ASSERT_TRUE(feed) << error.toString().toStdString();
    // The feed is still imported, but as no record counts, no server is added and the feed's
    // reference to one resolves to null.
    EXPECT_EQ(m_library->countOfServers(), serversBefore);
    EXPECT_EQ(feed->feedAttributes()->server(), nullptr);
    // One message for each file: x.vlserver, the original file with "../a" inside, and its copy
    // under the other identifier.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Ignoring record file")).size(), 3);
}
