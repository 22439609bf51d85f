// Uploading over SFTP to an OpenSSH sshd of the tests' fixture on 127.0.0.1, against OpenSSH's sftp tool
// sending the same files in the same run with the same key (ed25519, no passphrase) and the same checked
// host key. Our side works as the publish job does: one connection, one writeFiles per file, each started
// from the previous one's finish. One sftp process runs a batch of "put" lines, so it keeps its session too.
//
// The relayed rows go through a relay of our own that holds each chunk 10 ms in each direction, as a distant
// server's link would; both sides use the same relay.
//
// Counters: our and sftp's throughput in MiB/s and their ratio (sftp's time / ours; the goal is at least 0.9
// for the big file, direct and relayed). Needs root (sshd). velmor_bench --benchmark_filter=BM_SFTPUpload
#include "../tests/support/VLSshdServer.h"
#include "VLBenchmarkHome.h"
#include "VLDelayRelay.h"
#include "VLUploadBenchSupport.h"

#include "servers/VLFTPServer.h"
#include "servers/VLSSHKnownHosts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct SFTPBenchFixture
{
    VLSshdServer server;
    std::unique_ptr<VLDelayRelay> relay;
    QTemporaryDir localFolder;
    QString problem;

    SFTPBenchFixture()
    {
        VLBenchmarkHome::sharedHome();
        const QString key = localFolder.filePath(QStringLiteral("key"));
        if (!localFolder.isValid() ||
            !VLSshdServer::makeKey(key, QStringLiteral("ed25519"), {}, false, &problem) ||
            !server.authorizeKey(key + QStringLiteral(".pub"), &problem) || !server.start(&problem))
            return;
        relay = std::make_unique<VLDelayRelay>(server.port(), std::chrono::milliseconds(10));
        if (!relay->start(&problem))
            return;
        QDir().mkpath(QFileInfo(VLSSHKnownHosts::defaultPath()).path());
        QFile knownHosts(VLSSHKnownHosts::defaultPath());
        if (!knownHosts.open(QIODevice::Append))
            problem = QStringLiteral("cannot write %1").arg(VLSSHKnownHosts::defaultPath());
        for (const quint16 port : {server.port(), relay->port()})
            knownHosts.write("[127.0.0.1]:" + QByteArray::number(port) + ' ' + server.hostPublicKeyLine() + '\n');
    }
};

SFTPBenchFixture &sftpBenchFixture()
{
    static SFTPBenchFixture shared;
    return shared;
}

QString sftpRemotePath(const QString &localPath, const char *side)
{
    return sftpBenchFixture().server.userFolder() + QStringLiteral("/%1-%2").arg(side, QFileInfo(localPath).fileName());
}

QString uploadWithSecureFTPConnection(const QStringList &paths, quint16 port)
{
    auto record = VLFTPServer::SFTPServer();
    record->setSavePassword(false);
    record->setAddress(QStringLiteral("127.0.0.1"));
    record->setPort(port);
    record->setUserName(QStringLiteral("root"));
    record->setUsePasswordlessSSH(true);
    record->setSaveKeysPassphrase(false);
    record->setPrivateKeyFile(sftpBenchFixture().localFolder.filePath(QStringLiteral("key")));
    record->setPublicKeyFile(sftpBenchFixture().localFolder.filePath(QStringLiteral("key.pub")));
    return VLUploadBench::uploadThroughConnection(VLServerConnection::initWithServer(record), paths,
                                                  [](const QString &path) { return sftpRemotePath(path, "velmor"); });
}

QString uploadWithSFTPTool(const QStringList &paths, quint16 port)
{
    const QString batchPath = sftpBenchFixture().localFolder.filePath(QStringLiteral("batch"));
    QFile batch(batchPath);
    if (!batch.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(batchPath);
    for (const QString &path : paths)
        batch.write(QStringLiteral("put \"%1\" \"%2\"\n").arg(path, sftpRemotePath(path, "sftp")).toUtf8());
    batch.close();
    QProcess sftp;
    sftp.start(QStringLiteral("/usr/bin/sftp"),
               {QStringLiteral("-q"), QStringLiteral("-b"), batchPath, QStringLiteral("-i"),
                sftpBenchFixture().localFolder.filePath(QStringLiteral("key")), QStringLiteral("-o"),
                QStringLiteral("UserKnownHostsFile=") + VLSSHKnownHosts::defaultPath(), QStringLiteral("-o"),
                QStringLiteral("StrictHostKeyChecking=yes"), QStringLiteral("-P"),
                QString::number(port), QStringLiteral("root@127.0.0.1")});
    if (!sftp.waitForFinished(600000) || sftp.exitCode() != 0)
        return QStringLiteral("sftp failed: %1").arg(QString::fromLocal8Bit(sftp.readAllStandardError()));
    return {};
}

void BM_SFTPUpload(benchmark::State &state, const char *name, int count, qint64 size, bool relayed)
{
    if (!sftpBenchFixture().problem.isEmpty()) {
        state.SkipWithError(sftpBenchFixture().problem.toUtf8().constData());
        return;
    }
    const QStringList paths =
        VLUploadBench::localFiles(sftpBenchFixture().localFolder.path(), QString::fromUtf8(name), count, size);
    const quint16 port = relayed ? sftpBenchFixture().relay->port() : sftpBenchFixture().server.port();
    VLUploadBench::timeAgainstTool(
        state, count * size, "sftp", [&] { return uploadWithSecureFTPConnection(paths, port); },
        [&] { return uploadWithSFTPTool(paths, port); });
}

BENCHMARK_CAPTURE(BM_SFTPUpload, OneGiBFile, "sftpbig", 1, qint64(1024) * 1024 * 1024, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_SFTPUpload, OneGiBFileRelayed, "sftpbig", 1, qint64(1024) * 1024 * 1024, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_SFTPUpload, ThousandSmallFiles, "sftpsmall", 1000, 8 * 1024, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// What CI runs: a few small files, once, to keep the benchmark working.
BENCHMARK_CAPTURE(BM_SFTPUpload, Tiny, "sftptiny", 5, 8 * 1024, false)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_SFTPUpload, RelayedTiny, "sftptiny", 5, 8 * 1024, true)->UseManualTime()->Iterations(1);

} // namespace
