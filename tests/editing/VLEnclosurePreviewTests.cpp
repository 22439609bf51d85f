/*
 * Checks which picture the enclosure view chooses and how its preview window behaves. The fixture
 * builds a one-item feed with an image at a web address; attach() then gives the item a local
 * upload, which takes precedence over the type icon. File thumbnails arrive later through the
 * event loop, so those tests see the file icon first and wait, while artwork set on a media file
 * is there at once. The last test follows the path from the button to the shared preview panel and
 * on to the link opener.
 */
#include "VLPreviewTestFeeds.h"

#include "VLTestSupport.h"

#include "editing/VLPreviewLinkPolicy.h"
#include "editing/ui/VLEnclosurePreviewArtworkView.h"
#include "editing/ui/VLFilePreviewPanel.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLThumbnailManager.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "publishing/VLEnclosureUpload.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace VLPreviewTestFeeds;
using Image = VLEnclosureImageChoice::Image;

namespace {

class VLEnclosurePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a fade duration the button's opacity can be checked straight after an event.
        VLEnclosurePreviewArtworkView::setFadeDuration(0);
        m_folder = VLTest::makeTemporaryFolder();
        m_feed = feedFromRSS(QStringLiteral(
            "<title>F</title><item><title>E</title>"
            "<enclosure url=\"https://example.com/e.png\" length=\"1\" type=\"image/png\"/></item>"));
        m_item = m_feed->items().first();
        // attach() dereferences the attributes, so the item needs them even if parsing created
        // none.
        if (!m_item->itemAttributes())
            m_item->setItemAttributes(VLLibraryObject::create<VLFeedItemAttributes>());
        m_window.resize(200, 100);
        // The window owns the view, and m_view is a plain pointer to it.
        m_view = new VLEnclosurePreviewArtworkView(&m_window);
    }

    // One flat colour fills the image, so scaling does not alter the pixel that a test samples.
    QString writeImage(const QString &name, const QColor &color)
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_folder + QLatin1Char('/') + name;
        image.save(path, "PNG");
        return path;
    }
    void attach(const std::shared_ptr<VLEnclosureUpload> &upload)
    {
        m_item->itemAttributes()->setEnclosureUpload(upload);
    }

    QString m_folder;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFeedItem> m_item;
    QWidget m_window;
    VLEnclosurePreviewArtworkView *m_view = nullptr;
};

TEST_F(VLEnclosurePreviewTest, PlaceholderWithoutEnclosureAndTypeIconForAWebAddress)
{
    m_view->setEnclosure(nullptr);
    EXPECT_EQ(m_view->chosenImage(), Image::Placeholder);
    EXPECT_FALSE(m_view->canShowQuickLookPreview());
    EXPECT_EQ(m_view->focusPolicy(), Qt::NoFocus);
    m_view->setEnclosure(m_item->enclosure());
    EXPECT_EQ(m_view->chosenImage(), Image::TypeIcon);
    // With no local file to look at, the icon follows the enclosure's type: image/png gives
    // "image-png".
    EXPECT_EQ(m_view->fileIconName(), QStringLiteral("image-png"));
}

TEST_F(VLEnclosurePreviewTest, LocalFileShowsItsIconThenItsThumbnailAndAReplacedFileItsOwn)
{
    attach(VLFileUpload::uploadWithPath<VLEnclosureUpload>(writeImage(QStringLiteral("red.png"), Qt::red)));
    m_view->setEnclosure(m_item->enclosure());
    EXPECT_EQ(m_view->chosenImage(), Image::FileIcon);
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_view->chosenImage() == Image::CachedThumbnail; }));
    // The centre is sampled because a thumbnail need not fill the view to its edges.
    EXPECT_EQ(m_view->pixmap().toImage().pixelColor(m_view->width() / 2, m_view->height() / 2),
              QColor(Qt::red));

    // The view is not given the enclosure again: it has to notice the new upload itself, fall back
    // to the icon and not keep the red thumbnail.
    attach(VLFileUpload::uploadWithPath<VLEnclosureUpload>(writeImage(QStringLiteral("blue.png"), Qt::blue)));
    EXPECT_EQ(m_view->chosenImage(), Image::FileIcon);
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_view->chosenImage() == Image::CachedThumbnail; }));
    EXPECT_EQ(m_view->pixmap().toImage().pixelColor(m_view->width() / 2, m_view->height() / 2),
              QColor(Qt::blue));

    // In a window the view hears the thumbnail cache's reset and starts over.
    m_window.show();
    VLThumbnailManager::sharedManager().resetCache();
    EXPECT_EQ(m_view->chosenImage(), Image::FileIcon);
}

TEST_F(VLEnclosurePreviewTest, MediaArtworkShowsAtOnce)
{
    QImage artwork(32, 32, QImage::Format_RGB32);
    artwork.fill(Qt::green);
    const QString path = m_folder + QStringLiteral("/episode.mp3");
    // An empty file is enough, since the artwork is set in memory below; the upload's class is
    // what the cast then checks.
    QFile(path).open(QIODevice::WriteOnly);
    auto media = std::dynamic_pointer_cast<VLMediaFile>(VLEnclosureUpload::enclosureUploadForFile(path));
    ASSERT_TRUE(media);
    media->setArtwork(artwork);
    attach(media);
    m_view->setEnclosure(m_item->enclosure());
    // Checked without waiting, unlike the file thumbnails.
    EXPECT_EQ(m_view->chosenImage(), Image::Artwork);
}

TEST_F(VLEnclosurePreviewTest, PreviewWindowTogglesFadesAndClosesWithTheView)
{
    QList<QUrl> opened;
    // Records the addresses instead of opening them in another program, and reports success to the
    // caller.
    VLPreviewLinkPolicy::setOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const QString path = writeImage(QStringLiteral("file.png"), Qt::red);
    attach(VLFileUpload::uploadWithPath<VLEnclosureUpload>(path));
    m_view->setEnclosure(m_item->enclosure());
    m_window.show();
    ASSERT_TRUE(m_view->canShowQuickLookPreview());
    EXPECT_EQ(m_view->quickLookButtonOpacity(), 0);
    // The event is sent directly, so the test does not depend on where the mouse pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(m_view, &enter);
    EXPECT_DOUBLE_EQ(m_view->quickLookButtonOpacity(), 0.7);

    m_view->quickLookButton()->click();
    // Asked before sharedPanel() is called, so that call cannot be what creates the panel.
    ASSERT_TRUE(VLFilePreviewPanel::sharedPanelExists());
    VLFilePreviewPanel &panel = VLFilePreviewPanel::sharedPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.fileURL(), QUrl::fromLocalFile(path));
    EXPECT_EQ(panel.nameField()->text(), QStringLiteral("file.png"));
    panel.findChild<QPushButton *>()->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    // The same button closes the panel when it is already showing this file.
    m_view->quickLookButton()->click();
    EXPECT_FALSE(panel.isVisible());

    m_view->quickLookButton()->click();
    EXPECT_TRUE(panel.isVisible());
    // Taking the view out of its window has to close the preview, even though the view itself
    // still exists.
    m_view->setParent(nullptr);
    EXPECT_FALSE(panel.isVisible());
    // The window no longer owns the view after setParent(nullptr), so the test has to delete it.
    delete m_view;
    // The recording lambda refers to the local list, so it is replaced before that list goes out
    // of scope.
    VLPreviewLinkPolicy::setOpener({});
}

} // namespace
