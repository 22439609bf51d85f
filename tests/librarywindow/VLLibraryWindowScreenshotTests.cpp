/*
 * Builds a library of nested folders and feeds in different states, shows the library window over
 * it and saves a picture as a PNG. The helpers at the top write the feed XML, and the fixture adds
 * subfolders and a publish job that stays queued while the picture is taken. That job depends on
 * an operation spinning on a shared flag, so TearDown must cancel the jobs and lower the flag
 * before the library is taken down.
 */
#include "VLLibraryWindowTestFixture.h"

#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishManager.h"
#include "servers/VLFileServer.h"

#include <QDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Both values go in with one arg() call, so a percent sign in the title is not taken for a
// placeholder. Nothing is escaped: tags in a title become real XML elements.
QByteArray channel(const QString &title, const QString &items = {})
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>%1</title><link>https://example.com/</link>
<description>About %1</description>%2</channel></rss>
)")
        .arg(title, items)
        .toUtf8();
}

// The title doubles as the guid, so titles should differ within a feed. Without a valid date the
// item has no pubDate element.
QString item(const QString &title, const QDateTime &pubDate = {})
{
    const QString date = pubDate.isValid()
                             ? QStringLiteral("<pubDate>%1</pubDate>").arg(pubDate.toString(Qt::RFC2822Date))
                             : QString();
    return QStringLiteral("<item><title>%1</title><guid>%1</guid>%2</item>").arg(title, date);
}

class VLLibraryWindowScreenshotTest : public VLLibraryWindowTestFixture
{
protected:
    void TearDown() override
    {
        VLPublishManager &publishManager = VLPublishManager::sharedManager();
        // Jobs are cancelled while the queue is still held. Lowering the flag first could let the
        // waiting job start publishing.
        for (const auto &job : publishManager.jobs())
            publishManager.cancelJobsForFeed(job->feed());
        // Null when the test stopped before it queued a job.
        if (m_queueHeld)
            *m_queueHeld = false;
        EXPECT_TRUE(VLTest::waitUntil([&] { return publishManager.jobs().isEmpty(); }, 20s));
        VLLibraryWindowTestFixture::TearDown();
    }

    std::shared_ptr<VLFolder> subfolder(VLFolder &parent, const QString &name)
    {
        auto folder = VLLibraryObject::create<VLFolder>();
        parent.addFolder(folder);
        folder->setName(name);
        folder->setIsExpanded(true);
        return folder;
    }

    // A job that waits behind one the publishing queue never finishes until the test ends.
    void queuePublishJob(const std::shared_ptr<VLFeed> &feed)
    {
        // The operation holds its own reference to the flag, so the flag outlives the fixture if
        // the loop is still running. It is raised before the operation is added, or the loop could
        // end at once.
        m_queueHeld = std::make_shared<std::atomic<bool>>(true);
        VLPublishManager::sharedManager().operationQueue().addOperation([held = m_queueHeld] {
            while (*held)
                std::this_thread::sleep_for(2ms);
        });
        VLPublishManager::sharedManager().addJob(VLPublishJob::publishJobWithFeed(feed));
    }

    std::shared_ptr<std::atomic<bool>> m_queueHeld;
};

} // namespace

// Not a check of its own: the picture of the window on a library of nested folders and feeds in every
// state, for a person to look at.
TEST_F(VLLibraryWindowScreenshotTest, SavesThePictureOfTheWindow)
{
    const QDateTime tomorrow = QDateTime::currentDateTimeUtc().addDays(1);
    auto site = VLFileServer::fileServer();
    site->setName(QStringLiteral("Site"));
    site->setPath(VLTest::makeTemporaryFolder());
    m_library->insertObjectInServersAtIndex(site, m_library->countOfServers());

    m_folder->setIsExpanded(true);
    // One item lies ahead and one behind: Episode 12 is dated tomorrow, Episode 11 seven days
    // earlier, which is six days ago.
    const auto weekly = placedFeed(
        *m_folder, QStringLiteral("weekly.xml"),
        channel(QStringLiteral("Weekly Show"), item(QStringLiteral("Episode 12"), tomorrow) +
                                                   item(QStringLiteral("Episode 11"), tomorrow.addDays(-7))));
    weekly->feedAttributes()->setServer(site);
    weekly->feedAttributes()->setPublishFutureItemsAction(2);
    const auto archive = subfolder(*m_folder, QStringLiteral("Archive"));
    const auto missing =
        placedFeed(*archive, QStringLiteral("old.xml"), channel(QStringLiteral("Old")), false);
    missing->feedAttributes()->setName(QStringLiteral("Old Episodes"));
    // The library keeps the feed while its file is gone, which gives the picture a feed with a
    // missing file.
    QFile::remove(missing->absoluteFilename());
    placedFeed(*archive, QStringLiteral("untitled.xml"), channel(QString()));

    const auto blogs = makeFolder(*m_library, QStringLiteral("Blogs"));
    blogs->setIsExpanded(true);
    placedFeed(*blogs, QStringLiteral("notes.xml"),
               channel(QStringLiteral("Release Notes"), QStringLiteral("<item><guid>empty</guid></item>")));
    const auto news =
        placedFeed(*blogs, QStringLiteral("news.xml"),
                   channel(QStringLiteral("Company <b>News</b>"), item(QStringLiteral("Launch"))));
    news->feedAttributes()->setServer(site);
    queuePublishJob(news);
    placedFeed(*blogs, QStringLiteral("side.xml"), channel(QStringLiteral("Side Project")));
    weekly->addDraft(VLFeedItem::initWithFeed(weekly));
    // Building the library may have registered undo actions; the window should open without them.
    undoManager().removeAllActions();

    window().resize(1100, 700);
    window().showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    window().sidebarController()->selectObject(weekly);
    // Gives the selection's pending events and repaints time to run before the window is grabbed.
    VLTest::spinEventLoop(100ms);

    // The macro has to expand to a string literal, since QStringLiteral needs one at compile time.
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/library-window.png");
    const QPixmap picture = window().grab();
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
    // An unreadable file would load as a null image of size 0 by 0 and fail here.
    EXPECT_EQ(QImage(path).size(), picture.size());
}
