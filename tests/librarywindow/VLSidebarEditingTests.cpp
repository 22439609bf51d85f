/*
 * Runs the sidebar's editing commands against real files: new folder, rename, remove, duplicate,
 * and selecting rows whose files have gone. A typical test builds rows, makes the sidebar, selects
 * a row and calls a command that acts on the selection, then compares the model, the disk, the
 * trash, the alerts and the undo stack. Alerts are collected in m_alerts as message and detail
 * joined by a bar, and the removals that ask go ahead. The trash and the shared managers can
 * outlast a single test, so SetUp empties the trash and TearDown removes the open editors.
 */
#include "VLSidebarTestFixture.h"

#include "editors/VLItemEditManager.h"
#include "model/VLFileManager.h"
#include "platform/VLUserDefaults.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace std::chrono_literals;

class VLSidebarEditingTest : public VLSidebarTestFixture
{
protected:
    void SetUp() override
    {
        VLSidebarTestFixture::SetUp();
        m_shows = subfolder(*m_library->rootFolder(), QStringLiteral("Shows"));
        // The whole trash is deleted, not just its files folder, so that a leftover entry cannot
        // change the name a newly trashed item gets. XDG_DATA_HOME must therefore point to a
        // disposable directory by this point.
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash")).removeRecursively();
    }

    void TearDown() override
    {
        // Editors belong to the shared manager, so they are removed before the base class takes
        // down what they edit.
        for (VLItemEditController *editor : VLItemEditManager::sharedManager().editors())
            VLItemEditManager::sharedManager().removeEditor(editor);
        VLSidebarTestFixture::TearDown();
    }

    static QString trashFolder()
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    }
    // A trash folder that does not exist gives an empty list, so tests that expect nothing to be
    // trashed need no special case.
    static QStringList trashed() { return QDir(trashFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Needs makeSidebar to have run, since it works on m_sidebar.
    void selectRow(const std::shared_ptr<VLFolderItem> &item) { m_sidebar->selectObject(item); }

    std::shared_ptr<VLFolder> m_shows;
};

TEST_F(VLSidebarEditingTest, NewFoldersGetTheFirstFreeNameAndOpenTheirTarget)
{
    // These two exist only on disk and are not rows of Shows, so the search for a free name has to
    // look at the disk.
    QDir(m_shows->absoluteFilename()).mkdir(QStringLiteral("New Folder"));
    QDir(m_shows->absoluteFilename()).mkdir(QStringLiteral("New Folder 1"));
    auto feed = feedNamed(*m_shows, QStringLiteral("Morning"));
    VLSidebarController &sidebar = makeSidebar();
    // With a feed selected, the new folder goes into the feed's parent.
    selectRow(feed);
    sidebar.newFolder();

    // Morning and the new folder; the two directories made by hand are not counted.
    ASSERT_EQ(m_shows->countOfItems(), 2);
    const auto folder = std::dynamic_pointer_cast<VLFolder>(m_shows->items().constLast());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name(), QStringLiteral("New Folder 2"));
    EXPECT_TRUE(QFileInfo(folder->absoluteFilename()).isDir());
    EXPECT_TRUE(outline().isExpanded(indexOf(m_shows)));
    EXPECT_EQ(sidebar.selectedObject(), folder);
    EXPECT_FALSE(undoManager().canUndo());
    // The library is saved in the background, so the data file is read only after the saves are
    // done.
    waitForSaves();
    EXPECT_TRUE(fileBytes(dataFilePath()).contains("New Folder 2"));
}

TEST_F(VLSidebarEditingTest, RenamingSanitisesThenLooksForAClash)
{
    // The names on disk are already in their sanitised form: a/b turns into a-b and c:d into c-d.
    // The clash can be found only if sanitising comes before the check.
    QDir(m_library->rootFolder()->absoluteFilename()).mkdir(QStringLiteral("a-b"));
    writeFile(m_library->rootFolder()->absoluteFilename() + QStringLiteral("/c-d"), "file");
    auto feed = feedNamed(*m_shows, QStringLiteral("Morning"));
    VLSidebarController &sidebar = makeSidebar();

    EXPECT_FALSE(sidebar.changeName(m_shows, QStringLiteral("a/b")));
    EXPECT_FALSE(sidebar.changeName(m_shows, QStringLiteral("c:d")));
    EXPECT_EQ(m_alerts, (QStringList{"Cannot rename folder.|A folder already exists with that name.",
                                     "Cannot rename folder.|A file already exists with that name."}));
    EXPECT_EQ(m_shows->name(), QStringLiteral("Shows"));

    // An empty name is refused without an alert, which the count of 2 at the end confirms.
    EXPECT_FALSE(sidebar.changeName(m_shows, QString()));
    EXPECT_TRUE(sidebar.changeName(m_shows, QStringLiteral("x/y")));
    EXPECT_EQ(m_shows->name(), QStringLiteral("x-y"));
    EXPECT_TRUE(QFileInfo(m_shows->absoluteFilename()).isDir());

    // A feed keeps the name as typed: it names no file.
    EXPECT_TRUE(sidebar.changeName(feed, QStringLiteral("AC/DC")));
    EXPECT_EQ(feed->name(), QStringLiteral("AC/DC"));
    EXPECT_EQ(m_alerts.size(), 2);
}

TEST_F(VLSidebarEditingTest, EscapeKeepsTheNameAndReturnRenames)
{
    VLSidebarController &sidebar = makeSidebar();
    sidebar.show();
    // The inline editor is found through the keyboard focus, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    // Escape goes first because Return really changes the name; in the other order the Escape
    // round would not start from Shows.
    const struct
    {
        Qt::Key key;
        QString expected;
    } cases[] = {{Qt::Key_Escape, QStringLiteral("Shows")}, {Qt::Key_Return, QStringLiteral("Talks")}};
    for (const auto &edit : cases) {
        selectRow(m_shows);
        sidebar.rename();
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(field);
        field->setText(QStringLiteral("Talks"));
        QTest::keyClick(field, edit.key);
        // Lets a commit that was posted to the event loop get through before the name is read.
        QCoreApplication::processEvents();
        // processEvents leaves deferred deletions alone, so they are sent by hand. Otherwise the
        // old field could still be around when the next round looks for its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m_shows->name(), edit.expected);
    }
}

TEST_F(VLSidebarEditingTest, RemovingAFeedTrashesItAndSelectsTheFeedAbove)
{
    auto first = feedNamed(*m_shows, QStringLiteral("First"));
    auto second = feedNamed(*m_shows, QStringLiteral("Second"));
    // The real file lies outside the library and Shows holds only a symbolic link to it, so the
    // removal can be seen to spare the target.
    const QString target = VLTest::makeTemporaryFolder() + QStringLiteral("/outside.xml");
    writeFile(target, MinimalChannelFile);
    ASSERT_TRUE(QFile::link(target, m_shows->absoluteFilename() + QStringLiteral("/Linked.xml")));
    auto linked = VLLibraryObject::create<VLFeed>();
    linked->setFilename(QStringLiteral("Linked.xml"));
    m_shows->addFeed(linked);
    undoManager().removeAllActions();
    waitForSaves();
    // An open editor and a stored window frame are leftovers tied to this feed, and removing it
    // has to clear both.
    VLItemEditManager::sharedManager().editorForItem(VLFeedItem::feedItemWithFeed(second));
    VLUserDefaults::standardUserDefaults().setObject(QByteArray("frame"),
                                                     QStringLiteral("ItemEditWindow %1").arg(second->identifier()));
    // The paths are taken while the feed still has its place in the library.
    const QString secondFile = second->absoluteFilename();
    const QUrl secondRecord = second->libraryFileURL();
    // Without this, the later check that the record is gone would also pass if it had never been
    // written.
    ASSERT_TRUE(QFileInfo::exists(secondRecord.toLocalFile()));

    VLSidebarController &sidebar = makeSidebar();
    selectRow(second);
    sidebar.remove();
    EXPECT_EQ(m_alerts.value(0), QStringLiteral("Are you sure you want to remove this feed?|The feed will be moved "
                                                "to the Trash. This cannot be undone."));
    EXPECT_FALSE(QFileInfo::exists(secondFile));
    // The feed is trashed as a document named after it, not as its bare XML file.
    EXPECT_EQ(trashed(), QStringList{"Second.vlfeed"});
    EXPECT_FALSE(QFileInfo::exists(secondRecord.toLocalFile()));
    EXPECT_FALSE(m_shows->items().contains(second));
    // The rows were First, Second, Linked, so First is the feed above the removed one.
    EXPECT_EQ(sidebar.selectedFeed(), first);
    EXPECT_TRUE(VLItemEditManager::sharedManager().editors().isEmpty());
    EXPECT_FALSE(VLUserDefaults::standardUserDefaults()
                     .objectForKey(QStringLiteral("ItemEditWindow %1").arg(second->identifier()))
                     .isValid());

    // A linked feed loses its link; the file it led to stays.
    selectRow(linked);
    sidebar.remove();
    EXPECT_TRUE(m_alerts.value(1).contains(QStringLiteral("the link will be removed")));
    // Asks about the link itself, because exists() follows links and would answer for the target.
    EXPECT_FALSE(QFileInfo(m_shows->absoluteFilename() + QStringLiteral("/Linked.xml")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    // Still only Second's document: the link was deleted, not trashed.
    EXPECT_EQ(trashed().size(), 1);
    EXPECT_EQ(sidebar.selectedFeed(), first);

    // The only feed left leaves no selection.
    selectRow(first);
    sidebar.remove();
    EXPECT_EQ(sidebar.selectedFeed(), nullptr);
    EXPECT_TRUE(m_shows->allFeeds().isEmpty());
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLSidebarEditingTest, MissingFilesGoWithoutAsking)
{
    auto feed = feedNamed(*m_shows, QStringLiteral("Gone"));
    auto empty = subfolder(*m_library->rootFolder(), QStringLiteral("Empty"));
    auto keep = feedNamed(*m_library->rootFolder(), QStringLiteral("Keep"));
    const QUrl record = feed->libraryFileURL();
    VLSidebarController &sidebar = makeSidebar();
    // The files go after the sidebar is built, so it still lists both rows when asked to remove
    // them.
    QFile::remove(feed->absoluteFilename());
    ASSERT_TRUE(QDir(empty->absoluteFilename()).removeRecursively());
    sidebar.removeFeed(feed);
    sidebar.removeFolder(empty);
    // There is nothing to move to the trash, so there is nothing to confirm.
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(record.toLocalFile()));
    EXPECT_EQ(m_library->rootFolder()->allFeeds(), QList<std::shared_ptr<VLFeed>>{keep});
    EXPECT_FALSE(m_library->rootFolder()->items().contains(empty));
    EXPECT_TRUE(trashed().isEmpty());
}

TEST_F(VLSidebarEditingTest, RemovingAFolderTrashesItAndForgetsItsFeeds)
{
    auto feed = feedNamed(*m_shows, QStringLiteral("Inside"));
    const QUrl record = feed->libraryFileURL();
    VLSidebarController &sidebar = makeSidebar();
    selectRow(m_shows);
    sidebar.remove();
    // Only the message before the bar is compared; the detail is left open.
    EXPECT_EQ(m_alerts.value(0).section(u'|', 0, 0),
              QStringLiteral("Are you sure you want to remove this folder and everything it contains?"));
    // The folder goes as one entry with its feed inside, while the feed's library record is
    // deleted separately.
    EXPECT_EQ(trashed(), QStringList{"Shows"});
    EXPECT_FALSE(QFileInfo::exists(record.toLocalFile()));
    EXPECT_TRUE(m_library->rootFolder()->items().isEmpty());
}

TEST_F(VLSidebarEditingTest, RemovingWaitsForPublishJobsOnEveryPath)
{
    auto busy = feedNamed(*m_shows, QStringLiteral("Busy"));
    auto queued = feedNamed(*m_shows, QStringLiteral("Queued"));
    auto failing = feedNamed(*m_library->rootFolder(), QStringLiteral("Failing"));
    auto idle = feedNamed(*m_library->rootFolder(), QStringLiteral("Idle"));
    publishesToFolder(busy);
    queued->feedAttributes()->setServer(m_server);
    auto broken = VLFileServer::fileServer();
    broken->setName(QStringLiteral("Broken"));
    // The path runs through a directory that does not exist, which makes this publish job fail.
    broken->setPath(m_site + QStringLiteral("/missing/deeper"));
    m_library->insertObjectInServersAtIndex(broken, m_library->countOfServers());
    failing->feedAttributes()->setServer(broken);
    undoManager().removeAllActions();
    waitForSaves();

    const auto failed = VLPublishJob::publishJobWithFeed(failing);
    VLPublishManager::sharedManager().addJob(failed);
    // The failing job has to finish before the queue is held, or it would wait behind the hold and
    // this would time out.
    ASSERT_TRUE(VLTest::waitUntil([&] { return failed->isFinished(); }, 30s));
    holdQueue();
    VLPublishManager::sharedManager().addJob(VLPublishJob::publishJobWithFeed(busy));
    VLPublishManager::sharedManager().addJob(VLPublishJob::publishJobWithFeed(queued));

    VLSidebarController &sidebar = makeSidebar();
    // A waiting job blocks its own feed and also the folder around it, so Shows cannot be removed
    // because of Busy and Queued. A job that has finished with a failure blocks nothing.
    const struct
    {
        std::shared_ptr<VLFolderItem> item;
        bool canRemove;
    } cases[] = {{busy, false}, {queued, false}, {m_shows, false}, {failing, true}, {idle, true}};
    for (const auto &removal : cases) {
        selectRow(removal.item);
        EXPECT_EQ(sidebar.canRemove(), removal.canRemove) << removal.item->name().toStdString();
    }
    // Ctrl+Delete asks as the command does.
    selectRow(busy);
    // The shortcut must obey canRemove as well: the row stays and no question is asked.
    QTest::keyClick(&outline(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(m_shows->items().contains(busy));
    EXPECT_TRUE(m_alerts.isEmpty());
    releaseQueue();
}

TEST_F(VLSidebarEditingTest, DuplicatingAFeedMakesANumberedCopy)
{
    auto feed = feedNamed(*m_shows, QStringLiteral("Show"));
    VLSidebarController &sidebar = makeSidebar();
    selectRow(feed);
    sidebar.duplicateFeed();
    ASSERT_EQ(m_shows->countOfItems(), 2);
    const auto copy = std::dynamic_pointer_cast<VLFeed>(m_shows->items().constLast());
    ASSERT_TRUE(copy);
    // Show.xml is taken, so the copy gets the first number, 1.
    EXPECT_EQ(copy->filename(), QStringLiteral("Show 1.xml"));
    EXPECT_TRUE(QFileInfo::exists(m_shows->absoluteFilename() + QStringLiteral("/Show 1.xml")));
    EXPECT_EQ(sidebar.selectedFeed(), copy);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLSidebarEditingTest, SelectingAMissingFeedOrFolderAsksWhileTheWindowShows)
{
    auto feed = feedNamed(*m_shows, QStringLiteral("Gone"));
    auto other = feedNamed(*m_library->rootFolder(), QStringLiteral("Other"));
    VLSidebarController &sidebar = makeSidebar();
    // The missing-file question is asked only while the window shows, so the sidebar has to be
    // visible.
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    // Another row is selected first, so that selecting the missing feed is a real change of
    // selection.
    selectRow(other);
    const QString path = feed->absoluteFilename();
    QFile::remove(path);
    selectRow(feed);
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts.value(0), QStringLiteral("The file for this feed cannot be found!|The file %1 cannot be found.")
                                      .arg(path));
    EXPECT_FALSE(m_shows->items().contains(feed));
    EXPECT_EQ(sidebar.selectedFeed(), nullptr);

    // Remove in the missing-folder alert forgets the library data of the feeds inside too.
    auto inner = feedNamed(*m_shows, QStringLiteral("Inner"));
    const QString innerRecord = inner->libraryFileURL().toLocalFile();
    waitForSaves();
    ASSERT_TRUE(QFileInfo::exists(innerRecord));
    // Inner was added after the sidebar was built, so the rows are read again while the directory
    // still exists.
    sidebar.reloadData();
    ASSERT_TRUE(QDir(m_shows->absoluteFilename()).removeRecursively());
    selectRow(m_shows);
    ASSERT_EQ(m_alerts.size(), 2);
    EXPECT_TRUE(m_alerts.value(1).startsWith(QStringLiteral("The file for this folder cannot be found!|")));
    EXPECT_FALSE(m_library->rootFolder()->items().contains(m_shows));
    EXPECT_FALSE(QFileInfo::exists(innerRecord));
}

TEST_F(VLSidebarEditingTest, AnOwnFeedGoesToTheTrashAsAFeedDocumentWithoutPasswords)
{
    auto feed = feedNamed(*m_shows, QStringLiteral("ACDC"));
    // The slash cannot be part of a file name, so the trashed document has to be called AC-DC
    // News. The title inside the XML stays ACDC.
    feed->setName(QStringLiteral("AC/DC News"));
    publishesToFolder(feed);
    m_server->setPassword(QStringLiteral("s3cret-pass"));
    waitForSaves();
    const QString file = feed->absoluteFilename();
    VLSidebarController &sidebar = makeSidebar();
    selectRow(feed);
    sidebar.remove();
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(trashed(), QStringList{"AC-DC News.vlfeed"});
    const QString document = trashFolder() + QStringLiteral("/AC-DC News.vlfeed");
    EXPECT_TRUE(fileBytes(document + QStringLiteral("/feed.xml")).contains("<title>ACDC</title>"));
    // Walks every level of the document, so a password is found wherever in it a file might hold
    // one.
    QDirIterator entries(document, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (entries.hasNext()) {
        const QString entry = entries.next();
        ++files;
        EXPECT_FALSE(fileBytes(entry).contains("s3cret-pass")) << entry.toStdString();
    }
    // Proves that the loop had files to read; over an empty document the password check would pass
    // without testing anything.
    EXPECT_GE(files, 2);
    // Nothing is left behind in the program's temporary folder.
    EXPECT_TRUE(QDir(VLFileManager::temporaryDirectoryForApplication())
                    .entryList(QStringList{QStringLiteral("*.vlfeed")}, QDir::AllEntries)
                    .isEmpty());
}
