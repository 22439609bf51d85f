/*
 * Runs s3rver under node with its data, key and certificate in a temporary folder. start() makes
 * the certificate, has the program trust it, launches the process and picks the port out of its
 * output; origin() and objectETag() are of use only after that has succeeded. All output read so
 * far is gathered in m_output, which both the failure text and output() draw on.
 */
#include "VLS3rverServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

namespace {

QString s3rverScript()
{
    // Found from the place of this source file, so the source tree has to be there when the tests
    // run.
    return QFileInfo(QStringLiteral(__FILE__))
        .dir()
        .filePath(QStringLiteral("../s3/node_modules/s3rver/bin/s3rver.js"));
}

} // namespace

VLS3rverServer::VLS3rverServer(const QStringList &buckets) : m_buckets(buckets) {}

VLS3rverServer::~VLS3rverServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits for the process to be gone before the members are destroyed and the temporary
        // folder is removed with them.
        m_process.waitForFinished(5000);
    }
}

bool VLS3rverServer::start(QString *problem)
{
    const QString folder = m_folder.path();
    if (!QFileInfo::exists(s3rverScript())) {
        *problem = QStringLiteral("s3rver is not installed: run scripts/install-deps.sh");
        return false;
    }
    if (!VLTest::makeSelfSignedCertificate(folder, QStringLiteral("127.0.0.1"), problem))
        return false;
    m_trust = std::make_unique<VLTest::CertificateTrust>(folder + QStringLiteral("/cert.pem"));
    // Port 0 lets the system pick a free port, so servers of tests running side by side do not
    // collide; the real number is read from the output below.
    QStringList arguments{s3rverScript(), QStringLiteral("-d"), dataFolder(), QStringLiteral("-a"),
                          QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("0"),
                          QStringLiteral("--key"), folder + QStringLiteral("/key.pem"), QStringLiteral("--cert"),
                          folder + QStringLiteral("/cert.pem")};
    for (const QString &bucket : m_buckets)
        arguments << QStringLiteral("--configure-bucket") << bucket;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("node"), arguments);
    static const QRegularExpression listening(QStringLiteral("S3rver listening on 127\\.0\\.0\\.1:(\\d+)"));
    // One deadline covers the whole start: if the first output takes 5 seconds, the later waits
    // share the remaining 15.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        const QRegularExpressionMatch match = listening.match(m_output);
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    *problem = QStringLiteral("s3rver did not start: ") + m_output;
    return false;
}

QUrl VLS3rverServer::origin() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

QString VLS3rverServer::dataFolder() const
{
    return m_folder.path() + QStringLiteral("/s3");
}

QString VLS3rverServer::output()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}

QByteArray VLS3rverServer::objectETag(const QString &bucket, const QString &key) const
{
    // Addressed by path at the loopback address, which s3rver never takes for a bucket's host.
    QUrl url = origin();
    url.setPath(u'/' + bucket + u'/' + key);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.head(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Whichever comes first, the finished reply or these 10 seconds, ends the loop, so a silent
    // server cannot hang the test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QByteArray etag;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
        etag = reply->rawHeader("ETag");
    // Ends a request that the time-out left open and does nothing to a finished one. The manager
    // owns the reply and deletes it on return.
    reply->abort();
    etag.replace('"', QByteArray());
    return etag;
}
