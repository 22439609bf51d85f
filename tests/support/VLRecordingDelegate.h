#pragma once

#include "servers/VLAmazonS3ConnectionDelegate.h"

#include <QList>
#include <QStringList>

#include <functional>

// A connection delegate for tests: hears everything a connection reports, as short event texts ("open",
// "start NAME", "data" for a run of pieces, "sent NAME", and the endings "error CODE", "cancel", "list",
// "read", "done", "buckets", "created NAME"), and checks that it all comes on main.
class VLRecordingDelegate : public VLAmazonS3ConnectionDelegate
{
public:
    QStringList events;
    QList<quint64> pieces;
    VLRemoteFileList files;
    QString listedPath;
    QByteArray data;
    QList<VLError> errors;
    QList<QVariantMap> buckets;
    int endings = 0;
    bool offMain = false;
    std::function<void(VLServerConnection &)> onFirstPiece;

    void connectionDidOpen(VLServerConnection &) override;
    void connectionDidEncounterError(VLServerConnection &, const VLError &error) override;
    void connectionDidCancel(VLServerConnection &) override;
    void connectionDidProcessDataOfLength(VLServerConnection &connection, quint64 length) override;
    void connectionDidRetrieveFileList(VLServerConnection &, const VLRemoteFileList &list,
                                       const QString &path) override;
    void connectionDidFinishDownloadingData(VLServerConnection &, const QByteArray &bytes) override;
    void connectionWillStartUploadingFile(VLServerConnection &, const VLUploadDictionaryPointer &file) override;
    void connectionDidFinishUploadingFile(VLServerConnection &, const VLUploadDictionaryPointer &file) override;
    void connectionDidFinishUploading(VLServerConnection &) override;
    void amazonS3ConnectionDidGetBuckets(VLAmazonS3Connection &, const QList<QVariantMap> &list) override;
    void amazonS3ConnectionDidCreateBucketWithName(VLAmazonS3Connection &, const QString &name) override;

    // Runs the event loop until an ending came, for up to the seconds given.
    bool waitForEnd(int seconds = 30);
    void reset() { *this = VLRecordingDelegate(); }
    // The sum of the pieces.
    quint64 bytesProcessed() const;

private:
    void record(const QString &event);
    void end(const QString &event);
};
