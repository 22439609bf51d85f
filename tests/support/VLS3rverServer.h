#pragma once

#include "VLTestCertificate.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// s3rver (installed below tests/s3 by the install script) on 127.0.0.1 over TLS, with a certificate the
// program trusts while the server lives. It takes the key ID and secret "S3RVER" and does not check
// signatures. Killed when destroyed.
class VLS3rverServer
{
public:
    // The buckets it starts with.
    explicit VLS3rverServer(const QStringList &buckets);
    ~VLS3rverServer();
    VLS3rverServer(const VLS3rverServer &) = delete;
    VLS3rverServer &operator=(const VLS3rverServer &) = delete;

    bool start(QString *problem);
    // https://127.0.0.1:PORT, where every request of a connection is to be sent.
    QUrl origin() const;
    // The folder where it keeps buckets and objects.
    QString dataFolder() const;
    QString output();
    // The ETag s3rver reports for an object (the quotes removed), asked without signing; empty when it
    // has no such object.
    QByteArray objectETag(const QString &bucket, const QString &key) const;

private:
    QStringList m_buckets;
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_output;
    std::unique_ptr<VLTest::CertificateTrust> m_trust;
};
