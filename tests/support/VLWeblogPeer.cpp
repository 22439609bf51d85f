/*
 * Runs the weblog peer script as a child process and turns each Mode into an address whose path
 * selects the peer's answer. The port stored by start() goes into the addresses and into
 * seedPosts(), so start() must succeed before they are used.
 */
#include "VLWeblogPeer.h"

#include "VLPythonServer.h"

#include <QDir>
#include <QFileInfo>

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
    // There is no default case, so a compiler that checks enum switches can point out a Mode added
    // without a path.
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
    // A null title sends no title parameter, while an empty but non-null one sends "&title=" and
    // so asks for posts with an empty title. Percent-encoding leaves plain ASCII, which is why
    // Latin-1 is enough here.
    const QString titleQuery =
        title.isNull() ? QString() : QStringLiteral("&title=") + QString::fromLatin1(QUrl::toPercentEncoding(title));
    QByteArray body;
    if (!VLTest::getFromPythonServer(m_port, QStringLiteral("/seed?count=%1%2").arg(count).arg(titleQuery), &body))
        return {};
    // The first word of the reply is not an ID and is dropped: a reply "x 4 5" gives {"4", "5"}.
    return QString::fromLatin1(body).split(u' ', Qt::SkipEmptyParts).mid(1);
}

QList<QJsonObject> VLWeblogPeer::requests() const
{
    return VLTest::readJSONLines(m_folder.path() + QStringLiteral("/requests.log"));
}

QString VLWeblogPeer::logs()
{
    return QStringLiteral("--- weblog peer\n") + QString::fromUtf8(m_process.readAllStandardError());
}
