#pragma once

#include "platform/VLOperationQueue.h"
#include "servers/VLServerConnection.h"

#include <atomic>
#include <memory>

class QFile;
class VLCURLFTPSession;
class VLFTPServer;
struct VLFTPRequest;

// The connection for FTP and explicit FTP over TLS (protocols 0 and 2), through libcurl's easy interface.
// Each request is set up and run on a serial queue of the connection's own, only after the request before it
// has stopped, so a listing started right after a cancel never meets the cancelled transfer. The first
// request learns the login folder first. Paths are resolved as VLFTPRequestURL says.
//
// Delegate calls, on main: connectionDidOpen before the first transfer and at the start of each; for an
// upload then connectionWillStartUploadingFile, one connectionDidProcessDataOfLength per piece read (the last
// one 0), and connectionDidFinishUploadingFile; the operation's end. Nothing of an operation follows its
// cancel or error.
class VLCURLFTPConnection : public VLServerConnection
{
public:
    // Copies the record's six transfer options.
    explicit VLCURLFTPConnection(const std::shared_ptr<VLFTPServer> &server);
    // Cancels what runs or waits; never waits for it.
    ~VLCURLFTPConnection() override;

    bool listFilesAtPath(const QString &path, VLError *error) override;
    // Sends the files one after the other; NO with 10001 for an empty array, 10002 when the first file cannot
    // be opened (a later one reaches the delegate), 10001 for a server path it refuses.
    bool writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error) override;
    // Creates the missing folders of the path and ends with the new folder's listing.
    bool createDirectoryAtPath(const QString &path, VLError *error) override;
    bool readFileAtPath(const QString &path, VLError *error) override;
    // The operation stops at its next piece, or before it starts, and ends with one connectionDidCancel.
    void cancel() override;
    // Closes the kept control connection once the queue gets to it.
    void disconnect() override;

    bool usePassiveMode() const { return m_usePassiveMode; }
    bool useEPSV() const { return m_useEPSV; }
    bool useEPRT() const { return m_useEPRT; }
    bool reuseConnections() const { return m_reuseConnections; }
    bool keepAlive() const { return m_keepAlive; }
    bool verifyPeerCertificate() const { return m_verifyPeerCertificate; }

private:
    bool startRequest(ConnectionMode mode, const QString &path, const char *logFormat, VLError *error);
    // Opens the file's local file and checks its server path; none with the error when either fails.
    std::shared_ptr<VLFTPRequest> makeUploadRequest(const VLUploadDictionaryPointer &file, VLError *error);
    std::shared_ptr<VLFTPRequest> makeRequest(ConnectionMode mode, const QString &path) const;
    bool setCurrentFile(const VLUploadDictionaryPointer &file, VLError *error);
    void beginNewOperation();
    void queueRequest(const std::shared_ptr<const VLFTPRequest> &request);
    void announceAndQueueUpload(quint64 operation, const std::shared_ptr<VLFTPRequest> &request,
                                VLServerConnectionDelegate &delegate);
    void processWriteComplete(quint64 operation, const std::shared_ptr<const VLFTPRequest> &request,
                              VLServerConnectionDelegate &delegate);

    // The queue's side; holds nothing of the connection, which may be gone meanwhile.
    static void runRequest(const DeliveryChannel &channel, quint64 operation, VLCURLFTPSession &session,
                           const std::shared_ptr<const VLFTPRequest> &request, bool debugMode);
    // The delegate calls that start a transfer, on main.
    static void announceStart(const VLFTPRequest &request, bool debugMode, VLServerConnection &connection,
                              VLServerConnectionDelegate &delegate);
    static void deliverFinish(const DeliveryChannel &channel, quint64 operation,
                              const VLCURLFTPSession &session,
                              const std::shared_ptr<const VLFTPRequest> &request, bool debugMode);
    static void deliverFailure(const DeliveryChannel &channel, quint64 operation, bool cancelled,
                               const VLError &error, bool debugMode);

    const bool m_usePassiveMode;
    const bool m_useEPSV;
    const bool m_useEPRT;
    const bool m_reuseConnections;
    const bool m_keepAlive;
    const bool m_verifyPeerCertificate;
    // Held by every queued request too, so that it outlives the connection until the queue is done with it.
    const std::shared_ptr<VLCURLFTPSession> m_session;
    VLOperationQueue m_operationQueue{1};
    // Main thread only: the operation in progress, its cancel flag and the open local file of its upload.
    quint64 m_operation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::shared_ptr<QFile> m_localFile;
};
