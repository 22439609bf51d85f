/*
 * Runs one of two Python peer scripts as a child process and lets tests steer it over HTTP.
 * start() must succeed first, because url() and control() build on the port it stores. It also
 * hands the script a log path in the temporary folder, and requests() reads that same file again
 * on each call.
 */
#include "VLWeblogHTTPPeer.h"

#include "VLPythonServer.h"

#include <QDir>
#include <QFileInfo>

const QString VLWeblogHTTPPeer::UserName = QStringLiteral("writer@example.com");
const QString VLWeblogHTTPPeer::Password = QStringLiteral("pw-7Hq!x2");
const QString VLWeblogHTTPPeer::ClientID = QStringLiteral("123456789012-abc.apps.example");
const QString VLWeblogHTTPPeer::ClientSecret = QStringLiteral("Secret-24-characters-Ab");
const QString VLWeblogHTTPPeer::RefreshToken = QStringLiteral("refresh-1");
const QString VLWeblogHTTPPeer::AccessToken = QStringLiteral("access-0");
const QString VLWeblogHTTPPeer::Email = QStringLiteral("walker@example.com");

VLWeblogHTTPPeer::~VLWeblogHTTPPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VLWeblogHTTPPeer::start(QString *problem)
{
    // The scripts are looked up beside this source file, so the source tree must be present where
    // the tests run.
    const QDir folder = QFileInfo(QStringLiteral(__FILE__)).dir();
    const QString records = m_folder.path() + QStringLiteral("/requests.log");
    const QStringList arguments =
        m_kind == Kind::Atom
            ? QStringList{folder.filePath(QStringLiteral("atom_peer.py")), records, UserName, Password}
            : QStringList{folder.filePath(QStringLiteral("blogger_peer.py")),
                          records,
                          ClientID,
                          ClientSecret,
                          RefreshToken,
                          AccessToken,
                          Email};
    m_port = VLTest::startPythonServer(m_process, arguments, problem);
    return m_port != 0;
}

QUrl VLWeblogHTTPPeer::url(const QString &path, const QString &host) const
{
    // The path is filled in last, since an escape such as %20 in it could be taken for a place
    // marker by a later arg().
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(m_port).arg(path));
}

bool VLWeblogHTTPPeer::control(const QString &query)
{
    return VLTest::getFromPythonServer(m_port, QStringLiteral("/control?") + query);
}

QList<QJsonObject> VLWeblogHTTPPeer::requests() const
{
    return VLTest::readJSONLines(m_folder.path() + QStringLiteral("/requests.log"));
}

QString VLWeblogHTTPPeer::logs()
{
    // Reading drains the process's error output, so a second call returns just what was written
    // since the first.
    return QStringLiteral("--- weblog HTTP peer\n") + QString::fromUtf8(m_process.readAllStandardError());
}
