// Uploading over WebDAV to an Apache with mod_dav_fs of the tests' fixture on 127.0.0.1 (a Basic log-in
// folder), against the curl tool's "curl -T" of the same file in the same run. Our side works as the publish
// job does: one connection, one writeFiles per file.
//
// Counters: our and curl's throughput in MiB/s and their ratio (curl's time / ours; the goal is at least 0.9
// for the big file). velmor_bench --benchmark_filter=BM_WebDAVUpload
#include "../tests/support/VLApacheServer.h"
#include "VLBenchmarkHome.h"
#include "VLUploadBenchSupport.h"

#include "servers/VLWebDAVServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString WebDAVBenchUser = QStringLiteral("bench");
const QString WebDAVBenchPassword = QStringLiteral("bench-dav-secret");

struct WebDAVBenchFixture
{
    VLApacheServer server;
    QTemporaryDir localFolder;
    QString problem;

    WebDAVBenchFixture()
    {
        VLBenchmarkHome::sharedHome();
        server.addLogInFolder(QStringLiteral("dav"), QStringLiteral("bench"));
        if (!localFolder.isValid() || !server.addUser(WebDAVBenchUser, WebDAVBenchPassword, &problem) ||
            !server.addDAVFolders({QStringLiteral("dav")}, &problem))
            return;
        server.start(&problem);
    }
};

WebDAVBenchFixture &webDAVBenchFixture()
{
    static WebDAVBenchFixture shared;
    return shared;
}

QString webDAVRemotePath(const QString &localPath, const char *side)
{
    return QStringLiteral("/%1-%2").arg(side, QFileInfo(localPath).fileName());
}

QString uploadWithWebDAVConnection(const QStringList &paths)
{
    auto record = VLLibraryObject::create<VLWebDAVServer>();
    record->setSavePassword(false);
    record->setAddressURL(webDAVBenchFixture().server.url(QStringLiteral("/dav")));
    record->setUserName(WebDAVBenchUser);
    record->setPassword(WebDAVBenchPassword);
    return VLUploadBench::uploadThroughConnection(VLServerConnection::initWithServer(record), paths,
                                                  [](const QString &path) { return webDAVRemotePath(path, "velmor"); });
}

QString uploadWithCurlTool(const QStringList &paths)
{
    // The log-in goes through a config file, not the command line.
    const QString configPath = webDAVBenchFixture().localFolder.filePath(QStringLiteral("curl.config"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(configPath);
    config.write(QStringLiteral("user = \"%1:%2\"\n").arg(WebDAVBenchUser, WebDAVBenchPassword).toUtf8());
    for (const QString &path : paths)
        config.write(QStringLiteral("upload-file = \"%1\"\nurl = \"%2\"\n")
                         .arg(path, webDAVBenchFixture()
                                        .server.url(QStringLiteral("/dav") + webDAVRemotePath(path, "curl"))
                                        .toString())
                         .toUtf8());
    config.close();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("-o"),
                                        QStringLiteral("/dev/null"), QStringLiteral("--config"), configPath});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return QStringLiteral("curl failed: %1").arg(QString::fromLocal8Bit(curl.readAllStandardError()));
    return {};
}

void BM_WebDAVUpload(benchmark::State &state, const char *name, int count, qint64 size)
{
    if (!webDAVBenchFixture().problem.isEmpty()) {
        state.SkipWithError(webDAVBenchFixture().problem.toUtf8().constData());
        return;
    }
    const QStringList paths =
        VLUploadBench::localFiles(webDAVBenchFixture().localFolder.path(), QString::fromUtf8(name), count, size);
    VLUploadBench::timeAgainstTool(state, count * size, "curl", [&] { return uploadWithWebDAVConnection(paths); },
                                   [&] { return uploadWithCurlTool(paths); });
}

BENCHMARK_CAPTURE(BM_WebDAVUpload, OneGiBFile, "davbig", 1, qint64(1024) * 1024 * 1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
// What CI runs: a few small files, once, to keep the benchmark working.
BENCHMARK_CAPTURE(BM_WebDAVUpload, Tiny, "davtiny", 5, 8 * 1024)->UseManualTime()->Iterations(1);

} // namespace
