// Signing an appcast enclosure file: our streamed Ed25519 path beside libsodium's one-shot signature of the
// same bytes mapped in memory, and our DSA path beside sha1sum of the file. Both sides run in every
// iteration, the first side alternating; the page cache is warmed first. "Tiny" sizes run once in the test
// script.
#include "feedxml/VLSparkleDSASigner.h"
#include "feedxml/VLSparkleEdDSAKey.h"
#include "feedxml/VLSparkleEdDSASigner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sodium.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Base64 text of 32 bytes, the seed length libsodium's Ed25519 key pair needs. Both sides of the
// EdDSA benchmark derive their key from it.
const QByteArray SigningBenchSeed = "nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=";

// A file of the size in MiB, each MiB the same random block; read once so that it is in the page cache.
QString signingBenchFile(const QString &folder, qint64 mebibytes)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The range is filled as 32-bit words, hence the division: 1,048,576 bytes are 262,144 words.
    // This covers the whole block, so it can start uninitialized.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    const QString path = folder + QStringLiteral("/release.bin");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (qint64 i = 0; i < mebibytes; ++i)
        file.write(block);
    file.close();
    file.open(QIODevice::ReadOnly);
    // An empty read marks the end of the file and ends the loop; the bytes themselves are dropped.
    while (!file.read(1 << 20).isEmpty()) {
    }
    return path;
}

// Milliseconds of one call.
template <typename F> double signingBenchTime(const F &call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    // Nanoseconds to milliseconds, keeping the fraction: 2,500,000 ns become 2.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

// libsodium's detached signature of the file mapped in memory, with the same key pair.
bool sodiumSignMapped(const QString &path, const unsigned char *secretKey)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    // Seeking to the end returns the size. The offset need not be put back, because mmap takes its
    // own offset.
    const off_t size = ::lseek(descriptor, 0, SEEK_END);
    void *mapped = size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, descriptor, 0) : nullptr;
    unsigned char signature[crypto_sign_BYTES];
    // Only success is reported; the signature's bytes are not compared with those of the other
    // side.
    const bool made = mapped != MAP_FAILED &&
                      crypto_sign_detached(signature, nullptr, static_cast<const unsigned char *>(mapped),
                                           size_t(size), secretKey) == 0;
    // Only a real mapping may be unmapped, neither the null pointer nor MAP_FAILED.
    if (mapped && mapped != MAP_FAILED)
        ::munmap(mapped, size_t(size));
    ::close(descriptor);
    return made;
}

void BM_EdDSASignFile(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = signingBenchFile(folder.path(), state.range(0));
    const std::unique_ptr<VLSparkleEdDSAKey> key =
        VLSparkleEdDSAKey::keyWithBase64Text(SigningBenchSeed, nullptr);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    const QByteArray seed = QByteArray::fromBase64(SigningBenchSeed);
    // The key pair is derived once, ahead of the loop, so that the time on libsodium's side is
    // mapping and signing alone.
    crypto_sign_seed_keypair(publicKey, secretKey, reinterpret_cast<const unsigned char *>(seed.constData()));
    // Sums of milliseconds over all iterations. The benchmark's own time covers both sides
    // together, so the counters made from these sums are what tells them apart.
    double ours = 0, sodium = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        const auto runOurs = [&] {
            ours += signingBenchTime([&] {
                if (VLSparkleEdDSASigner::signatureForFile(path, *key, nullptr).isEmpty())
                    state.SkipWithError("our signature failed");
            });
        };
        const auto runSodium = [&] {
            sodium += signingBenchTime([&] {
                if (!sodiumSignMapped(path, secretKey))
                    state.SkipWithError("libsodium's signature failed");
            });
        };
        // The comma operator runs the two calls from left to right. Taking turns keeps the
        // advantage or cost of going first from falling on one side: over 6 iterations each goes
        // first three times.
        oursFirst ? (runOurs(), runSodium()) : (runSodium(), runOurs());
        oursFirst = !oursFirst;
    }
    // Unlike a plain memset, which may be dropped as a dead store, this wipe is guaranteed to
    // happen.
    sodium_memzero(secretKey, sizeof secretKey);
    // kAvgIterations divides the sum by the iteration count: 3000 ms over 6 iterations show as
    // 500.
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["libsodium_ms"] = benchmark::Counter(sodium, benchmark::Counter::kAvgIterations);
    // A ratio of sums equals the ratio of averages. Above 1, our path is the slower one.
    state.counters["ratio"] = sodium > 0 ? ours / sodium : 0;
}

void BM_DSASignFile(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = signingBenchFile(folder.path(), state.range(0));
    const QString key = folder.path() + QStringLiteral("/dsa_priv.pem");
    // Makes parameters and a 2048-bit key in the temporary folder, before anything is timed.
    // QProcess::execute returns a negative number if the program can't start or crashes, so the
    // comparison with 0 catches that as well.
    if (QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("dsaparam"), QStringLiteral("-genkey"),
                                                      QStringLiteral("-out"), key, QStringLiteral("2048")}) !=
        0) {
        state.SkipWithError("openssl made no key");
        return;
    }
    double ours = 0, sha1sum = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        const auto runOurs = [&] {
            ours += signingBenchTime([&] {
                if (VLSparkleDSASigner::signatureForFile(path, key).isEmpty())
                    state.SkipWithError("our signature failed");
            });
        };
        const auto runSha1sum = [&] {
            sha1sum += signingBenchTime([&] {
                QProcess process;
                process.setStandardOutputFile(QProcess::nullDevice());
                process.start(QStringLiteral("sha1sum"), {path});
                // -1 waits without a limit; the default of 30 seconds could cut off a large file
                // on a slow machine. The measured time includes starting the process.
                if (!process.waitForFinished(-1) || process.exitCode() != 0)
                    state.SkipWithError("sha1sum failed");
            });
        };
        oursFirst ? (runOurs(), runSha1sum()) : (runSha1sum(), runOurs());
        oursFirst = !oursFirst;
    }
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["sha1sum_ms"] = benchmark::Counter(sha1sum, benchmark::Counter::kAvgIterations);
    // sha1sum only hashes, while our side also makes a signature, so this shows the cost relative
    // to a bare hash.
    state.counters["ratio"] = sha1sum > 0 ? ours / sha1sum : 0;
}

} // namespace

// The argument is in MiB, so the file is 1 GiB. Real time matters because work in a child process
// such as sha1sum is missing from this process's CPU time. An even iteration count gives both
// orders equal turns.
BENCHMARK(BM_EdDSASignFile)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_DSASignFile)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
// 1 MiB and two iterations, the fewest that run each order once.
BENCHMARK(BM_EdDSASignFile)->Name("BM_EdDSASignFileTiny")->Arg(1)->Iterations(2);
BENCHMARK(BM_DSASignFile)->Name("BM_DSASignFileTiny")->Arg(1)->Iterations(2);
