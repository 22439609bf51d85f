/*
 * Runs the S3 script as a child process over TLS and reads back what it recorded. start() writes
 * the certificate into the temporary folder, trusts it, then launches the script with the
 * certificate, key, record file and mode as arguments. The port is 0 until that succeeds, so
 * origin() is of use only afterwards.
 */
#include "VLAmazonS3Stub.h"

#include "VLPythonServer.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString amazonS3StubScript()
{
    // Found relative to this source file, so the source tree must still be in place when the tests
    // run.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../servers/s3stub.py"));
}

} // namespace

VLAmazonS3Stub::VLAmazonS3Stub(const QString &mode) : m_mode(mode) {}

VLAmazonS3Stub::~VLAmazonS3Stub()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VLAmazonS3Stub::start(QString *problem)
{
    const QString folder = m_folder.path();
    if (!VLTest::makeSelfSignedCertificate(folder, QStringLiteral("127.0.0.1"), problem))
        return false;
    // The trust reads cert.pem, so it can only follow the making of the certificate.
    m_trust = std::make_unique<VLTest::CertificateTrust>(folder + QStringLiteral("/cert.pem"));
    m_port = VLTest::startPythonServer(m_process,
                                       {amazonS3StubScript(), folder + QStringLiteral("/cert.pem"),
                                        folder + QStringLiteral("/key.pem"), folder + QStringLiteral("/requests.jsonl"),
                                        m_mode},
                                       problem);
    return m_port != 0;
}

QUrl VLAmazonS3Stub::origin() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

QList<QJsonObject> VLAmazonS3Stub::requests() const
{
    return VLTest::readJSONLines(m_folder.path() + QStringLiteral("/requests.jsonl"));
}

QString VLAmazonS3Stub::certificateFile() const
{
    return m_folder.path() + QStringLiteral("/cert.pem");
}

QString VLAmazonS3Stub::errors()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}
