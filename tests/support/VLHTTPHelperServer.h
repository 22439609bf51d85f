#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Python's HTTP server on 127.0.0.1 for what Apache does not do on cue (http_helper.py beside this file):
// "/stall" sends part of an answer and goes silent, "/silent" never answers, "/status/<code>" answers with the code,
// "/nolength/<file>" names no length to HEAD and answers ranges, "/auth/<file>"
// asks for a Basic log-in (realm "feeds") and "/<file>" serves a file of documentFolder(). Every request's
// path and headers are recorded. Killed by its own process id when destroyed.
class VLHTTPHelperServer
{
public:
    VLHTTPHelperServer() = default;
    ~VLHTTPHelperServer();
    VLHTTPHelperServer(const VLHTTPHelperServer &) = delete;
    VLHTTPHelperServer &operator=(const VLHTTPHelperServer &) = delete;

    // The log-in "/auth/" accepts.
    bool start(const QString &user, const QString &password, QString *problem);
    quint16 port() const { return m_port; }
    // http://<host>:port/path; host "127.0.0.1" or "localhost".
    QUrl url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    QString documentFolder() const;
    // The requests received so far, oldest first: "path" and "headers" (an object of name and value).
    QList<QJsonObject> requests() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};
