/*
 * Hands the files and links of a second start over to the instance already running, through a
 * local socket. The asking side sends one length-prefixed JSON object and blocks for an
 * acknowledgement; the listening side gathers the bytes as they arrive, acknowledges a well-formed
 * request and then emits a signal. Both sides derive the socket path from the same function. Ask
 * before listening: listening may remove the socket found at that path.
 */
#include "VLSingleInstance.h"

#include "platform/VLLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

#include <unistd.h>

namespace {

const QByteArray Acknowledgement = "ok\n";
// Limits each wait separately, so one ask can block for longer than this.
constexpr int TimeoutMilliseconds = 3000;
constexpr qint64 LengthFieldSize = 4;

QJsonArray jsonArrayOfStrings(const QStringList &strings)
{
    QJsonArray array;
    for (const QString &string : strings)
        array.append(string);
    return array;
}

// The strings of the array under key; false when it is there but holds anything else.
bool stringsOfRequest(const QJsonObject &request, const QString &key, QStringList *strings)
{
    const QJsonValue value = request.value(key);
    // A missing key counts as an empty list, so {} is a valid request.
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue element : value.toArray()) {
        if (!element.isString())
            return false;
        strings->append(element.toString());
    }
    return true;
}

bool readRequest(const QByteArray &request, QStringList *filePaths, QStringList *links)
{
    const QJsonDocument document = QJsonDocument::fromJson(request);
    return document.isObject() && stringsOfRequest(document.object(), QStringLiteral("files"), filePaths) &&
           stringsOfRequest(document.object(), QStringLiteral("links"), links);
}

} // namespace

VLSingleInstance::VLSingleInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &VLSingleInstance::answerConnection);
}

QString VLSingleInstance::serverPath()
{
    // Without a runtime folder the user id keeps users apart in the shared temporary one: user
    // 1000 gets velmor-1000.socket.
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty())
        return runtimeFolder + QStringLiteral("/velmor.socket");
    return QDir::tempPath() + QStringLiteral("/velmor-%1.socket").arg(::getuid());
}

VLSingleInstance::Answer VLSingleInstance::askRunningInstanceToOpen(const QStringList &filePaths,
                                                                    const QStringList &links)
{
    QStringList absolutePaths;
    // Relative paths are resolved here because the running instance may have another working
    // directory.
    for (const QString &path : filePaths)
        absolutePaths.append(QFileInfo(path).absoluteFilePath());
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("files"), jsonArrayOfStrings(absolutePaths)},
                                  {QStringLiteral("links"), jsonArrayOfStrings(links)}})
            .toJson(QJsonDocument::Compact);

    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(TimeoutMilliseconds))
        return NotRunning;
    // Tested only once connected, so TooLong also tells the caller that an instance is listening.
    if (body.size() > MaximumRequestLength)
        return TooLong;
    QByteArray request(LengthFieldSize, Qt::Uninitialized);
    // A body of 300 bytes is preceded by 00 00 01 2C.
    qToBigEndian(quint32(body.size()), request.data());
    socket.write(request + body);
    if (!socket.waitForBytesWritten(TimeoutMilliseconds))
        return NotRunning;
    // The acknowledgement may arrive in pieces; a connection dropped before it is complete ends
    // the wait as NotRunning.
    while (socket.bytesAvailable() < Acknowledgement.size()) {
        if (!socket.waitForReadyRead(TimeoutMilliseconds))
            return NotRunning;
    }
    return socket.readAll() == Acknowledgement ? Taken : NotRunning;
}

bool VLSingleInstance::listen(VLError *error)
{
    // Only the user may reach the socket; the runtime folder is private already, the temporary one is not.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(serverPath()))
        return true;
    // Nobody answered at this path before we got here, so whatever lies there is stale.
    QLocalServer::removeServer(serverPath());
    if (m_server.listen(serverPath()))
        return true;
    // Filled in only after the second attempt fails, and describes that attempt.
    VLError::set(error, VLError::withDescription(VLErrorDomain::POSIX, m_server.serverError(),
                                                 tr("Velmor cannot listen at %1.").arg(serverPath()),
                                                 m_server.errorString()));
    return false;
}

void VLSingleInstance::answerConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // readyRead may come with part of a request. Returning leaves the bytes buffered, and
            // the next signal starts again from the prefix, which is why it is peeked at and not
            // read.
            if (socket->bytesAvailable() < LengthFieldSize)
                return;
            const quint32 length = qFromBigEndian<quint32>(socket->peek(LengthFieldSize).constData());
            // Checked before waiting for the body, so an oversized one is not gathered first.
            if (length > MaximumRequestLength) {
                VLLog::log("Ignoring a request of %@ bytes from a second start of Velmor.", length);
                socket->abort();
                return;
            }
            // With a length of 300, nothing is consumed until 304 bytes are there.
            if (socket->bytesAvailable() < LengthFieldSize + length)
                return;
            socket->skip(LengthFieldSize);
            QStringList filePaths;
            QStringList links;
            if (!readRequest(socket->read(length), &filePaths, &links)) {
                VLLog::log("Ignoring a malformed request from a second start of Velmor.");
                socket->abort();
                return;
            }
            // Acknowledged before the signals, so that the second start need not wait while
            // connected slots do their work.
            socket->write(Acknowledgement);
            socket->flush();
            socket->disconnectFromServer();
            // A start without files or links asks only to bring the program back.
            if (filePaths.isEmpty() && links.isEmpty())
                emit reopenRequested();
            else
                emit openRequested(filePaths, links);
        });
    }
}
