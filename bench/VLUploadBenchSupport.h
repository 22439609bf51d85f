#pragma once

#include "servers/VLServerConnection.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

// What the upload benchmarks share: a delegate that sends files one writeFiles at a time, as the publish job
// does, and the local files of a row.
class VLChainingUploadDelegate : public VLServerConnectionDelegate
{
public:
    QList<VLUploadDictionaryPointer> files;
    qsizetype next = 0;
    bool ended = false;
    QString failure;

    // Starts the next file; the following ones start from each one's finish.
    void start(VLServerConnection &connection);
    void connectionDidFinishUploading(VLServerConnection &connection) override;
    void connectionDidEncounterError(VLServerConnection &, const VLError &error) override;
    void connectionDidRetrieveFileList(VLServerConnection &, const VLRemoteFileList &, const QString &) override;
};

namespace VLUploadBench {

// `count` files of `size` bytes of varied content in the folder, written once (kept while their size fits).
QStringList localFiles(const QString &folder, const QString &name, int count, qint64 size);
// Runs both sides in every iteration, taking turns at going first so that neither always meets a cold cache;
// the iteration's time is ours. Counters: velmor_MiBps, <tool>_MiBps and ratio (the tool's time / ours, so
// above 1 we are faster). Each side answers its failure, or an empty string; false after a side failed, which
// the state then reports.
bool timeAgainstTool(benchmark::State &state, qint64 bytesPerRun, const std::string &tool,
                     const std::function<QString()> &ours, const std::function<QString()> &theirs);

// Sends the files through the connection, each to the remote path the function makes of its local path;
// answers the failure, or an empty string.
QString uploadThroughConnection(const std::shared_ptr<VLServerConnection> &connection, const QStringList &paths,
                                const std::function<QString(const QString &)> &remotePath);

} // namespace VLUploadBench
