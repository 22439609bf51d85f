#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// Servers written in Python for the tests.
namespace VLTest {

// Starts Debian's Python on a server script that prints its port on its first line; answers that port, or 0 with
// the script's complaint in problem.
quint16 startPythonServer(QProcess &process, const QStringList &arguments, QString *problem);
// Sends a plain GET of the path (with its query) to the server on 127.0.0.1; true when it answered 200. The
// answer's body goes into body when one is given.
bool getFromPythonServer(quint16 port, const QString &pathAndQuery, QByteArray *body = nullptr);
// The JSON objects of a file holding one a line (a server's record of requests); none when there is no file.
QList<QJsonObject> readJSONLines(const QString &path);

} // namespace VLTest
