// Uploading over FTP to a vsftpd on loopback, passive with EPSV, against the curl tool sending the same files
// in the same run: one big file, and many small ones. Our side works as the publish job does: one connection
// with reuseConnections on, one writeFiles per file, each started from the previous one's finish. One curl
// process reads a --config of upload-file/url pairs, so it keeps its connection too.
//
// The publish job rows send the same kind of files as given files of one job, so they add what the job
// does per file (notifications handed to the main thread, the record stamped) to the connection's work.
//
// The two sides take turns in the order ours, curl, curl, ours..., so that neither always runs on a
// server and a disk warmed by the other. Counters: our and curl's throughput in MiB/s and their ratio
// (curl's time / ours; the goal is at least 0.95 for the small files, 0.9 otherwise).
// Needs root (vsftpd). velmor_bench --benchmark_filter=BM_FTPUpload
#include "../tests/support/VLVsftpdServer.h"
#include "VLUploadBenchSupport.h"

#include "model/VLFeed.h"
#include "platform/VLOperationQueue.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLPublishJob.h"
#include "publishing/ui/VLActivityView.h"
#include "publishing/ui/VLPublishProgressController.h"
#include "servers/VLCURLFTPConnection.h"
#include "servers/VLFTPServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString Password = QStringLiteral("bench");

struct Fixture
{
    VLVsftpdServer server{VLVsftpdServer::Security::Plain};
    QTemporaryDir localFolder;
    QString problem;

    Fixture()
    {
        if (!localFolder.isValid())
            problem = QStringLiteral("no temporary folder");
        else
            server.start(&problem);
    }
};

Fixture &fixture()
{
    static Fixture shared;
    return shared;
}

QStringList localFiles(const QString &name, int count, qint64 size)
{
    return VLUploadBench::localFiles(fixture().localFolder.path(), name, count, size);
}

QString remotePath(const QString &localPath, const char *side)
{
    return QStringLiteral("incoming/%1-%2").arg(side, QFileInfo(localPath).fileName());
}

std::shared_ptr<VLFTPServer> serverRecord()
{
    auto record = VLFTPServer::FTPServer();
    record->setSavePassword(false);
    record->setAddress(QStringLiteral("127.0.0.1"));
    record->setPort(fixture().server.port());
    record->setUserName(QStringLiteral("anonymous"));
    record->setPassword(Password);
    record->setUsePassiveMode(true);
    record->setUseEPSV(true);
    record->setReuseConnections(true);
    return record;
}

QString uploadWithVelmor(const QStringList &paths)
{
    return VLUploadBench::uploadThroughConnection(VLServerConnection::initWithServer(serverRecord()), paths,
                                                  [](const QString &path) { return remotePath(path, "velmor"); });
}

QString uploadWithCurl(const QStringList &paths)
{
    const QString configPath = fixture().localFolder.filePath(QStringLiteral("curl.config"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(configPath);
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(fixture().server.port());
    for (const QString &path : paths)
        config.write(QStringLiteral("upload-file = \"%1\"\nurl = \"%2%3\"\n")
                         .arg(path, base, remotePath(path, "curl"))
                         .toUtf8());
    config.close();
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sS"), QStringLiteral("-u"), QStringLiteral("anonymous:") + Password,
                QStringLiteral("--config"), configPath});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return QStringLiteral("curl failed: %1").arg(QString::fromLocal8Bit(curl.readAllStandardError()));
    return {};
}

// What follows the job on screen while it runs.
enum class JobWatchers { None, Popover, PopoverAndActivityRow };

// The job as the library window runs it, optionally with the progress popover following it on screen and an
// activity window holding its row.
QString publishJobWithVelmor(const QStringList &paths, JobWatchers watchers)
{
    const std::shared_ptr<VLFTPServer> record = serverRecord();
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setIsLoaded(true);
    QList<VLUploadDictionaryPointer> files;
    for (const QString &path : paths) {
        auto file = std::make_shared<VLUploadDictionary>();
        file->fileUpload = VLFileUpload::fileUploadWithPath(path);
        file->localFilename = path;
        file->serverFilePath = remotePath(path, "job");
        file->server = record;
        files << file;
    }
    const std::shared_ptr<VLPublishJob> job = VLPublishJob::publishJobWithFeed(feed);
    job->setFiles(files);
    QWidget window;
    QPushButton button(QStringLiteral("Publish"), &window);
    std::unique_ptr<VLPublishProgressController> progress;
    if (watchers != JobWatchers::None) {
        window.show();
        progress = std::make_unique<VLPublishProgressController>(&window);
        progress->setJob(job);
        progress->showRelativeToButton(&button);
    }
    QWidget activityWindow(nullptr, Qt::Tool);
    if (watchers == JobWatchers::PopoverAndActivityRow) {
        auto *activity = new VLActivityView;
        auto *layout = new QVBoxLayout(&activityWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(activity);
        activityWindow.resize(400, 74);
        activityWindow.show();
        activity->addJob(job);
    }
    VLOperationQueue queue(1);
    job->addToQueue(queue);
    while (!job->isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    queue.waitUntilAllOperationsAreFinished();
    return job->isError() ? job->error().localizedDescription() : QString();
}

QString publishWithVelmor(const QStringList &paths)
{
    return publishJobWithVelmor(paths, JobWatchers::None);
}

QString publishWithVelmorShowingProgress(const QStringList &paths)
{
    return publishJobWithVelmor(paths, JobWatchers::Popover);
}

QString publishWithVelmorShowingProgressAndActivity(const QStringList &paths)
{
    return publishJobWithVelmor(paths, JobWatchers::PopoverAndActivityRow);
}

using Uploader = QString (*)(const QStringList &);

void BM_FTPUpload(benchmark::State &state, const char *name, int count, qint64 size, Uploader uploader)
{
    if (!fixture().problem.isEmpty()) {
        state.SkipWithError(fixture().problem.toUtf8().constData());
        return;
    }
    const QStringList paths = localFiles(QString::fromUtf8(name), count, size);
    double velmorSeconds = 0;
    double curlSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        QString failure;
        const auto timed = [&failure](Uploader upload, const QStringList &files) {
            QElapsedTimer timer;
            timer.start();
            if (failure.isEmpty())
                failure = upload(files);
            return timer.nsecsElapsed() / 1e9;
        };
        double ours = 0;
        if (oursFirst) {
            ours = timed(uploader, paths);
            curlSeconds += timed(uploadWithCurl, paths);
        } else {
            curlSeconds += timed(uploadWithCurl, paths);
            ours = timed(uploader, paths);
        }
        oursFirst = !oursFirst;
        velmorSeconds += ours;
        state.SetIterationTime(ours);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            return;
        }
    }
    const double mebibytes = double(state.iterations()) * count * size / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * count * size);
    state.counters["velmor_MiBps"] = mebibytes / velmorSeconds;
    state.counters["curl_MiBps"] = mebibytes / curlSeconds;
    state.counters["ratio"] = curlSeconds / velmorSeconds;
}

BENCHMARK_CAPTURE(BM_FTPUpload, OneGiBFile, "big", 1, qint64(1024) * 1024 * 1024, uploadWithVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FTPUpload, ThousandSmallFiles, "small", 1000, 8 * 1024, uploadWithVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_FTPUpload, PublishJobThousandFiles, "job", 1000, 10 * 1000, publishWithVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The popover's and the activity row's redraws must not slow the upload they follow: the runs compare a 1 GiB
// job without them, with the popover, and with the popover and the job's row in the activity window.
BENCHMARK_CAPTURE(BM_FTPUpload, PublishJobOneGiBFile, "big", 1, qint64(1024) * 1024 * 1024, publishWithVelmor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FTPUpload, PublishJobOneGiBFileWithPopover, "big", 1, qint64(1024) * 1024 * 1024,
                  publishWithVelmorShowingProgress)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FTPUpload, PublishJobOneGiBFileWithPopoverAndActivity, "big", 1, qint64(1024) * 1024 * 1024,
                  publishWithVelmorShowingProgressAndActivity)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// What CI runs: a few small files, once, to keep the benchmark working.
BENCHMARK_CAPTURE(BM_FTPUpload, Tiny, "tiny", 5, 8 * 1024, uploadWithVelmor)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_FTPUpload, PublishJobTiny, "jobtiny", 5, 10 * 1000, publishWithVelmor)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FTPUpload, PublishJobWithPopoverTiny, "jobtiny", 5, 10 * 1000, publishWithVelmorShowingProgress)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FTPUpload, PublishJobWithPopoverAndActivityTiny, "jobtiny", 5, 10 * 1000,
                  publishWithVelmorShowingProgressAndActivity)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
