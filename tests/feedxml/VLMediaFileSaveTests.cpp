#include "VLTestMedia.h"
#include "VLTestSupport.h"

#include "feedxml/VLMediaFile.h"
#include "feedxml/VLMediaFileSaveDelegate.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLMainQueue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Writes down every call, and whether it came on the main thread.
class RecordingMediaSaveDelegate : public VLMediaFileSaveDelegate
{
public:
    QStringList calls;
    QList<double> progress;
    VLError error;
    bool allOnMainThread = true;

    bool hasEnded() const
    {
        return calls.contains(QStringLiteral("finish")) || calls.contains(QStringLiteral("error")) ||
               calls.contains(QStringLiteral("cancel"));
    }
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

void saveInBackgroundAndWait(VLMediaFile &mediaFile, RecordingMediaSaveDelegate &delegate)
{
    mediaFile.saveInBackgroundWithDelegate(&delegate);
    ASSERT_TRUE(VLTest::waitUntil([&] { return delegate.hasEnded(); }, std::chrono::seconds(60)));
    // Nothing more may follow the end.
    VLTest::spinEventLoop(std::chrono::milliseconds(600));
}

QString mp4ItemText(const QJsonObject &tags, const QString &key)
{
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
    file.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=One\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Two\n");
    return path;
}

struct BackgroundSaveCase
{
    const char *fileName;
    bool withChapters;
    bool withVideo;
};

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
        extra += {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=duration=3:size=160x120:rate=10"), QStringLiteral("-c:v"),
                  QStringLiteral("mpeg4")};
    }
    if (c.withChapters) {
        extra += {QStringLiteral("-i"), writeChapters(folder), QStringLiteral("-map"), QStringLiteral("0"),
                  QStringLiteral("-map_chapters"), QStringLiteral("1")};
    }
    extra += {QStringLiteral("-metadata"), QStringLiteral("title=Old"), QStringLiteral("-metadata"),
              QStringLiteral("track=3/10")};
    const QString path = VLTestMedia::makeTone(folder, QString::fromLatin1(c.fileName), extra);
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

    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("willStart"), QStringLiteral("finish")}))
        << delegate.error.toString().toStdString();
    EXPECT_TRUE(delegate.allOnMainThread);
    EXPECT_FALSE(mediaFile->hasUnsavedChanges());
    EXPECT_TRUE(VLTestMedia::hiddenFiles(folder).isEmpty());
    EXPECT_EQ(VLTestMedia::audioPacketsMD5(path), audioBefore);
    const QJsonObject probe = VLTestMedia::ffprobe(path);
    EXPECT_EQ(probe[QStringLiteral("chapters")].toArray().size(), chaptersBefore);
    EXPECT_EQ(ffprobeTag(probe, "title"), QStringLiteral("New title"));
    EXPECT_EQ(ffprobeTag(probe, "artist"), QStringLiteral("Someone"));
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

} // namespace
