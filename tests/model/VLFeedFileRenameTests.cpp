/*
 * Changes a feed's file name and checks the directory entries, the stored record and the alerts,
 * both for a plain file and for a link that leads out of the library. Most tests call
 * setFilename(), which either renames on disk and stores the name, or shows one alert and leaves
 * names and files as they were; validateFilename() is tested as the check of a name that is only
 * proposed. A VLScriptedAlerts object must exist before the rename whose alerts it collects.
 * Records are saved through the operation queue, so the stored name is read only after the queue
 * has finished.
 */
#include "VLLibraryTestFixture.h"
#include "VLScriptedAlerts.h"

#include "platform/VLPropertyList.h"

#include <QCoreApplication>

namespace {

// A feed of the folder "Shows" whose file is a plain file or a link to a file outside the library.
class VLFeedFileRenameTest : public VLLibraryTestFixture
{
protected:
    // Link targets live in a temporary folder of their own, so entries(m_outside) shows exactly
    // what a rename did beyond the library.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        m_outside = VLTest::makeTemporaryFolder();
    }

    void TearDown() override
    {
        // Handles pending events while the fixture is still set up, before the base class takes it
        // down.
        QCoreApplication::processEvents();
        VLLibraryTestFixture::TearDown();
    }

    QString showsPath(const QString &name) const { return m_shows->absoluteFilename() + u'/' + name; }
    QString outsidePath(const QString &name) const { return m_outside + u'/' + name; }

    // A loaded feed whose entry "show.xml" in Shows links to the outside file of the name.
    std::shared_ptr<VLFeed> linkedFeed(const QString &targetName)
    {
        writeFile(outsidePath(targetName), MinimalChannelFile);
        // The link's name is fixed and QFile::link() fails when the entry exists, so this helper
        // can be used once per Shows folder.
        EXPECT_TRUE(QFile::link(outsidePath(targetName), showsPath(QStringLiteral("show.xml"))));
        auto feed = VLLibraryObject::create<VLFeed>();
        // The name is set while the feed is in no folder, so it only points the feed at the
        // existing link. Once the feed is in m_shows, the same call renames.
        feed->setFilename(QStringLiteral("show.xml"));
        m_shows->addFeed(feed);
        EXPECT_TRUE(feed->loadData(nullptr));
        undoManager().removeAllActions();
        return feed;
    }

    // The file name as the record's file holds it, read by plistlib.
    static QString storedFilename(const VLFeed &feed)
    {
        // Without this wait the file could still hold the name from before the rename.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        return VLTest::readPropertyListWithPython(feed.feedAttributes()->libraryFileURL().toLocalFile())
            .value(QStringLiteral("filename"))
            .toString();
    }

    static QStringList entries(const QString &folder)
    {
        // QDir::System is needed to list links whose target is missing; the dangling link would
        // otherwise be invisible to these checks.
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
    QString m_outside;
};

TEST_F(VLFeedFileRenameTest, RenamingMovesThePlainFileAndStoresTheName)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    const VLScriptedAlerts alerts;
    int filenameChanges = 0;
    // Counts one key only, as a rename may report other derived values too. The comparison adds 1
    // for absoluteFilename and 0 for any other key.
    feed->feedAttributes()->addDerivedValueObserver(
        [&](const QString &key) { filenameChanges += key == u"absoluteFilename"; });

    feed->setFilename(QStringLiteral("renamed.xml"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(entries(m_shows->absoluteFilename()), QStringList{QStringLiteral("renamed.xml")});
    EXPECT_EQ(feed->absoluteFilename(), showsPath(QStringLiteral("renamed.xml")));
    EXPECT_EQ(storedFilename(*feed), QStringLiteral("renamed.xml"));
    EXPECT_EQ(filenameChanges, 1);
    // A rename acts on the disk at once and is not offered for undo.
    EXPECT_FALSE(undoManager().canUndo());

    // Only the letter case changes: the feed's own file is no other entry.
    feed->setFilename(QStringLiteral("Renamed.xml"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // The listed spelling is compared because a mere existence check proves nothing on a file
    // system that ignores case: "Renamed.xml" would be found there even if the file were still
    // called "renamed.xml".
    EXPECT_EQ(entries(m_shows->absoluteFilename()), QStringList{QStringLiteral("Renamed.xml")});
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), MinimalChannelFile);
}

TEST_F(VLFeedFileRenameTest, ALinkAndTheFeedFileItLeadsToAreRenamedEachInItsDirectory)
{
    const auto feed = linkedFeed(QStringLiteral("original.xml"));
    const VLScriptedAlerts alerts;

    feed->setFilename(QStringLiteral("episode-list.xml"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(entries(m_shows->absoluteFilename()), QStringList{QStringLiteral("episode-list.xml")});
    EXPECT_EQ(entries(m_outside), QStringList{QStringLiteral("episode-list.xml")});
    EXPECT_TRUE(feed->isAlias());
    // For a link, absoluteFilename() gives the path of the target, while the record stores just
    // the bare name, which link and target now share.
    EXPECT_EQ(feed->absoluteFilename(), outsidePath(QStringLiteral("episode-list.xml")));
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), MinimalChannelFile);
    EXPECT_EQ(storedFilename(*feed), QStringLiteral("episode-list.xml"));

    // A target that has the name already stays where it is: only the link moves.
    writeFile(outsidePath(QStringLiteral("already.xml")), MinimalChannelFile);
    ASSERT_TRUE(
        QFile::link(outsidePath(QStringLiteral("already.xml")), showsPath(QStringLiteral("alias.xml"))));
    auto second = VLLibraryObject::create<VLFeed>();
    second->setFilename(QStringLiteral("alias.xml"));
    m_shows->addFeed(second);
    ASSERT_TRUE(second->loadData(nullptr));
    // Here the target's name is already the wanted one. Treating that file as a clash with itself
    // would refuse the rename.
    second->setFilename(QStringLiteral("already.xml"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(entries(m_outside),
              (QStringList{QStringLiteral("already.xml"), QStringLiteral("episode-list.xml")}));
    EXPECT_EQ(entries(m_shows->absoluteFilename()),
              (QStringList{QStringLiteral("already.xml"), QStringLiteral("episode-list.xml")}));
    EXPECT_EQ(second->absoluteFilename(), outsidePath(QStringLiteral("already.xml")));
}

// When the link leads to nothing or to a directory, there is no feed file to rename along with it.
// Only the entry in Shows changes, and no alert appears.
TEST_F(VLFeedFileRenameTest, ALinkToSomethingElseThanTheFeedFileIsRenamedAlone)
{
    struct Case
    {
        const char *name;
        // Called when the link is made; creates the target if the case needs one and returns its
        // path.
        std::function<QString()> makeTarget;
    };
    const QList<Case> cases = {
        {"dangling", [this] { return outsidePath(QStringLiteral("gone.xml")); }},
        {"a directory",
         [this] {
             QDir().mkpath(outsidePath(QStringLiteral("folder")));
             return outsidePath(QStringLiteral("folder"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = showsPath(QStringLiteral("odd.xml"));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.makeTarget(), link));
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(QStringLiteral("odd.xml"));
        m_shows->addFeed(feed);
        // Taken after makeTarget(), so a directory created for the case is part of the expected
        // state.
        const QStringList outsideBefore = entries(m_outside);
        const VLScriptedAlerts alerts;

        feed->setFilename(QStringLiteral("renamed.xml"));
        EXPECT_TRUE(alerts.alerts.isEmpty());
        EXPECT_EQ(feed->filename(), QStringLiteral("renamed.xml"));
        // isSymLink() looks at the entry itself. exists() would follow the link and be false in
        // the dangling case.
        EXPECT_TRUE(QFileInfo(showsPath(QStringLiteral("renamed.xml"))).isSymLink());
        EXPECT_EQ(entries(m_outside), outsideBefore);
        // Both cases rename to renamed.xml, so the entry has to go before the next pass; otherwise
        // that rename would meet an existing file. The feed that used it leaves the folder as
        // well.
        QFile::remove(showsPath(QStringLiteral("renamed.xml")));
        m_shows->removeObjectFromItemsAtIndex(m_shows->items().indexOf(feed));
    }
}

TEST_F(VLFeedFileRenameTest, ARefusedNameShowsTheAlertAndKeepsEverything)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    writeFile(showsPath(QStringLiteral("Other.xml")), "other");
    writeFile(showsPath(QStringLiteral("caf\u00e9.xml")), "composed");
    const QStringList before = entries(m_shows->absoluteFilename());
    struct Case
    {
        QString name;
        // Only the beginning is compared, because what follows depends on the error behind it or,
        // in the last case, contains a null character.
        QString informativeStart;
    };
    const QString renameFailed = QStringLiteral("An error occurred when trying to rename the file: ");
    // The first three names clash with existing files although only the first is spelled
    // identically: "other.xml" differs in letter case, and "cafe" plus U+0301 is the decomposed
    // form of the name written above with U+00E9. The remaining names are refused for their form,
    // before any file matters: a slash, the two dot names, an empty name and an embedded null
    // character.
    const QList<Case> cases = {
        {QStringLiteral("Other.xml"), renameFailed},
        {QStringLiteral("other.xml"), renameFailed},
        {QStringLiteral("cafe\u0301.xml"), renameFailed},
        {QStringLiteral("a/b.xml"), QStringLiteral("\"a/b.xml\" is not a valid file name.")},
        {QStringLiteral(".."), QStringLiteral("\"..\" is not a valid file name.")},
        {QStringLiteral("."), QStringLiteral("\".\" is not a valid file name.")},
        {QString(), QStringLiteral("\"\" is not a valid file name.")},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("\"a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A new collector for each name, so that exactly one alert is counted per refusal.
        const VLScriptedAlerts alerts;
        feed->setFilename(c.name);
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts.first().messageText,
                  QStringLiteral("Cannot rename feed to \"%1\"").arg(c.name));
        EXPECT_TRUE(alerts.alerts.first().informativeText.startsWith(c.informativeStart))
            << alerts.alerts.first().informativeText.toStdString();
        EXPECT_EQ(feed->filename(), QStringLiteral("show.xml"));
        EXPECT_EQ(entries(m_shows->absoluteFilename()), before);
    }
    // Checked on disk too: a refused name must not reach the saved record either.
    EXPECT_EQ(storedFilename(*feed), QStringLiteral("show.xml"));
}

TEST_F(VLFeedFileRenameTest, WhenTheTargetCannotMoveTheLinkGoesBack)
{
    const auto feed = linkedFeed(QStringLiteral("original.xml"));
    // Shows has no file of the new name, so the link itself could be renamed. The obstacle is
    // outside, where "Taken.xml" differs from "taken.xml" in letter case only; a link that has
    // already moved must therefore be moved back.
    writeFile(outsidePath(QStringLiteral("Taken.xml")), "someone else's");
    const VLScriptedAlerts alerts;

    feed->setFilename(QStringLiteral("taken.xml"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Cannot rename feed to \"taken.xml\""));
    // The alert names the target that could not be moved, not the link in Shows.
    EXPECT_TRUE(alerts.alerts.first().informativeText.contains(outsidePath(QStringLiteral("original.xml"))));
    EXPECT_EQ(feed->filename(), QStringLiteral("show.xml"));
    EXPECT_EQ(entries(m_shows->absoluteFilename()), QStringList{QStringLiteral("show.xml")});
    EXPECT_EQ(feed->absoluteFilename(), outsidePath(QStringLiteral("original.xml")));
    EXPECT_EQ(fileBytes(outsidePath(QStringLiteral("Taken.xml"))), "someone else's");
}

TEST_F(VLFeedFileRenameTest, ARecordReadWithTheNameAnotherComputerGaveStoresItQuietly)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    // A save still in the queue could overwrite the record that is changed by hand below.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    // Sync has moved the file and brings the record that names it.
    ASSERT_TRUE(
        QFile::rename(showsPath(QStringLiteral("show.xml")), showsPath(QStringLiteral("synced.xml"))));
    const QString recordPath = feed->feedAttributes()->libraryFileURL().toLocalFile();
    VLError error;
    QVariantMap record = VLPropertyList::propertyListFromFile(recordPath, &error).toMap();
    ASSERT_FALSE(record.isEmpty()) << error.toString().toStdString();
    record.insert(QStringLiteral("filename"), QStringLiteral("synced.xml"));
    ASSERT_TRUE(
        VLPropertyList::writeDataAtomically(VLPropertyList::binaryData(record, &error), recordPath, &error))
        << error.toString().toStdString();
    const VLScriptedAlerts alerts;

    // At this point show.xml no longer exists, so treating the new name as a rename request would
    // fail and show an alert. Reading has to take the name over as it is and leave the file alone.
    EXPECT_TRUE(feed->readFromURL(feed->libraryFileURL(), &error)) << error.toString().toStdString();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(feed->filename(), QStringLiteral("synced.xml"));
    EXPECT_EQ(entries(m_shows->absoluteFilename()), QStringList{QStringLiteral("synced.xml")});
}

TEST_F(VLFeedFileRenameTest, ProposedNamesAreCheckedAgainstBothDirectories)
{
    // Link and target are both called show.xml, so that name and its variants in letter case
    // belong to the feed in both directories and stay allowed.
    const auto feed = linkedFeed(QStringLiteral("show.xml"));
    writeFile(showsPath(QStringLiteral("Other.xml")), "other");
    writeFile(outsidePath(QStringLiteral("outside.xml")), "outside");
    writeFile(showsPath(QStringLiteral("caf\u00e9.xml")), "composed");
    const QString showsFolder = m_shows->absoluteFilename();
    struct Case
    {
        QString name;
        bool valid;
        // Empty for valid names and for names refused because of their form; the description is
        // compared only when a directory is given.
        QString existingIn; // the directory named by the error
    };
    const QList<Case> cases = {
        {QStringLiteral("show.xml"), true, {}},
        {QStringLiteral("Show.xml"), true, {}},
        {QStringLiteral("free.xml"), true, {}},
        {QStringLiteral("Other.xml"), false, showsFolder},
        {QStringLiteral("OTHER.XML"), false, showsFolder},
        {QStringLiteral("cafe\u0301.xml"), false, showsFolder},
        {QStringLiteral("outside.xml"), false, m_outside},
        {QString(), false, {}},
        {QStringLiteral(".."), false, {}},
        {QStringLiteral("a/b.xml"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        VLError error;
        EXPECT_EQ(feed->feedAttributes()->validateFilename(c.name, &error), c.valid);
        if (c.valid)
            continue;
        EXPECT_EQ(error.domain(), QStringLiteral("Feed"));
        // A clash and a malformed name share this code, so only the description tells them apart.
        EXPECT_EQ(error.code(), 20001);
        if (!c.existingIn.isEmpty()) {
            EXPECT_EQ(error.localizedDescription(),
                      QStringLiteral("A file with that name already exists in \"%1\".").arg(c.existingIn));
        }
    }
    // The error pointer is optional for a caller who wants just the verdict.
    EXPECT_TRUE(feed->feedAttributes()->validateFilename(QStringLiteral("free.xml"), nullptr));
}

} // namespace
