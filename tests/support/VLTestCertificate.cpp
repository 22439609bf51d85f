/*
 * Runs the openssl command to write a key and a self-signed certificate, and changes which
 * certificates Qt trusts for a limited time. The trust object saves Qt's default TLS
 * configuration, installs a copy with the certificate added, and puts the saved one back when
 * destroyed. That default is shared by the whole process, so nested trust objects must end in the
 * reverse order of their creation.
 */
#include "VLTestCertificate.h"

#include <QProcess>

#include <arpa/inet.h>

bool VLTest::makeSelfSignedCertificate(const QString &folder, const QString &host, QString *problem)
{
    in_addr address{};
    const bool isAddress = ::inet_pton(AF_INET, host.toLatin1().constData(), &address) == 1;
    QString names = (isAddress ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + host;
    if (host == QLatin1String("127.0.0.1"))
        names += QStringLiteral(",DNS:localhost");
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // Error output joins standard output, so the readAll() in the failure message carries
    // openssl's own complaint.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + host, QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=") + names});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *problem = QStringLiteral("openssl could not make the certificate: %1")
                       .arg(QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

namespace VLTest {

CertificateTrust::CertificateTrust(const QString &certificateFile)
    : m_previous(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration trusting = m_previous;
    trusting.addCaCertificates(certificateFile);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

CertificateTrust::~CertificateTrust()
{
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

} // namespace VLTest
