/*
 * Runs the helper script as a child process whose first output line is its port. start() must
 * succeed before url() gives a usable address; the served files and the request log both live in
 * the temporary folder.
 */
#include "VLHTTPHelperServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

VLHTTPHelperServer::~VLHTTPHelperServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VLHTTPHelperServer::start(const QString &user, const QString &password, QString *problem)
{
    QDir().mkpath(documentFolder());
    const QString script = QStringLiteral(VELMOR_HTTP_HELPER_SCRIPT);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {script, documentFolder(), m_folder.path() + QStringLiteral("/requests.log"), user, password});
    // Each wait allows ten seconds for more output. A process that exits or stays silent ends the
    // loop without a port, which the check for 0 below reports with the script's error output.
    while (m_process.waitForReadyRead(10000)) {
        if (m_process.canReadLine()) {
            m_port = quint16(m_process.readLine().trimmed().toUInt());
            break;
        }
    }
    if (m_port == 0) {
        *problem = QStringLiteral("the helper server did not start: ") +
                   QString::fromLocal8Bit(m_process.readAllStandardError());
        return false;
    }
    return true;
}

QUrl VLHTTPHelperServer::url(const QString &path, const QString &host) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(m_port).arg(path));
}

QString VLHTTPHelperServer::documentFolder() const
{
    return m_folder.path() + QStringLiteral("/documents");
}

QList<QJsonObject> VLHTTPHelperServer::requests() const
{
    QFile file(m_folder.path() + QStringLiteral("/requests.log"));
    QList<QJsonObject> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // One JSON object per line; a line that does not parse becomes an empty object.
    while (!file.atEnd())
        result.append(QJsonDocument::fromJson(file.readLine()).object());
    return result;
}
