/*
 * Tests the artwork well in three layers: the geometry on its own, the reading of images from
 * outside, and the view with its drops, keys, clicks and painting. Pictures are made by quarters,
 * turned into bytes by encoded and into files by writtenFile, and reach the view through sendDrop.
 * The recording delegate notes the view's calls as short strings in order, so a test compares the
 * whole list and also catches a call too many.
 */
#include "controls/VLArtworkGeometry.h"
#include "controls/VLArtworkView.h"
#include "controls/VLArtworkViewDelegate.h"
#include "controls/VLImageLoading.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct RecordingArtworkDelegate : VLArtworkViewDelegate
{
    void artworkViewDoubleClicked(VLArtworkView *) override { calls << QStringLiteral("double"); }
    void artworkViewDidUpdateImage(VLArtworkView *) override { calls << QStringLiteral("image"); }
    void artworkViewDidUpdateImageWithFileAtURL(VLArtworkView *, const QUrl &url) override
    {
        // Only the file name is kept, so an expected entry does not depend on the temporary
        // folder's path.
        calls << QStringLiteral("file ") + url.fileName();
    }
    QStringList calls;
};

// A picture whose four quarters have their own colours, so a crop or a band shows in its corners.
QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Indexed by row times two plus column: red and green on top, blue and yellow below. In a 40 ×
    // 40 picture the pixel (25, 10) has index 0 * 2 + 1 and is green.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[(y >= height / 2) * 2 + (x >= width / 2)]);
    return image;
}

// Saves into memory, so the same bytes can be dragged as data, cut short or written to a file.
QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

QString writtenFile(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    // An ASSERT cannot be used here, as it returns without a value and this function must return a
    // path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // The file is closed and flushed when this function ends, before the caller reads it by the
    // path.
    return path;
}

// A few hundred bytes declaring a 30000 × 30000 picture.
QByteArray hugeDeclaredPNG()
{
    // Starts from a valid small picture so that everything but the declared size is well formed.
    QByteArray png = encoded(QImage(2, 2, QImage::Format_Grayscale8));
    // The width and height of the IHDR chunk, then its CRC, which the reader checks only after the size.
    const char size[] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
    // The signature takes 8 bytes and the chunk's length and type another 8, so the width starts
    // at offset 16 and the height follows it. Both are big-endian, and 0x7530 is 30000.
    png.replace(16, 8, QByteArray(size, 8));
    return png;
}

// Hands both events straight to the widget. The drop is sent even when the enter event was
// refused, so the view has to turn it down by itself.
void sendDrop(QWidget &target, QMimeData &data, bool *entered, bool *dropped)
{
    // Copy and move are both offered; entering counts only if the view settles on copy, which
    // leaves the source alone.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    *entered = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts out refused, so only the view can make it accepted.
    drop.ignore();
    QApplication::sendEvent(&target, &drop);
    *dropped = drop.isAccepted();
}

class VLArtworkViewTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = VLTest::makeTemporaryFolder();
        well.setDelegate(&delegate);
        // Leaves no fading time to wait for, so a test can count the fade right after the key
        // press.
        well.setDisappearingDuration(0);
        well.resize(200, 200);
    }

    QString folder;
    // Declared before the well and so destroyed after it: the well never outlives this delegate.
    RecordingArtworkDelegate delegate;
    VLArtworkView well;
};

} // namespace

TEST(VLArtworkGeometryTests, fitsOnceToTheMaximum)
{
    const QImage wide = quarters(3000, 2000);
    const struct
    {
        const char *name;
        QImage image;
        bool automatic;
        QSizeF maximum;
        // Mode 0 fills the maximum and crops what sticks out; mode 1 fits the whole picture inside
        // it.
        int mode;
        // In mode 1, 3000 × 2000 within 1400 × 1400 becomes 1400 wide and 2000 * 1400 / 3000 =
        // 933.3 high, so 933. A zero maximum or resizing turned off leaves the size alone, and a
        // picture already small enough is not enlarged.
        QSize expected;
    } cases[] = {
        {"crop to a square", wide, true, {1400, 1400}, 0, {1400, 1400}},
        {"scale to fit", wide, true, {1400, 1400}, 1, {1400, 933}},
        {"crop to a tall channel image", wide, true, {144, 400}, 0, {144, 400}},
        {"zero maximum", wide, true, {0, 0}, 0, {3000, 2000}},
        {"resizing off", wide, false, {1400, 1400}, 0, {3000, 2000}},
        {"small picture scaled", quarters(100, 50), true, {1400, 1400}, 1, {100, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage fitted = VLArtworkGeometry::fittedImage(c.image, c.automatic, c.maximum, c.mode);
        EXPECT_EQ(fitted.size(), c.expected);
        // No transparent bands: every corner keeps a colour of its quarter.
        for (const QPoint corner : {QPoint(0, 0), QPoint(fitted.width() - 1, fitted.height() - 1)})
            EXPECT_EQ(qAlpha(fitted.pixel(corner)), 255);
    }
    // The centre crop of the wide picture keeps the middle: its left edge is inside the red quarter.
    const QImage square = VLArtworkGeometry::fittedImage(wide, true, {1400, 1400}, 0);
    EXPECT_EQ(square.pixel(0, 0), qRgb(255, 0, 0));
    // Yellow here and red at the opposite corner show that the crop spans the middle and was not
    // taken from one quarter.
    EXPECT_EQ(square.pixel(1399, 1399), qRgb(255, 255, 0));
}

TEST(VLArtworkGeometryTests, placesTheImageTheMenuAndTheHint)
{
    // Smaller than the well, so it keeps its size and gets a margin of (200 - 100) / 2 = 50.
    EXPECT_EQ(VLArtworkGeometry::imageRect({100, 100}, {200, 200}), QRect(50, 50, 100, 100));
    // Twice as wide as the well, so it is halved to 200 × 50, which leaves (200 - 50) / 2 = 75
    // above it.
    EXPECT_EQ(VLArtworkGeometry::imageRect({400, 100}, {200, 200}), QRect(0, 75, 200, 50));
    // An odd remainder rounds down: (200 - 101) / 2 is 49.5 and gives 49.
    EXPECT_EQ(VLArtworkGeometry::imageRect({101, 101}, {200, 200}), QRect(49, 49, 101, 101));

    // The corner is outside the well itself: the menu opens at the bottom of its shown part.
    EXPECT_EQ(VLArtworkGeometry::menuPoint({200, 150}, QRect(0, 0, 200, 150)), QPoint(0, 150));
    // Only the upper 80 of the well's 150 are on show, so the menu opens at 80.
    EXPECT_EQ(VLArtworkGeometry::menuPoint({200, 150}, QRect(0, 0, 200, 80)), QPoint(0, 80));
    // Here the shown part reaches 10 below the well, but the menu goes no further than 3 past the
    // well's own bottom edge.
    EXPECT_EQ(VLArtworkGeometry::menuPoint({200, 150}, QRect(0, 0, 200, 160)), QPoint(0, 153));

    EXPECT_EQ(VLArtworkGeometry::hintLines(QStringLiteral("Drag Artwork Here")),
              (QStringList{"Drag", "Artwork", "Here"}));
    // Centred with rounding down, (200 - 11) / 2 giving 94, and 5 above the bottom: 200 - 7 - 5 =
    // 188.
    EXPECT_EQ(VLArtworkGeometry::menuArrowOrigin({200, 200}, {11, 7}), QPoint(94, 188));
}

TEST(VLImageLoadingTests, outsideDataEndsAsNoImage)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QByteArray png = encoded(quarters(20, 20));
    // Shows that the undamaged picture loads, so the failures below come from what was done to it.
    ASSERT_FALSE(VLImageLoading::imageFromData(png).isNull());
    const QString fifo = folder + QStringLiteral("/pipe.png");
    // A plain open for reading would wait here for a writer, so it matters that the load returns
    // at all.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(folder).mkdir(QStringLiteral("folder.png"));
    // Each entry has to end as a null image, without hanging or reading on without end. The one
    // over the cap is the good picture followed by padding, so only its size can rule it out; the
    // FIFO and the folder carry an image suffix, so the name cannot decide.
    const struct
    {
        const char *name;
        QString path;
    } files[] = {
        {"huge declared size", writtenFile(folder, QStringLiteral("huge.png"), hugeDeclaredPNG())},
        {"truncated", writtenFile(folder, QStringLiteral("cut.png"), png.left(png.size() / 2))},
        {"no image", writtenFile(folder, QStringLiteral("text.png"), "<html>Not found</html>")},
        {"larger than the cap", writtenFile(folder, QStringLiteral("big.png"),
                                            png + QByteArray(VLImageLoading::MaximumImageDataSize, '\0'))},
        {"a FIFO", fifo},
        {"a folder", folder + QStringLiteral("/folder.png")},
        {"a device", QStringLiteral("/dev/zero")},
        {"missing", folder + QStringLiteral("/missing.png")},
    };
    for (const auto &c : files) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(VLImageLoading::imageFromFile(c.path).isNull());
    }
    EXPECT_TRUE(VLImageLoading::imageFromData(hugeDeclaredPNG()).isNull());
}

TEST_F(VLArtworkViewTests, aDroppedImageIsFittedAndRefittedWhenTheModeChanges)
{
    // Set before the drop, because the picture is fitted as it arrives.
    well.setAutomaticallyResizeImage(true);
    well.setMaxImageSize({1400, 1400});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(
        writtenFile(folder, QStringLiteral("wide.png"), encoded(quarters(3000, 2000))))});
    bool entered = false;
    bool dropped = false;
    sendDrop(well, data, &entered, &dropped);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(well.image().size(), QSize(1400, 1400));
    EXPECT_EQ(well.originalImage().size(), QSize(3000, 2000));
    // A dropped file is reported once, by its URL, without a second call for the changed image.
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("file wide.png")});

    // Refitted from the kept original: the cropped square could not give back the 1400 × 933
    // shape.
    well.setImageSizeMode(1);
    EXPECT_EQ(well.image().size(), QSize(1400, 933));
    well.clearImageSizeSettings();
    // A default QSizeF is -1 by -1, so the setting reads as unset and not as zero.
    EXPECT_EQ(well.maxImageSize(), QSizeF());
    EXPECT_EQ(well.imageSizeMode(), 0);
    EXPECT_FALSE(well.automaticallyResizeImage());
}

TEST_F(VLArtworkViewTests, dropsAcceptImagesOnlyInAnEditableWell)
{
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QMimeData imageData;
    imageData.setData(QStringLiteral("image/png"), encoded(quarters(30, 30)));
    QMimeData hugeFile;
    hugeFile.setUrls(
        {QUrl::fromLocalFile(writtenFile(folder, QStringLiteral("huge.png"), hugeDeclaredPNG()))});
    const struct
    {
        const char *name;
        QMimeData *data;
        bool editable;
        bool accepted;
        // Pasted image data is reported as "image", since there is no file to name, and a refused
        // drop reports nothing.
        QStringList calls;
    } cases[] = {
        {"text", &text, true, false, {}},
        {"image data", &imageData, true, true, {"image"}},
        {"image data on a fixed well", &imageData, false, false, {}},
        {"a file declaring a huge picture", &hugeFile, true, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.calls.clear();
        // Comes after the list is cleared, yet the refused cases expect an empty list: setting an
        // image from code is not reported to the delegate.
        well.setImage({});
        well.setEditable(c.editable);
        bool entered = false;
        bool dropped = false;
        sendDrop(well, *c.data, &entered, &dropped);
        EXPECT_EQ(entered, c.accepted);
        EXPECT_EQ(dropped, c.accepted);
        EXPECT_EQ(delegate.calls, c.calls);
        // A refused drop must leave the well empty as well as report no success.
        EXPECT_EQ(well.image().isNull(), !c.accepted);
    }
}

TEST_F(VLArtworkViewTests, drawsASmallImageUnenlargedInTheMiddle)
{
    QImage red(100, 100, QImage::Format_ARGB32);
    red.fill(Qt::red);
    well.setImage(red);
    well.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));
    QEvent leave(QEvent::Leave); // no hover darkening, wherever the pointer is
    QApplication::sendEvent(&well, &leave);
    ASSERT_FALSE(well.isMouseInside());
    // Read once the window is up. Each grab paints the view again, and two of them must not raise
    // the count, so painting reuses the scaled picture.
    const int scalings = well.displayScalingCount();
    const QImage shown = well.grab().toImage();
    well.grab();
    EXPECT_EQ(well.displayScalingCount(), scalings);
    // A 100 wide picture in a 200 wide well covers 50 to 149, so these points include its first
    // and last pixel.
    for (const QPoint inside : {QPoint(50, 50), QPoint(149, 149), QPoint(100, 100)})
        EXPECT_EQ(shown.pixelColor(inside), QColor(Qt::red)) << inside.x();
    // One pixel beyond each of the four edges, where an enlarged or shifted picture would show
    // red.
    for (const QPoint outside : {QPoint(49, 100), QPoint(150, 100), QPoint(100, 49), QPoint(100, 150)})
        EXPECT_NE(shown.pixelColor(outside), QColor(Qt::red)) << outside.x() << "," << outside.y();
}

TEST_F(VLArtworkViewTests, deleteClearsAFullWellAndFadesOnce)
{
    QSignalSpy fades(&well, &VLArtworkView::disappearingAnimationPlayed);
    // There is nothing to remove yet, so the key must not play the fade.
    QTest::keyClick(&well, Qt::Key_Delete);
    EXPECT_EQ(fades.count(), 0);
    well.setImage(quarters(40, 40));
    QTest::keyClick(&well, Qt::Key_Backspace);
    EXPECT_TRUE(well.image().isNull());
    EXPECT_EQ(fades.count(), 1);

    // Cut and Delete follow the delegate when it answers.
    struct Refusing : RecordingArtworkDelegate
    {
        std::optional<bool> artworkViewCanCutImage(VLArtworkView *) override { return false; }
    } refusing;
    well.setImage(quarters(40, 40));
    EXPECT_TRUE(well.canCutImage());
    well.setDelegate(&refusing);
    EXPECT_FALSE(well.canCutImage());
    // This delegate answers only about cutting, so deleting stays allowed.
    EXPECT_TRUE(well.canDeleteImage());
}

TEST_F(VLArtworkViewTests, aClickOpensTheMenuOnlyOnAnEditableWellButDoubleClicksAlwaysArrive)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Choose…"));
    well.setMenu(&menu);
    well.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));

    well.setEditable(false);
    QTest::mouseClick(&well, Qt::LeftButton);
    EXPECT_FALSE(well.isMenuShowing());
    QTest::mouseDClick(&well, Qt::LeftButton);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("double")});

    well.setEditable(true);
    QTest::mouseClick(&well, Qt::LeftButton);
    EXPECT_TRUE(well.isMenuShowing());
    // The view counts the menu as showing as soon as it is clicked, while the menu itself may
    // appear a little later, hence the wait.
    ASSERT_TRUE(VLTest::waitUntil([&] { return menu.isVisible(); }));
    // The well is 200 high, so the menu opens at its bottom left corner.
    EXPECT_EQ(menu.pos(), well.mapToGlobal(QPoint(0, 200)));
    menu.hide();
    EXPECT_FALSE(well.isMenuShowing());

    well.setFocus();
    QTest::keyClick(&well, Qt::Key_Space);
    EXPECT_TRUE(well.isMenuShowing());
    menu.hide();
}

TEST_F(VLArtworkViewTests, showsItsHintByEditability)
{
    EXPECT_EQ(well.statusMessage(), QStringLiteral("Drag Artwork Here"));
    well.setEditable(false);
    EXPECT_EQ(well.statusMessage(), QStringLiteral("Artwork Not Modifiable"));
    // A well that cannot be changed takes no focus, so tabbing passes it by.
    EXPECT_EQ(well.focusPolicy(), Qt::NoFocus);
}
