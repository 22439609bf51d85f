/*
 * Tests the folder tree of a library as a whole: nodes in memory, directories and feed files on
 * disk, stored property list data, undo steps and log output. The fixture installs a new library
 * for each test, and its helpers clear the undo stack after adding folders and feeds with files,
 * so that a test sees just the steps it makes itself. Many expectations compare the tree with the
 * disk, since naming or moving a node also creates or moves the matching entry below Feeds. The
 * last test runs the test program again as a child process, which changes the library from outside
 * while the tree is loaded.
 */
#include "VLLibraryTestFixture.h"
#include "VLTestChild.h"

#include "model/VLStringText.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonArray>

#include <functional>

namespace {

const QString FolderType = QStringLiteral("VLFolder");
const QString FeedType = QStringLiteral("VLFeed");
const QString ItemsKey = QStringLiteral("items");
const QString NameKey = QStringLiteral("name");
const QString TitleKey = QStringLiteral("title");

// The values have the stored form, not the one in memory: the null marker stands for an unset
// string, and the link carries its type in front. The IdentifierKey value is new at each call, so
// two nodes made with the same library object identifier still differ there.
QVariantMap feedNode(const QString &identifier, const QString &title, const QString &filename)
{
    return {
        {VLLibraryObject::LibraryObjectIdentifierKey, identifier},
        {VLLibraryObject::LibraryObjectAppVersionKey, qint64(372)},
        {VLFolderItem::FolderItemTypeKey, FeedType},
        {VLFolderItem::IdentifierKey, VLString::UUIDString()},
        {TitleKey, title},
        {QStringLiteral("link"), QStringLiteral("$VLURL$ = https://example.com/%1/").arg(title)},
        {QStringLiteral("descriptionText"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("filename"), filename},
    };
}

QVariantMap folderNode(const QString &identifier, const QVariant &name, const QVariantList &items)
{
    return {
        {VLLibraryObject::LibraryObjectIdentifierKey, identifier},
        {VLLibraryObject::LibraryObjectAppVersionKey, qint64(372)},
        {VLFolderItem::FolderItemTypeKey, FolderType},
        {NameKey, name},
        {QStringLiteral("isExpanded"), true},
        {ItemsKey, items},
    };
}

QStringList titles(const QList<std::shared_ptr<VLFeed>> &feeds)
{
    QStringList result;
    for (const auto &feed : feeds)
        result.append(feed->title());
    return result;
}

// Every file and directory below the folder, as paths relative to it.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Hidden and System bring in dot files and dangling links. Links to folders are listed but not
    // entered, since FollowSymlinks is not given, so what lies behind the Linked folder of a later
    // test does not appear.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    return entries;
}

// Acts as the sync tool that brings another computer's change: renames the listed items, then replaces
// the library data file with the prepared one. Arguments: the prepared file, the data file, then pairs of
// paths to rename.
int syncTreeChange(const QStringList &arguments)
{
    // The pairs begin after the two file paths, and a last path without a partner is ignored. They
    // run in the order given, so a file has to be moved out of a folder before that folder is
    // renamed. A failed rename gives exit code 2, trouble with the data file 1.
    for (qsizetype i = 2; i + 1 < arguments.size(); i += 2) {
        if (!QFile::rename(arguments.at(i), arguments.at(i + 1)))
            return 2;
    }
    QFile prepared(arguments.value(0));
    if (!prepared.open(QIODevice::ReadOnly))
        return 1;
    return VLPropertyList::writeDataAtomically(prepared.readAll(), arguments.value(1), nullptr) ? 0 : 1;
}
// The name has to match the word that VLFolderMergeTest passes after --child.
VL_TEST_CHILD(syncTreeChange, syncTreeChange);

class VLFolderTreeTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_root = m_library->rootFolder();
    }

    QString feedsPath() const { return m_folder + QStringLiteral("/Feeds"); }

    // A named folder placed in the parent; the undo steps of making it are dropped.
    static std::shared_ptr<VLFolder> addFolder(VLFolder &parent, const QString &name)
    {
        auto folder = VLLibraryObject::create<VLFolder>();
        // Placed before it is named, because the first naming makes the directory and takes its
        // location from the parent.
        parent.addFolder(folder);
        folder->setName(name);
        // Drops the whole stack and not only these steps, so call the helper before making changes
        // that are to be undone.
        undoManager().removeAllActions();
        return folder;
    }

    // A feed with its file in the folder's directory.
    static std::shared_ptr<VLFeed> addFeedWithFile(VLFolder &folder, const QString &filename)
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(filename);
        QFile file(folder.pathOfItemNamed(filename));
        // ASSERT_TRUE cannot be used here, as the function returns a value. The file is written
        // and closed before addFeed, so it is complete when the feed joins the tree.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<rss version=\"2.0\"><channel/></rss>");
        file.close();
        folder.addFeed(feed);
        undoManager().removeAllActions();
        return feed;
    }

    // One undo step, as a command of the sidebar makes it in a turn of the event loop of its own.
    static void asOneStep(const std::function<void()> &change)
    {
        QCoreApplication::processEvents();
        // Everything that change registers falls into this one group, so a single undo() takes
        // back, for instance, both the removeFeed and the addFeed of a move.
        undoManager().beginUndoGrouping();
        change();
        undoManager().endUndoGrouping();
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_root;
};

TEST_F(VLFolderTreeTest, ReadingBuildsTheTreeAndDropsNodesItCannotPlace)
{
    const QString xIdentifier = VLString::UUIDString();
    const QString bIdentifier = VLString::UUIDString();
    QVariantMap stored = folderNode(
        m_root->libraryObjectIdentifier(), QStringLiteral("Feeds"),
        {
            feedNode(VLString::UUIDString(), QStringLiteral("A"), QStringLiteral("a.xml")),
            folderNode(xIdentifier, QStringLiteral("X"),
                       {
                           feedNode(bIdentifier, QStringLiteral("B"), QStringLiteral("b.xml")),
                           feedNode(VLString::UUIDString(), QStringLiteral("C"), QStringLiteral("c.xml")),
                       }),
            feedNode(VLString::UUIDString(), QStringLiteral("D"), QStringLiteral("d.xml")),
        });
    // Copied while the tree is still well formed. The later insertions detach stored and leave
    // this copy alone.
    const QVariantMap expected = stored;

    QVariantList items = stored.value(ItemsKey).toList();
    // The bad entries go between A and X as well as at the end: a reader that gave up at the first
    // of them would lose X, B, C and D.
    items.insert(1, QVariantMap{{VLFolderItem::FolderItemTypeKey, QStringLiteral("VLSmartFolder")}});
    items.insert(2, QStringLiteral("not a node"));
    items.append(QVariantMap{{TitleKey, QStringLiteral("no type")}});
    items.append(feedNode(QStringLiteral("../../escape"), QStringLiteral("E"), QStringLiteral("e.xml")));
    // The same feed, and a folder inside itself, a second time.
    items.append(feedNode(bIdentifier, QStringLiteral("B again"), QStringLiteral("b.xml")));
    items.append(folderNode(xIdentifier, QStringLiteral("X again"), {}));
    stored.insert(ItemsKey, items);
    // Keys the node does not have are not taken.
    stored.insert(QStringLiteral("sortOrder"), qint64(2));

    VLLogCapture log;
    m_root->setValuesFromPropertyListRepresentation(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));

    // A comparison of the whole tree, which also shows that sortOrder and the skipped nodes left
    // no trace and that the identifiers were kept.
    EXPECT_EQ(VLLibraryObject::dictionaryForPropertyListSerialization(m_root->propertyListRepresentation()),
              expected);
    // Depth first in stored order: X lies between A and D, so its B and C come before D.
    EXPECT_EQ(titles(m_root->allFeeds()), (QStringList{"A", "B", "C", "D"}));
    ASSERT_EQ(m_root->allFolders().size(), 1);
    const auto x = m_root->allFolders().first();
    EXPECT_EQ(x->parentFolder(), m_root);
    EXPECT_TRUE(x->isExpanded());
    EXPECT_TRUE(QFileInfo(feedsPath() + QStringLiteral("/X")).isDir());
    EXPECT_EQ(m_root->feedWithIdentifier(bIdentifier)->parentFolder(), x);
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping feed with malformed identifier: ../../escape")));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping a second node with identifier ") + bIdentifier));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping a second node with identifier ") + xIdentifier));
}

TEST_F(VLFolderTreeTest, QueriesFollowTheTree)
{
    // Feed A, folder X (feeds B and C, folder Y), feed D; folder Z beside.
    const auto a = addFeed(*m_root);
    const auto x = addFolder(*m_root, QStringLiteral("X"));
    const auto b = addFeed(*x);
    const auto c = addFeed(*x);
    const auto y = addFolder(*x, QStringLiteral("Y"));
    const auto d = addFeed(*m_root);
    const auto z = addFolder(*m_root, QStringLiteral("Z"));

    EXPECT_EQ(m_root->allFeeds(), (QList<std::shared_ptr<VLFeed>>{a, b, c, d}));
    EXPECT_EQ(m_root->allFolders(), (QList<std::shared_ptr<VLFolder>>{x, y, z}));
    EXPECT_EQ(m_root->folderWithIdentifier(y->libraryObjectIdentifier()), y);
    EXPECT_EQ(m_root->feedWithIdentifier(c->libraryObjectIdentifier()), c);
    // A search covers what lies below the folder and not the folder itself, while
    // containsSubfolder further down does count the folder as its own subfolder.
    EXPECT_FALSE(m_root->folderWithIdentifier(m_root->libraryObjectIdentifier()));
    EXPECT_FALSE(m_root->feedWithIdentifier(x->libraryObjectIdentifier()));

    EXPECT_TRUE(m_root->containsSubfolder(*m_root));
    EXPECT_TRUE(m_root->containsSubfolder(*y));
    EXPECT_FALSE(x->containsSubfolder(*z));
    EXPECT_FALSE(y->containsSubfolder(*x));
}

TEST_F(VLFolderTreeTest, RenameAndMoveAreUndoableOnDiskAndWrittenWithExactlyTheNodeKeys)
{
    const auto a = addFolder(*m_root, QStringLiteral("A"));
    const auto b = addFolder(*m_root, QStringLiteral("B"));
    const auto x = addFeedWithFile(*a, QStringLiteral("x.xml"));
    const auto unnamed = VLLibraryObject::create<VLFolder>();
    m_root->addFolder(unnamed);
    undoManager().removeAllActions();

    // Where A is called and which folder holds X, as the tree and the disk both tell it.
    const auto expectState = [&](const QString &aName, const std::shared_ptr<VLFolder> &holder) {
        SCOPED_TRACE(aName.toStdString() + (holder == a ? " holding X" : ", B holding X"));
        // The folder that should not hold the feed. Checking it as well catches a feed that is
        // listed, or has its file, in both places.
        const std::shared_ptr<VLFolder> other = holder == b ? a : b;
        EXPECT_EQ(a->name(), aName);
        EXPECT_TRUE(QFileInfo(feedsPath() + u'/' + aName).isDir());
        EXPECT_EQ(x->parentFolder(), holder);
        EXPECT_TRUE(holder->items().contains(x));
        EXPECT_FALSE(other->items().contains(x));
        EXPECT_TRUE(QFileInfo(holder->pathOfItemNamed(QStringLiteral("x.xml"))).isFile());
        EXPECT_FALSE(QFileInfo::exists(other->pathOfItemNamed(QStringLiteral("x.xml"))));
    };

    asOneStep([&] { a->setName(QStringLiteral("A renamed")); });
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Rename Folder"));
    EXPECT_FALSE(QFileInfo::exists(feedsPath() + QStringLiteral("/A")));
    // The move consists of two calls in one group. The first undo() therefore brings X back to A
    // in full, and the second gives A its old name; the two redo() calls repeat the rename and
    // then the move.
    asOneStep([&] {
        a->removeFeed(x);
        b->addFeed(x);
    });
    expectState(QStringLiteral("A renamed"), b);

    undoManager().undo();
    expectState(QStringLiteral("A renamed"), a);
    undoManager().undo();
    expectState(QStringLiteral("A"), a);
    EXPECT_FALSE(QFileInfo::exists(feedsPath() + QStringLiteral("/A renamed")));
    undoManager().redo();
    undoManager().redo();
    expectState(QStringLiteral("A renamed"), b);

    ASSERT_TRUE(m_library->saveInLibrary(nullptr));
    // Read by Python and not by the library's own reader, so an error that writing and reading
    // share cannot hide.
    const QJsonObject root = VLTest::readPropertyListWithPython(dataFilePath())["rootFolder"].toObject();
    // QJsonObject::keys() returns the keys sorted, so these lists have to stay in alphabetical
    // order. They are compared as a whole: a key newly stored in a node breaks the test until it
    // is added here.
    const QStringList folderKeys{"folderItemType",          "isExpanded", "items", "libraryObjectAppVersion",
                                 "libraryObjectIdentifier", "name"};
    const QStringList feedKeys{
        "descriptionText",         "filename", "folderItemType", "identifier", "libraryObjectAppVersion",
        "libraryObjectIdentifier", "link",     "title"};
    const std::function<void(const QJsonObject &)> expectKeys = [&](const QJsonObject &node) {
        EXPECT_EQ(node["libraryObjectAppVersion"].toInt(), 372);
        if (node["folderItemType"] == FeedType) {
            EXPECT_EQ(node.keys(), feedKeys);
            return;
        }
        EXPECT_EQ(node["folderItemType"], FolderType);
        EXPECT_EQ(node.keys(), folderKeys);
        EXPECT_TRUE(node["isExpanded"].isBool());
        for (const QJsonValue &item : node["items"].toArray())
            expectKeys(item.toObject());
    };
    expectKeys(root);

    const QJsonArray items = root["items"].toArray();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(root["name"], QStringLiteral("Feeds"));
    EXPECT_EQ(items[0].toObject()["name"], QStringLiteral("A renamed"));
    EXPECT_TRUE(items[0].toObject()["items"].toArray().isEmpty());
    EXPECT_EQ(items[2].toObject()["name"], QStringLiteral("$VLNULL$"));
    const QJsonObject feed = items[1].toObject()["items"].toArray().first().toObject();
    EXPECT_EQ(feed["libraryObjectIdentifier"], x->libraryObjectIdentifier());
    EXPECT_EQ(feed["identifier"], x->identifier());
    EXPECT_EQ(feed["filename"], QStringLiteral("x.xml"));
    EXPECT_EQ(feed["title"], QStringLiteral("$VLNULL$"));
}

TEST_F(VLFolderTreeTest, FailedNamingsLogAndStillNotify)
{
    struct Case
    {
        const char *what;
        std::function<std::shared_ptr<VLFolder>()> prepare;
        QString newName;
        QString expectedName;
        QString logStart;
    };
    const Case cases[] = {
        {"rename onto a taken name",
         [&] {
             const auto folder = addFolder(*m_root, QStringLiteral("Podcasts"));
             // The directory exists on disk only and is no node of the tree, so the refusal has to
             // come from the disk.
             EXPECT_TRUE(QDir().mkdir(feedsPath() + QStringLiteral("/Taken")));
             return folder;
         },
         QStringLiteral("Taken"), QStringLiteral("Podcasts"),
         QStringLiteral("An error occurred moving folder from path %1/Podcasts to path %1/Taken: ")
             .arg(feedsPath())},
        {"first naming under a missing parent",
         [&] {
             // Removing the parent's directory behind the tree's back leaves no place for the
             // child's. A refused rename keeps the old name, but here there is none to keep, so
             // the new name stays although no directory was made.
             const auto parent = addFolder(*m_root, QStringLiteral("Gone"));
             EXPECT_TRUE(QDir(parent->absoluteFilename()).removeRecursively());
             const auto folder = VLLibraryObject::create<VLFolder>();
             parent->addFolder(folder);
             undoManager().removeAllActions();
             return folder;
         },
         QStringLiteral("Child"), QStringLiteral("Child"),
         QStringLiteral("An error occurred creating folder at path %1/Gone/Child: ").arg(feedsPath())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = c.prepare();
        int notifications = 0;
        // The observer is limited to this folder, so naming another one is not counted. It holds a
        // reference to notifications and has to be removed before that variable goes out of scope.
        const auto token = VLNotificationCenter::defaultCenter().addObserver(
            VLFolderNameDidChangeNotification, folder.get(),
            [&](const VLNotification &) { ++notifications; });
        VLLogCapture log;
        folder->setName(c.newName);
        VLNotificationCenter::defaultCenter().removeObserver(token);

        EXPECT_EQ(folder->name(), c.expectedName);
        EXPECT_EQ(notifications, 1);
        // prepare emptied the undo stack, so this name can only come from the setName that the
        // disk refused.
        EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Rename Folder"));
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith(c.logStart)) << log.lines().first().toStdString();
    }
}

TEST_F(VLFolderTreeTest, NamingThatChangesNothingIsNotAChange)
{
    const auto folder = addFolder(*m_root, QStringLiteral("Shows"));
    int notifications = 0;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLFolderNameDidChangeNotification, folder.get(), [&](const VLNotification &) { ++notifications; });
    // The present name, a null string and an empty one are ignored alike, with no notification and
    // no undo step.
    folder->setName(QStringLiteral("Shows"));
    folder->setName(QString());
    folder->setName(QStringLiteral(""));
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(undoManager().canUndo());

    const auto unnamed = VLLibraryObject::create<VLFolder>();
    folder->addFolder(unnamed);
    // A folder without a name still has a path, made with Untitled, and then answers that as its
    // name.
    EXPECT_EQ(unnamed->absoluteFilename(), feedsPath() + QStringLiteral("/Shows/Untitled"));
    EXPECT_EQ(unnamed->name(), QStringLiteral("Untitled"));
}

TEST_F(VLFolderTreeTest, AMoveOntoATakenNameKeepsTheParent)
{
    const auto a = addFolder(*m_root, QStringLiteral("A"));
    const auto b = addFolder(*m_root, QStringLiteral("B"));
    const auto feed = addFeedWithFile(*a, QStringLiteral("x.xml"));
    // Both names are taken in B on disk, by a directory and a file that the tree does not know.
    // The moves are refused there, and the nodes stay with their old parents, in step with the
    // disk.
    ASSERT_TRUE(QDir().mkdir(b->pathOfItemNamed(QStringLiteral("A"))));
    QFile taken(b->pathOfItemNamed(QStringLiteral("x.xml")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    VLLogCapture log;
    b->addFolder(a);
    b->addFeed(feed);
    EXPECT_EQ(a->parentFolder(), m_root);
    EXPECT_EQ(feed->parentFolder(), a);
    EXPECT_TRUE(QFileInfo(a->pathOfItemNamed(QStringLiteral("x.xml"))).isFile());
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith(
        QStringLiteral("An error occurred moving the folder from %1/A to %1/B/A: ").arg(feedsPath())));
    EXPECT_TRUE(lines.at(1).startsWith(
        QStringLiteral("An error occurred moving the feed from %1/A/x.xml to %1/B/x.xml: ")
            .arg(feedsPath())));
}

TEST_F(VLFolderTreeTest, HostileNamesAndIdentifiersStayInsideTheTree)
{
    // A directory outside the library that synced data links into the tree.
    const QString outside = VLTest::makeTemporaryFolder();
    ASSERT_TRUE(QFile::link(outside, feedsPath() + QStringLiteral("/Linked")));
    const QString parentOfLibrary = QFileInfo(m_folder).path();
    const QStringList parentBefore = QDir(parentOfLibrary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList before = entriesBelow(m_folder);

    // These are different ways for a name to leave its folder: going up, naming the folder itself,
    // holding a separator or an absolute path, and a null character, at which a C string would end
    // and leave just "nul".
    const QStringList hostileNames{
        QStringLiteral(".."),         QStringLiteral("."),
        QStringLiteral("../Escaped"), QStringLiteral("a/b"),
        QStringLiteral("/tmp/abs"),   QStringLiteral("nul") + QChar(0) + QStringLiteral("x")};
    QVariantList hostileNodes;
    for (const QString &name : hostileNames)
        hostileNodes.append(folderNode(VLString::UUIDString(), name, {}));
    for (const QString &identifier : {QStringLiteral("../../Escaped"), QStringLiteral("../Feed Data/x"),
                                      VLString::UUIDString().toLower()})
        hostileNodes.append(feedNode(identifier, QStringLiteral("E"), QStringLiteral("e.xml")));
    // Inner is nested so that making its directory would write through the link.
    hostileNodes.append(folderNode(VLString::UUIDString(), QStringLiteral("Linked"),
                                   {folderNode(VLString::UUIDString(), QStringLiteral("Inner"), {})}));
    const QString stolenFeed = VLString::UUIDString();
    // The identifier is well formed, so the feed is taken into the tree; only its file name points
    // out of the folder, which matters once the feed is moved.
    hostileNodes.append(feedNode(stolenFeed, QStringLiteral("S"), QStringLiteral("../../stolen.xml")));

    VLLogCapture log;
    // The root's name comes from the file too: it must not move the Feeds folder.
    m_root->setValuesFromPropertyListRepresentation(VLLibraryObject::dictionaryFromPropertyListSerialization(
        folderNode(m_root->libraryObjectIdentifier(), QStringLiteral("Outside"), hostileNodes)));
    EXPECT_EQ(m_root->name(), QStringLiteral("Feeds"));
    EXPECT_EQ(titles(m_root->allFeeds()), QStringList{"S"});

    const auto inTree = addFolder(*m_root, QStringLiteral("Inside"));
    for (const QString &name : hostileNames) {
        inTree->setName(name);
        EXPECT_EQ(inTree->name(), QStringLiteral("Inside"));
    }
    // Moving into the linked directory, and moving a feed whose stored file name leaves its folder.
    const auto linked = m_root->allFolders().at(hostileNames.size());
    // The six folders with hostile names became nodes as well and take positions 0 to 5, so Linked
    // is at 6. A change to what is read in shifts this, and the assertion then stops the test.
    ASSERT_EQ(linked->name(), QStringLiteral("Linked"));
    const auto feed = addFeedWithFile(*inTree, QStringLiteral("feed.xml"));
    linked->addFolder(inTree);
    linked->addFeed(feed);
    inTree->addFeed(m_root->feedWithIdentifier(stolenFeed));
    EXPECT_EQ(inTree->parentFolder(), m_root);
    EXPECT_EQ(feed->parentFolder(), inTree);
    EXPECT_TRUE(QFileInfo(inTree->pathOfItemNamed(QStringLiteral("feed.xml"))).isFile());

    // A save still being written leaves its temporary file beside the data file until it ends.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_EQ(QDir(parentOfLibrary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), parentBefore);
    // Entries that are new have to lie in the Feeds folder or in the library's feed data, or be
    // the data file itself; a stray file elsewhere in the library folder fails here.
    for (const QString &entry : entriesBelow(m_folder)) {
        if (before.contains(entry))
            continue;
        EXPECT_TRUE(entry.startsWith(QStringLiteral("Feeds/")) ||
                    entry.startsWith(QStringLiteral("Velmor Library.vllib/Feed Data/")) ||
                    entry == QStringLiteral("Velmor Library.vllib/Library.vllibdata"))
            << entry.toStdString();
    }
    EXPECT_FALSE(log.lines().filter(QStringLiteral("Ignoring the stored folder name Outside")).isEmpty());
}

TEST_F(VLFolderTreeTest, AddingAndRemovingNodesIsUndoable)
{
    const auto folder = VLLibraryObject::create<VLFolder>();
    const auto feed = VLLibraryObject::create<VLFeed>();
    asOneStep([&] {
        // The new folder first joins the root and then gets the feed, so undoing the group has to
        // empty both the folder and the root.
        m_root->addFolder(folder);
        folder->addFeed(feed);
    });
    EXPECT_EQ(m_root->allFeeds(), QList<std::shared_ptr<VLFeed>>{feed});
    EXPECT_EQ(feed->parentFolder(), folder);

    undoManager().undo();
    EXPECT_EQ(m_root->countOfItems(), 0);
    EXPECT_EQ(folder->countOfItems(), 0);
    undoManager().redo();
    EXPECT_EQ(m_root->allFeeds(), QList<std::shared_ptr<VLFeed>>{feed});
    EXPECT_EQ(feed->parentFolder(), folder);

    undoManager().removeAllActions();
    // The feed lies in folder and not directly in the root, and the new folder lies nowhere.
    // Removing what is no direct item does nothing and leaves no undo step.
    m_root->removeFeed(feed);
    m_root->removeFolder(VLLibraryObject::create<VLFolder>());
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLFolderTreeTest, AddFeedWritesTheLibraryFolderOnlyIntoALoadedLibrary)
{
    // A new feed is made per round, because the first one is already in the root. Its attributes
    // file is expected only when the library counts as loaded, and the order false, true ends with
    // the manager in the loaded state.
    for (const bool loaded : {false, true}) {
        const auto feed = VLLibraryObject::create<VLFeed>();
        manager().setLibraryLoaded(loaded);
        m_root->addFeed(feed);
        EXPECT_EQ(
            QFileInfo(feed->libraryFileURL().toLocalFile() + QStringLiteral("/Feed Attributes")).isFile(),
            loaded);
    }
}

// Another computer moves feed X from folder A into folder B and renames A; the sync tool brings the
// library data file and, when the parameter says so, the moves on disk before it.
class VLFolderMergeTest : public VLFolderTreeTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(VLFolderMergeTest, AnotherComputersMoveReusesTheNodesAndMovesNothingTwice)
{
    const bool syncMovedTheFiles = GetParam();
    const auto a = addFolder(*m_root, QStringLiteral("A"));
    const auto b = addFolder(*m_root, QStringLiteral("B"));
    const auto x = addFeedWithFile(*a, QStringLiteral("x.xml"));
    // Differs from the title in the prepared data, so the end of the test can tell whether the
    // node's values were taken over.
    x->setTitle(QStringLiteral("Local title"));
    const auto record = x->feedAttributes();
    ASSERT_TRUE(m_library->saveInLibrary(nullptr));
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    undoManager().removeAllActions();

    // The other computer's library data: X's node under B, A named "A2", X's node with another title.
    QVariantMap data =
        *VLLibraryObject::dictionaryFromPropertyListFileAtURL(QUrl::fromLocalFile(dataFilePath()), nullptr);
    QVariantMap root = data.value(VLLibrary::RootFolderKey).toMap();
    QVariantList rootItems = root.value(ItemsKey).toList();
    QVariantMap aNode = rootItems.at(0).toMap();
    QVariantMap bNode = rootItems.at(1).toMap();
    QVariantMap xNode = aNode.value(ItemsKey).toList().first().toMap();
    xNode.insert(TitleKey, QStringLiteral("Remote title"));
    // toMap() and toList() give copies, so an edit reaches data only when it is put back level by
    // level: X into B, A and B into root, root into data.
    aNode.insert(ItemsKey, QVariantList());
    aNode.insert(NameKey, QStringLiteral("A2"));
    bNode.insert(ItemsKey, QVariantList{xNode});
    root.insert(ItemsKey, QVariantList{aNode, bNode});
    data.insert(VLLibrary::RootFolderKey, root);
    const QString prepared = VLTest::makeTemporaryFolder() + QStringLiteral("/Library.vllibdata");
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(
        VLPropertyList::binaryData(VLLibraryObject::dictionaryForPropertyListSerialization(data), nullptr),
        prepared, nullptr));

    QStringList arguments{QStringLiteral("--child"), QStringLiteral("syncTreeChange"), prepared,
                          dataFilePath()};
    // X's file leaves A before A becomes A2; the other way round the path A/x.xml would no longer
    // exist. Without these pairs the tree has to do both moves itself.
    if (syncMovedTheFiles)
        arguments << feedsPath() + QStringLiteral("/A/x.xml") << feedsPath() + QStringLiteral("/B/x.xml")
                  << feedsPath() + QStringLiteral("/A") << feedsPath() + QStringLiteral("/A2");
    // Counting begins before the child starts, so an early update is not missed.
    const auto updates = countNotifications(VLLibraryDidUpdateNotification);
    VLLogCapture log;
    QProcess child;
    child.start(VLTest::testProgramPath(), arguments);
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    ASSERT_TRUE(VLTest::waitUntil([&] { return *updates > 0; }));

    // The pointers are compared: a, b and x are the objects from before the update, put into the
    // new arrangement, not new nodes with equal values.
    EXPECT_EQ(m_root->items(), (QList<std::shared_ptr<VLFolderItem>>{a, b}));
    EXPECT_EQ(b->items(), QList<std::shared_ptr<VLFolderItem>>{x});
    EXPECT_TRUE(a->items().isEmpty());
    EXPECT_EQ(x->parentFolder(), b);
    EXPECT_EQ(a->name(), QStringLiteral("A2"));
    // The same feed, not read again and not given the node's values.
    EXPECT_EQ(x->feedAttributes(), record);
    EXPECT_EQ(x->title(), QStringLiteral("Local title"));
    EXPECT_TRUE(QFileInfo(feedsPath() + QStringLiteral("/B/x.xml")).isFile());
    EXPECT_TRUE(QFileInfo(feedsPath() + QStringLiteral("/A2")).isDir());
    EXPECT_FALSE(QFileInfo::exists(feedsPath() + QStringLiteral("/A")));
    // A move made again after the sync tool had done it would fail and log such a line.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("An error occurred")) ||
                     line.startsWith(QStringLiteral("Error reading feed")))
            << line.toStdString();
    // The change came from another computer, so it is nothing for this user to undo.
    EXPECT_FALSE(undoManager().canUndo());
}

INSTANTIATE_TEST_SUITE_P(, VLFolderMergeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SyncMovedTheFilesFirst" : "DataFileCameFirst";
                         });

} // namespace
