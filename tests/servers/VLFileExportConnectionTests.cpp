/*
 * Runs real copies into a temporary site folder and checks the sequence of callbacks along with
 * what is left on disk. A false return from writeFiles, with an error, means that nothing was
 * queued and no callback follows, while true means that the outcome arrives later through the
 * delegate. The recording delegate therefore keeps the sequence, and the tests wait until it shows
 * an ending. Live files must survive a failure, a cancel and a short write, and the last of these
 * runs in a child process because it lowers a limit of the whole process.
 */
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include "platform/VLMainQueue.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLFileCopyOperation.h"
#include "servers/VLFileExportConnection.h"
#include "servers/VLFileServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

constexpr qint64 MiB = 1048576;

// Writes down every callback in order, and whether any came off the main thread.
class RecordingDelegate : public VLServerConnectionDelegate
{
public:
    QStringList events;
    QList<VLUploadDictionaryPointer> startedFiles;
    VLError error;
    bool calledOffMain = false;
    std::function<void(VLServerConnection &)> onFirstData;

    // Looks at the last event only, so a callback arriving after the end would turn this false
    // again.
    bool hasEnded() const
    {
        return !events.isEmpty() &&
               (events.last() == QLatin1String("done") || events.last() == QLatin1String("error") ||
                events.last() == QLatin1String("cancel"));
    }

    void connectionDidOpen(VLServerConnection &) override { note(QStringLiteral("open")); }
    void connectionDidEncounterError(VLServerConnection &, const VLError &e) override
    {
        error = e;
        note(QStringLiteral("error"));
    }
    void connectionDidCancel(VLServerConnection &) override { note(QStringLiteral("cancel")); }
    void connectionDidProcessDataOfLength(VLServerConnection &connection, quint64 length) override
    {
        note(QStringLiteral("data %1").arg(length));
        // The function is taken out before it runs, so it acts once, and it stays alive for the
        // length of its own call. Nothing here touches the connection afterwards, as the function
        // may have released it.
        if (onFirstData)
            std::exchange(onFirstData, nullptr)(connection);
    }
    void connectionWillStartUploadingFile(VLServerConnection &,
                                          const VLUploadDictionaryPointer &file) override
    {
        startedFiles << file;
        note(QStringLiteral("start"));
    }
    void connectionDidFinishUploadingFile(VLServerConnection &, const VLUploadDictionaryPointer &) override
    {
        note(QStringLiteral("finish"));
    }
    void connectionDidFinishUploading(VLServerConnection &) override { note(QStringLiteral("done")); }

private:
    void note(const QString &event)
    {
        calledOffMain = calledOffMain || !VLMainQueue::isMainThread();
        events << event;
    }
};

// A failed ASSERT ends this helper and not the calling test, which goes on with the failure
// recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so a test that expects an empty file has to check
// that it exists as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The value drifts so that misplaced data shows. i * 7 alone repeats after 256 bytes, so one
    // chunk of 1 MiB would look like the next; i / 251 breaks that. Byte 0 is 0, while byte
    // 1048576 gets 1048576 / 251 = 4177 on top of a multiple of 256, which is 81 as a char.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

std::shared_ptr<VLServerConnection> connectionForSite(const QString &siteFolder)
{
    auto server = VLLibraryObject::create<VLFileServer>();
    server->setPath(siteFolder);
    // The tests cast this result to VLFileExportConnection without a check, so a file server must
    // go on yielding that type.
    return VLServerConnection::initWithServer(server);
}

class VLFileExportConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = VLTest::makeTemporaryFolder();
        m_site = m_folder + QStringLiteral("/site");
        ASSERT_TRUE(QDir().mkpath(m_site));
        m_connection = connectionForSite(m_site);
        ASSERT_TRUE(m_connection);
        m_connection->setDelegate(m_delegate);
    }

    QString sourceWithSize(qint64 size)
    {
        // The size is the name, so two calls with one size share a file. It lies beside the site
        // folder and not in it, so listings of the site do not show it.
        const QString path = m_folder + QStringLiteral("/source-%1.bin").arg(size);
        writeFile(path, patternBytes(size));
        return path;
    }

    QString m_folder;
    QString m_site;
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VLServerConnection> m_connection;
};

TEST_F(VLFileExportConnectionTest, CopiesInChunksOfOneMebibyteInOrderOnMain)
{
    // An exact multiple of the chunk size brings no empty last chunk, one byte more brings a chunk
    // of 1, and an empty file goes from start to finish with no data callback.
    const struct
    {
        qint64 size;
        QStringList events;
    } cases[] = {
        {MiB, {"open", "start", "data 1048576", "finish", "done"}},
        {MiB + 1, {"open", "start", "data 1048576", "data 1", "finish", "done"}},
        {0, {"open", "start", "finish", "done"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        m_delegate->events.clear();
        const QString source = sourceWithSize(c.size);
        const QString destination = m_site + QStringLiteral("/copy.bin");
        VLError error;
        ASSERT_TRUE(m_connection->writeFiles({VLTest::uploadDictionary(source, destination)}, &error));
        EXPECT_TRUE(error.isNull());
        ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->hasEnded(); }));
        EXPECT_EQ(m_delegate->events, c.events);
        EXPECT_TRUE(QFileInfo::exists(destination));
        EXPECT_EQ(readFile(destination), patternBytes(c.size));
    }
    EXPECT_FALSE(m_delegate->calledOffMain);
    EXPECT_EQ(m_connection->connectionMode(), VLServerConnection::WritingMode);
}

TEST_F(VLFileExportConnectionTest, SendsTheSameDictionaryTwiceAndHandsBackTheSameObject)
{
    const auto file = VLTest::uploadDictionary(sourceWithSize(10), m_site + QStringLiteral("/a.bin"));
    const auto other = VLTest::uploadDictionary(sourceWithSize(10), m_site + QStringLiteral("/b.bin"));
    ASSERT_TRUE(m_connection->writeFiles({file, other, file}, nullptr));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->hasEnded(); }));
    EXPECT_EQ(m_delegate->events, QStringList({"open", "start", "data 10", "finish", "start", "data 10",
                                               "finish", "start", "data 10", "finish", "done"}));
    EXPECT_EQ(m_delegate->startedFiles, QList<VLUploadDictionaryPointer>({file, other, file}));
}

TEST_F(VLFileExportConnectionTest, RefusesWhatCannotBeQueuedWithoutCallbacksOrNewFiles)
{
    const QString source = sourceWithSize(10);
    const QString outside = m_folder + QStringLiteral("/outside");
    const auto refused = [](const QString &path) { return "The file path \"" + path + "\" cannot be used."; };
    const struct
    {
        const char *name;
        QString siteRoot;
        QList<VLUploadDictionaryPointer> files;
        QString description;
    } cases[] = {
        {"no files", m_site, {}, "There are no files to upload."},
        {"missing site folder",
         m_folder + "/nowhere",
         {VLTest::uploadDictionary(source, m_folder + "/nowhere/a.bin")},
         "The site folder cannot be found."},
        {"missing parent folder",
         m_site,
         {VLTest::uploadDictionary(source, m_site + "/missing/a.bin")},
         "Folder \"" + m_site + "/missing\" cannot be found."},
        {"parent segment",
         m_site,
         {VLTest::uploadDictionary(source, m_site + "/../outside")},
         refused(m_site + "/../outside")},
        {"current segment",
         m_site,
         {VLTest::uploadDictionary(source, m_site + "/./a.bin")},
         refused(m_site + "/./a.bin")},
        {"control character",
         m_site,
         {VLTest::uploadDictionary(source, m_site + "/a\nb.bin")},
         refused(m_site + "/a\nb.bin")},
        {"outside the site", m_site, {VLTest::uploadDictionary(source, outside)}, refused(outside)},
        {"the site folder itself", m_site, {VLTest::uploadDictionary(source, m_site)}, refused(m_site)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row brings its own root, since the missing-folder row would otherwise be tested
        // against the real site folder and not reach the check it is meant for.
        static_cast<VLFileExportConnection &>(*m_connection).setSiteRootPath(c.siteRoot);
        VLError error;
        EXPECT_FALSE(m_connection->writeFiles(c.files, &error));
        EXPECT_EQ(error.domain(), VLPublishingErrorDomain);
        EXPECT_EQ(error.code(), 10001);
        EXPECT_EQ(error.localizedDescription(), c.description);
    }
    // A refusal is complete when writeFiles returns; the wait gives a stray callback time to show
    // up before the list is found empty.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(m_delegate->events.isEmpty());
    EXPECT_EQ(QDir(m_site).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/nowhere")));
}

TEST_F(VLFileExportConnectionTest, ASiteFolderPathNamingAFilePassesTheSiteCheck)
{
    const QString plainFile = m_folder + QStringLiteral("/plain");
    writeFile(plainFile, "x");
    // The site check asks whether the path exists, not whether it is a folder, so a plain file
    // gets through and the request fails at the missing parent folder instead.
    static_cast<VLFileExportConnection &>(*m_connection).setSiteRootPath(plainFile);
    VLError error;
    EXPECT_FALSE(m_connection->writeFiles(
        {VLTest::uploadDictionary(sourceWithSize(1), plainFile + QStringLiteral("/sub/a"))}, &error));
    EXPECT_EQ(error.localizedDescription(), "Folder \"" + plainFile + "/sub\" cannot be found.");
}

TEST_F(VLFileExportConnectionTest, AMissingSourceFailsThroughTheDelegateAndLeavesTheLiveFile)
{
    const QString destination = m_site + QStringLiteral("/live.html");
    writeFile(destination, "live");
    // Queuing does not refuse a missing source, so this returns true and ENOENT turns up once the
    // copy has started. The second file is there to show that an error ends the whole batch.
    ASSERT_TRUE(m_connection->writeFiles(
        {VLTest::uploadDictionary(m_folder + QStringLiteral("/absent"), destination),
         VLTest::uploadDictionary(sourceWithSize(1), m_site + QStringLiteral("/later"))},
        nullptr));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->hasEnded(); }));
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(m_delegate->events, QStringList({"open", "start", "error"}));
    EXPECT_EQ(m_delegate->error.domain(), VLErrorDomain::POSIX);
    EXPECT_EQ(m_delegate->error.code(), ENOENT);
    EXPECT_EQ(readFile(destination), "live");
    EXPECT_FALSE(QFileInfo::exists(m_site + QStringLiteral("/later")));
}

TEST_F(VLFileExportConnectionTest, ACancelIsReportedOnceAndNothingFollows)
{
    const QString destination = m_site + QStringLiteral("/live.mp3");
    writeFile(destination, "live");
    // Eight chunks leave plenty to copy after the cancel, so the single data event proves that no
    // further progress is reported.
    m_delegate->onFirstData = [](VLServerConnection &connection) { connection.cancel(); };
    ASSERT_TRUE(
        m_connection->writeFiles({VLTest::uploadDictionary(sourceWithSize(8 * MiB), destination),
                                  VLTest::uploadDictionary(sourceWithSize(1), m_site + QStringLiteral("/b"))},
                                 nullptr));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->hasEnded(); }));
    // The end has been reported by now, so this second cancel must add no event.
    m_connection->cancel();
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(m_delegate->events, QStringList({"open", "start", "data 1048576", "cancel"}));
    EXPECT_EQ(readFile(destination), "live");
    EXPECT_EQ(QDir(m_site).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({"live.mp3"}));
}

TEST_F(VLFileExportConnectionTest, ReleasingTheConnectionFromACallbackStopsTheCopyWithoutDeadlock)
{
    const QString destination = m_site + QStringLiteral("/big.bin");
    // The connection goes away while one of its own callbacks is still running. If letting go
    // waited for the copy while the copy waited for this callback, neither would finish.
    m_delegate->onFirstData = [this](VLServerConnection &) { m_connection.reset(); };
    ASSERT_TRUE(
        m_connection->writeFiles({VLTest::uploadDictionary(sourceWithSize(8 * MiB), destination)}, nullptr));
    // No ending event comes after a release, so hasEnded() would not turn true; the emptied
    // pointer is the sign that the callback ran.
    ASSERT_TRUE(VLTest::waitUntil([&] { return !m_connection; }));
    // The copy stops before its next chunk and takes its temporary file with it.
    EXPECT_TRUE(VLTest::waitUntil([&] {
        return QDir(m_site).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty();
    }));
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_EQ(m_delegate->events, QStringList({"open", "start", "data 1048576"}));
}

// Throws from the start callback, as any step of a copy might.
class ThrowingCopyDelegate : public VLFileCopyOperationDelegate
{
public:
    VLError error;
    int ends = 0;
    void fileCopyOperationDidStart(VLFileCopyOperation &) override
    {
        throw std::runtime_error("disk vanished");
    }
    void fileCopyOperationDidCopyDataOfLength(VLFileCopyOperation &, quint64) override {}
    void fileCopyOperationDidEncounterError(VLFileCopyOperation &, const VLError &e) override { error = e; }
    void fileCopyOperationDidEnd(VLFileCopyOperation &) override { ++ends; }
};

TEST_F(VLFileExportConnectionTest, AnExceptionDuringACopyBecomesAnError)
{
    const auto operation = VLFileCopyOperation::fileCopyOperationToCopyFileAtURL(
        QUrl::fromLocalFile(sourceWithSize(1)), QUrl::fromLocalFile(m_site + QStringLiteral("/a")));
    const auto delegate = std::make_shared<ThrowingCopyDelegate>();
    operation->setDelegate(delegate);
    // main() is called directly, so the results can be read as soon as it returns. The exception
    // must not leave it: it becomes an error whose description is the exception's text, and no end
    // callback follows.
    operation->main();
    EXPECT_EQ(delegate->error.domain(), VLFileCopyOperationErrorDomain);
    EXPECT_EQ(delegate->error.code(), 1001);
    EXPECT_EQ(delegate->error.localizedDescription(), QStringLiteral("disk vanished"));
    EXPECT_EQ(delegate->ends, 0);
}

// Copies the file under a file-size limit, as on a full disk: the write is cut short. Prints the callbacks.
int copyUnderSizeLimit(const QStringList &arguments)
{
    // By default SIGXFSZ kills a process that writes past its size limit. Ignored, it lets the
    // write come back short or failed, which is the case wanted here.
    std::signal(SIGXFSZ, SIG_IGN);
    // At one and a half MiB the first chunk of 1 MiB fits and the second breaks off halfway. The
    // hard limit drops too and an ordinary process cannot raise it again, so this must not run in
    // the test program itself.
    const rlimit limit{rlim_t(MiB + MiB / 2), rlim_t(MiB + MiB / 2)};
    // Distinct exit codes tell the parent which step failed: 2 the limit, 3 queuing, 4 the wait.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    auto connection = connectionForSite(arguments.value(0));
    auto delegate = std::make_shared<RecordingDelegate>();
    connection->setDelegate(delegate);
    if (!connection->writeFiles({VLTest::uploadDictionary(arguments.value(1), arguments.value(2))}, nullptr))
        return 3;
    if (!VLTest::waitUntil([&] { return delegate->hasEnded(); }))
        return 4;
    // The parent splits this by lines, so the events go on the first and the error text on the
    // second.
    std::printf("%s\n%s\n", qPrintable(delegate->events.join(QLatin1Char(','))),
                qPrintable(delegate->error.toString()));
    return 0;
}
VL_TEST_CHILD(copyUnderSizeLimit, copyUnderSizeLimit);

TEST_F(VLFileExportConnectionTest, AShortWriteFailsAndKeepsTheLiveFile)
{
    const QString destination = m_site + QStringLiteral("/episode.mp3");
    writeFile(destination, "live episode");
    QProcess child;
    // The source is written before the child starts and so outside its limit. Site, source and
    // destination must keep this order, as the child reads them by position.
    child.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("copyUnderSizeLimit"),
                                            m_site, sourceWithSize(3 * MiB), destination});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    const QStringList output = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    EXPECT_EQ(output.value(0), QStringLiteral("open,start,data 1048576,error"));
    EXPECT_TRUE(output.value(1).contains(QStringLiteral("episode.mp3"))) << qPrintable(output.value(1));
    EXPECT_EQ(readFile(destination), "live episode");
    EXPECT_EQ(QDir(m_site).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList({"episode.mp3"}));
}

} // namespace
