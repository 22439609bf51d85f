/*
 * Starts a dbus-daemon as a child process, reads the address it prints, and lets a test register
 * services there while client programs run against the same address. The service answers from the
 * test's own process, so run() polls for the client's end instead of blocking in QProcess.
 */
#pragma once

#include "VLTestSupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>

// A session bus of the test's own, started for it and killed by its process when it ends.
class VLPrivateSessionBus
{
public:
    VLPrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // If no output comes within ten seconds, the address stays empty; the tests assert on that
        // before they use the bus.
        if (m_daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~VLPrivateSessionBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("velmor-test"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // Qt keeps connections by name, so a second call gets the connection already open under this
    // one.
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address, QStringLiteral("velmor-test")); }

    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs a client on the bus while this process goes on answering calls.
    Result run(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        VLTest::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(process.readAllStandardError()).trimmed()};
    }

    QString address;

private:
    QProcess m_daemon;
};
