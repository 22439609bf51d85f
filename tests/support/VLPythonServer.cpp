/*
 * Blocking helpers for tests that talk to a Python server over loopback: one launches the script
 * and reads its port, one makes a bare HTTP request through a socket, one parses a file of JSON
 * lines. The first two rely on Qt's waitFor calls, so they work without a running event loop.
 */
#include "VLPythonServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>

namespace VLTest {

quint16 startPythonServer(QProcess &process, const QStringList &arguments, QString *problem)
{
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    while (process.waitForReadyRead(10000)) {
        // Output that does not yet hold a whole line is left in the buffer, and the loop waits for
        // the rest.
        if (process.canReadLine())
            return quint16(process.readLine().trimmed().toUInt());
    }
    *problem = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return 0;
}

bool getFromPythonServer(quint16 port, const QString &pathAndQuery, QByteArray *body)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(QStringLiteral("GET %1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").arg(pathAndQuery).toLatin1());
    QByteArray answer;
    // Reads on until the server closes the connection, as is usual after an HTTP/1.0 answer, or
    // sends nothing for 5 seconds.
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    if (body)
        *body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return answer.startsWith("HTTP/1.0 200") || answer.startsWith("HTTP/1.1 200");
}

QList<QJsonObject> readJSONLines(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd())
        result.append(QJsonDocument::fromJson(file.readLine()).object());
    return result;
}

} // namespace VLTest
