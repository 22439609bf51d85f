/*
 * Makes small media files, saves new tags into them in the background, and checks both the calls a
 * delegate receives and the bytes left on disk. A test loads a file, changes it, starts the save
 * with a recording delegate and runs the event loop until an end call arrives. It then reads the
 * file back through ffprobe, mutagen or a checksum, so the result does not rest on the saving
 * code's own word. The later tests cover cancelled, abandoned and failed saves, where the source
 * must keep its exact bytes and no hidden copy may stay in its folder.
 */
#include "VLTestMedia.h"
#include "VLTestSupport.h"

#include "feedxml/VLMediaExportJob.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLMediaFileSaveDelegate.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLMainQueue.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QJsonArray>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Writes down every call, and whether it came on the main thread.
class RecordingMediaSaveDelegate : public VLMediaFileSaveDelegate
{
public:
    QStringList calls;
    // Kept apart from calls, since the number of updates varies and would spoil the exact
    // comparisons of that list.
    QList<double> progress;
    VLError error;
    // Starts true and is only ever combined with and, so one call on another thread turns it false
    // for good.
    bool allOnMainThread = true;

    // True once a finish, error or cancel has been recorded. The start alone does not count, so a
    // wait on this goes on while the save runs.
    bool hasEnded() const
    {
        return calls.contains(QStringLiteral("finish")) || calls.contains(QStringLiteral("error")) ||
               calls.contains(QStringLiteral("cancel"));
    }
    // Counts repeats as well: willStart, error, error gives 2, where hasEnded would just say true.
    int endCount() const
    {
        return int(calls.count(QStringLiteral("finish")) + calls.count(QStringLiteral("error")) +
                   calls.count(QStringLiteral("cancel")));
    }

    void mediaFileWillStartSave(VLMediaFile &) override { record(QStringLiteral("willStart")); }
    void mediaFileDidUpdateProgress(VLMediaFile &, double fraction) override
    {
        allOnMainThread = allOnMainThread && VLMainQueue::isMainThread();
        progress.append(fraction);
    }
    void mediaFileDidEncounterError(VLMediaFile &, const VLError &saveError) override
    {
        error = saveError;
        record(QStringLiteral("error"));
    }
    void mediaFileDidCancelSave(VLMediaFile &) override { record(QStringLiteral("cancel")); }
    void mediaFileDidFinishSave(VLMediaFile &) override { record(QStringLiteral("finish")); }

private:
    void record(const QString &call)
    {
        allOnMainThread = allOnMainThread && VLMainQueue::isMainThread();
        calls.append(call);
    }
};

// Returns null when the path yields no upload or one that is not a VLMediaFile. A failed load is
// only reported as a test failure, and the object is still returned.
std::shared_ptr<VLMediaFile> loadedMediaFile(const QString &path)
{
    auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(VLEnclosureUpload::enclosureUploadForFile(path));
    EXPECT_TRUE(mediaFile) << path.toStdString();
    if (!mediaFile)
        return nullptr;
    VLError error;
    EXPECT_TRUE(mediaFile->loadFile(&error)) << error.toString().toStdString();
    return mediaFile;
}

// The delegate is passed as a plain pointer, so it must live through the whole wait. ASSERT_TRUE
// needs a function returning void, and on a timeout it leaves this helper only; the calling test
// goes on.
void saveInBackgroundAndWait(VLMediaFile &mediaFile, RecordingMediaSaveDelegate &delegate)
{
    mediaFile.saveInBackgroundWithDelegate(&delegate);
    ASSERT_TRUE(VLTest::waitUntil([&] { return delegate.hasEnded(); }, std::chrono::seconds(60)));
    // Nothing more may follow the end.
    VLTest::spinEventLoop(std::chrono::milliseconds(600));
}

QString mp4ItemText(const QJsonObject &tags, const QString &key)
{
    // Each item is an array of texts, of which the first is taken. A missing key gives an empty
    // string instead of a crash, so the caller's comparison fails with a readable message.
    return tags[QStringLiteral("items")][key].toArray().at(0).toString();
}

QString ffprobeTag(const QJsonObject &probe, const char *key)
{
    return probe[QStringLiteral("format")][QStringLiteral("tags")][QString::fromLatin1(key)].toString();
}

QString writeChapters(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("chapters.ffmeta"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // With a time base of 1/1000 the numbers are milliseconds: two chapters of 1.5 seconds that
    // together cover 0 to 3 seconds. The file is closed when the function returns, so the text is
    // on disk before the path is used.
    file.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=One\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Two\n");
    return path;
}

// One container to test, with what is added to its tone. No case sets both flags: the chapter
// arguments refer to input 1, and with video that would be the test picture.
struct BackgroundSaveCase
{
    const char *fileName;
    bool withChapters;
    bool withVideo;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of
// BackgroundSaveCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const BackgroundSaveCase &testCase, std::ostream *os)
{
    *os << testCase.fileName;
}

class VLMediaFileBackgroundSaveTest : public ::testing::TestWithParam<BackgroundSaveCase>
{
};

// Each container gets its new tags and the version, keeps its track number, chapters and audio packets,
// and the delegate hears the start, progress and one finish, in order, on the main thread.
TEST_P(VLMediaFileBackgroundSaveTest, WritesTagsAndKeepsEverythingElse)
{
    const BackgroundSaveCase &c = GetParam();
    const QString folder = VLTest::makeTemporaryFolder();
    QStringList extra;
    if (c.withVideo) {
        // The picture is generated, not read from a file: 3 seconds at 10 frames per second, so 30
        // frames.
        extra += {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=duration=3:size=160x120:rate=10"), QStringLiteral("-c:v"),
                  QStringLiteral("mpeg4")};
    }
    if (c.withChapters) {
        // Input 0 supplies the streams and input 1, the chapter file, only the chapters.
        extra += {QStringLiteral("-i"), writeChapters(folder), QStringLiteral("-map"), QStringLiteral("0"),
                  QStringLiteral("-map_chapters"), QStringLiteral("1")};
    }
    // The title must be replaced by the save, while the track number is never touched by the test
    // and must come back as (3, 10).
    extra += {QStringLiteral("-metadata"), QStringLiteral("title=Old"), QStringLiteral("-metadata"),
              QStringLiteral("track=3/10")};
    const QString path = VLTestMedia::makeTone(folder, QString::fromLatin1(c.fileName), extra);
    // Only the audio packets are hashed, because the file as a whole has to change when its tags
    // do. Both this and the chapter count must be taken before the save.
    const QString audioBefore = VLTestMedia::audioPacketsMD5(path);
    const int chaptersBefore = VLTestMedia::ffprobe(path)[QStringLiteral("chapters")].toArray().size();

    const std::shared_ptr<VLMediaFile> mediaFile = loadedMediaFile(path);
    ASSERT_TRUE(mediaFile);
    EXPECT_EQ(mediaFile->name(), QStringLiteral("Old"));
    ASSERT_TRUE(mediaFile->canSaveInBackground());
    mediaFile->setName(QStringLiteral("New title"));
    mediaFile->setArtist(QStringLiteral("Someone"));
    RecordingMediaSaveDelegate delegate;
    saveInBackgroundAndWait(*mediaFile, delegate);

    // The whole list is compared, so a second finish, a stray error or a wrong order fails too.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("willStart"), QStringLiteral("finish")}))
        << delegate.error.toString().toStdString();
    EXPECT_TRUE(delegate.allOnMainThread);
    EXPECT_FALSE(mediaFile->hasUnsavedChanges());
    EXPECT_TRUE(VLTestMedia::hiddenFiles(folder).isEmpty());
    EXPECT_EQ(VLTestMedia::audioPacketsMD5(path), audioBefore);
    const QJsonObject probe = VLTestMedia::ffprobe(path);
    // Compared with the count from before, so the same line also checks that files made without
    // chapters gain none.
    EXPECT_EQ(probe[QStringLiteral("chapters")].toArray().size(), chaptersBefore);
    EXPECT_EQ(ffprobeTag(probe, "title"), QStringLiteral("New title"));
    EXPECT_EQ(ffprobeTag(probe, "artist"), QStringLiteral("Someone"));
    // The mov file is checked through ffprobe alone; the others are also read as MPEG-4 items by
    // mutagen. The version item is checked for m4a and m4b but not for clip.mp4, whose suffix does
    // not start with "m4".
    if (QFileInfo(path).suffix() == QLatin1String("mov")) {
        EXPECT_EQ(ffprobeTag(probe, "encoder"), VLApplicationInfo::versionString());
    } else {
        const QJsonObject tags = VLTestMedia::mutagenTags(path);
        EXPECT_EQ(mp4ItemText(tags, QStringLiteral("\u00a9nam")), QStringLiteral("New title"));
        EXPECT_EQ(tags[QStringLiteral("items")][QStringLiteral("trkn")].toArray().at(0).toString(),
                  QStringLiteral("(3, 10)"));
        if (QFileInfo(path).suffix().startsWith(QLatin1String("m4"))) {
            EXPECT_EQ(mp4ItemText(tags, QStringLiteral("\u00a9too")), VLApplicationInfo::versionString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, VLMediaFileBackgroundSaveTest,
                         ::testing::Values(BackgroundSaveCase{"a.m4a", false, false},
                                           BackgroundSaveCase{"book.m4b", true, false},
                                           BackgroundSaveCase{"clip.mp4", false, true},
                                           BackgroundSaveCase{"movie.mov", false, true}));

// Hashes the whole file, tags included, so equal values mean that the save changed nothing at all.
QString fileMD5(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

// Maps the tone and the JPEG into one file, copies the image without encoding it again and marks
// it as an attached picture, which makes it a cover and not a video track. The file name matters:
// its base, "Show 7", is the title expected when the name is empty.
QString makeM4AWithCover(const QString &folder)
{
    const QString cover = VLTestMedia::makeJPEG(folder, QStringLiteral("cover.jpg"), 64, 48);
    return VLTestMedia::makeTone(folder, QStringLiteral("Show 7.m4a"),
                                 {QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"),
                                  QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                                  QStringLiteral("copy"), QStringLiteral("-disposition:v"),
                                  QStringLiteral("attached_pic"), QStringLiteral("-metadata"),
                                  QStringLiteral("title=Old")});
}

TEST(VLiTunesMediaFileSave, KeepsOrReplacesTheCoverAndWritesTheFileNameForAnEmptyTitle)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = makeM4AWithCover(folder);
    const std::shared_ptr<VLMediaFile> mediaFile = loadedMediaFile(path);
    ASSERT_TRUE(mediaFile);
    EXPECT_EQ(mediaFile->artwork().size(), QSize(64, 48));

    // Unchanged artwork stays as it is; an empty title becomes the file's name; the genre goes to "©gen".
    mediaFile->setName(QString());
    mediaFile->setGenre(QStringLiteral("Talk"));
    // Each save gets its own recorder, so the last call belongs to that save and not to an earlier
    // one.
    RecordingMediaSaveDelegate first;
    saveInBackgroundAndWait(*mediaFile, first);
    ASSERT_EQ(first.calls.last(), QStringLiteral("finish")) << first.error.toString().toStdString();
    QJsonObject tags = VLTestMedia::mutagenTags(path);
    EXPECT_EQ(mp4ItemText(tags, QStringLiteral("\u00a9nam")), QStringLiteral("Show 7"));
    EXPECT_EQ(mp4ItemText(tags, QStringLiteral("\u00a9gen")), QStringLiteral("Talk"));
    ASSERT_EQ(tags[QStringLiteral("covers")].toArray().size(), 1);
    // Remembered so that the second save can be shown to have replaced the image and not just kept
    // it.
    const int originalCoverSize = tags[QStringLiteral("covers")][0][QStringLiteral("size")].toInt();

    // Differs from the first cover in its dimensions, 200 by 100 against 64 by 48, so the reread
    // below can tell the two apart.
    QImage artwork(200, 100, QImage::Format_RGB32);
    artwork.fill(Qt::red);
    mediaFile->setArtwork(artwork);
    RecordingMediaSaveDelegate second;
    saveInBackgroundAndWait(*mediaFile, second);
    ASSERT_EQ(second.calls.last(), QStringLiteral("finish"));
    tags = VLTestMedia::mutagenTags(path);
    const QJsonArray covers = tags[QStringLiteral("covers")].toArray();
    // Still one cover: the new image must take the place of the old one, not be added after it.
    ASSERT_EQ(covers.size(), 1);
    EXPECT_EQ(covers[0][QStringLiteral("format")].toInt(), 13);
    EXPECT_NE(covers[0][QStringLiteral("size")].toInt(), originalCoverSize);

    // Read again, the file gives what was written.
    const std::shared_ptr<VLMediaFile> reread = loadedMediaFile(path);
    EXPECT_EQ(reread->artwork().size(), QSize(200, 100));
    EXPECT_EQ(reread->genre(), QStringLiteral("Talk"));
}

TEST(VLiTunesMediaFileSave, CancelLeavesTheFileAndNoCopy)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = makeM4AWithCover(folder);
    const QString before = fileMD5(path);
    const std::shared_ptr<VLMediaFile> mediaFile = loadedMediaFile(path);
    mediaFile->setName(QStringLiteral("Never written"));
    RecordingMediaSaveDelegate delegate;
    mediaFile->saveInBackgroundWithDelegate(&delegate);
    // Called with no turn of the event loop in between, yet the delegate must still hear the start
    // before the cancel.
    mediaFile->cancelBackgroundSave();
    ASSERT_TRUE(VLTest::waitUntil([&] { return delegate.hasEnded(); }));
    VLTest::spinEventLoop(std::chrono::milliseconds(600));
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("willStart"), QStringLiteral("cancel")}));
    EXPECT_EQ(fileMD5(path), before);
    EXPECT_TRUE(VLTestMedia::hiddenFiles(folder).isEmpty());
    // The new title is still pending after a cancel, so the same object can be saved again below,
    // this time to the end.
    EXPECT_TRUE(mediaFile->hasUnsavedChanges());

    // A save that has ended takes no cancel.
    RecordingMediaSaveDelegate finished;
    saveInBackgroundAndWait(*mediaFile, finished);
    mediaFile->cancelBackgroundSave();
    // Gives a late cancel call time to arrive before the list is compared.
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(finished.calls, (QStringList{QStringLiteral("willStart"), QStringLiteral("finish")}));
}

TEST(VLiTunesMediaFileSave, AMediaFileGoneMidSaveHearsNothingAndLeavesNoCopy)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = makeM4AWithCover(folder);
    const QString before = fileMD5(path);
    // Declared outside the block so that it outlives the media file, and a call made after the
    // file is gone would still be recorded.
    RecordingMediaSaveDelegate delegate;
    {
        const std::shared_ptr<VLMediaFile> mediaFile = loadedMediaFile(path);
        mediaFile->setName(QStringLiteral("Never written"));
        mediaFile->saveInBackgroundWithDelegate(&delegate);
    }
    // No end call is expected, so there is nothing to wait for. Leaving the block dropped the
    // test's only pointer to the media file, and this fixed time lets any leftover work show
    // itself.
    VLTest::spinEventLoop(std::chrono::milliseconds(1200));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("willStart")});
    EXPECT_EQ(fileMD5(path), before);
    EXPECT_TRUE(VLTestMedia::hiddenFiles(folder).isEmpty());
}

TEST(VLMediaFileSaveFailures, TheErrorReachesTheDelegateAndTheFileStays)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // A movie with a timecode track, which a remux would drop.
    const QString movie = VLTestMedia::makeTone(
        folder, QStringLiteral("timecode.mov"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=duration=1:size=64x48:rate=10"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
         QStringLiteral("-timecode"), QStringLiteral("00:00:00:00")});
    // An MPEG-4 file cut in half after it was read.
    const QString cut = VLTestMedia::makeTone(folder, QStringLiteral("cut.m4a"));
    const QList<QString> paths{movie, cut};
    for (const QString &path : paths) {
        const std::shared_ptr<VLMediaFile> mediaFile = loadedMediaFile(path);
        ASSERT_TRUE(mediaFile);
        // The cut comes after the load, which needs the whole file, and before the checksum, so
        // the comparison below is with the half file.
        if (path == cut)
            QFile(path).resize(QFileInfo(path).size() / 2);
        const QString before = fileMD5(path);
        mediaFile->setName(QStringLiteral("New"));
        RecordingMediaSaveDelegate delegate;
        saveInBackgroundAndWait(*mediaFile, delegate);
        // Only the last call is checked, which leaves open whether a start came first; the count
        // below makes sure that the save ended just once.
        EXPECT_EQ(delegate.calls.last(), QStringLiteral("error")) << path.toStdString();
        EXPECT_EQ(delegate.endCount(), 1);
        EXPECT_FALSE(delegate.error.localizedDescription().isEmpty());
        EXPECT_EQ(fileMD5(path), before);
        EXPECT_TRUE(VLTestMedia::hiddenFiles(folder).isEmpty());
        EXPECT_TRUE(mediaFile->hasUnsavedChanges());
    }
}

TEST(VLMediaFileSaveFailures, AFileThatCannotBeCopiedFailsBeforeTheStart)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = VLTestMedia::makeTone(folder, QStringLiteral("a.m4a"));
    const std::shared_ptr<VLMediaFile> mediaFile = loadedMediaFile(path);
    mediaFile->setName(QStringLiteral("New"));
    RecordingMediaSaveDelegate gone;
    // Moved after loading, so the media file is valid but its source is gone when the save begins.
    // The list must then hold the error alone, with no start before it.
    QFile::rename(path, path + QStringLiteral(".moved"));
    saveInBackgroundAndWait(*mediaFile, gone);
    EXPECT_EQ(gone.calls, QStringList{QStringLiteral("error")});
    EXPECT_EQ(gone.error.localizedDescription(), QStringLiteral("File does not exist."));
    // Moved back, so that the next failure comes from the folder and not from a missing source.
    QFile::rename(path + QStringLiteral(".moved"), path);

    // Permission bits do not stop root from writing. The skip stands here and not at the top, so
    // the missing file case above runs for root too.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    // The folder can still be entered and the source read, but no new file can be created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    RecordingMediaSaveDelegate unwritable;
    saveInBackgroundAndWait(*mediaFile, unwritable);
    // Restored before the checks, so the folder can be written and cleared again whatever they
    // find. A timeout in the helper does not skip this line.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(unwritable.calls, QStringList{QStringLiteral("error")});
    EXPECT_EQ(unwritable.error.code(), VLMediaFile::WriteErrorCode);
    EXPECT_TRUE(VLTestMedia::hiddenFiles(folder).isEmpty());
}

TEST(VLMediaFileSaveFailures, AFullDiskFailsTheCopy)
{
    // /dev/full takes no byte: the copy's writes fail as on a full disk.
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = VLTestMedia::makeTone(folder, QStringLiteral("a.m4a"));
    // The job is built directly, without a media file or delegate, so that the test can choose
    // where the copy goes and call the copy step by itself.
    VLMediaExportJob job(path, QStringLiteral("/dev/full"));
    VLError error;
    EXPECT_FALSE(job.copySourceToTemporaryFile(&error));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

} // namespace
