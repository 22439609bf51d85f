#pragma once

#include "platform/VLOperationQueue.h"
#include "servers/VLSFTPSession.h"
#include "servers/VLServerConnection.h"

#include <atomic>
#include <memory>

class VLFTPServer;
struct VLSFTPOperation;

// The connection for SFTP (protocol 1), over one libssh2 session that logs in once and serves every later
// operation. Each operation runs on a serial queue of the connection's own, behind the one before it; a
// host key the user's known hosts do not hold is put to the user (when the connection may ask), a key that
// differs from the recorded one is refused before anything is sent to log in.
//
// Delegate calls, on main: for a listing or folder creation connectionDidOpen, then the listing; for each
// file of an upload connectionWillStartUploadingFile (the queue waits for it), connectionDidOpen, one
// connectionDidProcessDataOfLength per acknowledged piece, connectionDidFinishUploadingFile, and after the
// last connectionDidFinishUploading. Nothing of an operation follows its cancel or error.
class VLSecureFTPConnection : public VLServerConnection
{
public:
    explicit VLSecureFTPConnection(const std::shared_ptr<VLFTPServer> &server);
    // Cancels what runs; never waits for it.
    ~VLSecureFTPConnection() override;

    bool listFilesAtPath(const QString &path, VLError *error) override;
    // Creates the folder and ends with its listing; an existing folder is an error.
    bool createDirectoryAtPath(const QString &path, VLError *error) override;
    // Sends the files one after the other; NO with 10001 for an empty array or a server path it refuses.
    bool writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error) override;
    // Ends the operation at once with connectionDidCancel; a blocking step under way finishes (or times
    // out) on the queue, and the next operation waits behind it.
    void cancel() override;

    // How long connecting, and each wait for the server, may take; 60 seconds unless set.
    void setTimeoutMilliseconds(int milliseconds);

private:
    bool startOperation(ConnectionMode mode, const QString &path, const char *logFormat, VLError *error);
    // Starts the upload of one file; NO with the error when its server path is refused.
    bool writeFile(const VLUploadDictionaryPointer &file, VLError *error);
    std::shared_ptr<VLSFTPOperation> makeOperation(ConnectionMode mode, const QString &path) const;
    void queueOperation(const std::shared_ptr<const VLSFTPOperation> &operation);
    void processWriteComplete(quint64 operation, const VLUploadDictionaryPointer &file,
                              VLServerConnectionDelegate &delegate);

    // The queue's side; holds nothing of the connection, which may be gone meanwhile.
    static void runOperation(const DeliveryChannel &channel, quint64 number, VLSFTPSession &session,
                             const std::shared_ptr<const VLSFTPOperation> &operation);
    static void runListing(const DeliveryChannel &channel, quint64 number, VLSFTPSession &session,
                           const VLSFTPOperation &operation);
    static void runUpload(const DeliveryChannel &channel, quint64 number, VLSFTPSession &session,
                          const VLSFTPOperation &operation);
    static void deliverFailure(const DeliveryChannel &channel, quint64 number, const VLError &error);
    // Ends an operation that was cancelled or failed, and says whether it did.
    static bool endUnfinished(VLSFTPSession::Outcome outcome, const DeliveryChannel &channel, quint64 number,
                              VLSFTPSession &session, const VLError &error);

    const std::shared_ptr<VLSFTPSession> m_session;
    VLOperationQueue m_operationQueue{1};
    // Main thread only: the operation in progress and its cancel flag.
    quint64 m_operation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
