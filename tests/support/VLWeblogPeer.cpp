#include "VLWeblogPeer.h"

#include "VLPythonServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>

const QString VLWeblogPeer::UserName = QStringLiteral("editor");
const QString VLWeblogPeer::Password = QStringLiteral("pw-Kq83!zT");

namespace {

QString weblogPeerScriptPath()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("weblog_peer.py"));
}

QString pathForMode(VLWeblogPeer::Mode mode)
{
    switch (mode) {
    case VLWeblogPeer::Mode::Blog:
        return QStringLiteral("/xmlrpc");
    case VLWeblogPeer::Mode::Fault:
        return QStringLiteral("/fault");
    case VLWeblogPeer::Mode::Status404:
        return QStringLiteral("/http404");
    case VLWeblogPeer::Mode::Status500:
        return QStringLiteral("/http500");
    case VLWeblogPeer::Mode::HTML:
        return QStringLiteral("/html");
    case VLWeblogPeer::Mode::Empty:
        return QStringLiteral("/empty");
    case VLWeblogPeer::Mode::Delay:
        return QStringLiteral("/delay");
    case VLWeblogPeer::Mode::RedirectAway:
        return QStringLiteral("/away");
    }
    return {};
}

} // namespace

VLWeblogPeer::~VLWeblogPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VLWeblogPeer::start(QString *problem)
{
    m_port = VLTest::startPythonServer(
        m_process,
        {weblogPeerScriptPath(), m_folder.path() + QStringLiteral("/requests.log"), UserName, Password},
        problem);
    return m_port != 0;
}

QUrl VLWeblogPeer::endpointURL(Mode mode) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathForMode(mode)));
}

QUrl VLWeblogPeer::siteURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QStringList VLWeblogPeer::seedPosts(int count, const QString &title)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    if (!socket.waitForConnected(5000))
        return {};
    const QString titleQuery =
        title.isEmpty() ? QString() : QStringLiteral("&title=") + QString::fromLatin1(QUrl::toPercentEncoding(title));
    socket.write(QStringLiteral("GET /seed?count=%1%2 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
                     .arg(count)
                     .arg(titleQuery)
                     .toLatin1());
    QByteArray answer;
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    if (!answer.startsWith("HTTP/1.0 200") && !answer.startsWith("HTTP/1.1 200"))
        return {};
    const QString body = QString::fromLatin1(answer.mid(answer.indexOf("\r\n\r\n") + 4));
    return body.split(u' ', Qt::SkipEmptyParts).mid(1);
}

QList<QJsonObject> VLWeblogPeer::requests() const
{
    return VLTest::readJSONLines(m_folder.path() + QStringLiteral("/requests.log"));
}

QString VLWeblogPeer::logs()
{
    return QStringLiteral("--- weblog peer\n") + QString::fromUtf8(m_process.readAllStandardError());
}
