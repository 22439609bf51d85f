#pragma once

#include "platform/VLError.h"
#include "publishing/VLUploadDictionary.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class VLServer;
class VLServerConnection;
class VLURLSessionTask;

// Keys and file types of a remote listing entry (a QVariantMap): each key is present only when the
// protocol supplies it.
namespace VLRemoteFile {
extern const QString FilenameKey;        // "filename": string, no folder part
extern const QString FileSizeKey;        // "fileSize": qint64 bytes
extern const QString DateCreatedKey;     // "dateCreated": QDateTime
extern const QString DateModifiedKey;    // "dateModified": QDateTime
extern const QString FileTypeKey;        // "fileType": one of the types below
extern const QString LinkDestinationKey; // "linkDestination": string
extern const QString FileTypeDirectory;
extern const QString FileTypeRegular;
extern const QString FileTypeSymbolicLink;
extern const QString FileTypeBlockSpecial;
extern const QString FileTypeCharacterSpecial;
extern const QString FileTypeSocket;
extern const QString FileTypeUnknown;
} // namespace VLRemoteFile

using VLRemoteFileList = QList<QVariantMap>;

// What a connection reports, always on the main thread. Every method does nothing by default. An accepted
// operation ends with exactly one of connectionDidEncounterError, connectionDidCancel, or its own finish
// (the file list, the data, connectionDidFinishUploading); nothing of that operation follows.
class VLServerConnectionDelegate
{
public:
    virtual ~VLServerConnectionDelegate() = default;

    virtual void connectionDidOpen(VLServerConnection &) {}
    virtual void connectionDidEncounterError(VLServerConnection &, const VLError &) {}
    virtual void connectionDidCancel(VLServerConnection &) {}
    // One further piece of the current upload, not a running total.
    virtual void connectionDidProcessDataOfLength(VLServerConnection &, quint64) {}
    // A listing or a folder creation (with the new folder's listing) ended.
    virtual void connectionDidRetrieveFileList(VLServerConnection &, const VLRemoteFileList &,
                                               const QString &)
    {
    }
    virtual void connectionDidFinishDownloadingData(VLServerConnection &, const QByteArray &) {}
    virtual void connectionWillStartUploadingFile(VLServerConnection &, const VLUploadDictionaryPointer &) {}
    virtual void connectionDidFinishUploadingFile(VLServerConnection &, const VLUploadDictionaryPointer &) {}
    virtual void connectionDidFinishUploading(VLServerConnection &) {}
};

// The one transport interface: made from a server record, it lists and creates folders, reads files and
// uploads. Operations are called on the main thread and return at once; blocking work runs on a serial
// queue of the connection's own; the delegate, held weakly, hears the end on the main thread. A connection
// lives as long as its owner holds it: releasing it cancels what runs and never waits for a transfer.
class VLServerConnection : public std::enable_shared_from_this<VLServerConnection>
{
public:
    enum ConnectionMode : qint32 {
        ListingMode = 0,
        ReadingMode = 1,
        WritingMode = 2,
        CreatingDirectoryMode = 3,
    };

    // The connection for the record's protocol: FTP and FTP over TLS, SFTP, WebDAV and
    // MobileMe, local folder, Amazon S3.
    // First writes the server's section of the publish log on the main thread, waiting when called elsewhere.
    static std::shared_ptr<VLServerConnection> initWithServer(const std::shared_ptr<VLServer> &server);

    virtual ~VLServerConnection();
    VLServerConnection(const VLServerConnection &) = delete;
    VLServerConnection &operator=(const VLServerConnection &) = delete;

    // Operations. YES when started (its end reaches the delegate); NO with the error only in the
    // out-parameter. The base answers NO without an error.
    virtual bool listFilesAtPath(const QString &path, VLError *error);
    virtual bool writeFiles(const QList<VLUploadDictionaryPointer> &files, VLError *error);
    virtual bool createDirectoryAtPath(const QString &path, VLError *error);
    virtual bool readFileAtPath(const QString &path, VLError *error);
    virtual void cancel() {}
    virtual void disconnect() {}

    // The record's URL.
    QUrl URL() const;
    // Appends the line to the shared publish log; any thread.
    void writeLineToLog(const QString &line) const;

    // Properties; readable from any thread.
    const std::shared_ptr<VLServer> &server() const { return m_server; }
    QString path() const;
    void setPath(const QString &path);
    QString homeDirectory() const;
    void setHomeDirectory(const QString &directory);
    QString userName() const;
    void setUserName(const QString &userName);
    QString password() const;
    void setPassword(const QString &password);
    qint32 protocol() const { return m_protocol; }
    QString runLoopMode() const;
    void setRunLoopMode(const QString &mode);
    ConnectionMode connectionMode() const { return m_connectionMode; }
    std::shared_ptr<VLServerConnectionDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<VLServerConnectionDelegate> &delegate);
    QList<VLUploadDictionaryPointer> filesToWrite() const;
    VLUploadDictionaryPointer currentFile() const;
    bool debugMode() const { return m_debugMode; }
    // Whether the connection may put a question to the user (an unknown SSH host key); on unless set.
    // Connections made for work that runs unattended turn it off.
    bool mayAskUser() const { return m_mayAskUser; }
    void setMayAskUser(bool mayAsk) { m_mayAskUser = mayAsk; }

protected:
    explicit VLServerConnection(const std::shared_ptr<VLServer> &server);

    void setConnectionMode(ConnectionMode mode) { m_connectionMode = mode; }
    void setFilesToWrite(const QList<VLUploadDictionaryPointer> &files);
    void setCurrentFileValue(const VLUploadDictionaryPointer &file);
    // The file after the current one's position in filesToWrite, or none.
    VLUploadDictionaryPointer nextFileToWrite() const;

    // Operations and their callbacks. Each accepted operation gets a number; a delivery for an operation that
    // has ended (its finish, error or cancel was delivered) or has been followed by another is dropped on
    // main, as is any delivery once the connection or its delegate is gone.
    quint64 beginOperation();
    enum class Delivery { Post, Wait };
    enum class Ending { No, Yes };
    using DeliveryBlock = std::function<void(VLServerConnection &, VLServerConnectionDelegate &)>;

private:
    struct DeliveryState;

protected:
    // What queued work holds instead of the connection, so that releasing the connection on main really
    // ends it: the channel outlives the connection and then drops every delivery.
    class DeliveryChannel
    {
    public:
        // Runs the block with the connection and the delegate on the main thread (at once when called
        // there). An Ending delivery ends the operation before its block runs. Wait blocks the calling thread
        // until the block has run or been dropped; it never deadlocks against a connection being released on
        // main.
        void deliver(quint64 operation, Delivery delivery, Ending ending, DeliveryBlock block) const;
        // Ended, superseded, or the connection is gone: work for it should stop.
        bool hasOperationEnded(quint64 operation) const;

    private:
        friend class VLServerConnection;
        explicit DeliveryChannel(std::shared_ptr<DeliveryState> state) : m_state(std::move(state)) {}
        std::shared_ptr<DeliveryState> m_state;
    };
    DeliveryChannel deliveryChannel() const { return DeliveryChannel(m_deliveryState); }

    void deliver(quint64 operation, Delivery delivery, Ending ending, DeliveryBlock block) const
    {
        deliveryChannel().deliver(operation, delivery, ending, std::move(block));
    }
    bool hasOperationEnded(quint64 operation) const { return deliveryChannel().hasOperationEnded(operation); }

    // An upload running on main has written its current file: tells the delegate, then starts the next file
    // through writeNext or, after the last one, ends the operation with connectionDidFinishUploading. Answers
    // the error of a next file that could not be started, for the caller to report; else none.
    VLError finishFileAndWriteNext(quint64 operation,
                                   const std::function<bool(const VLUploadDictionaryPointer &, VLError *)> &writeNext);

    // Tells the delegate of each new piece of the task's request body while the operation runs. Qt reports
    // running totals, and starts again from zero when the body is sent again after a log-in: only bytes
    // beyond the furthest point reached are new. onPiece, when given, also hears each piece (length, sent
    // so far, total).
    void reportUploadProgressOfTask(VLURLSessionTask *task, quint64 operation,
                                    std::function<void(qint64, qint64, qint64)> onPiece = {});

private:
    const std::shared_ptr<VLServer> m_server;
    const qint32 m_protocol;
    const bool m_debugMode;
    std::atomic<ConnectionMode> m_connectionMode{ListingMode};
    std::atomic<bool> m_mayAskUser{true};
    mutable std::mutex m_mutex;
    QString m_path;
    QString m_homeDirectory;
    QString m_userName;
    QString m_password;
    QString m_runLoopMode;
    QList<VLUploadDictionaryPointer> m_filesToWrite;
    VLUploadDictionaryPointer m_currentFile;
    qsizetype m_currentFilePosition = -1;
    std::weak_ptr<VLServerConnectionDelegate> m_delegate;
    std::shared_ptr<DeliveryState> m_deliveryState;
};
