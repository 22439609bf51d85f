#pragma once

#include "platform/VLOperationQueue.h"
#include "servers/VLServerConnection.h"

class VLFileCopyOperation;

// Publishes into a folder on this computer by copying each file in, one at a time, on a queue of its own.
// It only writes: listing, reading and creating folders are refused, and missing folders are not created.
// A destination must lie below the site folder; one that would leave it is refused.
class VLFileExportConnection : public VLServerConnection
{
public:
    explicit VLFileExportConnection(const std::shared_ptr<VLServer> &server);
    ~VLFileExportConnection() override;

    QString siteRootPath() const;
    void setSiteRootPath(const QString &path);

    // Opens, then copies the files in array order; NO with a 10001 error for an empty array or a first file
    // that cannot be queued.
    bool writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error) override;
    // Stops the copy before its next chunk and reports the cancel at once.
    void cancel() override;

private:
    class CopyDelegate;

    // Checks the folders and the path, then queues the copy; NO with the error when it cannot.
    bool writeFile(const VLUploadDictionaryPointer &file, quint64 operation, VLError *error);
    bool checkDestination(const QString &destinationPath, VLError *error) const;
    void queueCopy(const VLUploadDictionaryPointer &file, quint64 operation);
    void copyDidEnd(quint64 operation);

    VLOperationQueue m_operationQueue{1};
    QString m_siteRootPath;
    // Main thread only.
    quint64 m_operation = 0;
    std::shared_ptr<VLFileCopyOperation> m_copyOperation;
};
