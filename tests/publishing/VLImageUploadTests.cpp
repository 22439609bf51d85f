/*
 * Exercises the records that prepare pictures for upload, checking what they decide against the
 * files they actually write. Most tests create a picture of known size in a fresh folder, wrap it
 * in a podcast artwork, channel image or thumbnail record, and compare the predicted size and name
 * with the generated file read back from disk. The artwork rules come from shared user defaults
 * that are consulted during use, so the fixture sets them before each test and removes them
 * afterwards. Later tests cover server names, ownership and removal of temporary files, and how
 * size mode and upload mark survive storing, copying and undo.
 */
#include "VLTestSupport.h"

#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "model/VLFileManager.h"
#include "model/VLLibraryObject.h"
#include "platform/VLImageEncoder.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLTemporaryUploadFiles.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// The store is shared by the whole process, so a value set in one test would reach the next if
// TearDown did not remove it.
VLUserDefaults &defaults()
{
    return VLUserDefaults::standardUserDefaults();
}

// What was written at the path, as a picture reader sees it.
struct WrittenPicture
{
    QByteArray format;
    QSize size;
};

// Gives the format and pixel size found in the file itself. A picture that cannot be decoded
// yields a size of 0 x 0, because that is the size of a null QImage.
WrittenPicture readPicture(const QString &path)
{
    QImageReader reader(path);
    // Without this the reader may go by the extension, and a PNG wrongly saved under a .jpg name
    // could pass as a JPEG.
    reader.setDecideFormatFromContent(true);
    // Asked before reading: afterwards the reader no longer tells.
    const QByteArray format = reader.format();
    return {format, reader.read().size()};
}

// Returns the base type whatever T is, so that every instantiation has the same signature and can
// sit in one table of function pointers.
template <typename T> std::shared_ptr<VLImageUpload> restored(const QVariantMap &stored)
{
    return VLLibraryObject::initWithPropertyListRepresentation<T>(stored);
}

// The test pictures have one colour throughout, so a single pixel from the middle stands for the
// whole picture and stays clear of edge effects from scaling.
QRgb centrePixel(const QString &path)
{
    const QImage image(path);
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Gives each test its own folder and a known artwork configuration: automatic resizing on, a 1400
// pixel square, and cropping as the mode for new records. Tests that need something else overwrite
// the keys themselves.
class VLImageUploadTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_files = VLTest::makeTemporaryFolder();
        defaults().setObject(true, VLiTunesImageUpload::AutoResizePodcastArtworkKey);
        defaults().setObject(1400, VLiTunesImageUpload::PodcastArtworkDimensionKey);
        defaults().setObject(VLImageUpload::CroppedToFit,
                             VLiTunesImageUpload::PodcastDefaultImageSizeModeKey);
    }

    void TearDown() override
    {
        // Lists the same three keys that SetUp writes. A test that changes a further default has
        // to add its key here, or the value outlives the test.
        for (const QString &key : {VLiTunesImageUpload::AutoResizePodcastArtworkKey,
                                   VLiTunesImageUpload::PodcastArtworkDimensionKey,
                                   VLiTunesImageUpload::PodcastDefaultImageSizeModeKey})
            defaults().removeObjectForKey(key);
    }

    // A picture of one colour in the format its extension names, whatever its case.
    QString makePicture(const QString &name, int width, int height, QColor colour = Qt::darkCyan)
    {
        const QString path = m_files + u'/' + name;
        // The name may contain a folder, as in "first/cover.jpg", which lets two pictures share a
        // file name without overwriting each other.
        QDir().mkpath(QFileInfo(path).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        // Lower case is needed for the comparison with "gif" below; "SQUARE.PNG" gives "png" while
        // the file on disk keeps its capitals.
        const QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
        // Qt reads GIF but cannot write it.
        if (format == "gif") {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(VLImageEncoder::encode(image, VLImageFileType::GIF, nullptr));
        } else {
            EXPECT_TRUE(image.save(path, format.constData())) << path.toStdString();
        }
        return path;
    }

    QString m_files;
};

// --- Podcast artwork

TEST_F(VLImageUploadTests, LargeArtworkIsCroppedOrScaledToTheDimensionSetting)
{
    // Both pictures are 3000 x 2000. Cropping fills the whole 1400 square, and the name carries
    // one number. Scaling keeps the proportions: 1400 / 3000 x 2000 = 933.3, which becomes 933,
    // and the name carries both sides.
    const struct
    {
        qint32 mode;
        const char *name;
        // Written in lower case because the server name of a record made with imageUploadForFile
        // is expected that way, although the local picture is called "Wide".
        const char *generatedName;
        QSize generatedSize;
        const char *format;
    } cases[] = {
        {VLImageUpload::CroppedToFit, "Wide.png", "wide-1400px.png", QSize(1400, 1400), "png"},
        {VLImageUpload::ScaledToFit, "Wide.jpg", "wide-1400x933.jpg", QSize(1400, 933), "jpeg"},
    };
    for (const auto &testCase : cases) {
        // Has to come before the record is made, since a new artwork record takes its mode from
        // this default.
        defaults().setObject(testCase.mode, VLiTunesImageUpload::PodcastDefaultImageSizeModeKey);
        const auto upload = VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(
            makePicture(QString::fromUtf8(testCase.name), 3000, 2000));
        EXPECT_EQ(upload->imageSizeMode(), testCase.mode);
        EXPECT_EQ(upload->serverFilename().toStdString(), testCase.generatedName);
        // The predicted size is compared as whole pixels, 933 and not 933.3, so it can match the
        // file exactly.
        EXPECT_EQ(upload->generatedImageSize(), QSizeF(testCase.generatedSize)) << testCase.name;

        VLError error;
        // The calls above only predict; this one writes the picture and returns its path. The
        // error is passed along so that a failed write explains itself in the assertion below.
        const QString generated = upload->generatedImageFilename(&error);
        ASSERT_TRUE(QFileInfo::exists(generated)) << error.toString().toStdString();
        // The case of the local name is left open here by lowering it first; only the server name
        // above is held to exact case.
        EXPECT_EQ(QFileInfo(generated).fileName().toLower().toStdString(), testCase.generatedName);
        EXPECT_TRUE(VLTemporaryUploadFiles::isTemporaryFile(generated));
        const WrittenPicture written = readPicture(generated);
        EXPECT_EQ(written.format, testCase.format) << testCase.name;
        EXPECT_EQ(written.size, testCase.generatedSize) << testCase.name;
    }

    // The setting is read at every use, not kept by the record.
    const auto upload = VLFileUpload::uploadWithPath<VLiTunesImageUpload>(makePicture("Big.jpg", 3000, 2000));
    // The record exists before the dimension changes to 600, so a limit remembered at creation
    // would still give 1400. With the new limit the factor is 600 / 3000 = 0.2, hence 600 x 400.
    upload->setScaledToFit(true);
    defaults().setObject(600, VLiTunesImageUpload::PodcastArtworkDimensionKey);
    EXPECT_EQ(upload->maxImageSize(), QSizeF(600, 600));
    EXPECT_EQ(upload->generatedImageSize(), QSizeF(600, 400));
    EXPECT_EQ(readPicture(upload->generatedImageFilename()).size, QSize(600, 400));
}

TEST_F(VLImageUploadTests, ArtworkWithinTheRulesOrWithAutoResizeOffGoesUpAsChosen)
{
    // Each row isolates one rule. A square .jpeg of the right size is still converted, because
    // only the extension "jpg" will do. The 600 x 400 picture gets 1400 in its name when cropped,
    // taken from the setting and not from its own size. The TIFF breaks both the size and the
    // format rule, yet either switching resizing off or leaving the picture unchanged overrides
    // them.
    const struct
    {
        const char *name;
        QSize size;
        qint32 mode;
        bool autoResize;
        const char *generatedName; // none: the local file goes up
    } cases[] = {
        {"Square.png", QSize(1400, 1400), VLImageUpload::CroppedToFit, true, nullptr},
        {"SQUARE.PNG", QSize(1400, 1400), VLImageUpload::CroppedToFit, true, nullptr},
        {"Square.jpeg", QSize(1400, 1400), VLImageUpload::CroppedToFit, true, "Square-1400px.jpg"},
        // Not square: cropped even though it fits, but only in crop mode.
        {"Small.png", QSize(600, 400), VLImageUpload::CroppedToFit, true, "Small-1400px.png"},
        {"Small.png", QSize(600, 400), VLImageUpload::ScaledToFit, true, nullptr},
        {"Huge.tiff", QSize(3000, 2000), VLImageUpload::CroppedToFit, false, nullptr},
        {"Huge.tiff", QSize(3000, 2000), VLImageUpload::LeaveUnchanged, true, nullptr},
    };
    for (const auto &testCase : cases) {
        // Set for each row because the value from the row before would otherwise carry over.
        defaults().setObject(testCase.autoResize, VLiTunesImageUpload::AutoResizePodcastArtworkKey);
        const QString path =
            makePicture(QString::fromUtf8(testCase.name), testCase.size.width(), testCase.size.height());
        auto upload = VLFileUpload::uploadWithPath<VLiTunesImageUpload>(path);
        // Stated explicitly so that the outcome depends on the row and not on the default mode set
        // up by the fixture.
        upload->setImageSizeMode(testCase.mode);
        // The expected name doubles as the flag: a null pointer means that no adjustment is
        // expected.
        EXPECT_EQ(upload->imageNeedsAdjustment(), testCase.generatedName != nullptr) << testCase.name;
        if (testCase.generatedName) {
            EXPECT_EQ(QFileInfo(upload->generatedImageFilename()).fileName().toStdString(),
                      testCase.generatedName);
        } else {
            // With nothing to adjust, the call returns the user's own file, not a copy of it.
            // Whoever deletes files after an upload must therefore tell the two apart.
            EXPECT_EQ(upload->generatedImageFilename(), path) << testCase.name;
        }
    }
}

TEST_F(VLImageUploadTests, UnreadablePictureIsNeverAdjusted)
{
    // A readable TIFF would need converting for its format alone, so this name shows that an
    // unreadable picture is left alone even then.
    for (const char *name : {"cover.tiff", "cover.png"}) {
        const QString path = m_files + u'/' + QString::fromUtf8(name);
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        // Nothing has been written, so a file of zero bytes remains: it exists but has no size or
        // format to read.
        empty.close();
        const auto upload = VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(path);
        EXPECT_FALSE(upload->imageNeedsAdjustment()) << name;
        EXPECT_EQ(upload->generatedImageSize(), QSizeF(0, 0)) << name;
        EXPECT_EQ(upload->generatedImageFilename(), path) << name;
        EXPECT_EQ(upload->serverFilename().toStdString(), name);
    }
}

// --- Channel image

TEST_F(VLImageUploadTests, ChannelImageIsConvertedOnlyWhenTooLargeOrNotPNGJPEGOrGIF)
{
    // 100 x 50 lies within the channel limits, so only the format could call for a conversion, and
    // these three are accepted.
    for (const char *name : {"small.png", "small.gif", "small.jpg"}) {
        const auto upload = VLImageUpload::imageUploadForFile<VLFeedImageUpload>(
            makePicture(QString::fromUtf8(name), 100, 50));
        EXPECT_FALSE(upload->imageNeedsAdjustment()) << name;
        EXPECT_EQ(upload->serverFilename().toStdString(), name);
    }

    // The TIFF is small enough and keeps its 100 x 50, changing only to JPEG. The GIF is too wide:
    // 144 / 300 = 0.48, and 0.48 x 200 = 96.
    const struct
    {
        const char *name;
        QSize size;
        const char *generatedName;
        const char *format;
    } converted[] = {
        {"small.tiff", QSize(100, 50), "small-100x50.jpg", "jpeg"},
        // GIF stays GIF when it only has to be smaller.
        {"Logo.gif", QSize(300, 200), "logo-144x96.gif", "gif"},
    };
    for (const auto &testCase : converted) {
        const auto upload = VLImageUpload::imageUploadForFile<VLFeedImageUpload>(
            makePicture(QString::fromUtf8(testCase.name), testCase.size.width(), testCase.size.height(),
                        QColor(200, 30, 30)));
        EXPECT_EQ(upload->serverFilename().toStdString(), testCase.generatedName);
        const QString generated = upload->generatedImageFilename();
        EXPECT_EQ(QFileInfo(generated).fileName().toLower().toStdString(), testCase.generatedName);
        const WrittenPicture written = readPicture(generated);
        EXPECT_EQ(written.format, testCase.format) << testCase.name;
        EXPECT_EQ(QSizeF(written.size), upload->generatedImageSize()) << testCase.name;
        // JPEG is lossy and a GIF is limited to a palette, so the red value may be off by up to 7.
        // A blank or black picture would still fail.
        EXPECT_LT(qAbs(qRed(centrePixel(generated)) - 200), 8) << testCase.name;
    }
}

TEST_F(VLImageUploadTests, ChannelImageTakesTheSizeOfTheFileThatGoesUp)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    // Assigning the upload also sets the image's width and height. They must describe the 144 x 96
    // picture that readers will receive, not the 300 x 200 original.
    feed->image()->setImageUpload(
        VLImageUpload::imageUploadForFile<VLFeedImageUpload>(makePicture("wide.png", 300, 200)));
    EXPECT_EQ(feed->image()->width(), 144);
    EXPECT_EQ(feed->image()->height(), 96);

    // Cropped, the file has the limits' size, not that of the larger rectangle the picture is drawn into.
    const auto cropped =
        VLImageUpload::imageUploadForFile<VLFeedImageUpload>(makePicture("tall.png", 300, 900));
    cropped->setCroppedToFit(true);
    EXPECT_EQ(cropped->generatedImageSize(), QSizeF(144, 400));
    EXPECT_EQ(readPicture(cropped->generatedImageFilename()).size, QSize(144, 400));
    // Replacing an upload that is already set must refresh the size, or the 96 from the first one
    // would remain.
    feed->image()->setImageUpload(cropped);
    EXPECT_EQ(feed->image()->width(), 144);
    EXPECT_EQ(feed->image()->height(), 400);
}

// --- Server file names

TEST_F(VLImageUploadTests, ServerFilenameMustKeepTheExtensionTheUploadNeeds)
{
    // All three pictures are 3000 x 2000. What differs is whether a conversion applies, and that
    // decides which extensions validation accepts.
    const auto converted =
        VLFileUpload::uploadWithPath<VLiTunesImageUpload>(makePicture("cover.jpg", 3000, 2000));
    const auto asChosen =
        VLFileUpload::uploadWithPath<VLiTunesImageUpload>(makePicture("cover.png", 3000, 2000));
    const auto thumbnail =
        VLFileUpload::uploadWithPath<VLMediaThumbnailImageUpload>(makePicture("thumb.png", 3000, 2000));
    EXPECT_EQ(thumbnail->generatedImageFilename(), thumbnail->localFilename()) << "a thumbnail has no limit";

    const QString mustBeJPG =
        QStringLiteral("The image needs to be converted when uploaded and its extension must be \"jpg\".");
    const QString jpgOrPNG = QStringLiteral("The image file's extension must be either \"jpg\" or \"png\".");
    const struct
    {
        // Plain pointers are enough, since the shared pointers above live until the end of the
        // test.
        const VLImageUpload *upload;
        // Validation looks at this setting when it is called. The PNG counts as going up unchanged
        // only because its rows switch resizing off.
        bool autoResize;
        const char *candidate;
        QString message; // empty: accepted
    } cases[] = {
        {converted.get(), true, "cover-1400px.jpg", {}}, {converted.get(), true, "cover.JPG", mustBeJPG},
        {converted.get(), true, "cover.png", mustBeJPG}, {asChosen.get(), false, "art.PNG", {}},
        {asChosen.get(), false, "art.jpg", {}},          {asChosen.get(), false, "art.gif", jpgOrPNG},
        {asChosen.get(), false, "art", jpgOrPNG},        {thumbnail.get(), true, "thumb.jpg", {}},
    };
    for (const auto &testCase : cases) {
        defaults().setObject(testCase.autoResize, VLiTunesImageUpload::AutoResizePodcastArtworkKey);
        VLError error;
        const bool accepted =
            testCase.upload->validateServerFilename(QString::fromUtf8(testCase.candidate), &error);
        EXPECT_EQ(accepted, testCase.message.isEmpty()) << testCase.candidate;
        if (!accepted) {
            EXPECT_EQ(error.domain(), QStringLiteral("Image Upload"));
            EXPECT_EQ(error.code(), 0);
            EXPECT_EQ(error.localizedDescription(), testCase.message) << testCase.candidate;
        }
        // The error pointer is optional, and leaving it out must not change the verdict.
        EXPECT_EQ(testCase.upload->validateServerFilename(QString::fromUtf8(testCase.candidate), nullptr),
                  accepted);
    }
}

// --- Generated files

TEST_F(VLImageUploadTests, RecordsWithTheSameFileNameKeepTheirOwnGeneratedFiles)
{
    // Two folders, one file name: both records arrive at the same server name, so the name alone
    // cannot keep their generated files apart.
    const auto red = VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(
        makePicture("first/cover.jpg", 3000, 2000, QColor(220, 0, 0)));
    const auto blue = VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(
        makePicture("second/cover.jpg", 3000, 2000, QColor(0, 0, 220)));
    EXPECT_EQ(red->serverFilename(), blue->serverFilename());

    const QString redFile = red->generatedImageFilename();
    const QString blueFile = blue->generatedImageFilename();
    // The paths differ while the file names below equal the server name, so the distinction has to
    // lie in the folder.
    EXPECT_NE(redFile, blueFile);
    EXPECT_EQ(QFileInfo(redFile).fileName(), red->serverFilename());
    EXPECT_EQ(QFileInfo(blueFile).fileName(), blue->serverFilename());
    // The source value is 220; the threshold of 200 leaves room for JPEG loss but not for the
    // other record's picture, whose value in this channel is 0.
    EXPECT_GT(qRed(centrePixel(redFile)), 200);
    EXPECT_GT(qBlue(centrePixel(blueFile)), 200);

    // Generated again in place, and deleting one leaves the other.
    EXPECT_EQ(red->generatedImageFilename(), redFile);
    EXPECT_TRUE(VLTemporaryUploadFiles::removeTemporaryFile(redFile));
    EXPECT_FALSE(QFileInfo::exists(redFile));
    EXPECT_GT(qBlue(centrePixel(blueFile)), 200);
}

TEST_F(VLImageUploadTests, AFileThatCannotBeWrittenIsNotLeftFromAnEarlierCall)
{
    const auto upload =
        VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(makePicture("cover.png", 3000, 2000));
    // This first call succeeds and leaves a good file at the path, which is what makes a stale
    // result possible later.
    const QString generated = upload->generatedImageFilename();
    ASSERT_TRUE(QFileInfo::exists(generated));

    // The picture was cut short after it was chosen: its size can still be read, its pixels cannot.
    QFile::resize(upload->localFilename(), 100);
    // If the record no longer wanted an adjustment, the next call would simply return the local
    // file and the test would prove nothing.
    ASSERT_TRUE(upload->imageNeedsAdjustment());

    VLError error;
    // The path is returned even when writing fails, so a caller must look at the error or at the
    // file's existence, not at whether the path is empty.
    EXPECT_EQ(upload->generatedImageFilename(&error), generated);
    EXPECT_FALSE(QFileInfo::exists(generated)) << "the earlier picture would go up in its place";
    EXPECT_FALSE(error.isNull());
}

TEST_F(VLImageUploadTests, OnlyFilesInsideTheApplicationsTemporaryFolderAreDeleted)
{
    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    ASSERT_FALSE(folder.isEmpty());
    const auto write = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("bytes");
    };
    // The only one of these files that may be deleted. The neighbour's folder begins with the same
    // characters as the temporary folder, so comparing path prefixes without the separator would
    // wrongly accept it.
    const QString ours = folder + QStringLiteral("/ABC-123/cover-1400px.jpg");
    const QString usersEpisode = QDir::tempPath() + QStringLiteral("/episode.mp3");
    const QString neighbour = folder + QStringLiteral("-old/cover.jpg");
    const QString link = folder + QStringLiteral("/ABC-123/link.mp3");
    for (const QString &path : {ours, usersEpisode, neighbour})
        write(path);
    // The link lies inside the folder but points at a file outside it, so its location alone must
    // not decide.
    ASSERT_TRUE(QFile::link(usersEpisode, link));

    // A folder, a missing file and an empty path are all refused. Dots are resolved first: the
    // path that climbs out is refused, while the last one leaves ABC-123, comes back and is
    // accepted. That row also deletes the file, so it must stay behind any row that needs it.
    const struct
    {
        QString path;
        bool ours;
    } cases[] = {
        {usersEpisode, false},
        {neighbour, false},
        {link, false},
        {folder + QStringLiteral("/../episode.mp3"), false},
        {folder + QStringLiteral("/ABC-123"), false},
        {folder + QStringLiteral("/ABC-123/missing.jpg"), false},
        {QString(), false},
        {folder + QStringLiteral("/ABC-123/../ABC-123/cover-1400px.jpg"), true},
    };
    for (const auto &testCase : cases) {
        // Asked before removal, because a file that is gone no longer counts as a temporary file.
        EXPECT_EQ(VLTemporaryUploadFiles::isTemporaryFile(testCase.path), testCase.ours)
            << testCase.path.toStdString();
        EXPECT_EQ(VLTemporaryUploadFiles::removeTemporaryFile(testCase.path), testCase.ours)
            << testCase.path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo::exists(usersEpisode));
    EXPECT_TRUE(QFileInfo::exists(neighbour));
}

TEST_F(VLImageUploadTests, IdentifiersThatAreNoUUIDsCannotLeaveTheTemporaryFolder)
{
    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    // Used directly as folder names, ".." would climb out, "a/b" would nest one level deeper, and
    // the empty string would name the temporary folder itself.
    for (const char *identifier : {"..", "../../escape", "a/b", ""}) {
        VLError error;
        const QString recordFolder =
            VLTemporaryUploadFiles::folderForRecord(QString::fromUtf8(identifier), &error);
        ASSERT_FALSE(recordFolder.isEmpty()) << error.toString().toStdString();
        // The parent has to be the temporary folder exactly, which places the record's folder one
        // level below it. Canonical paths resolve links and dots, and are empty for a folder that
        // was not created.
        EXPECT_EQ(QFileInfo(recordFolder).canonicalPath(), QFileInfo(folder).canonicalFilePath())
            << identifier;
        // Pictures waiting for upload are the user's own, so group and others must not be able to
        // list the folder.
        const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
        EXPECT_FALSE(QFileInfo(recordFolder).permissions() & others) << identifier;
    }
}

// --- Size modes, restoring and copying

TEST_F(VLImageUploadTests, RestoringAndCopyingKeepTheStoredUploadMark)
{
    const QString picture = makePicture("cover.png", 3000, 2000);
    // Pairs each record with the restore function of its own class, so one loop can check all
    // three through the base type.
    const struct
    {
        std::shared_ptr<VLImageUpload> record;
        std::shared_ptr<VLImageUpload> (*restore)(const QVariantMap &);
    } cases[] = {
        {VLFileUpload::uploadWithPath<VLiTunesImageUpload>(picture), &restored<VLiTunesImageUpload>},
        {VLFileUpload::uploadWithPath<VLFeedImageUpload>(picture), &restored<VLFeedImageUpload>},
        {VLFileUpload::uploadWithPath<VLMediaThumbnailImageUpload>(picture),
         &restored<VLMediaThumbnailImageUpload>},
    };
    // Makes the default differ from the cropped mode set below. A restore or copy that fell back
    // to the default would show up as scaled.
    defaults().setObject(VLImageUpload::ScaledToFit, VLiTunesImageUpload::PodcastDefaultImageSizeModeKey);
    for (const auto &[record, restore] : cases) {
        const std::string name = record->className().toStdString();
        // A mode that differs from every class's mode for a new record.
        record->setImageSizeMode(VLImageUpload::CroppedToFit);
        for (const bool mark : {false, true}) {
            // Has to follow the change of mode, because a new mode marks the record by itself.
            // Both values are tried, since a class that always sets or always clears the mark
            // would pass with just one.
            record->setUploadNextTime(mark);
            const auto read = restore(record->propertyListRepresentation());
            EXPECT_EQ(read->imageSizeMode(), VLImageUpload::CroppedToFit) << name;
            EXPECT_EQ(read->uploadNextTime(), mark) << name;
            // The copy comes back as a more general type; the cast holds because each record in
            // the table is an image upload.
            const auto copy = std::static_pointer_cast<VLImageUpload>(record->copy());
            EXPECT_EQ(copy->imageSizeMode(), VLImageUpload::CroppedToFit) << name;
            EXPECT_EQ(copy->uploadNextTime(), mark) << name;
        }
    }
}

TEST_F(VLImageUploadTests, ANewSizeModeMarksTheRecordAndUndoingItDoesNot)
{
    VLUndoManager undo;
    const auto upload = VLFileUpload::uploadWithPath<VLFeedImageUpload>(makePicture("logo.png", 300, 200));
    upload->setUndoManager(&undo);
    // A fresh record may already be marked, so the mark is cleared to make the one set by the mode
    // change visible.
    upload->setUploadNextTime(false);
    // Drops whatever the preparation registered, so that the single undo below can only take back
    // the mode change.
    undo.removeAllActions();

    upload->setCroppedToFit(true);
    EXPECT_TRUE(upload->croppedToFit());
    EXPECT_TRUE(upload->uploadNextTime());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Set Feed Image"));

    // One step has to restore both the mode and the mark. Were the mark left set, the picture
    // would go up again although nothing about it had changed.
    undo.undo();
    EXPECT_TRUE(upload->scaledToFit());
    EXPECT_FALSE(upload->uploadNextTime());
}

} // namespace
