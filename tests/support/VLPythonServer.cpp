#include "VLPythonServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace VLTest {

quint16 startPythonServer(QProcess &process, const QStringList &arguments, QString *problem)
{
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    while (process.waitForReadyRead(10000)) {
        if (process.canReadLine())
            return quint16(process.readLine().trimmed().toUInt());
    }
    *problem = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return 0;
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
