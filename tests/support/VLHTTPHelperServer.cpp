#include "VLHTTPHelperServer.h"

#include "VLPythonServer.h"

#include <QDir>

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
    m_port = VLTest::startPythonServer(m_process,
                                       {QStringLiteral(VELMOR_HTTP_HELPER_SCRIPT), documentFolder(),
                                        m_folder.path() + QStringLiteral("/requests.log"), user, password},
                                       problem);
    return m_port != 0;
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
    return VLTest::readJSONLines(m_folder.path() + QStringLiteral("/requests.log"));
}
