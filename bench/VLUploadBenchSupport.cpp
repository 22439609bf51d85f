/*
 * Makes local files of patterned bytes, uploads them one by one over a server connection, and
 * times two upload functions against each other. The delegate holds the queue: each finish
 * callback starts the next file, and the last finish or an error sets the flag that ends the
 * caller's event loop. Failures travel as texts, where an empty one means success.
 */
#include "VLUploadBenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

void VLChainingUploadDelegate::start(VLServerConnection &connection)
{
    VLError error;
    // The index moves on before the call, so a finish callback finds the following file's; at()
    // needs it below files.size(), so the first start needs a non-empty list.
    if (!connection.writeFiles({files.at(next++)}, &error)) {
        failure = error.localizedDescription();
        ended = true;
    }
}

void VLChainingUploadDelegate::connectionDidFinishUploading(VLServerConnection &connection)
{
    // With three files the starts leave next at 1, 2 and 3; the third finish then finds 3 < 3
    // false and ends the chain.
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
    // The product alone repeats every 256 bytes; the shifted index alters the pattern every 512,
    // so byte 0 is 0 and byte 512 is 1.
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
    // A start that failed at once has already set ended, so the loop doesn't block waiting for an
    // event.
    while (!delegate->ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return delegate->failure;
}

bool VLUploadBench::timeAgainstTool(benchmark::State &state, qint64 bytesPerRun, const std::string &tool,
                                    const std::function<QString()> &ours, const std::function<QString()> &theirs)
{
    double ourSeconds = 0;
    double toolSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        QString failure;
        double seconds[2] = {0, 0};
        for (int turn = 0; turn < 2 && failure.isEmpty(); ++turn) {
            // When oursFirst is false, turn 0 gives true == false and runs the tool; turn 1 gives
            // false == false and runs ours.
            const bool ourTurn = (turn == 0) == oursFirst;
            QElapsedTimer timer;
            timer.start();
            failure = ourTurn ? ours() : theirs();
            seconds[ourTurn ? 0 : 1] = timer.nsecsElapsed() / 1e9;
        }
        oursFirst = !oursFirst;
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            return false;
        }
        state.SetIterationTime(seconds[0]);
        ourSeconds += seconds[0];
        toolSeconds += seconds[1];
    }
    // Four iterations of 1 GiB make 4096 MiB; over 8 seconds in total that is 512 MiB/s.
    const double mebibytes = double(state.iterations()) * double(bytesPerRun) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * bytesPerRun);
    state.counters["velmor_MiBps"] = mebibytes / ourSeconds;
    state.counters[tool + "_MiBps"] = mebibytes / toolSeconds;
    state.counters["ratio"] = toolSeconds / ourSeconds;
    return true;
}
