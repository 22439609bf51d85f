/*
 * Builds small media files on the spot, edits them through the media file classes and checks what
 * ends up in memory and on disk. Files are picked by path through the enclosure factory, then
 * loaded, changed through setters and saved. Saved MP3 tags are read back through
 * VLTestMedia::mutagenTags and not through the class under test, so a mistake made alike in
 * reading and writing still shows. One group builds feed items from files and checks how tags flow
 * into title and author. The genre list and the log observers are shared by the process, so tests
 * that touch them put them back.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLTestMedia.h"
#include "VLTestSupport.h"

#include "feedxml/VLMOVMediaFile.h"
#include "feedxml/VLMediaAsset.h"
#include "feedxml/VLMP3MediaFile.h"
#include "feedxml/VLMP4MediaFile.h"
#include "feedxml/VLiTunesMediaFile.h"
#include "feedxml/VLGenreList.h"
#include "feedxml/VLMediaArtwork.h"
#include "feedxml/VLThumbnailImageDecoder.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Goes through the factory, so the extension decides the class, and nothing is loaded yet. The
// result is null when the factory returns a plain VLEnclosureUpload, as it does for a PDF.
std::shared_ptr<VLMediaFile> mediaFileAt(const QString &path)
{
    return std::dynamic_pointer_cast<VLMediaFile>(VLEnclosureUpload::enclosureUploadForFile(path));
}

// Uses EXPECT because the ASSERT macros need a function returning void. After a failure the
// pointer is still returned, possibly null, and the test goes on.
std::shared_ptr<VLMediaFile> loadedMediaFileAt(const QString &path)
{
    std::shared_ptr<VLMediaFile> mediaFile = mediaFileAt(path);
    VLError error;
    EXPECT_TRUE(mediaFile && mediaFile->loadFile(&error)) << error.toString().toStdString();
    return mediaFile;
}

// Keeps the order of the tag and returns an empty array when the frame is absent. Indexing needs
// an existing element, so tests that count frames assert the size first.
QJsonArray framesWithID(const QJsonObject &tags, const QString &id)
{
    QJsonArray frames;
    for (const QJsonValue &frame : tags[QStringLiteral("frames")].toArray()) {
        if (frame[QStringLiteral("id")].toString() == id)
            frames.append(frame);
    }
    return frames;
}

// The choice rests on the extension alone, in either case of letters: none of these paths is
// created first.
TEST(VLMediaFile, ExtensionsPickTheClassAndItsMIMEType)
{
    const struct
    {
        const char *fileName;
        const char *className;
        // Null for the PDF row, whose upload is no VLMediaFile and so is never asked for a MIME
        // type.
        const char *mimeType;
    } cases[] = {
        {"a.mp3", "VLMP3MediaFile", "audio/mpeg"},
        {"a.M4A", "VLiTunesMediaFile", "audio/x-m4a"},
        {"a.m4b", "VLiTunesMediaFile", "audio/x-m4b"},
        {"a.m4v", "VLiTunesMediaFile", "video/x-m4v"},
        {"a.mp4", "VLMP4MediaFile", "video/mp4"},
        {"a.mov", "VLMOVMediaFile", "video/quicktime"},
        {"a.MOV", "VLMOVMediaFile", "video/quicktime"},
        {"a.pdf", "VLEnclosureUpload", nullptr},
    };
    for (const auto &c : cases) {
        const auto upload = VLEnclosureUpload::enclosureUploadForFile(QStringLiteral("/tmp/") +
                                                                      QString::fromLatin1(c.fileName));
        EXPECT_EQ(upload->className(), QString::fromLatin1(c.className)) << c.fileName;
        if (const auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(upload)) {
            EXPECT_EQ(mediaFile->mimeType(), QString::fromLatin1(c.mimeType)) << c.fileName;
        }
    }
}

TEST(VLMediaFile, AMissingFileHasNoTagsSizeOrAsset)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = VLTestMedia::makeTone(folder, QStringLiteral("Episode 12.mp3"));
    const auto mediaFile = mediaFileAt(path);
    // No title has been read here, so the name falls back to the file name without its extension.
    EXPECT_EQ(mediaFile->name(), QStringLiteral("Episode 12"));
    EXPECT_GT(mediaFile->fileSize(), 0);
    ASSERT_TRUE(mediaFile->asset());
    // The tolerance leaves room for MP3 frames and encoder padding, which keep the length from
    // being exactly three seconds.
    EXPECT_NEAR(mediaFile->asset()->duration(), 3.0, 0.2);

    QFile::remove(path);
    // A second object is made after the removal, so its answers cannot come from anything the
    // first one has read.
    const auto missing = mediaFileAt(path);
    VLError error;
    EXPECT_FALSE(missing->loadFile(&error));
    EXPECT_EQ(error.code(), VLMediaFile::ReadErrorCode);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("File does not exist."));
    EXPECT_EQ(missing->fileSize(), 0);
    EXPECT_EQ(missing->asset(), nullptr);
}

TEST(VLMediaFile, LoadsOnceAndCopiesWithoutChangeFlags)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = VLTestMedia::makeTone(folder, QStringLiteral("a.mp3"),
                                               {QStringLiteral("-metadata"), QStringLiteral("title=First")});
    const auto mediaFile = loadedMediaFileAt(path);
    EXPECT_EQ(mediaFile->name(), QStringLiteral("First"));
    // The edit has to come before the second load: a load that read the tags again would bring
    // back "First" or fail on the removed file.
    mediaFile->setArtist(QStringLiteral("Edited"));
    // Loaded already: the edit stays, nothing is read again.
    QFile::remove(path);
    EXPECT_TRUE(mediaFile->loadFile(nullptr));
    EXPECT_EQ(mediaFile->artist(), QStringLiteral("Edited"));

    // The copy takes over the edited tags and the loaded state but starts with no unsaved changes,
    // while the source keeps its own. It is made after the file is gone, so its values can only
    // come from memory.
    const auto copy = std::dynamic_pointer_cast<VLMediaFile>(mediaFile->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->className(), VLMP3MediaFile::ClassName);
    EXPECT_EQ(copy->tagValues(), mediaFile->tagValues());
    EXPECT_TRUE(copy->isLoaded());
    EXPECT_FALSE(copy->hasUnsavedChanges());
    EXPECT_TRUE(mediaFile->hasUnsavedChanges());
}

// Setters work without a load, so the path need not exist. Each text setter strips control
// characters, compares the cleaned text with the stored one, and only on a difference marks the
// tags changed.
TEST(VLMediaFile, SettersCompareCleanAndUndo)
{
    // Declared before the media file, so it outlives the local pointer that is handed its address.
    VLUndoManager undoManager;
    const auto mediaFile = mediaFileAt(QStringLiteral("/nowhere/a.m4a"));
    mediaFile->setUndoManager(&undoManager);
    const struct
    {
        void (VLMediaFile::*setter)(const QString &);
        // The table pairs setName with storedName, not name: name falls back to the file name "a",
        // so it would not be empty after the undo.
        const QString &(VLMediaFile::*getter)() const;
    } fields[] = {
        {&VLMediaFile::setArtist, &VLMediaFile::artist}, {&VLMediaFile::setAlbum, &VLMediaFile::album},
        {&VLMediaFile::setComments, &VLMediaFile::comments}, {&VLMediaFile::setGenre, &VLMediaFile::genre},
        {&VLMediaFile::setName, &VLMediaFile::storedName},
    };
    for (const auto &field : fields) {
        ((*mediaFile).*field.setter)(QStringLiteral("One\tTwo\u0007"));
        // The tab and the bell character are dropped, not replaced by a space, so "One", tab,
        // "Two", bell becomes "OneTwo".
        EXPECT_EQ(((*mediaFile).*field.getter)(), QStringLiteral("OneTwo"));
        EXPECT_TRUE(mediaFile->tagsChanged());
        EXPECT_TRUE(undoManager.canUndo());
        EXPECT_TRUE(undoManager.undoActionName().isEmpty());
        // Cleared by hand so that the next call, which passes the already cleaned text, can be
        // seen to leave the flag alone.
        mediaFile->setTagsChanged(false);
        ((*mediaFile).*field.setter)(QStringLiteral("OneTwo"));
        EXPECT_FALSE(mediaFile->tagsChanged());
        // A single undo has to lead back to the empty starting value, past the second, equal call.
        undoManager.undo();
        EXPECT_TRUE(((*mediaFile).*field.getter)().isEmpty());
    }
    // The pixels are left unset, which does not matter here because the same image is passed both
    // times.
    const QImage artwork(4, 4, QImage::Format_RGB32);
    mediaFile->setArtwork(artwork);
    EXPECT_TRUE(mediaFile->artworkChanged());
    mediaFile->setArtworkChanged(false);
    mediaFile->setArtwork(artwork);
    EXPECT_FALSE(mediaFile->artworkChanged());
    EXPECT_EQ(mediaFile->name(), QStringLiteral("a"));
}

// Works on the one shared list, so the genre added here must be taken out again at the end. Plain
// and localized genres are two parallel lists that have to keep the same length and order.
TEST(VLGenreList, ListsGenresAddsDuplicatesAndFindsByText)
{
    VLGenreList &list = VLGenreList::sharedGenreList();
    ASSERT_GT(list.countOfGenres(), 10);
    EXPECT_EQ(list.countOfGenres(), list.countOfLocalizedGenres());
    EXPECT_TRUE(list.genreExists(QStringLiteral("Podcast")));
    const qsizetype count = list.countOfGenres();
    // "Podcast" is already listed; adding it again is not refused but appends a second entry, at
    // the old count as index.
    list.addGenre(QStringLiteral("Podcast"));
    EXPECT_EQ(list.countOfGenres(), count + 1);
    EXPECT_EQ(list.objectInLocalizedGenresAtIndex(count), QStringLiteral("Podcast"));
    // An equal string made apart is found by its text.
    const QString built = QStringLiteral("Jaz") + QLatin1Char('z');
    EXPECT_EQ(list.genreForLocalizedGenre(built), QStringLiteral("Jazz"));
    // Text without a matching entry comes back unchanged, so a genre typed freely survives the
    // lookup.
    EXPECT_EQ(list.genreForLocalizedGenre(QStringLiteral("Nonesuch")), QStringLiteral("Nonesuch"));
    // The added entry sits at the old count in both lists. Removing it from only one would leave
    // them out of step for later users of the shared list.
    list.removeObjectFromGenresAtIndex(count);
    list.removeObjectFromLocalizedGenresAtIndex(count);
}

// Gives each test a fresh feed with the iTunes extension on, created only after the base fixture
// has been set up.
class VLMediaFileItemTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
        m_feed->setUseiTunesExtension(true);
    }

    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLMediaFileItemTest, ANewItemTakesTitleAndAuthorFromTheTags)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString tagged = VLTestMedia::makeTone(folder, QStringLiteral("tagged.mp3"),
                                                 {QStringLiteral("-metadata"), QStringLiteral("title=Episode One"),
                                                  QStringLiteral("-metadata"), QStringLiteral("artist=Ann")});
    const auto item = VLFeedItem::feedItemWithFeed(m_feed, QUrl::fromLocalFile(tagged));
    EXPECT_EQ(item->title(), QStringLiteral("Episode One"));
    EXPECT_EQ(item->iTunesAttributes()->author(), QStringLiteral("Ann"));
    // The item holds the file as the class for its extension, not just as a plain enclosure.
    EXPECT_TRUE(std::dynamic_pointer_cast<VLMP3MediaFile>(item->itemAttributes()->enclosureUpload()));

    // A version of 0 makes ffmpeg write no ID3v2 tag, so the title has to come from the file name.
    const QString untagged = VLTestMedia::makeTone(folder, QStringLiteral("Plain Show.mp3"),
                                                   {QStringLiteral("-id3v2_version"), QStringLiteral("0")});
    EXPECT_EQ(VLFeedItem::feedItemWithFeed(m_feed, QUrl::fromLocalFile(untagged))->title(),
              QStringLiteral("Plain Show"));

    // A file that is no MP3 keeps the template's title, says why in the log, and still is the enclosure.
    const QString broken = QDir(folder).filePath(QStringLiteral("broken.mp3"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not audio");
    file.close();
    QStringList lines;
    // The observer captures a local list by reference, so it must be removed before that list goes
    // out of scope. It is registered just around the one call whose log output matters.
    const int token = VLLog::addObserver([&lines](const QString &line) { lines.append(line); });
    const auto failed = VLFeedItem::feedItemWithFeed(m_feed, QUrl::fromLocalFile(broken));
    VLLog::removeObserver(token);
    // An item made without a file shows the template's title, so the expected text need not be
    // spelled out here.
    EXPECT_EQ(failed->title(), VLFeedItem::feedItemWithFeed(m_feed)->title());
    EXPECT_TRUE(lines.contains(QStringLiteral("Unable to load media file: Unable to open MP3 file.")))
        << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(failed->itemAttributes()->enclosureUpload());
}

// The script computes real chunk lengths and checksums, so the picture is refused for its
// announced size and not for a damaged header. The image data itself is only 64 zero bytes,
// compressed.
TEST(VLMediaFile, AnOversizedPictureIsRefusedWithoutDecoding)
{
    // A valid PNG header announcing 30,000 × 30,000 pixels: decoding it would take 3.6 GB.
    const QByteArray png = QByteArray::fromBase64(VLTest::runPython(QStringLiteral(
        "import base64,struct,zlib\n"
        "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
        "ihdr=struct.pack('>IIBBBBB',30000,30000,8,2,0,0,0)\n"
        "data=b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',ihdr)+chunk(b'IDAT',zlib.compress(b'\\0'*64))+chunk(b'IEND',b'')\n"
        "print(base64.b64encode(data).decode())")));
    // Without this check a failed script would yield empty data, which also gives a null image,
    // and the test would pass for the wrong reason.
    ASSERT_GT(png.size(), 40);
    EXPECT_TRUE(VLMediaArtwork::imageFromData(png).isNull());
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    // The thumbnail path reads from a device and asks for only 48 × 48, yet the small target must
    // not let the huge source through.
    EXPECT_TRUE(VLThumbnailImageDecoder::decode(buffer, QSizeF(48, 48), VLThumbnailImageDecoder::Fit::Covering).isNull());
}

// --- MP3

TEST(VLMP3MediaFile, AFileWithoutATagGainsOneWithoutID3v1)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // With neither an ID3v2 tag nor a Xing frame, the output starts directly with audio, and the
    // first save has to make room for a whole tag.
    const QString path = VLTestMedia::makeTone(folder, QStringLiteral("Plain.mp3"),
                                               {QStringLiteral("-id3v2_version"), QStringLiteral("0"),
                                                QStringLiteral("-write_xing"), QStringLiteral("0")});
    const auto mediaFile = loadedMediaFileAt(path);
    EXPECT_EQ(mediaFile->name(), QStringLiteral("Plain"));
    EXPECT_TRUE(mediaFile->artwork().isNull());
    // The umlaut and the sharp s show whether text outside ASCII survives writing and reading
    // back.
    mediaFile->setName(QStringLiteral("Grüße"));
    mediaFile->setArtist(QStringLiteral("Me"));
    mediaFile->setYear(2024);
    VLError error;
    ASSERT_TRUE(mediaFile->saveTags(&error)) << error.toString().toStdString();
    // A successful save clears the change flags; the unchanged save at the end of this test
    // depends on that.
    EXPECT_FALSE(mediaFile->hasUnsavedChanges());
    // Saving twice (once more with a change) leaves one encoder frame.
    mediaFile->setAlbum(QStringLiteral("Album"));
    ASSERT_TRUE(mediaFile->saveTags(&error));

    const QJsonObject tags = VLTestMedia::mutagenTags(path);
    EXPECT_EQ(tags[QStringLiteral("version")].toInt(), 4);
    EXPECT_FALSE(tags[QStringLiteral("id3v1")].toBool());
    EXPECT_EQ(framesWithID(tags, QStringLiteral("TIT2"))[0][QStringLiteral("text")][0].toString(),
              QStringLiteral("Grüße"));
    EXPECT_EQ(framesWithID(tags, QStringLiteral("TPE1"))[0][QStringLiteral("text")][0].toString(), QStringLiteral("Me"));
    EXPECT_EQ(framesWithID(tags, QStringLiteral("TALB"))[0][QStringLiteral("text")][0].toString(),
              QStringLiteral("Album"));
    const QJsonArray encoders = framesWithID(tags, QStringLiteral("TENC"));
    ASSERT_EQ(encoders.size(), 1);
    EXPECT_EQ(encoders[0][QStringLiteral("text")][0].toString(), VLApplicationInfo::versionString());
    // Encoding 0 is Latin-1 in ID3.
    EXPECT_EQ(encoders[0][QStringLiteral("encoding")].toInt(), 0);

    // Without a change the file is left alone.
    const QDateTime modified = QFileInfo(path).lastModified();
    // Two checks against a needless write: a read-only file resists writing in place, and a file
    // put in its place would show another modification time.
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_TRUE(mediaFile->saveTags(&error));
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

// The first picture that is either a front cover or of type "other" becomes the artwork; a back
// cover is passed over. Saving new artwork replaces pictures of those two types and leaves back
// covers in the file.
TEST(VLMP3MediaFile, ReadsAndReplacesOnlyTheCover)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString back = VLTestMedia::makeJPEG(folder, QStringLiteral("back.jpg"), 30, 20, QStringLiteral("red"));
    const QString front = VLTestMedia::makeJPEG(folder, QStringLiteral("front.jpg"), 40, 20, QStringLiteral("green"));
    const QStringList pictures{QStringLiteral("-i"), back, QStringLiteral("-i"), front, QStringLiteral("-map"),
                               QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-map"),
                               QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("copy")};
    const struct
    {
        const char *firstComment;
        const char *secondComment;
        // The width tells which picture was chosen, since back.jpg is 30 wide and front.jpg 40.
        // With "Cover (back)" first, the second picture wins, giving 40; with "Other" first, that
        // one is taken although a front cover follows, giving 30.
        int expectedWidth;
    } cases[] = {
        {"Cover (back)", "Cover (front)", 40},
        {"Other", "Cover (front)", 30},
    };
    // Each round writes the same pictures.mp3, and the part after the loop goes on with the file
    // of the last row, so the order of the rows matters.
    for (const auto &c : cases) {
        const QString path = VLTestMedia::makeTone(
            folder, QStringLiteral("pictures.mp3"),
            pictures + QStringList{QStringLiteral("-metadata:s:v:0"),
                                   QStringLiteral("comment=") + QString::fromLatin1(c.firstComment),
                                   QStringLiteral("-metadata:s:v:1"),
                                   QStringLiteral("comment=") + QString::fromLatin1(c.secondComment),
                                   QStringLiteral("-metadata"), QStringLiteral("genre=Jazz")});
        const auto mediaFile = loadedMediaFileAt(path);
        EXPECT_EQ(mediaFile->artwork().width(), c.expectedWidth) << c.firstComment;
        EXPECT_EQ(mediaFile->genre(), QStringLiteral("Jazz"));
    }

    // Replacing the artwork of the last file (other, front): the two go, one large front cover comes, the
    // empty genre leaves the file's.
    const QString path = QDir(folder).filePath(QStringLiteral("pictures.mp3"));
    const auto mediaFile = loadedMediaFileAt(path);
    // Larger than what is stored: the width is brought down to 1400 and the height follows as 2000
    // × 1400 / 3000 = 933.3, hence the tolerance of one pixel below.
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    mediaFile->setArtwork(big);
    mediaFile->setGenre(QString());
    VLError error;
    ASSERT_TRUE(mediaFile->saveTags(&error)) << error.toString().toStdString();
    QJsonObject tags = VLTestMedia::mutagenTags(path);
    QJsonArray covers = framesWithID(tags, QStringLiteral("APIC"));
    ASSERT_EQ(covers.size(), 1);
    EXPECT_EQ(covers[0][QStringLiteral("type")].toInt(), 3);
    EXPECT_EQ(covers[0][QStringLiteral("mime")].toString(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(covers[0][QStringLiteral("width")].toInt(), 1400);
    EXPECT_NEAR(covers[0][QStringLiteral("height")].toInt(), 933, 1);
    EXPECT_EQ(framesWithID(tags, QStringLiteral("TCON"))[0][QStringLiteral("text")][0].toString(),
              QStringLiteral("Jazz"));

    // A back cover stays when the artwork is replaced or removed.
    const QString withBack = VLTestMedia::makeTone(
        folder, QStringLiteral("back.mp3"),
        pictures + QStringList{QStringLiteral("-metadata:s:v:0"), QStringLiteral("comment=Cover (back)"),
                               QStringLiteral("-metadata:s:v:1"), QStringLiteral("comment=Cover (front)")});
    const auto backFile = loadedMediaFileAt(withBack);
    // A null image means removal. The front cover goes, and the one picture left must be the back
    // cover, type 4 in ID3.
    backFile->setArtwork(QImage());
    ASSERT_TRUE(backFile->saveTags(&error));
    covers = framesWithID(VLTestMedia::mutagenTags(withBack), QStringLiteral("APIC"));
    ASSERT_EQ(covers.size(), 1);
    EXPECT_EQ(covers[0][QStringLiteral("type")].toInt(), 4);
}

// First come files that hold no MPEG audio at all and must fail with one fixed message, then
// damaged copies of a real MP3 that may load or fail but must not bring the process down.
TEST(VLMP3MediaFile, FilesWithoutMPEGAudioAndBrokenFilesFail)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString text = QDir(folder).filePath(QStringLiteral("text.mp3"));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write(QByteArray("Not audio at all.\n").repeated(200));
    textFile.close();
    const QString wav = QDir(folder).filePath(QStringLiteral("wave.mp3"));
    const QString wavSource = QDir(folder).filePath(QStringLiteral("w.wav"));
    VLTest::runPython(QStringLiteral("import subprocess,sys; subprocess.check_call(['sox','-n','-r','8000',sys.argv[1],"
                                     "'synth','1','sine','440'])"),
                      {wavSource});
    // sox picks its output format by the extension, so the file is written as .wav and renamed
    // afterwards to have the factory choose the MP3 class.
    QFile::rename(wavSource, wav);
    const QString empty = QDir(folder).filePath(QStringLiteral("empty.mp3"));
    // Opening for writing creates the file, and the temporary closes it at once, leaving zero
    // bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString &path : {text, wav, empty}) {
        const auto mediaFile = mediaFileAt(path);
        VLError error;
        EXPECT_FALSE(mediaFile->loadFile(&error)) << path.toStdString();
        EXPECT_EQ(error.code(), VLMediaFile::ReadErrorCode);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to open MP3 file."));
        // An edit after a failed load is kept: the save is refused as well, and the change stays
        // marked as unsaved.
        mediaFile->setName(QStringLiteral("x"));
        EXPECT_FALSE(mediaFile->saveTags(&error));
        EXPECT_TRUE(mediaFile->hasUnsavedChanges());
    }

    // A tag with flipped bytes, a file cut in half, a picture frame claiming a huge size: no crash.
    const QString cover = VLTestMedia::makeJPEG(folder, QStringLiteral("c.jpg"), 30, 30);
    const QString tagged = VLTestMedia::makeTone(
        folder, QStringLiteral("tagged.mp3"),
        {QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
         QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-metadata"),
         QStringLiteral("title=T")});
    QFile original(tagged);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QByteArray flipped = bytes;
    // Starts behind the ten-byte ID3v2 header, so the tag is still recognized and the damage falls
    // on its contents. Every seventh byte is inverted: 10, 17, 24 and so on up to 395.
    for (int i = 10; i < 400 && i < flipped.size(); i += 7)
        flipped[i] = char(~flipped[i]);
    QByteArray huge = bytes;
    const qsizetype apic = huge.indexOf("APIC");
    // A search that found nothing gives -1, and the next line would then change an unrelated byte.
    ASSERT_GE(apic, 0);
    // The four size bytes follow the four of the frame ID, highest first. With 0x7f on top the
    // frame claims at least 127 × 2^21 = 266,338,304 bytes, far more than the file holds.
    huge[apic + 4] = char(0x7f);
    // The last variant ends after 40 bytes, inside the tag, so its header announces more than is
    // there and no audio follows.
    const QList<QByteArray> broken{bytes.left(bytes.size() / 2), flipped, huge, bytes.left(40)};
    for (const QByteArray &contents : broken) {
        const QString path = QDir(folder).filePath(QStringLiteral("broken.mp3"));
        QFile file(path);
        // All variants share one path, so the old contents must go first, or a shorter variant
        // would keep the tail of a longer one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        const auto mediaFile = mediaFileAt(path);
        VLError error;
        // Either result is accepted. Saving is tried only on variants that load, because rewriting
        // a damaged tag is a second chance to go wrong.
        if (mediaFile->loadFile(&error)) {
            mediaFile->setName(QStringLiteral("Fixed"));
            mediaFile->saveTags(&error);
        }
    }
}

} // namespace
