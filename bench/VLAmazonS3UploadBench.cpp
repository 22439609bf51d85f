// Uploading to S3 over TLS: our connection (the Content-MD5 pass, then the signed PUT) against openssl's
// MD5 and curl's own Signature Version 4 upload of the same files in the same run, both to the signature-
// checking stub of the tests (tests/servers/s3stub.py) in its sink mode, which reads and drops every body.
//
// Counters: our and curl's throughput in MiB/s, their ratio (ours / curl's; the goal is at least 0.9 for the
// big file) and the longest stretch the main thread went without running its event loop during our upload,
// in milliseconds. velmor_bench --benchmark_filter=BM_AmazonS3Upload
#include "../tests/support/VLAmazonS3Stub.h"
#include "VLBenchmarkHome.h"
#include "VLUploadBenchSupport.h"

#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3Server.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

struct AmazonS3BenchFixture
{
    VLAmazonS3Stub stub{QStringLiteral("sink")};
    QTemporaryDir localFolder;
    QString problem;

    AmazonS3BenchFixture()
    {
        VLBenchmarkHome::sharedHome();
        if (!localFolder.isValid())
            problem = QStringLiteral("no temporary folder");
        else
            stub.start(&problem);
    }
};

AmazonS3BenchFixture &amazonS3BenchFixture()
{
    static AmazonS3BenchFixture shared;
    return shared;
}

// Runs the upload while a timer on main notes the longest gap between its ticks.
QString uploadWithAmazonS3Connection(const QStringList &paths, double *longestStallMilliseconds)
{
    auto record = VLLibraryObject::create<VLAmazonS3Server>();
    record->setSavePassword(false);
    record->setBucket(QStringLiteral("b"));
    record->setUserName(QStringLiteral("STUBKEY"));
    record->setPassword(QStringLiteral("STUBSECRET"));
    record->setBucketLocationRetrieved(true);
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        *longestStallMilliseconds = std::max(*longestStallMilliseconds, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    ticker.start();
    return VLUploadBench::uploadThroughConnection(
        std::make_shared<VLAmazonS3Connection>(record, amazonS3BenchFixture().stub.origin()), paths,
        [](const QString &path) { return QStringLiteral("/b/velmor-") + QFileInfo(path).fileName(); });
}

QString runS3BenchTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    if (output)
        *output = process.readAllStandardOutput();
    return {};
}

// What a user of the command line would do: the digest with openssl, then curl's signed upload. curl
// connects to the stub by address and names the S3 host in its Host header, which it signs.
QString uploadToS3WithCurl(const QStringList &paths)
{
    const AmazonS3BenchFixture &fixture = amazonS3BenchFixture();
    for (const QString &path : paths) {
        QByteArray digest;
        QString failure = runS3BenchTool(QStringLiteral("openssl"),
                                       {QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-binary"), path},
                                       &digest);
        if (!failure.isEmpty())
            return failure;
        failure = runS3BenchTool(
            QStringLiteral("curl"),
            {QStringLiteral("-sS"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
             QStringLiteral("--cacert"), fixture.stub.certificateFile(), QStringLiteral("-T"), path,
             QStringLiteral("--aws-sigv4"), QStringLiteral("aws:amz:us-east-1:s3"), QStringLiteral("--user"),
             QStringLiteral("STUBKEY:STUBSECRET"), QStringLiteral("-H"), QStringLiteral("Host: b.s3.amazonaws.com"),
             QStringLiteral("-H"), QStringLiteral("x-amz-content-sha256: UNSIGNED-PAYLOAD"), QStringLiteral("-H"),
             QStringLiteral("Content-MD5: ") + QString::fromLatin1(digest.toBase64()),
             fixture.stub.origin().toString() + QStringLiteral("/curl-") + QFileInfo(path).fileName()});
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}

void BM_AmazonS3Upload(benchmark::State &state, const char *name, int count, qint64 size)
{
    if (!amazonS3BenchFixture().problem.isEmpty()) {
        state.SkipWithError(amazonS3BenchFixture().problem.toUtf8().constData());
        return;
    }
    const QStringList paths =
        VLUploadBench::localFiles(amazonS3BenchFixture().localFolder.path(), QString::fromUtf8(name), count, size);
    double longestStall = 0;
    if (VLUploadBench::timeAgainstTool(
            state, count * size, "curl", [&] { return uploadWithAmazonS3Connection(paths, &longestStall); }, [&] { return uploadToS3WithCurl(paths); }))
        state.counters["main_stall_ms"] = longestStall;
}

BENCHMARK_CAPTURE(BM_AmazonS3Upload, OneGiBFile, "s3big", 1, qint64(1024) * 1024 * 1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
// What CI runs: a few small files, once, to keep the benchmark working.
BENCHMARK_CAPTURE(BM_AmazonS3Upload, Tiny, "s3tiny", 3, 64 * 1024)->UseManualTime()->Iterations(1);

} // namespace
