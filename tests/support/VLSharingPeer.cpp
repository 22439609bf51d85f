/*
 * Runs the Python peer and shares a temporary folder with it: the test steers it by writing
 * mode.json and reads its record of requests from requests.jsonl. start() has to succeed first, as
 * the port in url() is known only from then on. The record is read afresh on each call, so a list
 * obtained earlier does not grow.
 */
#include "VLSharingPeer.h"

#include "VLPythonServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

VLSharingPeer::~VLSharingPeer()
{
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool VLSharingPeer::start(QString *problem)
{
    // The script sits beside this file; CMake compiles sources by their absolute path.
    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("sharing_peer.py"));
    m_process = std::make_unique<QProcess>();
    m_port = VLTest::startPythonServer(*m_process,
                                       {script, m_folder.path(), QString::fromLatin1(ConsumerKey),
                                        QString::fromLatin1(ConsumerSecret)},
                                       problem);
    return m_port != 0;
}

QUrl VLSharingPeer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void VLSharingPeer::setMode(const QJsonObject &mode)
{
    // Written under another name and moved into place, so that mode.json does not appear half
    // written.
    QFile file(m_folder.filePath(QStringLiteral("mode.json.tmp")));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(mode).toJson());
    file.close();
    // QFile::rename() refuses to replace an existing file, so the old mode has to go first.
    QFile::remove(m_folder.filePath(QStringLiteral("mode.json")));
    QFile::rename(file.fileName(), m_folder.filePath(QStringLiteral("mode.json")));
}

QList<QJsonObject> VLSharingPeer::requests() const
{
    return VLTest::readJSONLines(m_folder.filePath(QStringLiteral("requests.jsonl")));
}

QStringList VLSharingPeer::postedStatuses() const
{
    QStringList statuses;
    for (const QJsonObject &request : requests()) {
        // An update without a "status" adds an empty string, so the list still has one entry for
        // each update posted.
        if (request.value(QLatin1String("path")).toString() == QLatin1String("/1.1/statuses/update.json"))
            statuses.append(request.value(QLatin1String("form")).toObject().value(QLatin1String("status")).toString());
    }
    return statuses;
}
