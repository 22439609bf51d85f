/*
 * Exercises the XML property list of feeds that the library manager keeps in the application
 * support folder for the share extension: when it is written, what it holds, and what a save does
 * when its path is blocked. The file lies outside the test's temporary package, so the fixture
 * deletes it before and after each test; a file found there was written by the step under test.
 * Each test first loads the package through the manager, then saves and inspects the path.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLApplicationInfo.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"

#include <QJsonArray>

namespace {

class VLLibrarySharedInfoTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // Answers each alert with 0 at once, so that no test waits for a user; TearDown puts the
        // previous presenter back.
        m_previousAlertPresenter = VLAlert::setPresenter([](const VLAlert &) { return 0; });
        m_infoPath = manager().shareExtensionInfoFileURL().toLocalFile();
        QFile::remove(m_infoPath);
    }

    void TearDown() override
    {
        VLAlert::setPresenter(m_previousAlertPresenter);
        // One test leaves a folder at this path. QFile::remove takes away a file and
        // removeRecursively a folder, so both are needed to cover either outcome.
        QFile::remove(m_infoPath);
        QDir(m_infoPath).removeRecursively();
        VLLibraryTestFixture::TearDown();
    }

    bool load()
    {
        VLError error;
        const bool loaded = manager().loadLibrary(QUrl::fromLocalFile(packagePath()), &error);
        EXPECT_TRUE(loaded) << error.toString().toStdString();
        return loaded;
    }

    QString m_infoPath;
    VLAlert::Presenter m_previousAlertPresenter;
};

} // namespace

TEST_F(VLLibrarySharedInfoTest, TheFeedListIsAnXMLListOfEveryFeedWrittenAfterLoadAndSaveButNotAFullSaveAlone)
{
    ASSERT_TRUE(load());
    EXPECT_TRUE(QFileInfo::exists(m_infoPath));
    EXPECT_EQ(QFileInfo(m_infoPath).path(), VLApplicationInfo::applicationSupportFolder());

    const auto library = manager().library();
    const auto shows = makeFolder(*library, QStringLiteral("Shows"));
    const auto show = placedFeed(*shows, QStringLiteral("show.xml"), MinimalChannelFile);
    // A feed whose file is missing cannot load: it is listed under the name it answers.
    const auto missing = addFeed(*library->rootFolder());
    missing->setFilename(QStringLiteral("missing.xml"));

    // Loading has already written the list. Without this removal the check after saveFullLibrary
    // would find that earlier file.
    QFile::remove(m_infoPath);
    VLError error;
    ASSERT_TRUE(manager().saveFullLibrary(&error));
    EXPECT_FALSE(QFileInfo::exists(m_infoPath));

    ASSERT_TRUE(manager().saveLibrary(&error));
    EXPECT_TRUE(fileBytes(m_infoPath).startsWith("<?xml"));
    const QJsonObject list = VLTest::readPropertyListWithPython(m_infoPath);
    EXPECT_EQ(list.keys(), QStringList{QStringLiteral("All Feeds")});
    const QJsonArray feeds = list.value(QStringLiteral("All Feeds")).toArray();
    ASSERT_EQ(feeds.size(), 2);
    // In the order the tree's allFeeds answers.
    const auto allFeeds = library->rootFolder()->allFeeds();
    for (int i = 0; i < feeds.size(); ++i) {
        const QJsonObject entry = feeds.at(i).toObject();
        EXPECT_EQ(entry.keys(), (QStringList{QStringLiteral("identifier"), QStringLiteral("name")}));
        EXPECT_EQ(entry.value(QStringLiteral("identifier")).toString(), allFeeds.at(i)->libraryObjectIdentifier());
        // The loaded feed is listed by its channel title, "Show", not by its file name show.xml.
        EXPECT_EQ(entry.value(QStringLiteral("name")).toString(),
                  allFeeds.at(i) == show ? QStringLiteral("Show") : QStringLiteral("Untitled Feed"));
    }
}

TEST_F(VLLibrarySharedInfoTest, AFeedListThatCannotBeWrittenIsOnlyLogged)
{
    ASSERT_TRUE(load());
    // A folder where the file would go: the atomic write cannot replace it, even for root.
    QFile::remove(m_infoPath);
    ASSERT_TRUE(QDir().mkpath(m_infoPath + QStringLiteral("/in the way")));
    VLLogCapture log;
    VLError error;
    EXPECT_TRUE(manager().saveLibrary(&error)) << error.toString().toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("Couldn't save plist data for share extension: ")).size(), 1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(m_infoPath).isDir());
}
