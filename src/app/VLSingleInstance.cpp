#include "VLSingleInstance.h"

#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace {

const QByteArray ReopenRequest = "reopen\n";
const QByteArray OpenURLRequest = "open ";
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

namespace {

// Sends one request line and waits for the acknowledgement.
bool sendRequestToRunningInstance(const QByteArray &request)
{
    QLocalSocket socket;
    socket.connectToServer(VLSingleInstance::serverPath());
    if (!socket.waitForConnected(TimeoutMilliseconds))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(TimeoutMilliseconds))
        return false;
    while (socket.bytesAvailable() < Acknowledgement.size()) {
        if (!socket.waitForReadyRead(TimeoutMilliseconds))
            return false;
    }
    return socket.readAll() == Acknowledgement;
}

} // namespace

bool VLSingleInstance::askRunningInstanceToReopen()
{
    return sendRequestToRunningInstance(ReopenRequest);
}

bool VLSingleInstance::askRunningInstanceToOpenURL(const QUrl &url)
{
    const QByteArray request = OpenURLRequest + url.toEncoded() + '\n';
    if (request.size() > MaximumRequestLength)
        return false;
    return sendRequestToRunningInstance(request);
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
            if (!socket->canReadLine()) {
                // A request that never ends is no request.
                if (socket->bytesAvailable() > MaximumRequestLength)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(MaximumRequestLength + 1);
            if (line == ReopenRequest) {
                socket->write(Acknowledgement);
                socket->flush();
                emit reopenRequested();
            } else if (line.startsWith(OpenURLRequest) && line.endsWith('\n')) {
                const QUrl url = QUrl::fromEncoded(line.mid(OpenURLRequest.size()).chopped(1), QUrl::StrictMode);
                if (url.isValid()) {
                    socket->write(Acknowledgement);
                    socket->flush();
                    emit openURLRequested(url);
                }
            }
            socket->disconnectFromServer();
        });
    }
}
