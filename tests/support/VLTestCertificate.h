#pragma once

#include <QSslConfiguration>
#include <QString>

namespace VLTest {

// Makes a self-signed certificate for the host (an IPv4 address or a name; 127.0.0.1 also covers
// "localhost"), valid for a day: "cert.pem" and its unencrypted "key.pem" in the folder.
bool makeSelfSignedCertificate(const QString &folder, const QString &host, QString *problem);

// While it lives, the program's TLS connections trust the certificate file as a CA.
class CertificateTrust
{
public:
    explicit CertificateTrust(const QString &certificateFile);
    ~CertificateTrust();
    CertificateTrust(const CertificateTrust &) = delete;
    CertificateTrust &operator=(const CertificateTrust &) = delete;

private:
    QSslConfiguration m_previous;
};

} // namespace VLTest
