/*
 * Exercises the shared thumbnail manager through its cache, image URLs, enclosures and its own
 * thumbnailer for local files. Pictures come from a local HTTP server or from temporary folders,
 * filled mostly by the VLTestMedia helpers. The manager outlives a single test, so its cache is
 * emptied before each one. Requests finish asynchronously: two fixture helpers start one, run the
 * event loop until no operation is left and return the images the completion received, so an empty
 * list means that it was not called.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLHTTPHelperServer.h"
#include "VLTestMedia.h"
#include "VLTestSupport.h"

#include "feedxml/VLDesktopThumbnails.h"
#include "feedxml/VLGetImageURLThumbnailOperation.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLThumbnailManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Expected sizes follow from this: a cropped thumbnail is 48 × 48, while a fitted one keeps its
// proportions, so 300 × 200 becomes 48 × 32.
const QSizeF ListThumbnailSize(48, 48);

class VLThumbnailManagerTest : public VLLibraryTestFixture
{
protected:
    // Starts one server for the whole suite and puts the pictures into its document folder, where
    // tests reach them by paths such as /wide.jpg.
    static void SetUpTestSuite()
    {
        s_server = new VLHTTPHelperServer;
        QString problem;
        ASSERT_TRUE(s_server->start(QStringLiteral("u"), QStringLiteral("p"), &problem)) << problem.toStdString();
        const QString folder = s_server->documentFolder();
        VLTestMedia::makeJPEG(folder, QStringLiteral("wide.jpg"), 1000, 600);
        VLTestMedia::makeJPEG(folder, QStringLiteral("square.jpg"), 600, 600);
        VLTestMedia::makeJPEG(folder, QStringLiteral("small.jpg"), 40, 40);
        QFile text(folder + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        // A real picture followed by more bytes than a thumbnail may fetch.
        ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/wide.jpg"), folder + QStringLiteral("/huge.jpg")));
        // The start of the file stays a readable JPEG, so its length, 1024 bytes over the limit,
        // is what sets it apart from wide.jpg.
        QFile(folder + QStringLiteral("/huge.jpg")).resize(VLGetImageURLThumbnailOperation::MaximumImageBytes + 1024);
        // Bounds how long a fetch without an answer keeps its operation, and with it the waiting
        // helper, busy.
        VLGetImageURLThumbnailOperation::setFetchTimeoutMilliseconds(1500);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    // The cache is cleared so that a picture kept by an earlier test cannot answer a request in
    // this one.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLThumbnailManager::sharedManager().resetCache();
    }

    // Asks for the thumbnail and waits until every operation has finished; answers what the completion got.
    QList<QImage> thumbnailsForURL(const QUrl &url)
    {
        QList<QImage> images;
        VLThumbnailManager &manager = VLThumbnailManager::sharedManager();
        // The completion writes to a local list by reference, so this function must not return
        // while a call may still come.
        manager.thumbnailForImageAtURL(url, ListThumbnailSize, [&images, url](const QImage &image, const QUrl &from) {
            EXPECT_EQ(from, url);
            images.append(image);
        });
        // Waiting for the operation count, and not for the completion, lets this end for URLs that
        // give no picture as well.
        EXPECT_TRUE(VLTest::waitUntil([&] { return manager.operationCount() == 0; }));
        // A little more event loop time lets a late or repeated call land in the list, where a
        // size check will show it.
        VLTest::spinEventLoop(std::chrono::milliseconds(50));
        return images;
    }

    std::shared_ptr<VLFeedItem> itemWithEnclosureFile(const QString &path)
    {
        if (!m_feed)
            m_feed = VLLibraryObject::create<VLFeed>();
        auto item = VLFeedItem::feedItemWithFeed(m_feed, QUrl::fromLocalFile(path));
        item->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/") + QFileInfo(path).fileName()));
        return item;
    }

    // Works like the URL helper, but also hands out the identifier the completion received. The
    // key keeps its old value when no completion comes.
    QList<QImage> thumbnailsForEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure, QString *key = nullptr)
    {
        QList<QImage> images;
        VLThumbnailManager &manager = VLThumbnailManager::sharedManager();
        manager.thumbnailForEnclosure(enclosure, ListThumbnailSize, [&](const QImage &image, const QString &id) {
            images.append(image);
            if (key)
                *key = id;
        });
        EXPECT_TRUE(VLTest::waitUntil([&] { return manager.operationCount() == 0; }));
        VLTest::spinEventLoop(std::chrono::milliseconds(50));
        return images;
    }

    static VLHTTPHelperServer *s_server;
    std::shared_ptr<VLFeed> m_feed;
};

VLHTTPHelperServer *VLThumbnailManagerTest::s_server = nullptr;

// One sufficient side is enough: the 48 × 30 picture serves 48 × 48 by its width, but not 64 × 40,
// where both sides fall short.
TEST_F(VLThumbnailManagerTest, ACachedPictureServesSizesItIsWideOrHighEnoughFor)
{
    VLThumbnailManager &manager = VLThumbnailManager::sharedManager();
    const QUrl url(QStringLiteral("https://example.com/a.png"));
    QImage image(48, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    manager.addThumbnailToCache(image, url.toString());
    // A null picture must not count as a cached one, even for a request of 1 × 1.
    manager.addThumbnailToCache(QImage(), QStringLiteral("none"));
    EXPECT_FALSE(manager.cachedImageForURL(url, QSizeF(48, 48)).isNull());
    EXPECT_TRUE(manager.cachedImageForURL(url, QSizeF(64, 40)).isNull());
    EXPECT_TRUE(manager.cachedImageForURL(QUrl(QStringLiteral("none")), QSizeF(1, 1)).isNull());

    int resets = 0;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLThumbnailsManagerDidResetCacheNotification, &manager, [&resets](const VLNotification &) { ++resets; });
    manager.resetCache();
    // The observer refers to a local counter, so it has to be removed before the test returns.
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(manager.cachedImageForURL(url, QSizeF(48, 48)).isNull());
}

TEST_F(VLThumbnailManagerTest, TheCacheKeepsToItsBudget)
{
    VLThumbnailManager &manager = VLThumbnailManager::sharedManager();
    // Each 2048 × 2048 picture takes 16 MB: the oldest go first once the budget is full.
    QImage big(2048, 2048, QImage::Format_RGB32);
    big.fill(Qt::green);
    // Eight pictures of 2048 × 2048 × 4 bytes come to 128 MB, which must exceed the budget for the
    // test to hold. Each copy has pixels of its own instead of sharing one buffer.
    for (int i = 0; i < 8; ++i)
        manager.addThumbnailToCache(big.copy(), QStringLiteral("big%1").arg(i));
    // At 1 × 1 a picture still held would be large enough, so a null answer means that it was
    // evicted.
    EXPECT_TRUE(manager.cachedImageForURL(QUrl(QStringLiteral("big0")), QSizeF(1, 1)).isNull());
    EXPECT_FALSE(manager.cachedImageForURL(QUrl(QStringLiteral("big7")), QSizeF(1, 1)).isNull());
}

// The 1000 × 600 picture is cropped to fill the square. The left edge and the middle are then
// compared at half height: a frame makes them differ, and the square picture must show none.
TEST_F(VLThumbnailManagerTest, ImageURLsGiveCroppedThumbnailsFramedWhenNotSquare)
{
    const QList<QImage> wide = thumbnailsForURL(s_server->url(QStringLiteral("/wide.jpg")));
    ASSERT_EQ(wide.size(), 1);
    EXPECT_EQ(wide[0].size(), QSize(48, 48));
    // The frame darkens the edge a little; the middle stays the picture's blue.
    const QColor edge = wide[0].pixelColor(0, 24);
    const QColor middle = wide[0].pixelColor(24, 24);
    // Limits are used instead of exact values because JPEG does not keep colours exactly.
    EXPECT_LT(middle.red(), 20);
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(edge.blue(), middle.blue());
    EXPECT_FALSE(VLThumbnailManager::sharedManager()
                     .cachedImageForURL(s_server->url(QStringLiteral("/wide.jpg")), ListThumbnailSize)
                     .isNull());

    const QList<QImage> square = thumbnailsForURL(s_server->url(QStringLiteral("/square.jpg")));
    ASSERT_EQ(square.size(), 1);
    EXPECT_EQ(square[0].size(), QSize(48, 48));
    EXPECT_EQ(square[0].pixelColor(0, 24).blue(), square[0].pixelColor(24, 24).blue());
}

// Each URL fails in its own way: a 40 × 40 picture below the requested size, an error status,
// text, too many bytes, a stalled answer, an ftp or data scheme, a pipe and a folder. The helper
// finishes one before the next starts.
TEST_F(VLThumbnailManagerTest, NoThumbnailAndNoCompletionForWhatGivesNoUsablePicture)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString fifo = folder + QStringLiteral("/pipe.jpg");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so
    // reading it like a plain file would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QList<QUrl> urls{
        s_server->url(QStringLiteral("/small.jpg")),
        s_server->url(QStringLiteral("/status/404")),
        s_server->url(QStringLiteral("/notes.txt")),
        s_server->url(QStringLiteral("/huge.jpg")),
        s_server->url(QStringLiteral("/stall")),
        QUrl(QStringLiteral("ftp://127.0.0.1/a.jpg")),
        QUrl(QStringLiteral("data:image/png;base64,iVBORw0KGgo=")),
        QUrl::fromLocalFile(fifo),
        QUrl::fromLocalFile(folder),
    };
    for (const QUrl &url : urls)
        EXPECT_TRUE(thumbnailsForURL(url).isEmpty()) << url.toString().toStdString();
}

// The 300 × 100 artwork must come out as 48 × 48 and not as a fitted 48 × 16. The key is the plain
// path, whereas a thumbnail from the desktop is keyed by the file's URL.
TEST_F(VLThumbnailManagerTest, AnEnclosureWithArtworkIsKeyedByItsPathAndCroppedSquare)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = VLTestMedia::makeTone(folder, QStringLiteral("a.mp3"));
    const auto item = itemWithEnclosureFile(path);
    const auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(item->itemAttributes()->enclosureUpload());
    ASSERT_TRUE(mediaFile);
    QImage artwork(300, 100, QImage::Format_RGB32);
    artwork.fill(Qt::yellow);
    // The tone is made without a picture, so the artwork set on this object is the one expected
    // back.
    mediaFile->setArtwork(artwork);
    QString key;
    const QList<QImage> images = thumbnailsForEnclosure(item->enclosure(), &key);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), QSize(48, 48));
    EXPECT_EQ(key, path);
    EXPECT_EQ(item->enclosure()->enclosureThumbnailIdentifier(), path);
    EXPECT_FALSE(VLThumbnailManager::sharedManager().cachedImageForEnclosure(*item->enclosure(), ListThumbnailSize).isNull());
}

// Goes through three states of one file in order: a matching desktop entry, an entry with the
// wrong time, and no file at all.
TEST_F(VLThumbnailManagerTest, AnEnclosureFileTakesTheDesktopsThumbnailWhileItIsCurrent)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = VLTestMedia::makeJPEG(folder, QStringLiteral("photo.jpg"), 300, 200, QStringLiteral("blue"));
    const QString entry = VLDesktopThumbnails::thumbnailPathForFile(path, QStringLiteral("normal"));
    // The folder for desktop thumbnails may not exist yet, and saving the entry would then fail.
    QDir().mkpath(QFileInfo(entry).absolutePath());
    // The 300 × 200 photo scaled to a width of 128 is about 85 high. The size and the magenta fill
    // differ from what the manager would draw itself.
    QImage desktop(128, 85, QImage::Format_RGB32);
    desktop.fill(Qt::magenta);
    // An entry is matched to its file by these two texts, the encoded URL and the modification
    // time in whole seconds, which are stored inside the PNG.
    desktop.setText(QStringLiteral("Thumb::URI"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    desktop.setText(QStringLiteral("Thumb::MTime"), QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    ASSERT_TRUE(desktop.save(entry, "PNG"));
    EXPECT_EQ(VLDesktopThumbnails::thumbnailForFile(path).size(), QSize(128, 85)) << entry.toStdString();

    const auto item = itemWithEnclosureFile(path);
    QString key;
    QList<QImage> images = thumbnailsForEnclosure(item->enclosure(), &key);
    ASSERT_EQ(images.size(), 1);
    // Served as the desktop made it, under the file's URL.
    EXPECT_EQ(images[0].size(), QSize(128, 85));
    EXPECT_EQ(key, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));

    // A stale entry (another modification time) is passed over for our own thumbnail of the picture.
    desktop.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1"));
    ASSERT_TRUE(desktop.save(entry, "PNG"));
    // Otherwise the 128 × 85 picture from the first request could be served again, since it is
    // large enough for 48 × 48.
    VLThumbnailManager::sharedManager().resetCache();
    images = thumbnailsForEnclosure(item->enclosure());
    ASSERT_EQ(images.size(), 1);
    // The size tells the sources apart: 48 × 32 is the photo fitted to the request, 128 × 85 would
    // be the desktop's entry.
    EXPECT_EQ(images[0].size(), QSize(48, 32));
    EXPECT_GT(images[0].pixelColor(24, 16).blue(), 200);

    // A deleted file gets nothing.
    QFile::remove(path);
    // The cache is not reset before this request, so nothing kept from the previous one may be
    // served either.
    EXPECT_TRUE(thumbnailsForEnclosure(item->enclosure()).isEmpty());
}

// Calls the manager's own thumbnailer directly, leaving enclosures and desktop entries aside.
// Pictures are fitted, not cropped.
TEST_F(VLThumbnailManagerTest, OurOwnThumbnailerDrawsPicturesAndVideoFrames)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString jpeg = VLTestMedia::makeJPEG(folder, QStringLiteral("big.jpg"), 3000, 2000);
    // The extra arguments add a one-second red video as a second input beside the tone.
    const QString movie = VLTestMedia::makeTone(
        folder, QStringLiteral("clip.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=red:s=320x240:d=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
    // A video whose frames will not decode: the header of an MP4 without its data.
    const QString broken = folder + QStringLiteral("/broken.mp4");
    QFile::copy(movie, broken);
    QFile(broken).resize(2000);
    // 3000 × 2000 fits as 48 × 32 and 320 × 240 as 48 × 36. A size of 0 × 0 stands for the null
    // image expected from the shortened file.
    const struct
    {
        QString path;
        QSize size;
    } cases[] = {{jpeg, QSize(48, 32)}, {movie, QSize(48, 36)}, {broken, QSize(0, 0)}};
    for (const auto &c : cases) {
        QList<QImage> images;
        VLThumbnailManager &manager = VLThumbnailManager::sharedManager();
        manager.quickLookThumbnailForFileAtURL(QUrl::fromLocalFile(c.path), ListThumbnailSize,
                                               [&images](const QImage &image, const QUrl &) { images.append(image); });
        // Here the completion is expected on failure too, with a null image, so the test can wait
        // for the call itself. ASSERT stops before the list is indexed while empty.
        ASSERT_TRUE(VLTest::waitUntil([&] { return !images.isEmpty(); })) << c.path.toStdString();
        EXPECT_EQ(images[0].size(), c.size) << c.path.toStdString();
    }
}

} // namespace
