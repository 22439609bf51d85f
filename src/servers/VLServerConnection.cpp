#include "VLServerConnection.h"

#include "platform/VLMainQueue.h"
#include "platform/VLURLSessionTask.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLCURLFTPConnection.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileExportConnection.h"
#include "servers/VLSecureFTPConnection.h"
#include "servers/VLWebDAVConnection.h"
#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLServer.h"

#include <condition_variable>

namespace VLRemoteFile {
const QString FilenameKey = QStringLiteral("filename");
const QString FileSizeKey = QStringLiteral("fileSize");
const QString DateCreatedKey = QStringLiteral("dateCreated");
const QString DateModifiedKey = QStringLiteral("dateModified");
const QString FileTypeKey = QStringLiteral("fileType");
const QString LinkDestinationKey = QStringLiteral("linkDestination");
const QString FileTypeDirectory = QStringLiteral("NSFileTypeDirectory");
const QString FileTypeRegular = QStringLiteral("NSFileTypeRegular");
const QString FileTypeSymbolicLink = QStringLiteral("NSFileTypeSymbolicLink");
const QString FileTypeBlockSpecial = QStringLiteral("NSFileTypeBlockSpecial");
const QString FileTypeCharacterSpecial = QStringLiteral("NSFileTypeCharacterSpecial");
const QString FileTypeSocket = QStringLiteral("NSFileTypeSocket");
const QString FileTypeUnknown = QStringLiteral("NSFileTypeUnknown");
} // namespace VLRemoteFile

// Operation numbers start at 1; 0 stands for "no operation yet" and counts as ended.
struct VLServerConnection::DeliveryState
{
    std::mutex mutex;
    std::condition_variable changed;
    std::weak_ptr<VLServerConnection> connection;
    quint64 currentOperation = 0;
    bool currentOperationEnded = true;
    bool released = false;

    bool hasEndedLocked(quint64 operation) const
    {
        return released || operation != currentOperation || currentOperationEnded;
    }
};

namespace {

// One delivery handed to main; guarded by the delivery state's mutex. Done once its block has run or was
// dropped, also when the block is destroyed unrun (the main queue is gone), so no worker is left waiting.
struct DeliveryTicket
{
    bool running = false;
    bool done = false;
};

} // namespace

void VLServerConnection::DeliveryChannel::deliver(quint64 operation, Delivery delivery, Ending ending,
                                                  DeliveryBlock block) const
{
    const std::shared_ptr<DeliveryState> state = m_state;
    auto ticket = std::make_shared<DeliveryTicket>();

    // Runs on main. Holding the connection strongly while the block runs keeps it alive should the delegate
    // release it from inside its callback.
    auto run = [state, operation, ending, ticket](const DeliveryBlock &block) {
        std::shared_ptr<VLServerConnection> connection;
        {
            std::lock_guard lock(state->mutex);
            if (state->hasEndedLocked(operation))
                return;
            connection = state->connection.lock();
            if (!connection)
                return;
            if (ending == Ending::Yes) {
                state->currentOperationEnded = true;
                // Workers waiting on this operation's other deliveries are let go at once.
                state->changed.notify_all();
            }
            ticket->running = true;
        }
        if (const std::shared_ptr<VLServerConnectionDelegate> delegate = connection->delegate())
            block(*connection, *delegate);
    };

    if (VLMainQueue::isMainThread()) {
        run(block);
        return;
    }

    // The guard's destructor marks the ticket done whether the posted block ran or was discarded unrun.
    struct Completion
    {
        std::shared_ptr<DeliveryState> state;
        std::shared_ptr<DeliveryTicket> ticket;
        ~Completion()
        {
            std::lock_guard lock(state->mutex);
            ticket->done = true;
            ticket->running = false;
            state->changed.notify_all();
        }
    };
    // Made in place, as a temporary Completion would signal on its way out; owned by the posted block alone.
    VLMainQueue::post([run, block = std::move(block),
                       completion = std::shared_ptr<Completion>(new Completion{state, ticket})]() mutable {
        run(block);
        block = nullptr;
        completion.reset();
    });
    if (delivery == Delivery::Post)
        return;

    // A block that has not started for an operation that has ended will be dropped, so there is nothing to
    // wait for; this is what frees a worker when the connection is released or cancelled on main.
    std::unique_lock lock(state->mutex);
    state->changed.wait(
        lock, [&] { return ticket->done || (!ticket->running && state->hasEndedLocked(operation)); });
}

bool VLServerConnection::DeliveryChannel::hasOperationEnded(quint64 operation) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->hasEndedLocked(operation);
}

std::shared_ptr<VLServerConnection>
VLServerConnection::initWithServer(const std::shared_ptr<VLServer> &server)
{
    if (!server)
        return nullptr;
    VLMainQueue::addOperationWithBlockAndWaitUntilFinished(
        [&server] { VLPublishLogController::sharedLogController().startLogForServer(*server); });

    switch (server->protocol()) {
    case VLServerProtocolFTP:
    case VLServerProtocolFTPOverTLS:
        if (const auto ftpServer = std::dynamic_pointer_cast<VLFTPServer>(server))
            return std::make_shared<VLCURLFTPConnection>(ftpServer);
        return nullptr;
    case VLServerProtocolSFTP:
        if (const auto sftpServer = std::dynamic_pointer_cast<VLFTPServer>(server))
            return std::make_shared<VLSecureFTPConnection>(sftpServer);
        return nullptr;
    case VLServerProtocolMobileMe:
    case VLServerProtocolWebDAV:
        return std::make_shared<VLWebDAVConnection>(server);
    case VLServerProtocolAmazonS3:
        if (const auto s3Server = std::dynamic_pointer_cast<VLAmazonS3Server>(server))
            return std::make_shared<VLAmazonS3Connection>(s3Server);
        return nullptr;
    case VLServerProtocolFileExport: {
        auto connection = std::make_shared<VLFileExportConnection>(server);
        connection->setSiteRootPath(server->path());
        return connection;
    }
    default:
        // The other transports have no connection class here.
        return nullptr;
    }
}

VLServerConnection::VLServerConnection(const std::shared_ptr<VLServer> &server)
    : m_server(server), m_protocol(server->protocol()),
      m_debugMode(VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ServerDebug"))),
      m_userName(server->userName()), m_password(server->password()),
      m_runLoopMode(QStringLiteral("kCFRunLoopCommonModes")),
      m_deliveryState(std::make_shared<DeliveryState>())
{
}

VLServerConnection::~VLServerConnection()
{
    // Work still queued keeps only the delivery state: from now on it drops everything, and a worker
    // waiting for main is let go instead of being joined.
    std::lock_guard lock(m_deliveryState->mutex);
    m_deliveryState->released = true;
    m_deliveryState->changed.notify_all();
}

bool VLServerConnection::listFilesAtPath(const QString &, VLError *)
{
    return false;
}

bool VLServerConnection::writeFiles(const QList<VLUploadDictionaryPointer> &, VLError *)
{
    return false;
}

bool VLServerConnection::createDirectoryAtPath(const QString &, VLError *)
{
    return false;
}

bool VLServerConnection::readFileAtPath(const QString &, VLError *)
{
    return false;
}

QUrl VLServerConnection::URL() const
{
    return m_server->URL();
}

void VLServerConnection::writeLineToLog(const QString &line) const
{
    VLPublishLogController::sharedLogController().writeLineToLog(line);
}

QString VLServerConnection::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

void VLServerConnection::setPath(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
}

QString VLServerConnection::homeDirectory() const
{
    std::lock_guard lock(m_mutex);
    return m_homeDirectory;
}

void VLServerConnection::setHomeDirectory(const QString &directory)
{
    std::lock_guard lock(m_mutex);
    m_homeDirectory = directory;
}

QString VLServerConnection::userName() const
{
    std::lock_guard lock(m_mutex);
    return m_userName;
}

void VLServerConnection::setUserName(const QString &userName)
{
    std::lock_guard lock(m_mutex);
    m_userName = userName;
}

QString VLServerConnection::password() const
{
    std::lock_guard lock(m_mutex);
    return m_password;
}

void VLServerConnection::setPassword(const QString &password)
{
    std::lock_guard lock(m_mutex);
    m_password = password;
}

QString VLServerConnection::runLoopMode() const
{
    std::lock_guard lock(m_mutex);
    return m_runLoopMode;
}

void VLServerConnection::setRunLoopMode(const QString &mode)
{
    std::lock_guard lock(m_mutex);
    m_runLoopMode = mode;
}

std::shared_ptr<VLServerConnectionDelegate> VLServerConnection::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void VLServerConnection::setDelegate(const std::weak_ptr<VLServerConnectionDelegate> &delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

QList<VLUploadDictionaryPointer> VLServerConnection::filesToWrite() const
{
    std::lock_guard lock(m_mutex);
    return m_filesToWrite;
}

void VLServerConnection::setFilesToWrite(const QList<VLUploadDictionaryPointer> &files)
{
    std::lock_guard lock(m_mutex);
    m_filesToWrite = files;
    m_currentFilePosition = -1;
}

VLUploadDictionaryPointer VLServerConnection::currentFile() const
{
    std::lock_guard lock(m_mutex);
    return m_currentFile;
}

void VLServerConnection::setCurrentFileValue(const VLUploadDictionaryPointer &file)
{
    std::lock_guard lock(m_mutex);
    m_currentFile = file;
    // Moving on to the next element keeps the position even when the same dictionary is listed twice.
    if (m_currentFilePosition + 1 < m_filesToWrite.size() &&
        m_filesToWrite.at(m_currentFilePosition + 1) == file)
        ++m_currentFilePosition;
    else
        m_currentFilePosition = m_filesToWrite.indexOf(file);
}

VLUploadDictionaryPointer VLServerConnection::nextFileToWrite() const
{
    std::lock_guard lock(m_mutex);
    // By position, not by search: the same dictionary listed twice is sent twice.
    if (m_currentFilePosition + 1 < m_filesToWrite.size())
        return m_filesToWrite.at(m_currentFilePosition + 1);
    return nullptr;
}

quint64 VLServerConnection::beginOperation()
{
    std::lock_guard lock(m_deliveryState->mutex);
    m_deliveryState->connection = weak_from_this();
    ++m_deliveryState->currentOperation;
    m_deliveryState->currentOperationEnded = false;
    // Workers waiting on the superseded operation's deliveries need not wait any longer.
    m_deliveryState->changed.notify_all();
    return m_deliveryState->currentOperation;
}

VLError VLServerConnection::finishFileAndWriteNext(
    quint64 operation, const std::function<bool(const VLUploadDictionaryPointer &, VLError *)> &writeNext)
{
    const VLUploadDictionaryPointer file = currentFile();
    const VLUploadDictionaryPointer next = nextFileToWrite();
    if (!next) {
        deliver(operation, Delivery::Post, Ending::Yes, [file](VLServerConnection &c, VLServerConnectionDelegate &d) {
            d.connectionDidFinishUploadingFile(c, file);
            d.connectionDidFinishUploading(c);
        });
        return {};
    }
    deliver(operation, Delivery::Post, Ending::No, [file](VLServerConnection &c, VLServerConnectionDelegate &d) {
        d.connectionDidFinishUploadingFile(c, file);
    });
    // The delegate may have started another operation or cancelled this one from its callback.
    if (hasOperationEnded(operation))
        return {};
    VLError error;
    writeNext(next, &error);
    return error;
}

void VLServerConnection::reportUploadProgressOfTask(VLURLSessionTask *task, quint64 operation,
                                                    std::function<void(qint64, qint64, qint64)> onPiece)
{
    auto furthest = std::make_shared<qint64>(0);
    QObject::connect(task, &VLURLSessionTask::didSendBodyData, task,
                     [this, operation, furthest, onPiece = std::move(onPiece)](qint64 sent, qint64 total) {
                         if (sent <= *furthest || hasOperationEnded(operation))
                             return;
                         const qint64 length = sent - *furthest;
                         *furthest = sent;
                         if (onPiece)
                             onPiece(length, sent, total);
                         deliver(operation, Delivery::Post, Ending::No,
                                 [length](VLServerConnection &c, VLServerConnectionDelegate &d) {
                                     d.connectionDidProcessDataOfLength(c, quint64(length));
                                 });
                     });
}
