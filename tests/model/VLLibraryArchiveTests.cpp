/*
 * Checks how a library stored as one keyed archive is decoded, upgraded and saved as a package.
 * Python scripts write the archives to a single path; the tests then decode the bytes directly
 * through VLLibrary or let the library manager load the file. The first group uses one rich
 * archive whose version number varies, to examine shared objects, converted keys and the upgrade
 * steps chosen by version. The others cover libraries too old to upgrade, the package written
 * after loading, and malformed archives, which must give an error and leave no package behind.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLSparkleSettings.h"
#include "model/VLCategory.h"
#include "model/VLFeedImage.h"
#include "model/VLLibraryDevice.h"
#include "model/VLTemplate.h"
#include "platform/VLApplication.h"
#include "publishing/VLPingService.h"
#include "publishing/VLScheduledPublishJob.h"
#include "servers/VLFTPServer.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLWeblog.h"

#include "VLScriptedAlerts.h"

#include <QJsonArray>

namespace {

// Passed to the script as an argument and compared after decoding, so that both sides use the same
// text. It also shows up in the saved package, where the feed's record refers to its server by it.
const QString OldFTPIdentifier = QStringLiteral("0F2D7A4C-1B3E-4F5A-9C8D-7E6F5A4B3C2D");
// Lets a test tell an updated template from a replaced one: the outdated appcast template must
// keep this identifier when its settings change.
const QString OldSparkleTemplateIdentifier = QStringLiteral("6A1C9E3B-5D7F-4B2A-8E0C-1F3D5B7A9C2E");
// Identifies the item record that holds the enclosure upload, to show that a record keeps its
// identity through decoding.
const QString OldItemRecordIdentifier = QStringLiteral("3C5E7A9B-1D2F-4E6A-8B0C-2D4F6A8C0E1B");

// An old library: a folder "News" with a feed on an FTP server, a second feed whose images go to a
// MobileMe server (archived under its old class name), a Blogger and a MovableType weblog, an outdated
// appcast template, an iTunes U template, a ping service, sharing settings of the older kind, an item
// record with an enclosure upload to the FTP server, and a scheduled job for the first feed.
// Arguments: the archive's path, the library version ("none": no key).
const char *const OldLibraryScript = R"(
from keyed_archive import Obj, URL, write
version = sys.argv[2]
ftp = Obj('VLFTPServer', {'libraryObjectIdentifier': sys.argv[3], 'name': 'Studio', 'protocol': 0,
                          'address': 'ftp.example.com', 'defaultImagesPath': 'images',
                          'defaultEnclosuresPath': 'media'})
dotmac = Obj('VLDotMacServer', {'name': 'iDisk', 'protocol': 3, 'defaultImagesPath': 'idisk-images'})
blogger = Obj('VLWeblog', {'name': 'Blog', 'weblogSoftware': 2, 'weblogProtocol': 3, 'userName': 'b'})
movable = Obj('VLWeblog', {'name': 'MT', 'weblogSoftware': 4, 'weblogProtocol': 2, 'userName': 'me'})
sparkle = Obj('VLTemplate', {'libraryObjectIdentifier': sys.argv[4], 'identifier': 'VLSparkleTemplate',
                             'name': 'Old appcast', 'templateType': 2, 'version': 1,
                             'iTunesViewSettings': {'iTunesOptions': True}})
itunesu = Obj('VLTemplate', {'identifier': 'VLiTunesUPodcastingTemplate', 'templateType': 2, 'version': 1})
custom = Obj('VLTemplate', {'name': 'Custom', 'templateType': 1, 'iTunesViewSettings': {'iTunesOptions': True}})
own = Obj('VLTemplate', {'name': 'Mine', 'templateType': 0,
                         'sparkleEnclosureDefaultValues': {'minimumSystemVersion': '10.4'}})
ping = Obj('VLPingService', {'name': 'Pinger', 'url': URL('http://rpc.example.com/RPC2'),
                             'methodName': 'weblogUpdates.ping'})
sharing = Obj('VLFeedAnnouncementSettings', {'sendUpdates': True, 'accountName': 'show',
                                             'accountIdentifier': 'account-1'})
upload = Obj('VLEnclosureUpload', {'server': ftp, 'serverFilename': 'ep1.mp3'})
record = Obj('VLFeedItemAttributes', {'libraryObjectIdentifier': sys.argv[5], 'itemGUID': 'ep1',
                                      'enclosureUpload': upload})
show = Obj('VLFeed', {'identifier': 'show-1', 'title': 'Show', 'link': URL('https://example.com/'),
                      'name': 'My Show', 'image': Obj('VLFeedImage'),
                      'itemCategories': [Obj('VLCategory', {'name': 'Talk'})],
                      'feedAttributes': Obj('VLFeedAttributes', {
                          'filename': 'show.xml', 'server': ftp, 'imagesPath': 'old-images',
                          'enclosuresPath': 'old-media', 'itemTemplate': own, 'pingServices': [ping],
                          'twitterSettings': sharing, 'weblog': blogger, 'formatItemDescriptions': True,
                          'updateSourceURLAfterPublish': False, 'limitNumberOfItems': True,
                          'maxNumberOfItems': 25, 'itemAttributes': [record]})})
other = Obj('VLFeed', {'title': 'Other', 'feedAttributes': Obj('VLFeedAttributes', {
    'filename': 'other.xml', 'imagesServer': dotmac})})
library = {'templates': [sparkle, itunesu, custom], 'selectedFeed': show, 'servers': [ftp, dotmac],
           'rootFolder': Obj('VLFolder', {'name': 'Feeds', 'isExpanded': True, 'items': [
               Obj('VLFolder', {'name': 'News', 'items': [show]}), other]}),
           'weblogs': [blogger, movable], 'pingServices': [ping],
           'scheduledJobs': [Obj('VLScheduledPublishJob', {'feed': show, 'itemGUID': 'ep1'})]}
if version != 'none':
    library['libraryVersion'] = int(version)
write(sys.argv[1], Obj('VLLibrary', library))
)";

// Supplies archives and the lookups the tests need. The makers both write to archivePath and
// return its bytes, so a test can decode the data and then have the manager load the same archive
// from disk.
class VLLibraryArchiveTest : public VLLibraryTestFixture
{
protected:
    // One path for both makers: each call replaces the archive of the call before.
    QString archivePath() const { return m_folder + QStringLiteral("/Velmor Library.vllibrary"); }

    // Writes the rich archive with the given version and returns its bytes. The version is text
    // because none leaves the key out altogether, which is a different case from any number.
    QByteArray oldLibrary(const QString &version)
    {
        // The order matters: the script reads the path as argument 1, the version as 2, and the
        // server, template and record identifiers as 3 to 5.
        VLTest::runKeyedArchivePython(QString::fromLatin1(OldLibraryScript),
                                      {archivePath(), version, OldFTPIdentifier, OldSparkleTemplateIdentifier,
                                       OldItemRecordIdentifier});
        QFile file(archivePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // An archive made by a script of keyed_archive's Obj values, whose root is the last expression's value.
    QByteArray archiveOf(const QString &root)
    {
        // The imports are put in front so that each test script holds only its objects. Raw and
        // plistlib are needed for the script that writes a reference to an object that does not
        // exist.
        VLTest::runKeyedArchivePython(
            QStringLiteral("from keyed_archive import Obj, URL, Raw, write, archive\nimport plistlib\n") +
                root,
            {archivePath()});
        QFile file(archivePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // For archives that are expected to decode. A failure is recorded with the error's text and
    // null is returned, so callers assert on the result before using it.
    static std::shared_ptr<VLLibrary> decoded(const QByteArray &data)
    {
        VLError error;
        auto library = VLLibrary::libraryWithArchiveData(data, &error);
        EXPECT_TRUE(library) << error.toString().toStdString();
        return library;
    }

    // Searches the whole folder tree for the first feed with this title, because the feeds sit at
    // different depths: Show is in the News folder and Other directly under the root. Returns null
    // if there is none.
    static std::shared_ptr<VLFeed> feedTitled(const VLLibrary &library, const QString &title)
    {
        for (const auto &feed : library.rootFolder()->allFeeds()) {
            if (feed->title() == title)
                return feed;
        }
        return nullptr;
    }
};

} // namespace

// Uses version 300, at which neither upgrade step runs, so the values seen are the archived ones
// plus the conversions that decoding itself makes. Later tests rely on these for comparison when
// lower versions change them.
TEST_F(VLLibraryArchiveTest, ObjectsDecodeOnceAndStoreTheirArchivedValues)
{
    const auto library = decoded(oldLibrary(QStringLiteral("300")));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->libraryVersion(), 300);
    ASSERT_EQ(library->servers().size(), 2);
    // The cast proves that the archived class was rebuilt, and the shared pointer is kept for the
    // identity checks further down.
    const auto ftp = std::dynamic_pointer_cast<VLFTPServer>(library->servers().first());
    ASSERT_TRUE(ftp);
    EXPECT_EQ(ftp->libraryObjectIdentifier(), OldFTPIdentifier);
    EXPECT_EQ(library->servers().at(1)->protocol(), VLServerProtocolMobileMe);

    const auto show = feedTitled(*library, QStringLiteral("Show"));
    ASSERT_TRUE(show);
    EXPECT_EQ(show->identifier(), QStringLiteral("show-1"));
    EXPECT_EQ(show->parentFolder()->name(), QStringLiteral("News"));
    EXPECT_EQ(show->parentFolder()->parentFolder(), library->rootFolder());
    EXPECT_TRUE(library->rootFolder()->isExpanded());
    EXPECT_EQ(show->link(), QUrl(QStringLiteral("https://example.com/")));
    ASSERT_EQ(show->itemCategories().size(), 1);
    EXPECT_EQ(show->itemCategories().first()->name(), QStringLiteral("Talk"));
    ASSERT_TRUE(show->image());
    // The archive holds an image without fields, which must become an empty image object and not a
    // null pointer.
    EXPECT_TRUE(show->image()->isEmpty());
    // Not in the archive at all: decoding supplies the object so that a feed has one.
    EXPECT_TRUE(show->iTunesAttributes());

    // One object per archived reference: the record's server, the upload's server, the selected feed and
    // the scheduled job's feed are the library's own objects.
    const auto attributes = show->feedAttributes();
    // The link back to the owner is a plain pointer, hence the comparison with get().
    EXPECT_EQ(attributes->feed(), show.get());
    // The archive keeps this name on the feed itself, and decoding moves it to the feed's
    // attributes.
    EXPECT_EQ(attributes->name(), QStringLiteral("My Show"));
    EXPECT_EQ(attributes->filename(), QStringLiteral("show.xml"));
    // Shared pointers compare by address, so an equal but separate server would fail here. With
    // two copies, an edit to the library's server would not reach the feed.
    EXPECT_EQ(attributes->server(), ftp);
    EXPECT_EQ(library->selectedFeed(), show);
    ASSERT_EQ(library->scheduledJobs().size(), 1);
    EXPECT_EQ(library->scheduledJobs().first()->feed(), show);
    EXPECT_EQ(library->scheduledJobs().first()->itemGUID(), QStringLiteral("ep1"));
    ASSERT_EQ(attributes->itemAttributes().size(), 1);
    const auto record = attributes->itemAttributes().first();
    EXPECT_EQ(record->libraryObjectIdentifier(), OldItemRecordIdentifier);
    ASSERT_TRUE(record->enclosureUpload());
    EXPECT_EQ(record->enclosureUpload()->server(), ftp);
    ASSERT_EQ(attributes->pingServices().size(), 1);
    EXPECT_EQ(attributes->pingServices().first(), library->pingServices().first());
    ASSERT_EQ(library->weblogs().size(), 2);
    EXPECT_EQ(attributes->weblog(), library->weblogs().first());

    // The record's values and the rules for the older keys.
    EXPECT_TRUE(attributes->limitNumberOfItems());
    EXPECT_EQ(attributes->maxNumberOfItems(), 25);
    // Archived as false under the key updateSourceURLAfterPublish, so the value must be carried
    // over to the differently named setting.
    EXPECT_FALSE(attributes->updateSourceURLWhenPublishing());
    // The archive has no such key; a missing value reads as true here, not as false.
    EXPECT_TRUE(attributes->showItemThumbnails());
    // Derived from the archived formatItemDescriptions, which was true.
    EXPECT_EQ(attributes->effectiveEditorTextFormat(), 1u);
    EXPECT_EQ(attributes->imagesPath(), QStringLiteral("old-images"));
    // Created by decoding, since the archive has none, and linked to the attributes that own it.
    ASSERT_TRUE(attributes->sparkleSettings());
    EXPECT_EQ(attributes->sparkleSettings()->feedAttributes(), attributes.get());
    // Sharing settings of the older kind become Twitter settings with their values.
    const auto twitter = attributes->twitterSettings();
    // The archive names the class VLFeedAnnouncementSettings. The account and the sendUpdates flag
    // must survive the change of class, and the new object must know its feed attributes.
    ASSERT_TRUE(twitter);
    EXPECT_EQ(twitter->accountName(), QStringLiteral("show"));
    EXPECT_EQ(twitter->accountIdentifier(), QStringLiteral("account-1"));
    EXPECT_EQ(twitter->propertyListRepresentation().value(QStringLiteral("sendUpdates")), QVariant(true));
    EXPECT_EQ(twitter->feedAttributes(), attributes.get());

    // The feed's own template: a Sparkle default moved to where it belongs, and the record as its holder.
    const auto own = attributes->itemTemplate();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->feedAttributes(), attributes);
    // Both halves matter: the value 10.4 has to appear among the attribute defaults and vanish
    // from the enclosure defaults, or it would be stored twice.
    EXPECT_FALSE(own->sparkleEnclosureDefaultValues().contains(QStringLiteral("minimumSystemVersion")));
    EXPECT_EQ(own->sparkleAttributesDefaultValues().value(QStringLiteral("minimumSystemVersion")),
              QVariant(QStringLiteral("10.4")));
    // Comparing with a QVariant that holds false also proves that the key is present, since a
    // missing key would give an invalid variant.
    EXPECT_EQ(own->feedSettings().value(VLTemplate::UseiTunesExtensionKey), QVariant(false));

    // The outdated appcast template takes the built-in settings in the same object; iTunes U goes.
    const auto sparkle = library->templateWithIdentifier(VLSparkleTemplate);
    ASSERT_TRUE(sparkle);
    // The identifier is unchanged although the archived version was 1, so whatever refers to the
    // template by identifier still finds it.
    EXPECT_EQ(sparkle->libraryObjectIdentifier(), OldSparkleTemplateIdentifier);
    // Compared with the built-in template and not with a number, so the test keeps passing when
    // that template's version is raised.
    EXPECT_EQ(sparkle->version(), VLTemplate::standardTemplateWithIdentifier(VLSparkleTemplate)->version());
    EXPECT_FALSE(library->templateWithIdentifier(QStringLiteral("VLiTunesUPodcastingTemplate")));

    // Version 300: neither upgrade step, and no device yet.
    EXPECT_TRUE(library->devices().isEmpty());
    // The MovableType user name is still there; below version 300 it is cleared, as the next test
    // shows.
    EXPECT_EQ(library->weblogs().at(1)->userName(), QStringLiteral("me"));
    // Decoding saved nothing and left nothing to undo.
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_FALSE(QFileInfo::exists(dataFilePath()));
}

// Runs the same archive through four versions. The two steps are decided separately: 140 gets
// both, 200 only the second and 300 neither. An archive without a version key skips the first step
// but takes the second, so a missing version is not handled like a very old one.
TEST_F(VLLibraryArchiveTest, VersionGatesOfTheUpgradeSteps)
{
    const struct
    {
        const char *version;
        bool stepA;
        bool stepB;
    } rows[] = {
        {"none", false, true},
        {"140", true, true},
        {"200", false, true},
        {"300", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.version);
        const auto library = decoded(oldLibrary(QString::fromLatin1(row.version)));
        ASSERT_TRUE(library);
        const auto show = feedTitled(*library, QStringLiteral("Show"));
        const auto other = feedTitled(*library, QStringLiteral("Other"));
        ASSERT_TRUE(show && other);

        // Versions 140 to 199: no weblogs, the default servers' default paths, both iTunes rows, the
        // built-in ping services.
        EXPECT_EQ(library->weblogs().isEmpty(), row.stepA);
        // The first step overwrites the feed's own paths with the default paths of its FTP server;
        // without it the archived old-images and old-media stay.
        EXPECT_EQ(show->feedAttributes()->imagesPath(),
                  row.stepA ? QStringLiteral("images") : QStringLiteral("old-images"));
        EXPECT_EQ(show->feedAttributes()->enclosuresPath(),
                  row.stepA ? QStringLiteral("media") : QStringLiteral("old-media"));
        // This feed has an images server but no path of its own. The first step takes the path
        // from the MobileMe server, even though the second step removes that server from the
        // library's list in the same load.
        EXPECT_EQ(other->feedAttributes()->imagesPath(),
                  row.stepA ? QStringLiteral("idisk-images") : QString());
        // The archive holds one ping service, so a larger number means that the built-in ones were
        // added.
        EXPECT_EQ(library->pingServices().size() > 1, row.stepA);
        // Looked up by name because decoding drops a template, so archived positions cannot be
        // relied on. The assertion below guards the dereference.
        const auto custom =
            std::find_if(library->templates().cbegin(), library->templates().cend(),
                         [](const auto &itemTemplate) { return itemTemplate->name() == "Custom"; });
        ASSERT_NE(custom, library->templates().cend());
        const QVariantMap iTunesRows = (*custom)->iTunesViewSettings();
        // The first step replaces the single iTunesOptions row by separate rows, so exactly one of
        // the two keys checked here is present.
        EXPECT_EQ(iTunesRows.contains(QStringLiteral("iTunesOptions")), !row.stepA);
        EXPECT_EQ(iTunesRows.value(QStringLiteral("iTunesBlock")).toBool(), row.stepA);

        // Below 300: this computer only, no MobileMe server (the feed keeps naming it), no MovableType user.
        EXPECT_EQ(library->devices().size(), row.stepB ? 1 : 0);
        // The list is empty without the second step, and first() on an empty list is not allowed.
        if (row.stepB) {
            EXPECT_EQ(library->devices().first()->deviceIdentifier(),
                      VLLibraryDevice::currentDevice()->deviceIdentifier());
        }
        EXPECT_EQ(library->servers().size(), row.stepB ? 1 : 2);
        // Removing the server from the library's list does not clear it in the feed, whose
        // reference keeps the object alive.
        EXPECT_TRUE(other->feedAttributes()->imagesServer());
        // The first step empties the weblogs, so indexing them is valid only when it did not run.
        if (!row.stepA) {
            EXPECT_EQ(library->weblogs().at(1)->userName(), row.stepB ? QString() : QStringLiteral("me"));
            // Blogger weblogs of those libraries read with the Atom protocol.
            EXPECT_EQ(library->weblogs().first()->weblogProtocol(), VLWeblog::BloggerProtocol);
        }
    }
}

// Version 139 is one below the lowest version that can be upgraded. The user's answer decides the
// outcome: a fresh library, or no library together with a request to quit. The scripted alerts
// stand in for the user and record what was shown.
TEST_F(VLLibraryArchiveTest, LibrariesTooOldToUpgradeAskForANewLibraryOrQuit)
{
    const QByteArray data = oldLibrary(QStringLiteral("139"));
    int terminations = 0;
    // Counts requests to quit instead of ending the test process. The handler is shared by the
    // program, so the previous one is kept and put back at the end.
    const auto previous = VLApplication::setTerminationHandler([&terminations] { ++terminations; });

    // The answer is the index of the button, so 0 chooses Create New Library and 1, set further
    // down, chooses Quit.
    VLScriptedAlerts alerts(0);
    const auto created = decoded(data);
    ASSERT_TRUE(created);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText,
              QStringLiteral("Velmor cannot upgrade your current library."));
    EXPECT_EQ(
        alerts.alerts.first().informativeText,
        QStringLiteral("Your current library was saved with a version prior to Velmor 1.4. To upgrade the "
                       "library, run Velmor 1.4 or later and then run this version."));
    EXPECT_EQ(alerts.alerts.first().buttonTitles,
              (QStringList{QStringLiteral("Create New Library"), QStringLiteral("Quit")}));
    // A new library of this version: nothing of the archive.
    EXPECT_TRUE(created->rootFolder()->allFeeds().isEmpty());
    EXPECT_TRUE(created->servers().isEmpty());
    // Only the current computer is expected, as in any library started afresh, while the archived
    // servers and feeds are left out.
    EXPECT_EQ(created->devices().size(), 1);
    EXPECT_EQ(terminations, 0);

    // Quit: no library at all, even when the program does not end at once.
    alerts.answer = 1;
    VLError error;
    // The counting handler returns, so execution continues after the request to quit. The loader
    // must therefore still return null with an error of its own.
    EXPECT_FALSE(VLLibrary::libraryWithArchiveData(data, &error));
    EXPECT_EQ(error.domain(), VLLibraryErrorDomain);
    EXPECT_EQ(error.code(), VLLibrary::UpgradeDeclinedError);
    EXPECT_EQ(terminations, 1);

    // Through the manager nothing is written either.
    QDir(packagePath()).removeRecursively();
    EXPECT_FALSE(manager().loadLibrary(QUrl::fromLocalFile(archivePath()), &error));
    EXPECT_EQ(error.code(), VLLibrary::UpgradeDeclinedError);
    EXPECT_FALSE(QFileInfo::exists(dataFilePath()));
    // One alert for the new library, one for quitting and one for quitting through the manager;
    // the question is asked again on each load.
    EXPECT_EQ(alerts.alerts.size(), 3);
    VLApplication::setTerminationHandler(previous);
}

TEST_F(VLLibraryArchiveTest, TheManagerLoadsAnOldLibraryIntoThePackage)
{
    // Only the file on disk is needed, so the returned bytes are ignored. At version 200 the
    // second upgrade step runs, which explains the single server and the version 300 expected
    // below.
    oldLibrary(QStringLiteral("200"));
    QDir().mkpath(m_folder + QStringLiteral("/Feeds/News"));
    // The path follows the folder tree and the record: the root folder Feeds, the folder News,
    // then the archived file name show.xml.
    QFile feedFile(m_folder + QStringLiteral("/Feeds/News/show.xml"));
    ASSERT_TRUE(feedFile.open(QIODevice::WriteOnly));
    feedFile.write(MinimalChannelFile);
    feedFile.close();
    // Starts without a package, so what is read back below was written by this load.
    QDir(packagePath()).removeRecursively();

    VLError error;
    ASSERT_TRUE(manager().loadLibrary(QUrl::fromLocalFile(archivePath()), &error))
        << error.toString().toStdString();
    // Saving goes through the operation queue; reading the package before the queue is empty could
    // find files missing or incomplete.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    const auto library = manager().library();
    ASSERT_TRUE(library);
    const auto show = feedTitled(*library, QStringLiteral("Show"));
    ASSERT_TRUE(show);
    ASSERT_TRUE(show->loadData(&error)) << error.toString().toStdString();
    EXPECT_EQ(show->title(), QStringLiteral("Show"));

    // The package as Python reads it: the library's keys, the servers by identifier, the feed's record.
    const QJsonObject data = VLTest::readPropertyListWithPython(dataFilePath());
    EXPECT_EQ(data.value(QStringLiteral("libraryVersion")).toInt(), 300);
    const QJsonArray servers = data.value(QStringLiteral("servers")).toArray();
    // The MobileMe server was dropped by the upgrade, which leaves the FTP server alone.
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers.first().toObject().value(QStringLiteral("libraryObjectIdentifier")).toString(),
              OldFTPIdentifier);
    // The script gives this feed no library identifier, so the directory name has to be taken from
    // the decoded feed.
    const QString recordFile = packagePath() + QStringLiteral("/Feed Data/") +
                               show->libraryObjectIdentifier() + QStringLiteral(".vlfeed/Feed Attributes");
    const QJsonObject record = VLTest::readPropertyListWithPython(recordFile);
    EXPECT_EQ(record.value(QStringLiteral("filename")).toString(), QStringLiteral("show.xml"));
    // The record stores the server's identifier and not a second copy of the server, which is how
    // the link is found again on loading.
    EXPECT_EQ(record.value(QStringLiteral("server")).toString(), OldFTPIdentifier);
    // The old file stays as it was.
    EXPECT_TRUE(QFileInfo::exists(archivePath()));
}

// Each script breaks a different rule: which classes may appear and where, the types of values,
// references that must exist, names that must stay inside the library, and a tree in which a
// folder, a feed or a record has one owner. The nesting case stacks 200 folders, and the last one
// is only the start of a binary property list. Decoding must end with an error in each case and
// never return a partly built library.
TEST_F(VLLibraryArchiveTest, HostileArchivesGiveAnErrorAndNoLibrary)
{
    const struct
    {
        const char *name;
        const char *script;
    } rows[] = {
        {"unknown class", "write(sys.argv[1], Obj('VLLibrary', {'rootFolder': Obj('NSTask', {})}))"},
        {"root of another class", "write(sys.argv[1], Obj('VLFolder', {'name': 'Feeds'}))"},
        {"no folder tree", "write(sys.argv[1], Obj('VLLibrary', {'libraryVersion': 300}))"},
        {"folder inside itself", "f = Obj('VLFolder', {'name': 'Feeds'})\nf.fields['items'] = [f]\n"
                                 "write(sys.argv[1], Obj('VLLibrary', {'rootFolder': f}))"},
        {"reference out of range",
         "write(sys.argv[1], Obj('VLLibrary', {'rootFolder': Raw(plistlib.UID(9999))}))"},
        {"wrong type under a key", "write(sys.argv[1], Obj('VLLibrary', {'libraryVersion': 'new'}))"},
        {"server where a folder belongs",
         "write(sys.argv[1], Obj('VLLibrary', {'rootFolder': Obj('VLFTPServer', {'protocol': 0})}))"},
        {"folder name leaving the library",
         "write(sys.argv[1], Obj('VLLibrary', {'rootFolder': Obj('VLFolder', {'name': 'Feeds', "
         "'items': [Obj('VLFolder', {'name': '..'})]})}))"},
        {"feed file elsewhere",
         "write(sys.argv[1], Obj('VLLibrary', {'rootFolder': Obj('VLFolder', {'name': 'Feeds', 'items': "
         "[Obj('VLFeed', {'feedAttributes': Obj('VLFeedAttributes', {'filename': '../../x.xml'})})]})}))"},
        {"feed in two folders",
         "feed = Obj('VLFeed', {})\nwrite(sys.argv[1], Obj('VLLibrary', {'rootFolder': Obj('VLFolder', "
         "{'name': "
         "'Feeds', 'items': [feed, Obj('VLFolder', {'name': 'News', 'items': [feed]})]})}))"},
        {"record of two feeds", "record = Obj('VLFeedAttributes', {})\nwrite(sys.argv[1], Obj('VLLibrary', "
                                "{'rootFolder': Obj('VLFolder', "
                                "{'name': 'Feeds', 'items': [Obj('VLFeed', {'feedAttributes': record}), "
                                "Obj('VLFeed', {'feedAttributes': record})]})}))"},
        {"deep nesting",
         "sys.setrecursionlimit(20000)\nf = Obj('VLFolder', {'name': 'Feeds'})\nroot = f\n"
         "for i in range(200):\n    g = Obj('VLFolder', {'name': 'n%d' % i})\n    f.fields['items'] = [g]\n"
         "    f = g\nwrite(sys.argv[1], Obj('VLLibrary', {'rootFolder': root}))"},
        {"no archive", "open(sys.argv[1], 'wb').write(b'bplist00')"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The archive also stays on disk, where the manager loads it further down in the same
        // pass.
        const QByteArray data = archiveOf(QString::fromLatin1(row.script));
        VLError error;
        EXPECT_FALSE(VLLibrary::libraryWithArchiveData(data, &error));
        // A null library without a filled-in error would leave the caller with nothing to report.
        EXPECT_FALSE(error.isNull());

        // Through the manager: its own error, and no package.
        QDir(packagePath()).removeRecursively();
        // The same error variable is used again, so the domain and code checked next show that the
        // manager put its own error in place of the decoder's.
        EXPECT_FALSE(manager().loadLibrary(QUrl::fromLocalFile(archivePath()), &error));
        EXPECT_EQ(error.domain(), QStringLiteral("VLLibraryManagerErrorDomain"));
        EXPECT_EQ(error.code(), VLLibraryManager::ArchivedLibraryUnreadableError);
        EXPECT_FALSE(QFileInfo::exists(dataFilePath()));
        EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/x.xml")));
    }
}
