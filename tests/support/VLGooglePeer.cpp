/*
 * Runs google_peer.py as a child process and turns its port and request log into addresses and
 * parsed requests. url() is of use only after start() has returned true, since the port is 0 until
 * then.
 */
#include "VLGooglePeer.h"

#include "VLPythonServer.h"

#include <QDir>
#include <QFileInfo>

const QString VLGooglePeer::ClientID = QStringLiteral("123456789012-testclient.apps.example");
const QString VLGooglePeer::Email = QStringLiteral("walker@example.com");

VLGooglePeer::~VLGooglePeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VLGooglePeer::start(QString *problem)
{
    // Found beside this source through __FILE__, so the source folder must still exist at run
    // time.
    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("google_peer.py"));
    m_port = VLTest::startPythonServer(
        m_process, {script, m_folder.path() + QStringLiteral("/requests.log"), ClientID, Email}, problem);
    return m_port != 0;
}

QUrl VLGooglePeer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QList<QJsonObject> VLGooglePeer::requests() const
{
    return VLTest::readJSONLines(m_folder.path() + QStringLiteral("/requests.log"));
}
