#include "VLUploadBenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
