#include "VLPublishLogController.h"

#include "model/VLApplicationInfo.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLKeychainHelpers.h"

#include <QStringList>

namespace {

// How the log prints a value the record does not have, as the system's formatter does.
QString orNone(const QString &value)
{
    return value.isNull() ? QStringLiteral("(null)") : value;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

void appendFTPLines(const VLFTPServer &server, QStringList &lines)
{
    const qint32 protocol = server.protocol();
    const qint64 port = server.storedPort() != 0 ? server.storedPort() : VLDefaultPortForProtocol(protocol);
    lines << QStringLiteral("Server Address: %1").arg(orNone(server.address()))
          << QStringLiteral("Port: %1").arg(port)
          << QStringLiteral("User Name: %1").arg(orNone(server.userName()));
    if (protocol == VLServerProtocolFTP || protocol == VLServerProtocolFTPOverTLS) {
        if (server.usePassiveMode())
            lines << QStringLiteral("Use Passive Mode: Yes")
                  << QStringLiteral("Use EPSV: %1").arg(yesNo(server.useEPSV()));
        else
            lines << QStringLiteral("Use Passive Mode: No")
                  << QStringLiteral("Use EPRT: %1").arg(yesNo(server.useEPRT()));
        lines << QStringLiteral("Reuse Connections: %1").arg(yesNo(server.reuseConnections()))
              << QStringLiteral("Keep Alive: %1").arg(yesNo(server.keepAlive()));
    }
    if (protocol == VLServerProtocolFTPOverTLS)
        lines << QStringLiteral("Verify Certificates: %1").arg(yesNo(server.verifyPeerCertificate()));
    if (protocol == VLServerProtocolSFTP)
        lines << QStringLiteral("Use Passwordless SSH: %1").arg(yesNo(server.usePasswordlessSSH()));
    const QString sitePath = server.path();
    lines << (sitePath.isEmpty() ? QStringLiteral("Site Root: Empty")
                                 : QStringLiteral("Site Root: %1").arg(sitePath));
}

// A copy of the list is walked, so an observer may remove itself while being told.
template <typename Observers> void notify(Observers observers, const QString &appended)
{
    for (const auto &observer : observers)
        observer.second(appended);
}

} // namespace

VLPublishLogController &VLPublishLogController::sharedLogController()
{
    // Never destroyed: lines may still be posted while the process ends.
    static VLPublishLogController *controller = new VLPublishLogController;
    return *controller;
}

// The first use may come from a connection's queue, so the version line is set here rather than posted:
// nothing can observe the log before it exists.
VLPublishLogController::VLPublishLogController()
    : m_text(VLApplicationInfo::versionString() + QLatin1Char('\n'))
{
}

void VLPublishLogController::startLogForServer(const VLServer &server)
{
    const QUrl webAddress = server.webAddress();
    QStringList lines{
        QStringLiteral("**********"),
        QStringLiteral("Opening connection to %1 (%2)")
            .arg(orNone(server.name()), orNone(VLServer::displayNameForProtocol(server.protocol()))),
        QStringLiteral("Web Site Address: %1").arg(webAddress.isEmpty() ? orNone({}) : webAddress.toString()),
    };
    if (const auto *ftpServer = dynamic_cast<const VLFTPServer *>(&server))
        appendFTPLines(*ftpServer, lines);
    else if (dynamic_cast<const VLFileServer *>(&server))
        lines << QStringLiteral("Site Folder: %1").arg(orNone(server.path()));
    lines << QStringLiteral("***");
    for (const QString &line : std::as_const(lines))
        writeLineToLog(line);
}

void VLPublishLogController::writeLineToLog(const QString &line)
{
    // Always through the main queue, even on main, so lines keep the order in which they were written.
    VLMainQueue::post([this, text = line + QLatin1Char('\n')] { writeStringToLog(text); });
}

void VLPublishLogController::writeStringToLog(const QString &text)
{
    Q_ASSERT(VLMainQueue::isMainThread());
    // Observers read an empty change as the log being cleared.
    if (text.isEmpty())
        return;
    append(text);
    if (VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ServerDebug"))) {
        // The application log ends every entry itself.
        QString entry = text;
        if (entry.endsWith(QLatin1Char('\n')))
            entry.chop(1);
        VLLog::write(entry);
    }
}

void VLPublishLogController::clear()
{
    m_text.clear();
    notify(m_observers, QString());
}

bool VLPublishLogController::writePublishLogToURL(const QUrl &url, VLError *error) const
{
    return VLPropertyList::writeDataAtomically(m_text.toUtf8(), url.toLocalFile(), error);
}

int VLPublishLogController::addObserver(std::function<void(const QString &)> observer)
{
    const int token = m_nextToken++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void VLPublishLogController::removeObserver(int token)
{
    std::erase_if(m_observers, [token](const auto &entry) { return entry.first == token; });
}

void VLPublishLogController::append(const QString &text)
{
    m_text += text;
    notify(m_observers, text);
}
