#pragma once

#include "VLTestCertificate.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Python's HTTPS server on 127.0.0.1 with a certificate made for this run. GET serves the files of
// documentFolder(); POST is recorded (path, content type, body) and answered 200, or 500 for a path
// starting "/fail". Killed by its own process id when destroyed.
class VLHTTPSTestServer
{
public:
    VLHTTPSTestServer();
    ~VLHTTPSTestServer();
    VLHTTPSTestServer(const VLHTTPSTestServer &) = delete;
    VLHTTPSTestServer &operator=(const VLHTTPSTestServer &) = delete;

    // Makes the certificate and starts the server; false with the reason in problem.
    bool start(QString *problem);
    QUrl url(const QString &path) const;
    QString documentFolder() const;
    // The POST requests received so far, oldest first: "path", "type", "body".
    QList<QJsonObject> posts() const;

    // While it lives, the program's TLS connections trust the server's certificate as a CA.
    class Trust
    {
    public:
        explicit Trust(const VLHTTPSTestServer &server);
        Trust(const Trust &) = delete;
        Trust &operator=(const Trust &) = delete;

    private:
        VLTest::CertificateTrust m_trust;
    };

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};
