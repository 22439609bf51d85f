// Zipping an application folder of generated files (half compressible text, half random bytes, with a
// few symbolic links): our libzip writer against Debian's "zip -r -q -y" at its default level (6) on the
// same folder. 200 MB for the goal, 1 MB for the Tiny rows.
//
// Run: build/bench/velmor_bench --benchmark_filter=ZipArchive
#include "platform/VLZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// "Bench.app" in the folder, of about the given size in files of 1 MB at most.
QString makeBenchBundle(const QString &folder, qint64 bytes)
{
    const QString application = folder + QStringLiteral("/Bench.app");
    QDir().mkpath(application + QStringLiteral("/Contents/Resources"));
    QRandomGenerator random(42);
    qint64 written = 0;
    for (int index = 0; written < bytes; ++index) {
        const qint64 size = std::min<qint64>(1 << 20, bytes - written);
        QByteArray data(size, Qt::Uninitialized);
        if (index % 2 == 0) {
            random.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
        } else {
            const QByteArray line = QByteArrayLiteral("The quick brown fox jumps over the lazy dog %1.\n");
            for (qint64 offset = 0; offset < size; ++offset)
                data[offset] = line.at((offset + index) % line.size());
        }
        QFile file(QStringLiteral("%1/Contents/Resources/part%2.bin").arg(application).arg(index));
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
        written += size;
    }
    QFile::link(QStringLiteral("Resources/part0.bin"), application + QStringLiteral("/Contents/Current"));
    return application;
}

void ourZipBench(benchmark::State &state, qint64 bytes)
{
    QTemporaryDir folder;
    const QString application = makeBenchBundle(folder.path(), bytes);
    const QString archive = folder.path() + QStringLiteral("/ours.zip");
    for (auto _ : state) {
        VLError error;
        if (!VLZipArchive::writeFolder(application, archive, &error))
            state.SkipWithError(error.localizedDescription().toStdString().c_str());
    }
    state.counters["archive MB"] = double(QFile(archive).size()) / 1e6;
}

void zipToolBench(benchmark::State &state, qint64 bytes)
{
    QTemporaryDir folder;
    makeBenchBundle(folder.path(), bytes);
    const QString archive = folder.path() + QStringLiteral("/tool.zip");
    for (auto _ : state) {
        QFile::remove(archive);
        QProcess zip;
        zip.setWorkingDirectory(folder.path());
        zip.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-y"),
                                          QStringLiteral("-6"), archive, QStringLiteral("Bench.app")});
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
            state.SkipWithError("zip failed");
    }
    state.counters["archive MB"] = double(QFile(archive).size()) / 1e6;
}

void BM_ZipArchiveOurs(benchmark::State &state)
{
    ourZipBench(state, qint64(200) << 20);
}

void BM_ZipArchiveZipTool(benchmark::State &state)
{
    zipToolBench(state, qint64(200) << 20);
}

void BM_ZipArchiveOursTiny(benchmark::State &state)
{
    ourZipBench(state, qint64(1) << 20);
}

} // namespace

BENCHMARK(BM_ZipArchiveOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipArchiveZipTool)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipArchiveOursTiny)->Unit(benchmark::kMillisecond)->Iterations(1);
