/*
 * Drives the image wells of the standard and podcast panes and checks that the well, its menu, the
 * address sheet and the feed agree after each change. The standard pane works with a PNG written
 * to a temporary folder, the podcast pane with addresses on a web server started once for its
 * suite. Both fixtures create the pane after the base fixture has made the feeds and drop it
 * before the base is torn down. Addresses are compared at once, but pictures load later, so the
 * tests poll before they expect one.
 */
#include "VLFeedInfoTestFixture.h"

#include "VLApacheServer.h"

#include "controls/VLOpenImageURLPanel.h"
#include "controls/VLTableView.h"
#include "controls/VLUploadImageView.h"
#include "editors/VLCategoryArrayController.h"
#include "editors/VLCategoryTableModel.h"
#include "editors/VLFeediTunesController.h"
#include "editors/VLStandardInfoViewController.h"
#include "editors/VLiTunesInfoViewController.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/ui/VLUploadSettingsPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

// Encodes a plain picture in memory, so the tests depend on no image file from outside. The caller
// decides where the bytes go: into a local file or onto the web server.
QByteArray pngImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The menu's items by title, as the menu shows them just before opening.
QHash<QString, QAction *> shownMenu(QMenu *menu)
{
    // The menu is never popped up here, so its signal is sent by hand; whatever is connected to it
    // runs before the check marks and enabled states are read.
    emit menu->aboutToShow();
    // One action is kept per title, the later one if two are alike. A title that is not in the
    // menu gives a null pointer from value(), and the tests use the result at once, so the titles
    // they ask for must match exactly, down to the ellipsis character.
    QHash<QString, QAction *> actions;
    for (QAction *action : menu->actions())
        actions.insert(action->text(), action);
    return actions;
}

// Plays the two events of a file drag, entry and drop, straight to the well. sendEvent returns
// after the event is handled, so the caller can check the feed's address right away.
void dropFile(QWidget *well, const QString &path)
{
    // Drag events hold only a pointer to this data, so it has to live until both have been sent.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    // QApplication makes the widget that accepts the entry the target of the drag and delivers the
    // drop to that target. Without this event first, the drop would reach nothing.
    QApplication::sendEvent(well, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(well, &drop);
}

} // namespace

// Each test starts with a new pane that already shows the podcast feed. Some changes are made in
// the pane or the well and read from the feed, others go the opposite way.
class VLStandardImageWellTest : public VLFeedInfoTestFixture
{
protected:
    void SetUp() override
    {
        VLFeedInfoTestFixture::SetUp();
        m_pane = std::make_unique<VLStandardInfoViewController>();
        m_pane->setSelectedFeed(m_podcast);
        // With no time for fading out, a removed picture is gone as soon as the call returns; the
        // removal test reads the well without waiting and relies on this.
        m_pane->feedImageView()->setDisappearingDuration(0);
    }

    void TearDown() override
    {
        // The pane goes first, while the feed it shows and the rest of the base fixture still
        // exist.
        m_pane.reset();
        VLFeedInfoTestFixture::TearDown();
    }

    // Puts a real picture on disk, because the tests wait until the well has loaded it and not
    // just until it knows the address.
    QString localImage()
    {
        const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/artwork.png");
        writeFile(path, pngImage(40, 30));
        return path;
    }

    std::unique_ptr<VLStandardInfoViewController> m_pane;
};

TEST_F(VLStandardImageWellTest, TheWellShowsTheChannelImageAndIsEditableOnlyWithAFeed)
{
    VLUploadImageView *well = m_pane->feedImageView();
    EXPECT_TRUE(well->isEditable());
    EXPECT_TRUE(well->automaticallyResizeImage());
    EXPECT_EQ(well->enabledMessage(), QStringLiteral("No Image"));
    EXPECT_TRUE(well->disabledMessage().isEmpty());
    EXPECT_EQ(well->menu(), m_pane->feedImageMenu());

    const QString path = localImage();
    // Setting the text of a line edit does not finish the editing, so commitEditing has to follow
    // before the well can be expected to have the address.
    m_pane->field(QStringLiteral("image.url"))->setText(QUrl::fromLocalFile(path).toString());
    m_pane->commitEditing();
    EXPECT_EQ(well->imageURL(), QUrl::fromLocalFile(path));
    EXPECT_TRUE(VLTest::waitUntil([&] { return !well->image().isNull(); }));

    // Taking the feed away must also clear the address, or the well would go on showing the
    // picture of a feed that is no longer selected.
    m_pane->setSelectedFeed(nullptr);
    EXPECT_FALSE(well->isEditable());
    EXPECT_TRUE(well->imageURL().isEmpty());
}

// Takes one image from a local file to a web address. While it is local, "Choose Image File…" is
// checked and the upload settings are enabled; once it is on the web, "Open Image URL…" is
// checked, the upload settings are disabled and the sheet opens with the current address filled
// in.
TEST_F(VLStandardImageWellTest, ALocalImageOpensAnEmptyAddressSheetAndCopiesItsServerAddress)
{
    const QString path = localImage();
    m_podcast->image()->setUrl(QUrl::fromLocalFile(path));
    QHash<QString, QAction *> menu = shownMenu(m_pane->feedImageMenu());
    EXPECT_TRUE(menu.value(QStringLiteral("Choose Image File…"))->isChecked());
    EXPECT_FALSE(menu.value(QStringLiteral("Open Image URL…"))->isChecked());
    EXPECT_TRUE(menu.value(QStringLiteral("Upload Settings…"))->isEnabled());
    // Copy gives where the upload puts the picture, not the local file.
    const QUrl onServer = m_podcast->image()->imageUpload()->fileURLOnServer();
    // Stops the test on an empty address, since comparing the clipboard with it would prove
    // little.
    ASSERT_FALSE(onServer.isEmpty());
    EXPECT_TRUE(menu.value(QStringLiteral("Copy Image URL"))->isEnabled());
    m_pane->copyImageURL();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{onServer});

    m_pane->openImageURL();
    // The pointer is used again for the second opening below, so the pane has to keep one panel
    // and refill it.
    VLOpenImageURLPanel *panel = m_pane->openImageURLPanel();
    EXPECT_TRUE(panel->isRunningAsSheet());
    EXPECT_TRUE(panel->urlField()->text().isEmpty());
    const QUrl web(QStringLiteral("https://example.com/show.png"));
    panel->urlField()->setText(web.toString());
    // open() accepts the sheet: the address goes to the feed, and the pane's own field follows
    // without commitEditing.
    panel->open();
    EXPECT_EQ(m_podcast->image()->url(), web);
    EXPECT_EQ(m_pane->field(QStringLiteral("image.url"))->text(), web.toString());

    menu = shownMenu(m_pane->feedImageMenu());
    EXPECT_TRUE(menu.value(QStringLiteral("Open Image URL…"))->isChecked());
    EXPECT_FALSE(menu.value(QStringLiteral("Upload Settings…"))->isEnabled());
    m_pane->openImageURL();
    EXPECT_EQ(panel->urlField()->text(), web.toString());
    // Cancelling must neither clear nor replace the address that the sheet was filled with.
    panel->cancel();
    EXPECT_EQ(m_podcast->image()->url(), web);
}

TEST_F(VLStandardImageWellTest, DroppingAndRemovingInTheWellSetTheImage)
{
    VLUploadImageView *well = m_pane->feedImageView();
    const QString path = localImage();
    dropFile(well, path);
    EXPECT_EQ(m_podcast->image()->url(), QUrl::fromLocalFile(path));
    EXPECT_TRUE(VLTest::waitUntil([&] { return !well->image().isNull(); }));

    // Delete in the well clears the address and keeps the image record.
    const std::shared_ptr<VLFeedImage> image = m_podcast->image();
    well->deleteImage();
    EXPECT_TRUE(m_podcast->image()->url().isEmpty());
    EXPECT_EQ(m_podcast->image(), image);

    // The menu's Remove gives the feed a new, empty image and fades the picture.
    dropFile(well, path);
    // Waits for the second load, so that removeImage really has a picture to take away.
    EXPECT_TRUE(VLTest::waitUntil([&] { return !well->image().isNull(); }));
    m_pane->removeImage();
    // The local shared pointer keeps the old record alive, so a new one cannot turn up at the same
    // place in memory and the inequality does prove a replacement.
    EXPECT_NE(m_podcast->image(), image);
    EXPECT_TRUE(m_podcast->image()->url().isEmpty());
    EXPECT_TRUE(well->image().isNull());
}

// The table follows the selected feed: a category added after the switch goes to the plain feed,
// and the podcast feed keeps its single one.
TEST_F(VLStandardImageWellTest, TheCategoriesTableEditsTheShownFeedsCategories)
{
    auto category = std::make_shared<VLCategory>();
    category->setName(QStringLiteral("Tech & Science"));
    // Inserted directly into the feed while the pane shows it, so the table has to gain the row
    // without being told to reload.
    m_podcast->insertObjectInCategoriesAtIndex(category, 0);
    VLCategoryArrayController *controller = m_pane->categoriesArrayController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(m_pane->categoriesTable()->model()->rowCount(), 1);
    EXPECT_EQ(m_pane->categoriesTable()->model()->index(0, 0).data().toString(),
              QStringLiteral("Tech & Science"));

    m_pane->setSelectedFeed(m_plain);
    // The starting count is read and not assumed, so the check depends only on add() adding one.
    const qsizetype before = m_plain->categories().size();
    // Asked of the pane again, because the pointer taken earlier belonged to the podcast feed.
    ASSERT_NE(m_pane->categoriesArrayController(), nullptr);
    m_pane->categoriesArrayController()->add();
    EXPECT_EQ(m_plain->categories().size(), before + 1);
    EXPECT_EQ(m_podcast->categories().size(), 1);

    // With no feed both the controller and the table's model are null, so code that uses them has
    // to allow for that.
    m_pane->setSelectedFeed(nullptr);
    EXPECT_EQ(m_pane->categoriesArrayController(), nullptr);
    EXPECT_EQ(m_pane->categoriesTable()->model(), nullptr);
}

// The podcast pane's artwork well against a real web server.
class VLPodcastArtworkWellTest : public VLFeedInfoTestFixture
{
protected:
    // Runs once before the tests of this class. The server is started only if the picture could be
    // written; a failure of either step is kept as text, and SetUp then reports it for each test.
    static void SetUpTestSuite()
    {
        s_apache = new VLApacheServer;
        QString problem;
        if (!s_apache->writeDocument(QStringLiteral("cover.png"), pngImage(300, 200)))
            s_problem = QStringLiteral("cannot write the artwork");
        else if (!s_apache->start(&problem))
            s_problem = problem;
    }
    static void TearDownTestSuite()
    {
        delete s_apache;
        s_apache = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // pane or a server that is not there.
        ASSERT_TRUE(s_problem.isEmpty()) << qPrintable(s_problem);
        VLFeedInfoTestFixture::SetUp();
        m_pane = std::make_unique<VLiTunesInfoViewController>();
        m_pane->setSelectedFeed(m_podcast);
    }

    void TearDown() override
    {
        m_pane.reset();
        VLFeedInfoTestFixture::TearDown();
    }

    static inline VLApacheServer *s_apache = nullptr;
    // Stays empty when the server came up; otherwise it holds the reason.
    static inline QString s_problem;
    std::unique_ptr<VLiTunesInfoViewController> m_pane;
};

// A good load fills the cache with the same image the well shows. A failed one empties it, so the
// old picture does not stay cached under the new address.
TEST_F(VLPodcastArtworkWellTest, ALoadedWebImageIsCachedAndAFailedOneClearsTheCache)
{
    VLiTunesChannelAttributes &attributes = *m_podcast->iTunesAttributes();
    VLUploadImageView *well = m_pane->feediTunesController()->artworkView();
    attributes.setImageURL(s_apache->url(QStringLiteral("/cover.png")));
    EXPECT_EQ(well->imageURL(), s_apache->url(QStringLiteral("/cover.png")));
    ASSERT_TRUE(VLTest::waitUntil([&] { return !attributes.cachedImage().isNull(); }));
    EXPECT_EQ(attributes.cachedImage(), well->image());

    // The suite wrote no document of this name, so the load has to fail.
    attributes.setImageURL(s_apache->url(QStringLiteral("/missing.png")));
    // Waits for the failure flag, since an empty cache alone would not tell a failed load from one
    // still under way.
    ASSERT_TRUE(VLTest::waitUntil([&] { return well->loadFailed(); }));
    EXPECT_EQ(well->statusMessage(), QStringLiteral("Image Load Failed"));
    EXPECT_TRUE(attributes.cachedImage().isNull());
}

// With a web address, copying gives that address itself, unlike the local file in the standard
// pane, where it gives the place on the server.
TEST_F(VLPodcastArtworkWellTest, TheAddressSheetStartsWithTheWebAddressAndCopyPutsItOnTheClipboard)
{
    VLFeediTunesController *controller = m_pane->feediTunesController();
    const QUrl web = s_apache->url(QStringLiteral("/cover.png"));
    controller->openImageURL();
    VLOpenImageURLPanel *panel = controller->openImageURLPanel();
    panel->urlField()->setText(web.toString());
    panel->open();
    EXPECT_EQ(m_podcast->iTunesAttributes()->imageURL(), web);
    EXPECT_TRUE(shownMenu(controller->artworkMenu()).value(QStringLiteral("Open Image URL…"))->isChecked());

    controller->openImageURL();
    EXPECT_EQ(panel->urlField()->text(), web.toString());
    panel->cancel();
    controller->copyImageURL();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{web});

    controller->removeImage();
    EXPECT_TRUE(m_podcast->iTunesAttributes()->imageURL().isEmpty());
    EXPECT_TRUE(controller->artworkView()->imageURL().isEmpty());
}

// Saving does not alter the upload in use but puts another object in its place; cancelling a later
// sheet leaves an upload there.
TEST_F(VLStandardImageWellTest, TheUploadSettingsSheetReplacesTheImagesUploadOnSave)
{
    const QString path = localImage();
    m_podcast->image()->setUrl(QUrl::fromLocalFile(path));
    // Holding the original keeps it readable after the replacement, for both the identity check
    // and the comparison of local file names.
    const std::shared_ptr<VLFeedImageUpload> original = m_podcast->image()->imageUpload();
    ASSERT_NE(original, nullptr);
    m_pane->editImageUploadSettings();
    VLUploadSettingsPanel *panel = m_pane->uploadSettingsPanel();
    EXPECT_TRUE(panel->workingAsSheet());
    EXPECT_EQ(panel->originalFileUpload(), original);
    EXPECT_TRUE(panel->fileTypes().contains(QStringLiteral("png")));
    // Only the name on the server changes; the local file name compared after saving must not
    // follow it.
    panel->serverFilenameField()->setText(QStringLiteral("cover.png"));
    panel->saveChanges();
    ASSERT_NE(m_podcast->image()->imageUpload(), nullptr);
    EXPECT_NE(m_podcast->image()->imageUpload(), original);
    EXPECT_EQ(m_podcast->image()->imageUpload()->localFilename(), original->localFilename());

    m_pane->editImageUploadSettings();
    panel->cancel();
    EXPECT_NE(m_podcast->image()->imageUpload(), nullptr);
}
