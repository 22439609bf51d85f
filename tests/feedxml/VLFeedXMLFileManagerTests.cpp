/*
 * Exercises how a feed and its XML file stay in step: loading, saving and suspending saves,
 * announcing saves, and reloading when something else changes the file. The fixture installs a new
 * library, places feeds with known file contents in its root folder and registers an editor
 * registry that records what a reload does to open editors. Tests change either the feed through
 * its setters or the file on disk, then run the event loop, because save notifications and reloads
 * arrive on a later turn. One test starts this program again as a child process that edits the
 * same library package.
 */
#include "../model/VLLibraryTestFixture.h"

#include "../support/VLFileSizeLimit.h"
#include "../support/VLTestChild.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEditorRegistry.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QDir>
#include <QFile>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// A channel without items. Tests compare the file with these exact bytes to show that nothing was
// written, so the text need not match what a save would produce.
const QByteArray ChannelFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<rss version=\"2.0\"><channel><title>Morning</title>"
                               "<link>https://example.com/</link></channel></rss>\n";

// A feed of three items as another installation writes it: the channel title, then "GUID=title" to give an
// item, in order.
QByteArray feedFile(const QString &title, const QStringList &items)
{
    // Texts go in unescaped and the entry is split at "=", so GUIDs and titles given here must
    // contain neither markup characters nor an equals sign. "a-guid=One" becomes an item titled
    // One with the GUID a-guid.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>" +
                     title.toUtf8() +
                     "</title><link>https://example.com/</link><description>News</description>";
    for (const QString &item : items) {
        const QStringList parts = item.split(u'=');
        xml += "<item><title>" + parts.value(1).toUtf8() + "</title><guid isPermaLink=\"false\">" +
               parts.value(0).toUtf8() + "</guid></item>";
    }
    return xml + "</channel></rss>\n";
}

const QStringList ThreeItems = {"a-guid=One", "b-guid=Two", "c-guid=Three"};

// Another installation sharing the library: it opens the feed in the same Feeds folder, retitles the items
// given as "GUID=title", removes those given as "-GUID" and retitles the feed, each change saved through the
// feed's own file manager. Arguments: the library package, the feed's file name, the new feed title, then the
// item changes.
int changeFeedAsAnotherInstallation(const QStringList &arguments)
{
    // The custom location is stored before the library is created, so that the feed's path leads
    // into the package the parent process is using.
    VLUserDefaults::standardUserDefaults().setObject(arguments.value(0),
                                                     QStringLiteral("VLCustomLibraryLocation"));
    auto library = VLLibraryObject::create<VLLibrary>();
    VLLibraryManager::sharedManager().setLibrary(library);
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setFilename(arguments.value(1));
    library->rootFolder()->addFeed(feed);
    if (!feed->loadData(nullptr))
        return 1;
    // The first three arguments are the package, the file name and the new feed title. In
    // "-c-guid" just the leading dash is cut off, leaving c-guid. A GUID to be retitled must exist
    // in the feed, as the lookup result is dereferenced at once.
    for (const QString &change : arguments.mid(3)) {
        if (change.startsWith(u'-')) {
            feed->removeItem(feed->itemWithGUID(change.mid(1)));
        } else {
            const QStringList parts = change.split(u'=');
            feed->itemWithGUID(parts.value(0))->setTitle(parts.value(1));
        }
    }
    // The feed title has to change last: the parent waits for it and then checks the items, so the
    // item changes must already be in the file when it appears.
    feed->setTitle(arguments.value(2));
    // The exit code tells the parent what went wrong: 1 when the feed did not load, 2 when it was
    // no longer loaded after the changes.
    return feed->isLoaded() ? 0 : 2;
}
// The name registered here is the one the parent passes after "--child".
VL_TEST_CHILD(changeFeedAsAnotherInstallation, changeFeedAsAnotherInstallation);

// An item editor that records what it is given.
struct RecordingEditor : VLItemEditor
{
    // Set by the test and reported through itemEdited(), to stand for unsaved edits in this
    // editor.
    bool edited = false;
    std::shared_ptr<VLFeedItem> item;
    // Kept apart from item so that a test can tell which of the two setters a reload called.
    std::shared_ptr<VLFeedItem> originalItem;

    bool itemEdited() const override { return edited; }
    void setOriginalItem(const std::shared_ptr<VLFeedItem> &newItem) override { originalItem = newItem; }
    void setItem(const std::shared_ptr<VLFeedItem> &newItem) override { item = newItem; }
};

// The open editors of one feed, by GUID; closing one forgets it and records its GUID.
struct RecordingEditorRegistry : VLItemEditorRegistry
{
    const VLFeed *feed = nullptr;
    std::map<QString, RecordingEditor> editors;
    QStringList closed;

    // Hands out a pointer into the map. Map entries do not move when others are added or erased,
    // so it stays valid until the editor for that GUID is closed. Another feed gets null even if
    // it has an item with the same GUID.
    VLItemEditor *existingEditorForItemWithGUID(const VLFeed *ofFeed, const QString &guid) override
    {
        const auto it = editors.find(guid);
        return ofFeed == feed && it != editors.end() ? &it->second : nullptr;
    }
    void closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items) override
    {
        for (const auto &item : items) {
            // The GUID is recorded whether or not an editor was open for it, so the list shows
            // which items the caller asked to close.
            closed.append(item->guid());
            editors.erase(item->guid());
        }
    }
};

class VLFeedXMLFileManagerTest : public VLLibraryTestFixture
{
protected:
    // The base set-up has to run before a library can be installed. The registry receives a
    // pointer to a member of this fixture, which TearDown must take back.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_root = installNewLibrary(true)->rootFolder();
        m_directory = m_root->absoluteFilename();
        ASSERT_TRUE(QDir().mkpath(m_directory));
        VLItemEditorRegistry::setShared(&m_editors);
    }

    void TearDown() override
    {
        // Cleared before the base class tears the library down, so that nothing happening there
        // reaches the recording editors, and no pointer to them outlives the fixture.
        VLItemEditorRegistry::setShared(nullptr);
        VLLibraryTestFixture::TearDown();
    }

    // A loaded feed of the three items, with editors open on them; the second has edits.
    std::shared_ptr<VLFeed> loadedFeedWithEditors()
    {
        auto feed = placedFeed(QStringLiteral("shared.xml"), feedFile(QStringLiteral("Morning"), ThreeItems));
        EXPECT_TRUE(feed->loadData(nullptr));
        // The registry answers for this feed alone, so without this line a reload would find no
        // editors.
        m_editors.feed = feed.get();
        for (const auto &item : feed->items())
            m_editors.editors[item->guid()].item = item;
        m_editors.editors[QStringLiteral("b-guid")].edited = true;
        // Starts out as the item from the first load; a reload has to replace it with the new item
        // of the same GUID.
        m_editors.editors[QStringLiteral("b-guid")].originalItem =
            feed->itemWithGUID(QStringLiteral("b-guid"));
        // The raw pointer keeps the observer from owning the feed. The comparison adds 1 for this
        // feed and 0 for another, and counting starts after the first load.
        observe(VLFeedDidReloadNotification,
                [this, raw = feed.get()](const VLNotification &n) { m_reloads += n.object == raw; });
        return feed;
    }

    // Replaces the file as a sync tool does: a whole new file renamed over it, carrying an older date.
    static void replaceAsSyncTool(const QString &path, const QByteArray &contents)
    {
        // The temporary file lies beside the target, hence on the same file system, where rename
        // replaces the target in one step and no reader sees a half-written file.
        const QString temporary = path + QStringLiteral(".sync");
        writeFile(temporary, contents);
        // Older than the file being replaced, so a reload cannot depend on the new file having a
        // later date.
        const struct timespec old[2] = {{978307200, 0}, {978307200, 0}}; // 2001-01-01
        // The date is set before the rename, which carries it along. A failed assertion here ends
        // this helper but not the calling test.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(temporary).constData(), old, 0), 0);
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
    }

    RecordingEditorRegistry m_editors;
    int m_reloads = 0;

    // A feed placed in the root folder with its file holding the contents; its automatic dates are off.
    std::shared_ptr<VLFeed> placedFeed(const QString &filename, const QByteArray &contents)
    {
        // The file is written before the feed joins the folder, and the feed is returned unloaded;
        // the caller decides when to load it.
        writeFile(m_directory + u'/' + filename, contents);
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(filename);
        m_root->addFeed(feed);
        // With the automatic dates off, a save does not change date fields that the test left
        // alone.
        feed->feedAttributes()->setAutoUpdatePubDate(false);
        feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
        // Placing the feed may leave undo steps; clearing them lets a later canUndo() speak for
        // the test's own actions.
        undoManager().removeAllActions();
        return feed;
    }

    static void writeFile(const QString &path, const QByteArray &contents)
    {
        // An existing file is truncated on opening. The file closes when this object goes out of
        // scope, so the bytes are there for other readers once the function returns.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    std::shared_ptr<VLFolder> m_root;
    QString m_directory;
};

TEST_F(VLFeedXMLFileManagerTest, LoadingReadsTheFileWithSavingSuspended)
{
    const auto feed = placedFeed(QStringLiteral("morning.xml"), ChannelFile);
    const std::shared_ptr<VLFeedXMLFileManager> manager = feed->feedXMLFileManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->feed(), feed.get());
    EXPECT_EQ(manager->presentedItemURL(), QUrl::fromLocalFile(m_directory + QStringLiteral("/morning.xml")));

    VLError error;
    ASSERT_TRUE(manager->loadFeed(&error)) << error.toString().toStdString();
    EXPECT_TRUE(feed->isLoaded());
    EXPECT_FALSE(manager->suspendSaveOperations());
    EXPECT_EQ(feed->title(), QStringLiteral("Morning"));
    // The recorded date is that of the file, not the time of loading.
    EXPECT_EQ(feed->lastDateXMLFileChanged(), QFileInfo(feed->absoluteFilename()).lastModified().toUTC());
    // Reading set the fields through the setters, yet wrote nothing and left no undo step.
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), ChannelFile);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLFeedXMLFileManagerTest, AFileThatCannotBeReadIsLoggedAndLeavesTheFeedUnloaded)
{
    // Each case names the error domain of the step that should fail: parsing the XML, recognising
    // the feed, or opening the file. Null contents, as opposed to empty ones, mark the case in
    // which there is no file.
    const struct
    {
        const char *what;
        QByteArray contents;
        QString domain;
    } cases[] = {
        {"not XML", "not a feed\n", VLXMLDocument::ErrorDomain},
        {"no channel", "<rss version=\"2.0\"/>", VLFeedXMLReader::ErrorDomain},
        {"RSS 1.0", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>",
         VLFeedXMLReader::ErrorDomain},
        {"missing", QByteArray(), VLErrorDomain::POSIX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto feed = placedFeed(QStringLiteral("broken.xml"), c.contents);
        // placedFeed() has written an empty file even for null contents, so it is removed here to
        // make the file truly missing.
        if (c.contents.isNull()) {
            ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
        }
        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(feed->feedXMLFileManager()->loadFeed(&error));
        EXPECT_EQ(error.domain(), c.domain);
        EXPECT_FALSE(feed->isLoaded());
        EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());
        EXPECT_TRUE(log.contains(VLLog::format(QStringLiteral("Error loading feed at path %@: %@"),
                                               {feed->absoluteFilename(), error.toString()})))
            << log.lines().join(u'\n').toStdString();

        // An unloaded feed never replaces the file it could not read.
        EXPECT_TRUE(feed->feedXMLFileManager()->saveFeed(nullptr));
        // The save above reports success although it writes nothing. For the missing file this
        // also means that saving does not create one.
        EXPECT_EQ(QFileInfo::exists(feed->absoluteFilename()), !c.contents.isNull());
        if (!c.contents.isNull()) {
            EXPECT_EQ(fileBytes(feed->absoluteFilename()), c.contents);
        }
        // The next case uses the same file name, so both the feed and its file have to go. The
        // result of the removal is ignored because the missing case leaves nothing to delete.
        m_root->removeFeed(feed);
        QFile::remove(m_directory + QStringLiteral("/broken.xml"));
    }
}

TEST_F(VLFeedXMLFileManagerTest, SavingWritesTheWholeFileUnlessSuspended)
{
    const auto feed = placedFeed(QStringLiteral("morning.xml"), ChannelFile);
    const std::shared_ptr<VLFeedXMLFileManager> manager = feed->feedXMLFileManager();
    ASSERT_TRUE(manager->loadFeed(nullptr));
    const QString path = feed->absoluteFilename();

    // The title changes in the model but not in the file. It is not lost: the explicit save
    // further down writes it.
    manager->setSuspendSaveOperations(true);
    feed->setTitle(QStringLiteral("Suspended"));
    EXPECT_EQ(fileBytes(path), ChannelFile);
    manager->setSuspendSaveOperations(false);

    // The automatic date is set by the writer through the feed's setter, which starts no second write.
    feed->feedAttributes()->setAutoUpdatePubDate(true);
    // A second of leeway, because a file's date can lie slightly behind the clock read just before
    // the write.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(manager->saveFeed(nullptr));
    EXPECT_FALSE(manager->suspendSaveOperations());
    EXPECT_GE(feed->lastDateXMLFileChanged(), before);
    EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
    // Parsing the written bytes into a separate feed shows what is in the file rather than what
    // the loaded feed remembers.
    const auto reread = VLFeed::initWithData(fileBytes(path), nullptr);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->title(), QStringLiteral("Suspended"));
    EXPECT_EQ(reread->pubDate(), feed->pubDate());
    // Only the file itself is in the folder: the write left no temporary file behind.
    EXPECT_EQ(QDir(m_directory).entryList(QDir::Files | QDir::Hidden), QStringList({"morning.xml"}));
}

TEST_F(VLFeedXMLFileManagerTest, AFailedWriteAnswersNoAndPostsNothing)
{
    const auto feed = placedFeed(QStringLiteral("morning.xml"), ChannelFile);
    ASSERT_TRUE(feed->feedXMLFileManager()->loadFeed(nullptr));
    int saves = 0;
    // Counts announcements for this feed only, whatever else in the library may be saved.
    observe(VLFeedDidSaveNotification,
            [&saves, &feed](const VLNotification &n) { saves += n.object == feed.get(); });
    // A directory where the file should be cannot be replaced.
    ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
    ASSERT_TRUE(QDir().mkpath(feed->absoluteFilename()));

    VLError error;
    EXPECT_FALSE(feed->feedXMLFileManager()->saveFeed(&error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());
    // The notification would be posted on a later turn, so a count of zero means something only
    // after the event loop has run.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(saves, 0);
}

TEST_F(VLFeedXMLFileManagerTest, OneDidSaveNotificationPerFeedAndTurn)
{
    const auto morning = placedFeed(QStringLiteral("morning.xml"), ChannelFile);
    const auto evening = placedFeed(QStringLiteral("evening.xml"), ChannelFile);
    ASSERT_TRUE(morning->loadData(nullptr));
    ASSERT_TRUE(evening->loadData(nullptr));
    // Plain addresses suffice to compare senders, and their order in the list is the order of the
    // announcements.
    QList<const void *> senders;
    observe(VLFeedDidSaveNotification, [&](const VLNotification &n) {
        if (n.object == morning.get() || n.object == evening.get())
            senders.append(n.object);
    });

    // Two writes of one feed and one of another in the same turn.
    morning->setTitle(QStringLiteral("Title"));
    morning->setLink(QUrl(QStringLiteral("https://example.com/morning")));
    evening->setTitle(QStringLiteral("Evening"));
    // The file already holds the second change although the event loop has not run: the write is
    // immediate and just the announcement waits.
    EXPECT_EQ(VLFeed::initWithData(fileBytes(morning->absoluteFilename()), nullptr)->link(),
              QUrl(QStringLiteral("https://example.com/morning")));
    EXPECT_TRUE(senders.isEmpty());
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    // Three writes give two announcements, in the order in which the feeds were first written.
    EXPECT_EQ(senders, QList<const void *>({morning.get(), evening.get()}));

    // A later turn gets its own.
    morning->setTitle(QStringLiteral("Again"));
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(senders.size(), 3);
    EXPECT_EQ(senders.last(), morning.get());
}

TEST_F(VLFeedXMLFileManagerTest, AFeedRemovedBeforeTheTurnEndsIsStillAliveWhenAnnounced)
{
    auto feed = placedFeed(QStringLiteral("morning.xml"), ChannelFile);
    ASSERT_TRUE(feed->loadData(nullptr));
    QString announcedTitle;
    observe(VLFeedDidSaveNotification,
            [&announcedTitle](const VLNotification &n) { announcedTitle = n.objectAs<VLFeed>()->title(); });
    feed->setTitle(QStringLiteral("Last words"));
    // Watches the feed without keeping it alive, so the end of the test can tell whether the last
    // owner let go.
    const std::weak_ptr<VLFeed> watched = feed;
    m_root->removeFeed(feed);
    // An undo step for the removal could hold the feed. With the steps and the local pointer gone,
    // the pending announcement has to be what keeps it alive.
    undoManager().removeAllActions();
    feed.reset();

    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(announcedTitle, QStringLiteral("Last words"));
    // Once announced, the feed must be released, or each late save would leave a feed in memory.
    EXPECT_TRUE(watched.expired());
}

TEST_F(VLFeedXMLFileManagerTest, NestedSuspensionsEndWithTheOutermost)
{
    const auto feed = placedFeed(QStringLiteral("morning.xml"), ChannelFile);
    const std::shared_ptr<VLFeedXMLFileManager> manager = feed->feedXMLFileManager();
    ASSERT_TRUE(manager->loadFeed(nullptr));
    {
        // Suspends saving until the closing brace below; the block exists to end this object
        // before the rest of the test.
        const VLFeedXMLFileManager::SaveSuspension outer(*manager);
        // A load inside (as a failed reload does), and the model's switch turned off, end nothing.
        ASSERT_TRUE(manager->loadFeed(nullptr));
        manager->setSuspendSaveOperations(true);
        manager->setSuspendSaveOperations(false);
        // The manager's switch is off again, yet saving stays suspended because the outer
        // suspension is still in scope.
        EXPECT_TRUE(manager->suspendSaveOperations());
        feed->setTitle(QStringLiteral("Suspended"));
        EXPECT_EQ(fileBytes(feed->absoluteFilename()), ChannelFile);
    }
    EXPECT_FALSE(manager->suspendSaveOperations());
    // The same kind of change that was held back in the block now reaches the file without an
    // explicit save.
    feed->setTitle(QStringLiteral("Written"));
    EXPECT_EQ(VLFeed::initWithData(fileBytes(feed->absoluteFilename()), nullptr)->title(),
              QStringLiteral("Written"));
}

TEST_F(VLFeedXMLFileManagerTest, AWriteThatCannotFinishLeavesTheOldFileWhole)
{
    const auto feed = placedFeed(QStringLiteral("full.xml"), ChannelFile);
    ASSERT_TRUE(feed->loadData(nullptr));
    int saves = 0;
    observe(VLFeedDidSaveNotification,
            [&saves, &feed](const VLNotification &n) { saves += n.object == feed.get(); });

    // A full disk, for every write from here on: the change's own queued save too.
    const VLFileSizeLimit limit(16);
    VLError error;
    feed->setTitle(QStringLiteral("Lost"));
    EXPECT_FALSE(feed->feedXMLFileManager()->saveFeed(&error));
    EXPECT_FALSE(error.isNull());
    // The old bytes must survive in full, which rules out truncating the feed's file before the
    // new contents are complete.
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), ChannelFile);
    EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(saves, 0);
}

TEST_F(VLFeedXMLFileManagerTest, APodcastFeedLoadedFromItsFileAllowsHTTPSEnclosures)
{
    // The file declares the iTunes namespace but uses no element from it; the declaration alone
    // has to switch the extension on.
    const auto feed =
        placedFeed(QStringLiteral("podcast.xml"),
                   "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">"
                   "<channel><title>Cast</title></channel></rss>");
    // Set to false first, so that the true found afterwards can only come from loading.
    feed->feedAttributes()->setAllowHTTPSEnclosureURLs(false);
    ASSERT_TRUE(feed->loadData(nullptr));
    EXPECT_TRUE(feed->useiTunesExtension());
    EXPECT_TRUE(feed->feedAttributes()->allowHTTPSEnclosureURLs());
}

TEST_F(VLFeedXMLFileManagerTest, AnotherInstallationsChangeReloadsTheFeedAndTheEditorsFollow)
{
    const auto feed = loadedFeedWithEditors();
    // Holding the old item keeps the object alive through the reload, so the later comparison
    // really tests that the editor kept it.
    const auto editedBefore = m_editors.editors[QStringLiteral("b-guid")].item;

    QProcess child;
    // After the child's name come its own arguments: package, file name, new feed title, then two
    // items to retitle and one to remove.
    child.start(VLTest::testProgramPath(),
                {QStringLiteral("--child"), QStringLiteral("changeFeedAsAnotherInstallation"), packagePath(),
                 QStringLiteral("shared.xml"), QStringLiteral("Evening"), QStringLiteral("a-guid=One again"),
                 QStringLiteral("b-guid=Two again"), QStringLiteral("-c-guid")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // Taken once the child has exited, so these are its final bytes; they are compared again later
    // to show that the reload did not save.
    const QByteArray written = fileBytes(feed->absoluteFilename());

    ASSERT_TRUE(VLTest::waitUntil([&] { return feed->title() == QStringLiteral("Evening"); },
                                  std::chrono::seconds(30)));
    ASSERT_EQ(feed->items().size(), 2);
    // The editor without edits shows the new item; the one with edits keeps them and puts them back into
    // the new item; the removed item's editor is closed.
    const auto &editors = m_editors.editors;
    EXPECT_EQ(editors.at(QStringLiteral("a-guid")).item, feed->itemWithGUID(QStringLiteral("a-guid")));
    EXPECT_EQ(editors.at(QStringLiteral("a-guid")).item->title(), QStringLiteral("One again"));
    EXPECT_EQ(editors.at(QStringLiteral("b-guid")).item, editedBefore);
    EXPECT_EQ(editors.at(QStringLiteral("b-guid")).originalItem,
              feed->itemWithGUID(QStringLiteral("b-guid")));
    EXPECT_EQ(editors.at(QStringLiteral("b-guid")).originalItem->title(), QStringLiteral("Two again"));
    EXPECT_EQ(m_editors.closed, QStringList({QStringLiteral("c-guid")}));
    EXPECT_EQ(feed->lastDateXMLFileChanged(), QFileInfo(feed->absoluteFilename()).lastModified().toUTC());
    EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());
    // Reloading wrote nothing back, and our next change writes the reloaded feed.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), written);
    // This save must start from the reloaded state: were the old model written instead, the file
    // would be back to Morning with three items.
    feed->setLink(QUrl(QStringLiteral("https://example.com/evening")));
    const auto reread = VLFeed::initWithData(fileBytes(feed->absoluteFilename()), nullptr);
    EXPECT_EQ(reread->title(), QStringLiteral("Evening"));
    EXPECT_EQ(reread->items().size(), 2);
}

TEST_F(VLFeedXMLFileManagerTest, AnOlderReplacementReloadsWhilePermissionsAndDeletionDoNothing)
{
    const auto feed = loadedFeedWithEditors();
    const QString path = feed->absoluteFilename();

    // Our own writes and a change of permissions alone are no news.
    feed->setTitle(QStringLiteral("Ours"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // Nothing signals that no reload is coming, so the test allows enough time for an unwanted one
    // to show up.
    VLTest::spinEventLoop(std::chrono::milliseconds(1500));
    EXPECT_EQ(m_reloads, 0);

    // A sync tool brings the other machine's file with its older date.
    replaceAsSyncTool(path, feedFile(QStringLiteral("Synced"), ThreeItems));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_reloads == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(feed->title(), QStringLiteral("Synced"));
    // The new file has the same three GUIDs, so no editor loses its item, although the item
    // objects are new.
    EXPECT_TRUE(m_editors.closed.isEmpty());

    // A deleted file leaves the feed as it is.
    ASSERT_TRUE(QFile::remove(path));
    VLTest::spinEventLoop(std::chrono::milliseconds(1500));
    // The count is still 1 from the synced file, so the deletion caused no further reload.
    EXPECT_EQ(m_reloads, 1);
    EXPECT_TRUE(feed->isLoaded());
    EXPECT_EQ(feed->items().size(), 3);
}

TEST_F(VLFeedXMLFileManagerTest, ABurstOfWritesGivesOneReloadOfTheSettledFile)
{
    const auto feed = loadedFeedWithEditors();
    const QByteArray settled = feedFile(QStringLiteral("Settled"), ThreeItems);
    VLLogCapture log;
    // Written in place in steps, each closing the file, as a sync tool without atomic replacement does: the
    // steps between leave a truncated file.
    for (qsizetype at = 0; at < settled.size(); at += 64) {
        // The file object lives for one step, so each step ends with a close. The first truncates
        // and the others append: 300 bytes would go out at 0, 64, 128, 192 and 256, the last step
        // with 44 bytes.
        QFile file(feed->absoluteFilename());
        ASSERT_TRUE(file.open(at == 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append));
        file.write(settled.mid(at, 64));
    }
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_reloads > 0; }, std::chrono::seconds(30)));
    // The wait above ends at the first reload; this one gives a second reload time to appear
    // before the count is checked.
    VLTest::spinEventLoop(std::chrono::milliseconds(1500));
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(feed->title(), QStringLiteral("Settled"));
    // An attempt to read one of the unfinished steps would have left an error in the log, even if
    // a later reload succeeded.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("Error")).isEmpty())
        << log.lines().join(u'\n').toStdString();
}

TEST_F(VLFeedXMLFileManagerTest, ATruncatedFileIsNotWrittenOverAndTheCompleteOneIsRead)
{
    const auto feed = loadedFeedWithEditors();
    const QString path = feed->absoluteFilename();
    // The fourth item tells this file from the one first loaded, so the wait for four items cannot
    // be satisfied by the old state.
    const QByteArray complete =
        feedFile(QStringLiteral("Complete"), {"a-guid=One", "b-guid=Two", "c-guid=Three", "d-guid=Four"});
    VLLogCapture log;

    // Forty bytes cover the XML declaration, the line break and the opening bracket of the rss
    // element, so the text cannot be parsed.
    const QByteArray truncated = complete.left(40);
    replaceAsSyncTool(path, truncated);
    // The failed reload is recognised by its log line, which still names the feed by the title it
    // had before.
    ASSERT_TRUE(VLTest::waitUntil(
        [&] {
            return !log.lines()
                        .filter(QStringLiteral("Error reloading feed Morning from changed file"))
                        .isEmpty();
        },
        std::chrono::seconds(30)))
        << log.lines().join(u'\n').toStdString();
    // Nothing the user does meanwhile replaces the file that could not be read.
    feed->setLink(QUrl(QStringLiteral("https://example.com/meanwhile")));
    // As with a feed that never loaded, the save answers true without writing, and the truncated
    // bytes stay.
    EXPECT_TRUE(feed->feedXMLFileManager()->saveFeed(nullptr));
    EXPECT_EQ(fileBytes(path), truncated);
    EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());

    replaceAsSyncTool(path, complete);
    ASSERT_TRUE(VLTest::waitUntil([&] { return feed->isLoaded() && feed->items().size() == 4; },
                                  std::chrono::seconds(30)));
    EXPECT_EQ(feed->title(), QStringLiteral("Complete"));
    // The link set in the meantime is not written over the complete file either: its bytes are
    // exactly those that arrived.
    EXPECT_EQ(fileBytes(path), complete);
    EXPECT_TRUE(m_editors.closed.isEmpty());
    EXPECT_EQ(m_editors.editors.at(QStringLiteral("a-guid")).item,
              feed->itemWithGUID(QStringLiteral("a-guid")));
}

TEST_F(VLFeedXMLFileManagerTest, NothingArrivesAfterTheLibraryCloses)
{
    const auto feed = loadedFeedWithEditors();
    // Just the notification is posted; the library and the feed stay in place, so the silence that
    // follows has to come from the manager reacting to it.
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryManagerWillCloseLibraryNotification,
                                                           &manager());
    EXPECT_TRUE(feed->feedXMLFileManager()->libraryIsClosing());

    replaceAsSyncTool(feed->absoluteFilename(), feedFile(QStringLiteral("Too late"), ThreeItems));
    VLTest::spinEventLoop(std::chrono::milliseconds(1500));
    // The replacement itself is of the kind that causes a reload in the tests above, so the zero
    // here is due to the closing.
    EXPECT_EQ(m_reloads, 0);
    EXPECT_EQ(feed->title(), QStringLiteral("Morning"));
}

TEST_F(VLFeedXMLFileManagerTest, EpisodeArtworkSetOnTheItemSurvivesAReloadOfTheFile)
{
    const auto feed = loadedFeedWithEditors();
    feed->setUseiTunesExtension(true);
    const QString picture = m_directory + QStringLiteral("/episode art.png");
    // The contents are no image; the test compares the file's path and not the picture.
    writeFile(picture, "picture");
    const QUrl pictureURL = QUrl::fromLocalFile(picture);
    feed->itemWithGUID(QStringLiteral("a-guid"))->iTunesAttributes()->setImageURL(pictureURL);
    ASSERT_TRUE(feed->saveData(nullptr));
    // Lets the operations queued by the save finish first, so that none is still working on the
    // old item when the file is replaced.
    manager().operationQueue().waitUntilAllOperationsAreFinished();

    const QString path = feed->absoluteFilename();
    // The saved file is reused with just the channel title changed, so the items reload from what
    // the save wrote and the missing local path can only come from the old item.
    replaceAsSyncTool(path, fileBytes(path).replace("<title>Morning</title>", "<title>Synced</title>"));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_reloads == 1; }, std::chrono::seconds(30)));
    // Looked up afresh, because the reload builds new item objects.
    const auto reloaded = feed->itemWithGUID(QStringLiteral("a-guid"));
    ASSERT_TRUE(reloaded);
    const auto &upload = reloaded->iTunesAttributes()->imageUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->localFilename(), picture);
    // The upload must point back at the attributes of the new item; still pointing at the old
    // ones, it would refer to an item no longer in the feed.
    EXPECT_EQ(upload->iTunesAttributes(), reloaded->iTunesAttributes().get());
    // The same upload object has to be reachable through both the podcast attributes and the
    // item's own attributes.
    EXPECT_EQ(reloaded->itemAttributes()->iTunesImageUpload(), upload);
}

} // namespace
