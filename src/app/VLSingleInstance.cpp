#include "VLSingleInstance.h"

#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace {

const QByteArray ReopenRequest = "reopen\n";
const QByteArray Acknowledgement = "ok\n";
constexpr int TimeoutMilliseconds = 3000;

} // namespace

VLSingleInstance::VLSingleInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &VLSingleInstance::answerConnection);
}

QString VLSingleInstance::serverPath()
{
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty())
        return runtimeFolder + QStringLiteral("/velmor.socket");
    return QDir::tempPath() + QStringLiteral("/velmor-%1.socket").arg(::getuid());
}

bool VLSingleInstance::askRunningInstanceToReopen()
{
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(TimeoutMilliseconds))
        return false;
    socket.write(ReopenRequest);
    if (!socket.waitForBytesWritten(TimeoutMilliseconds))
        return false;
    while (socket.bytesAvailable() < Acknowledgement.size()) {
        if (!socket.waitForReadyRead(TimeoutMilliseconds))
            return false;
    }
    return socket.readAll() == Acknowledgement;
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
    VLError::set(error, VLError::withDescription(VLErrorDomain::POSIX, m_server.serverError(),
                                                 tr("Velmor cannot listen at %1.").arg(serverPath()),
                                                 m_server.errorString()));
    return false;
}

void VLSingleInstance::answerConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == ReopenRequest) {
                socket->write(Acknowledgement);
                socket->flush();
                emit reopenRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
