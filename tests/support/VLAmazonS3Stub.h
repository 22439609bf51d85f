#pragma once

#include "VLTestCertificate.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// The signature-checking S3 endpoint of the tests (tests/servers/s3stub.py on Debian's Python), over TLS
// with a certificate of its own that the program trusts while the stub lives. Its key ID and secret are
// "STUBKEY" and "STUBSECRET". It records every request it gets. Killed when destroyed.
class VLAmazonS3Stub
{
public:
    // One of the script's modes: "normal", "malformed", "nosuchbucket", "manykeys", "capitals", "stuckpage",
    // "upload403", "upload500", "sink".
    explicit VLAmazonS3Stub(const QString &mode = QStringLiteral("normal"));
    ~VLAmazonS3Stub();
    VLAmazonS3Stub(const VLAmazonS3Stub &) = delete;
    VLAmazonS3Stub &operator=(const VLAmazonS3Stub &) = delete;

    bool start(QString *problem);
    // https://127.0.0.1:PORT, where every request of a connection is to be sent.
    QUrl origin() const;
    // The requests so far: method, path (as sent), query, headers (lower-case names), bodyLength.
    QList<QJsonObject> requests() const;
    QString errors();
    // The stub's certificate, for clients that take a CA file.
    QString certificateFile() const;

private:
    QString m_mode;
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    std::unique_ptr<VLTest::CertificateTrust> m_trust;
};
