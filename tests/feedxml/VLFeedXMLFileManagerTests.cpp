#include "../model/VLLibraryTestFixture.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLFeedXMLReader.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray ChannelFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<rss version=\"2.0\"><channel><title>Morning</title>"
                               "<link>https://example.com/</link></channel></rss>\n";

class VLFeedXMLFileManagerTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_root = installNewLibrary(true)->rootFolder();
        m_directory = m_root->absoluteFilename();
        ASSERT_TRUE(QDir().mkpath(m_directory));
    }

    // A feed placed in the root folder with its file holding the contents; its automatic dates are off.
    std::shared_ptr<VLFeed> placedFeed(const QString &filename, const QByteArray &contents)
    {
        writeFile(m_directory + u'/' + filename, contents);
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(filename);
        m_root->addFeed(feed);
        feed->feedAttributes()->setAutoUpdatePubDate(false);
        feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
        undoManager().removeAllActions();
        return feed;
    }

    static void writeFile(const QString &path, const QByteArray &contents)
    {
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
    EXPECT_EQ(feed->lastDateXMLFileChanged(), QFileInfo(feed->absoluteFilename()).lastModified().toUTC());
    // Reading set the fields through the setters, yet wrote nothing and left no undo step.
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), ChannelFile);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLFeedXMLFileManagerTest, AFileThatCannotBeReadIsLoggedAndLeavesTheFeedUnloaded)
{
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
        EXPECT_EQ(QFileInfo::exists(feed->absoluteFilename()), !c.contents.isNull());
        if (!c.contents.isNull()) {
            EXPECT_EQ(fileBytes(feed->absoluteFilename()), c.contents);
        }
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

    manager->setSuspendSaveOperations(true);
    feed->setTitle(QStringLiteral("Suspended"));
    EXPECT_EQ(fileBytes(path), ChannelFile);
    manager->setSuspendSaveOperations(false);

    // The automatic date is set by the writer through the feed's setter, which starts no second write.
    feed->feedAttributes()->setAutoUpdatePubDate(true);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(manager->saveFeed(nullptr));
    EXPECT_FALSE(manager->suspendSaveOperations());
    EXPECT_GE(feed->lastDateXMLFileChanged(), before);
    EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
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
    observe(VLFeedDidSaveNotification,
            [&saves, &feed](const VLNotification &n) { saves += n.object == feed.get(); });
    // A directory where the file should be cannot be replaced.
    ASSERT_TRUE(QFile::remove(feed->absoluteFilename()));
    ASSERT_TRUE(QDir().mkpath(feed->absoluteFilename()));

    VLError error;
    EXPECT_FALSE(feed->feedXMLFileManager()->saveFeed(&error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(feed->feedXMLFileManager()->suspendSaveOperations());
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(saves, 0);
}

TEST_F(VLFeedXMLFileManagerTest, OneDidSaveNotificationPerFeedAndTurn)
{
    const auto morning = placedFeed(QStringLiteral("morning.xml"), ChannelFile);
    const auto evening = placedFeed(QStringLiteral("evening.xml"), ChannelFile);
    ASSERT_TRUE(morning->loadData(nullptr));
    ASSERT_TRUE(evening->loadData(nullptr));
    QList<const void *> senders;
    observe(VLFeedDidSaveNotification, [&](const VLNotification &n) {
        if (n.object == morning.get() || n.object == evening.get())
            senders.append(n.object);
    });

    // Two writes of one feed and one of another in the same turn.
    morning->setTitle(QStringLiteral("Title"));
    morning->setLink(QUrl(QStringLiteral("https://example.com/morning")));
    evening->setTitle(QStringLiteral("Evening"));
    EXPECT_EQ(VLFeed::initWithData(fileBytes(morning->absoluteFilename()), nullptr)->link(),
              QUrl(QStringLiteral("https://example.com/morning")));
    EXPECT_TRUE(senders.isEmpty());
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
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
    const std::weak_ptr<VLFeed> watched = feed;
    m_root->removeFeed(feed);
    undoManager().removeAllActions();
    feed.reset();

    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(announcedTitle, QStringLiteral("Last words"));
    EXPECT_TRUE(watched.expired());
}

} // namespace
