/*
 * Turns each callback of a server connection into a short text in events and keeps what came with
 * it in public fields for the test to check. Callbacks that conclude an operation go through
 * end(), which also counts them; the others go straight to record(). waitForEnd() waits for that
 * count to leave zero, so a test that runs a second operation on the same delegate has to call
 * reset() first, or the wait is over at once.
 */
#include "VLRecordingDelegate.h"

#include "VLTestSupport.h"

#include "platform/VLMainQueue.h"

#include <QFileInfo>

void VLRecordingDelegate::connectionDidOpen(VLServerConnection &)
{
    record(QStringLiteral("open"));
}

void VLRecordingDelegate::connectionDidEncounterError(VLServerConnection &, const VLError &error)
{
    errors << error;
    end(QStringLiteral("error %1").arg(error.code()));
}

void VLRecordingDelegate::connectionDidCancel(VLServerConnection &)
{
    end(QStringLiteral("cancel"));
}

void VLRecordingDelegate::connectionDidProcessDataOfLength(VLServerConnection &connection, quint64 length)
{
    // The hook runs while pieces is still empty, so a test can step in, by cancelling for
    // instance, before the first piece is noted.
    if (pieces.isEmpty() && onFirstPiece)
        onFirstPiece(connection);
    pieces << length;
    // Pieces of 10, 20 and 30 bytes in a row leave three numbers in pieces but one "data" in
    // events; another event in between starts a new "data".
    if (events.isEmpty() || events.last() != QLatin1String("data"))
        record(QStringLiteral("data"));
}

void VLRecordingDelegate::connectionDidRetrieveFileList(VLServerConnection &, const VLRemoteFileList &list,
                                                        const QString &path)
{
    files = list;
    listedPath = path;
    end(QStringLiteral("list"));
}

void VLRecordingDelegate::connectionDidFinishDownloadingData(VLServerConnection &, const QByteArray &bytes)
{
    data = bytes;
    end(QStringLiteral("read"));
}

void VLRecordingDelegate::connectionWillStartUploadingFile(VLServerConnection &,
                                                           const VLUploadDictionaryPointer &file)
{
    // The bare file name keeps the expected texts free of the folder, which may differ from run to
    // run.
    record(QStringLiteral("start ") + QFileInfo(file->localFilename).fileName());
}

void VLRecordingDelegate::connectionDidFinishUploadingFile(VLServerConnection &,
                                                           const VLUploadDictionaryPointer &file)
{
    record(QStringLiteral("sent ") + QFileInfo(file->localFilename).fileName());
}

void VLRecordingDelegate::connectionDidFinishUploading(VLServerConnection &)
{
    end(QStringLiteral("done"));
}

void VLRecordingDelegate::amazonS3ConnectionDidGetBuckets(VLAmazonS3Connection &, const QList<QVariantMap> &list)
{
    buckets = list;
    end(QStringLiteral("buckets"));
}

void VLRecordingDelegate::amazonS3ConnectionDidCreateBucketWithName(VLAmazonS3Connection &, const QString &name)
{
    end(QStringLiteral("created ") + name);
}

bool VLRecordingDelegate::waitForEnd(int seconds)
{
    return VLTest::waitUntil([this] { return endings > 0; }, std::chrono::seconds(seconds));
}

quint64 VLRecordingDelegate::bytesProcessed() const
{
    quint64 sum = 0;
    for (const quint64 piece : pieces)
        sum += piece;
    return sum;
}

void VLRecordingDelegate::record(const QString &event)
{
    // Once set, the flag stays set, so a single callback off the main thread shows up at the end
    // of the test.
    offMain = offMain || !VLMainQueue::isMainThread();
    events << event;
}

void VLRecordingDelegate::end(const QString &event)
{
    ++endings;
    record(event);
}
