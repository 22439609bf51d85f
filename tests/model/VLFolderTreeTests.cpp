#include "VLTestSupport.h"

#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QVariantMap feedNode(const QString &identifier, const QString &title)
{
    return {
        {QStringLiteral("libraryObjectIdentifier"), identifier},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("folderItemType"), QStringLiteral("VLFeed")},
        {QStringLiteral("identifier"), QStringLiteral("D1E2F3A4-B5C6-4D7E-8F90-A1B2C3D4E5F6")},
        {QStringLiteral("title"), title},
        {QStringLiteral("link"), QStringLiteral("$VLURL$ = https://example.com/%1/").arg(title)},
        {QStringLiteral("descriptionText"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("filename"), title + QStringLiteral(".xml")},
        // Written by a later version: must survive our saves.
        {QStringLiteral("badgeColor"), QStringLiteral("teal")},
    };
}

QVariantMap folderNode(const QString &identifier, const QVariant &name, const QVariantList &items)
{
    return {
        {QStringLiteral("libraryObjectIdentifier"), identifier},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("folderItemType"), QStringLiteral("VLFolder")},
        {QStringLiteral("name"), name},
        {QStringLiteral("isExpanded"), true},
        {QStringLiteral("items"), items},
        {QStringLiteral("sortOrder"), qint64(2)},
    };
}

// A tree as another installation stores it: feed A, folder X holding feeds B and C, feed D.
QVariantMap storedTree()
{
    return folderNode(
        QStringLiteral("6A1F0C3E-2B4D-4E5F-8A9B-0C1D2E3F4A5B"), QStringLiteral("Feeds"),
        {
            feedNode(QStringLiteral("0A000000-0000-4000-8000-00000000000A"), QStringLiteral("A")),
            folderNode(
                QStringLiteral("7B2E1D4F-3C5E-4F60-9B0C-1D2E3F4A5B6C"), QStringLiteral("X"),
                {
                    feedNode(QStringLiteral("0B000000-0000-4000-8000-00000000000B"), QStringLiteral("B")),
                    feedNode(QStringLiteral("0C000000-0000-4000-8000-00000000000C"), QStringLiteral("C")),
                }),
            feedNode(QStringLiteral("0D000000-0000-4000-8000-00000000000D"), QStringLiteral("D")),
        });
}

std::shared_ptr<VLFolder> folderFromStoredForm(const QVariantMap &stored)
{
    const auto folder = VLLibraryObject::create<VLFolder>();
    folder->setValuesFromPropertyListRepresentation(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
    return folder;
}

QVariantMap storedForm(const VLFolder &folder)
{
    return VLLibraryObject::dictionaryForPropertyListSerialization(folder.propertyListRepresentation());
}

QStringList titles(const QList<std::shared_ptr<VLFeed>> &feeds)
{
    QStringList result;
    for (const auto &feed : feeds)
        result.append(feed->title());
    return result;
}

TEST(VLFolderTreeTests, NodesAreWrittenBackAsTheyWereRead)
{
    const QVariantMap stored = storedTree();
    const auto root = folderFromStoredForm(stored);
    EXPECT_EQ(storedForm(*root), stored);

    ASSERT_EQ(root->countOfItems(), 3);
    const auto x = std::dynamic_pointer_cast<VLFolder>(root->objectInItemsAtIndex(1));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->name(), QStringLiteral("X"));
    EXPECT_EQ(x->parentFolder(), root);
    EXPECT_TRUE(x->isExpanded());
    const auto feeds = root->allFeeds();
    EXPECT_EQ(titles(feeds), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(feeds.at(1)->parentFolder(), x);
    EXPECT_EQ(feeds.at(1)->filename(), QStringLiteral("B.xml"));
    EXPECT_EQ(feeds.at(1)->link(), QUrl(QStringLiteral("https://example.com/B/")));
}

TEST(VLFolderTreeTests, NodesOfOtherKindsAreDropped)
{
    QVariantMap stored = storedTree();
    QVariantList items = stored.value(QStringLiteral("items")).toList();
    const QVariantList kept = items;
    items.insert(1, QVariantMap{{QStringLiteral("folderItemType"), QStringLiteral("VLSmartFolder")}});
    items.insert(2, QStringLiteral("not a node"));
    items.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("no type")}});
    stored.insert(QStringLiteral("items"), items);

    const auto root = folderFromStoredForm(stored);
    EXPECT_EQ(storedForm(*root).value(QStringLiteral("items")).toList(), kept);
}

TEST(VLFolderTreeTests, AFeedWhoseIdentifierIsNoUUIDIsSkipped)
{
    QVariantMap stored = storedTree();
    QVariantList items = stored.value(QStringLiteral("items")).toList();
    items.append(feedNode(QStringLiteral("../../escape"), QStringLiteral("E")));
    stored.insert(QStringLiteral("items"), items);

    VLLogCapture log;
    const auto root = folderFromStoredForm(stored);
    EXPECT_EQ(titles(root->allFeeds()), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping feed with malformed identifier: ../../escape")));
}

class VLFolderOnDiskTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(VLLibraryManager::sharedManager().libraryFolderPath()));
        m_undoManager = VLLibraryManager::undoManager();
        ASSERT_TRUE(m_undoManager);
        m_undoManager->removeAllActions();
        m_root = VLLibraryObject::create<VLFolder>();
        m_root->setName(QStringLiteral("Tree %1").arg(++s_rootCount));
    }

    VLUndoManager *m_undoManager = nullptr;
    std::shared_ptr<VLFolder> m_root;
    static inline int s_rootCount = 0;
};

TEST_F(VLFolderOnDiskTests, NamingCreatesThenMovesTheDirectory)
{
    EXPECT_TRUE(QFileInfo(m_root->absoluteFilename()).isDir());
    const auto folder = VLLibraryObject::create<VLFolder>();
    m_root->addFolder(folder);
    folder->setName(QStringLiteral("Podcasts"));
    const QString first = m_root->absoluteFilename() + QStringLiteral("/Podcasts");
    EXPECT_EQ(folder->absoluteFilename(), first);
    EXPECT_TRUE(QFileInfo(first).isDir());

    folder->setName(QStringLiteral("Shows"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo(m_root->absoluteFilename() + QStringLiteral("/Shows")).isDir());
    EXPECT_EQ(m_undoManager->undoActionName(), QStringLiteral("Rename Folder"));
}

TEST_F(VLFolderOnDiskTests, ARenameOntoAnExistingDirectoryKeepsTheName)
{
    const auto folder = VLLibraryObject::create<VLFolder>();
    m_root->addFolder(folder);
    folder->setName(QStringLiteral("Podcasts"));
    const QString taken = m_root->absoluteFilename() + QStringLiteral("/Taken");
    ASSERT_TRUE(QDir().mkdir(taken));

    int notifications = 0;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLFolderNameDidChangeNotification, folder.get(), [&](const VLNotification &) { ++notifications; });
    VLLogCapture log;
    folder->setName(QStringLiteral("Taken"));
    VLNotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(folder->name(), QStringLiteral("Podcasts"));
    EXPECT_TRUE(QFileInfo(m_root->absoluteFilename() + QStringLiteral("/Podcasts")).isDir());
    EXPECT_EQ(notifications, 1);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("An error occurred moving folder from path ")));
}

TEST_F(VLFolderOnDiskTests, AnUnnamedFolderIsCalledUntitled)
{
    const auto folder = VLLibraryObject::create<VLFolder>();
    m_root->addFolder(folder);
    EXPECT_EQ(folder->absoluteFilename(), m_root->absoluteFilename() + QStringLiteral("/Untitled"));
    EXPECT_EQ(folder->name(), QStringLiteral("Untitled"));
}

TEST_F(VLFolderOnDiskTests, AddingAndRemovingNodesIsUndoable)
{
    const auto folder = VLLibraryObject::create<VLFolder>();
    const auto feed = VLLibraryObject::create<VLFeed>();
    m_undoManager->beginUndoGrouping();
    m_root->addFolder(folder);
    folder->addFeed(feed);
    m_undoManager->endUndoGrouping();
    EXPECT_EQ(m_root->allFeeds(), QList<std::shared_ptr<VLFeed>>{feed});
    EXPECT_EQ(feed->parentFolder(), folder);

    m_undoManager->undo();
    EXPECT_EQ(m_root->countOfItems(), 0);
    EXPECT_EQ(folder->countOfItems(), 0);
    m_undoManager->redo();
    EXPECT_EQ(m_root->allFeeds(), QList<std::shared_ptr<VLFeed>>{feed});

    m_undoManager->removeAllActions();
    m_root->removeFeed(feed);
    EXPECT_FALSE(m_undoManager->canUndo());
}

TEST_F(VLFolderOnDiskTests, AddFeedWritesTheLibraryFolderOnlyIntoALoadedLibrary)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    for (const bool loaded : {false, true}) {
        const auto feed = VLLibraryObject::create<VLFeed>();
        manager.setLibraryLoaded(loaded);
        m_root->addFeed(feed);
        manager.setLibraryLoaded(false);
        EXPECT_EQ(
            QFileInfo(feed->libraryFileURL().toLocalFile() + QStringLiteral("/Feed Attributes")).isFile(),
            loaded);
    }
}

} // namespace
