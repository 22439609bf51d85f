#include "VLUploadBenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

void VLChainingUploadDelegate::start(VLServerConnection &connection)
{
    VLError error;
    if (!connection.writeFiles({files.at(next++)}, &error)) {
        failure = error.localizedDescription();
        ended = true;
    }
}

void VLChainingUploadDelegate::connectionDidFinishUploading(VLServerConnection &connection)
{
    if (next < files.size())
        start(connection);
    else
        ended = true;
}

void VLChainingUploadDelegate::connectionDidEncounterError(VLServerConnection &, const VLError &error)
{
    failure = error.localizedDescription();
    ended = true;
}

void VLChainingUploadDelegate::connectionDidRetrieveFileList(VLServerConnection &, const VLRemoteFileList &,
                                                             const QString &)
{
    ended = true;
}

QStringList VLUploadBench::localFiles(const QString &folder, const QString &name, int count, qint64 size)
{
    QStringList paths;
    QByteArray block(1024 * 1024, '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 9));
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2").arg(name).arg(i));
        paths << path;
        if (QFileInfo(path).size() == size)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
    return paths;
}

QString VLUploadBench::uploadThroughConnection(const std::shared_ptr<VLServerConnection> &connection,
                                               const QStringList &paths,
                                               const std::function<QString(const QString &)> &remotePath)
{
    auto delegate = std::make_shared<VLChainingUploadDelegate>();
    connection->setDelegate(delegate);
    for (const QString &path : paths) {
        auto file = std::make_shared<VLUploadDictionary>();
        file->localFilename = path;
        file->serverFilePath = remotePath(path);
        delegate->files << file;
    }
    delegate->start(*connection);
    while (!delegate->ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return delegate->failure;
}

bool VLUploadBench::measureAgainstTool(benchmark::State &state, qint64 bytesPerIteration, const char *toolName,
                                       const std::function<QString()> &velmor, const std::function<QString()> &tool)
{
    double velmorSeconds = 0;
    double toolSeconds = 0;
    bool velmorFirst = true;
    for (auto _ : state) {
        QString failure;
        double seconds[2] = {0, 0};
        for (int side = 0; side < 2 && failure.isEmpty(); ++side) {
            const bool ours = (side == 0) == velmorFirst;
            QElapsedTimer timer;
            timer.start();
            failure = ours ? velmor() : tool();
            seconds[ours ? 0 : 1] = timer.nsecsElapsed() / 1e9;
        }
        velmorFirst = !velmorFirst;
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            return false;
        }
        state.SetIterationTime(seconds[0]);
        velmorSeconds += seconds[0];
        toolSeconds += seconds[1];
    }
    const double mebibytes = double(state.iterations()) * double(bytesPerIteration) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
    state.counters["velmor_MiBps"] = mebibytes / velmorSeconds;
    state.counters[std::string(toolName) + "_MiBps"] = mebibytes / toolSeconds;
    state.counters["ratio"] = toolSeconds / velmorSeconds;
    return true;
}
