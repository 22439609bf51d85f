/*
 * Runs a small Python HTTPS server as a child process and exchanges data with it through one
 * temporary folder. start() has the certificate made, launches the embedded script and reads back
 * the port the system picked, so url() is useful only after it has succeeded. Files put in the
 * documents folder are served from then on, and posts() parses the log that the script appends to.
 * Trust takes the certificate from the same folder, so it belongs after start() as well.
 */
#include "VLHTTPSTestServer.h"

#include "VLTestCertificate.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

const char *const ServerScript = R"PY(
import http.server, json, os, ssl, sys
root, cert, key, log = sys.argv[1:5]

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        try:
            with open(os.path.join(root, os.path.basename(self.path)), 'rb') as f:
                data = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(log, 'a') as f:
            f.write(json.dumps({'path': self.path, 'type': self.headers.get('Content-Type'),
                                'body': body.decode('utf-8', 'replace')}) + '\n')
        self.send_response(500 if self.path.startswith('/fail') else 200)
        self.send_header('Content-Length', '2')
        self.end_headers()
        self.wfile.write(b'OK')

    def log_message(self, *arguments):
        pass

server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

VLHTTPSTestServer::VLHTTPSTestServer() = default;

VLHTTPSTestServer::~VLHTTPSTestServer()
{
    // The script serves until it is killed; the wait lets it end before the temporary folder is
    // removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool VLHTTPSTestServer::start(QString *problem)
{
    const QString folder = m_folder.path();
    QDir().mkpath(documentFolder());
    if (!VLTest::makeSelfSignedCertificate(folder, QStringLiteral("127.0.0.1"), problem))
        return false;
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromUtf8(ServerScript), documentFolder(),
                     folder + QStringLiteral("/cert.pem"), folder + QStringLiteral("/key.pem"),
                     folder + QStringLiteral("/posts.log")});
    // A read may bring only part of the line, so the loop waits on until a whole one is there. A
    // timeout or an early exit ends it with the port still 0.
    while (m_process.waitForReadyRead(10000)) {
        if (m_process.canReadLine()) {
            m_port = quint16(m_process.readLine().trimmed().toUInt());
            break;
        }
    }
    if (m_port == 0) {
        *problem = QStringLiteral("the server did not start: ") +
                   QString::fromLocal8Bit(m_process.readAllStandardError());
        return false;
    }
    return true;
}

QUrl VLHTTPSTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QString VLHTTPSTestServer::documentFolder() const
{
    return m_folder.path() + QStringLiteral("/documents");
}

QList<QJsonObject> VLHTTPSTestServer::posts() const
{
    QFile file(m_folder.path() + QStringLiteral("/posts.log"));
    QList<QJsonObject> result;
    // The log file appears with the first POST, so before that the list is empty.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // json.dumps escapes line breaks inside a body, so each line is one whole object.
    while (!file.atEnd())
        result.append(QJsonDocument::fromJson(file.readLine()).object());
    return result;
}

VLHTTPSTestServer::Trust::Trust(const VLHTTPSTestServer &server)
    : m_trust(server.m_folder.path() + QStringLiteral("/cert.pem"))
{
}
