/*
 * Checks drops in the sidebar in two layers. The rules are called directly first: validateDrop
 * turns a drag, a proposed row and a child index into a target, dragOperationForFiles picks the
 * operation for a set of paths, and moveIndex turns a gap between rows into a final position. Then
 * the controller is driven end to end: mimeDataForItems packs a row, acceptDrop takes it, and the
 * folders, the disk, the undo stack and the publish jobs are compared. The tests share the tree
 * built in SetUp, so the row numbers they expect depend on the order in which it is built.
 */
#include "VLSidebarTestFixture.h"

#include "librarywindow/VLSidebarDropRules.h"
#include "model/VLPasteboardTypes.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLScheduledPublishJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

namespace {

using namespace VLSidebarDropRules;

class VLSidebarDropTest : public VLSidebarTestFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first because it provides m_library, which the next line reads.
        VLSidebarTestFixture::SetUp();
        m_root = m_library->rootFolder();
        m_shows = subfolder(*m_root, QStringLiteral("Shows"));
        m_archive = subfolder(*m_root, QStringLiteral("Archive"));
        // Older is made before the feeds, which puts it at index 0 of Shows and the feeds at 1 to
        // 3.
        m_older = subfolder(*m_shows, QStringLiteral("Older"));
        m_first = feedNamed(*m_shows, QStringLiteral("First"));
        m_second = feedNamed(*m_shows, QStringLiteral("Second"));
        m_third = feedNamed(*m_shows, QStringLiteral("Third"));
        m_files = VLTest::makeTemporaryFolder();
    }

    // One byte of content is enough because these tests expect a file's kind to follow from its
    // extension, not from what is in it.
    QString writeFile(const QString &name, const QByteArray &bytes = "x") const
    {
        return VLTest::writeFile(m_files, name, bytes);
    }

    // Packing a row also makes it the sidebar's draggedItem, so pass the same sidebar that will
    // take the drop.
    static std::unique_ptr<QMimeData> rowData(VLSidebarController &sidebar, const std::shared_ptr<VLFolderItem> &row)
    {
        return sidebar.mimeDataForItems({row});
    }

    static std::unique_ptr<QMimeData> fileData(const QStringList &paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    QStringList namesIn(const VLFolder &folder) const
    {
        QStringList names;
        for (const auto &item : folder.items())
            names.append(item->name());
        return names;
    }

    std::shared_ptr<VLFolder> m_root;
    std::shared_ptr<VLFolder> m_shows;
    std::shared_ptr<VLFolder> m_archive;
    std::shared_ptr<VLFolder> m_older;
    std::shared_ptr<VLFeed> m_first;
    std::shared_ptr<VLFeed> m_second;
    std::shared_ptr<VLFeed> m_third;
    QString m_files;
};

} // namespace

TEST_F(VLSidebarDropTest, TheValidationTables)
{
    // Archive already holds a file named like First's.
    QFile clash(m_archive->pathOfItemNamed(m_first->filename()));
    // Only a file is created and no feed is added to Archive, so the refusal for a taken name has
    // to come from looking at the disk.
    ASSERT_TRUE(clash.open(QIODevice::WriteOnly));
    clash.close();
    const QString xml = writeFile(QStringLiteral("news.XML"));
    const QString text = writeFile(QStringLiteral("notes.txt"));
    const QString directory = m_files + QStringLiteral("/Pictures");
    ASSERT_TRUE(QDir().mkpath(directory));

    // Drag is filled by position: kind, file paths, allowed operations, dragged row, source feed.
    // Both copy and move are offered here, so a case that expects one of them shows that the kind
    // decides.
    const auto row = [](Kind kind, const std::shared_ptr<VLFolderItem> &item) {
        return Drag{kind, {}, Qt::CopyAction | Qt::MoveAction, item, nullptr};
    };
    const auto files = [](const QStringList &paths, Qt::DropActions allowed = Qt::CopyAction | Qt::LinkAction) {
        return Drag{Kind::Files, paths, allowed, nullptr, nullptr};
    };
    Drag itemsOfFirst{Kind::Items, {}, Qt::CopyAction, nullptr, m_first};
    // A drop on a feed aims at the gap before it, so the expected child index is the feed's own
    // index, here 2.
    const int secondIndex = int(m_shows->items().indexOf(m_second));

    // Some proposals are redirected instead of taken as given. A row or feed file dropped on a
    // feed goes to that feed's parent, at the feed's index. Items and links dropped in a gap under
    // a feed go onto the feed itself, so index 0 or 1 becomes -1. One text file among feed files
    // makes the whole set ordinary files, which a feed takes and a folder refuses.
    const struct
    {
        const char *what;
        Drag drag;
        // Null stands for the root, both here and in the expected target.
        std::shared_ptr<VLFolderItem> proposed;
        // -1 is a drop on the row itself; 0 or more is a gap among its children.
        int childIndex;
        // An empty Target is a refusal, with Qt::IgnoreAction as its operation.
        Target expected;
    } cases[] = {
        {"folder onto itself", row(Kind::Folder, m_shows), m_shows, -1, {}},
        {"folder onto its subfolder", row(Kind::Folder, m_shows), m_older, 0, {}},
        {"folder among its own parent's rows", row(Kind::Folder, m_archive), nullptr, 0, {Qt::MoveAction, nullptr, 0}},
        {"folder onto another", row(Kind::Folder, m_archive), m_shows, -1, {Qt::MoveAction, m_shows, -1}},
        {"folder onto a feed of its own", row(Kind::Folder, m_shows), m_first, -1, {}},
        {"folder onto a feed elsewhere goes before it", row(Kind::Folder, m_archive), m_second, -1,
         {Qt::MoveAction, m_shows, secondIndex}},
        {"feed onto a folder with its name taken", row(Kind::Feed, m_first), m_archive, -1, {}},
        {"feed onto its own folder", row(Kind::Feed, m_first), m_shows, 2, {Qt::MoveAction, m_shows, 2}},
        {"feed onto a feed goes before it", row(Kind::Feed, m_third), m_second, -1,
         {Qt::MoveAction, m_shows, secondIndex}},
        {"feed XML and text on a folder", files({xml, text}), m_archive, -1, {}},
        {"feed XML and text on a feed", files({xml, text}), m_first, -1, {Qt::CopyAction, m_first, -1}},
        {"feed XML on a folder", files({xml}), m_archive, 0, {Qt::CopyAction, m_archive, 0}},
        {"feed XML as links", files({xml}, Qt::LinkAction), nullptr, -1, {Qt::LinkAction, nullptr, -1}},
        {"feed XML on a feed goes before it", files({xml}), m_second, -1, {Qt::CopyAction, m_shows, secondIndex}},
        {"a directory on a feed", files({directory}), m_first, -1, {}},
        {"a directory on a folder", files({directory}), m_archive, -1, {}},
        {"items on their own feed", itemsOfFirst, m_first, -1, {}},
        {"items on another feed", itemsOfFirst, m_second, 0, {Qt::CopyAction, m_second, -1}},
        {"items on a folder", itemsOfFirst, m_shows, -1, {}},
        {"RSS items on a feed", row(Kind::RSSItems, nullptr), m_third, 1, {Qt::CopyAction, m_third, -1}},
        {"links on a feed", row(Kind::WebLinks, nullptr), m_third, -1, {Qt::CopyAction, m_third, -1}},
        {"links on a folder", row(Kind::WebLinks, nullptr), m_shows, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Target target = validateDrop(c.drag, c.proposed, c.childIndex, m_root);
        EXPECT_EQ(target.operation, c.expected.operation);
        // The row and index of a refused drop carry no meaning, so they are not compared.
        if (c.expected.operation == Qt::IgnoreAction)
            continue;
        EXPECT_EQ(target.item, c.expected.item);
        EXPECT_EQ(target.childIndex, c.expected.childIndex);
    }
}

TEST_F(VLSidebarDropTest, FeedFilesAreTheirKindByExtensionOrAsFeedDocuments)
{
    // A feed document is a directory, hence mkpath. Its extension is what sets it apart from the
    // plain directory refused below.
    const QString document = m_files + QStringLiteral("/Show.vlfeed");
    ASSERT_TRUE(QDir().mkpath(document));
    const QString rss = writeFile(QStringLiteral("a.Rss"));
    const QString xml = writeFile(QStringLiteral("b.xml"));
    const QString text = writeFile(QStringLiteral("c.txt"));
    // Copy is preferred to link when both are allowed, and a source that allows only a move is
    // refused. A single path that is no feed refuses the whole set, as does an empty list.
    const struct
    {
        QStringList paths;
        Qt::DropActions allowed;
        Qt::DropAction expected;
    } cases[] = {
        {{rss, xml, document}, Qt::CopyAction | Qt::LinkAction, Qt::CopyAction},
        {{rss}, Qt::LinkAction | Qt::MoveAction, Qt::LinkAction},
        {{rss}, Qt::MoveAction, Qt::IgnoreAction},
        {{xml, text}, Qt::CopyAction, Qt::IgnoreAction},
        {{m_files}, Qt::CopyAction, Qt::IgnoreAction},
        {{}, Qt::CopyAction, Qt::IgnoreAction},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dragOperationForFiles(c.paths, c.allowed), c.expected) << c.paths.join(u' ').toStdString();
}

TEST_F(VLSidebarDropTest, TheDropIndexRules)
{
    // Shows holds Older, First, Second, Third.
    EXPECT_EQ(moveIndex(*m_shows, *m_first, 1), std::nullopt);
    // Gaps are counted with the dragged row still in place. First is at 1, so gaps 1 and 2 are its
    // own two edges and give no move.
    EXPECT_EQ(moveIndex(*m_shows, *m_first, 2), std::nullopt);
    // Taking First out shifts the later rows up by one, so gap 3 becomes position 2.
    EXPECT_EQ(moveIndex(*m_shows, *m_first, 3), 2);
    EXPECT_EQ(moveIndex(*m_shows, *m_first, 0), 0);
    // -1 means the end: gap 4 of four rows, less one for the row taken out, gives 3. Third is
    // already there, so for it the same drop is no move.
    EXPECT_EQ(moveIndex(*m_shows, *m_first, -1), 3);
    EXPECT_EQ(moveIndex(*m_shows, *m_third, -1), std::nullopt);
    // First is not in Archive, so nothing is subtracted and the empty folder gives 0.
    EXPECT_EQ(moveIndex(*m_archive, *m_first, -1), 0);
}

TEST_F(VLSidebarDropTest, RowsMoveWithinAndBetweenFolders)
{
    VLSidebarController &sidebar = makeSidebar();
    // First one place down, then dropped just below itself: nothing moves.
    ASSERT_TRUE(sidebar.acceptDrop(*rowData(sidebar, m_first), Qt::CopyAction, m_shows, 3));
    EXPECT_EQ(namesIn(*m_shows), (QStringList{QStringLiteral("Older"), QStringLiteral("Second"),
                                              QStringLiteral("First"), QStringLiteral("Third")}));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Reorder Item"));
    EXPECT_EQ(sidebar.selectedObject(), m_first);
    // The stack is emptied so that canUndo below answers for the second drop alone.
    undoManager().removeAllActions();
    // First is at 2 by now, so gap 3 is its lower edge. The drop still counts as accepted although
    // it changes nothing and records no undo step.
    ASSERT_TRUE(sidebar.acceptDrop(*rowData(sidebar, m_first), Qt::CopyAction, m_shows, 3));
    EXPECT_EQ(m_shows->items().indexOf(m_first), 2);
    EXPECT_FALSE(undoManager().canUndo());

    // A folder into another moves its directory; one undo puts it back.
    const QString before = m_older->absoluteFilename();
    ASSERT_TRUE(sidebar.acceptDrop(*rowData(sidebar, m_older), Qt::CopyAction, m_archive, -1));
    EXPECT_EQ(m_older->parentFolder(), m_archive);
    EXPECT_TRUE(QFileInfo(m_archive->absoluteFilename() + QStringLiteral("/Older")).isDir());
    // The old path has to be gone as well, otherwise a copy would pass for a move.
    EXPECT_FALSE(QFileInfo::exists(before));
    undoManager().undo();
    EXPECT_EQ(m_older->parentFolder(), m_shows);
    EXPECT_EQ(m_shows->items().indexOf(m_older), 0);
    EXPECT_TRUE(QFileInfo(before).isDir());
}

TEST_F(VLSidebarDropTest, AMovedFeedKeepsItsPublishingAndScheduledJobs)
{
    publishesToFolder(m_second);
    VLSidebarController &sidebar = makeSidebar();
    // With the queue held the job stays waiting, so the lookups below test the move and not the
    // job's own progress.
    holdQueue();
    VLPublishManager &publisher = VLPublishManager::sharedManager();
    publisher.addJob(VLPublishJob::publishJobWithFeed(m_second));
    auto scheduled = std::make_shared<VLScheduledPublishJob>();
    scheduled->setFeed(m_second);
    scheduled->setItemGUID(QStringLiteral("later"));
    // Three days ahead keeps the job from coming due while the test runs.
    scheduled->setFireDate(QDateTime::currentDateTimeUtc().addDays(3));
    publisher.addScheduledJob(scheduled);
    // Taken before the drop, because absoluteFilename follows the feed to its new folder.
    const QString oldPath = m_second->absoluteFilename();

    ASSERT_TRUE(sidebar.acceptDrop(*rowData(sidebar, m_second), Qt::CopyAction, m_archive, -1));
    EXPECT_EQ(m_second->parentFolder(), m_archive);
    EXPECT_TRUE(QFileInfo::exists(m_second->absoluteFilename()));
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    // The jobs are looked up by feed after its path has changed, so the move must keep their tie
    // to the same feed object.
    EXPECT_NE(publisher.publishJobForFeed(m_second), nullptr);
    EXPECT_EQ(publisher.scheduledJobsForFeed(m_second).size(), 1);

    undoManager().undo();
    EXPECT_EQ(m_second->parentFolder(), m_shows);
    EXPECT_EQ(m_shows->items().indexOf(m_second), 2);
    EXPECT_TRUE(QFileInfo::exists(oldPath));
    EXPECT_NE(publisher.publishJobForFeed(m_second), nullptr);
    EXPECT_EQ(publisher.scheduledJobsForFeed(m_second).size(), 1);
    // The manager is shared by the whole process, so the scheduled job would otherwise stay for
    // later tests.
    publisher.removeScheduledJob(scheduled);
}

TEST_F(VLSidebarDropTest, AFeedThatCannotLoadRefusesDrops)
{
    auto unloadable = feedNamed(*m_archive, QStringLiteral("Gone"), false);
    // The row stays in Archive but its file is gone, so the feed cannot be loaded when the drop
    // arrives.
    QFile::remove(unloadable->absoluteFilename());
    VLSidebarController &sidebar = makeSidebar();
    QMimeData links;
    // The data holds the address, a line feed and then the title, which is where the title A below
    // comes from.
    links.setData(VLPasteboardTypes::MozURLMimeType, "https://example.com/a\nA");
    EXPECT_FALSE(sidebar.acceptDrop(links, Qt::CopyAction, unloadable, -1));
    EXPECT_TRUE(m_alerts.isEmpty());
    // A loadable one takes the link.
    ASSERT_TRUE(sidebar.acceptDrop(links, Qt::CopyAction, m_third, -1));
    // This has to stop the test on failure, since first() on an empty list is undefined.
    ASSERT_EQ(m_third->countOfItems(), 1);
    EXPECT_EQ(m_third->items().first()->title(), QStringLiteral("A"));
}

TEST_F(VLSidebarDropTest, ARowLeavesAsItsKindAndPath)
{
    VLSidebarController &sidebar = makeSidebar();
    // First lies inside Shows. The data carries a single URL, and the dragged row is Shows.
    const auto folderData = sidebar.mimeDataForItems({m_shows, m_first});
    EXPECT_TRUE(folderData->hasFormat(VLPasteboardTypes::FolderMimeType));
    EXPECT_EQ(folderData->urls(), QList<QUrl>{QUrl::fromLocalFile(m_shows->absoluteFilename())});
    EXPECT_EQ(sidebar.draggedItem(), m_shows);
    const auto feedData = sidebar.mimeDataForItems({m_first});
    EXPECT_TRUE(feedData->hasFormat(VLPasteboardTypes::FeedMimeType));
    EXPECT_EQ(kindOfData(*feedData), Kind::Feed);
    EXPECT_EQ(feedData->urls(), QList<QUrl>{QUrl::fromLocalFile(m_first->absoluteFilename())});
}
