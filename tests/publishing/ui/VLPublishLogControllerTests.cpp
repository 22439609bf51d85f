/*
 * Checks the shared publish log: the header written for each kind of server, the order of lines
 * from several threads, copying to the application log, the first line of a new log, and saving.
 * All but one test work on the log of this process, which SetUp clears after letting queued lines
 * land. The state of a new log can't be seen here any more, so that test starts the test program
 * again as a child and reads its output.
 */
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include "model/VLApplicationInfo.h"
#include "platform/VLError.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLWebDAVServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

namespace {

class VLPublishLogControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lines other tests queued land first, so each test sees only its own.
        VLTest::spinEventLoop(std::chrono::milliseconds(20));
        m_log.clear();
    }
    void TearDown() override
    {
        // The key lives in the standard defaults; left set, it would send the text of later tests
        // to the application log too.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
    }

    QStringList linesOnceQueued()
    {
        // Lines may still be on their way through the event loop, so it runs for a moment before
        // the text is read.
        VLTest::spinEventLoop(std::chrono::milliseconds(20));
        QStringList lines = m_log.text().split(QLatin1Char('\n'));
        // A log ending in a newline splits into one empty string too many: "a\\nb\\n" gives a, b
        // and an empty one. An empty log gives just the empty string and so returns no lines.
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    VLPublishLogController &m_log = VLPublishLogController::sharedLogController();
};

// What a process's log holds before anything writes to it.
int printFreshLog(const QStringList &)
{
    std::fputs(VLPublishLogController::sharedLogController().text().toUtf8().constData(), stdout);
    return 0;
}
// The name registered here is the one the parent process passes after --child.
VL_TEST_CHILD(printFreshLog, printFreshLog);

// Sets what the FTP cases have in common. Port and path are left alone, so cases that don't set
// them show the defaults: port 21 or 22, and "Empty" for the site root.
std::shared_ptr<VLFTPServer> ftpServer(qint32 protocol)
{
    auto server = VLFTPServer::FTPServer();
    server->setProtocol(protocol);
    server->setName(QStringLiteral("Home"));
    server->setWebAddress(QUrl(QStringLiteral("https://example.com/")));
    server->setAddress(QStringLiteral("ftp.example.com"));
    server->setUserName(QStringLiteral("web"));
    server->setPassword(QStringLiteral("secret-word"));
    return server;
}

TEST_F(VLPublishLogControllerTest, TheHeaderDescribesEachKindOfServerWithoutItsPassword)
{
    // Sends the header to the application log as well, so that both logs can be searched for the
    // password.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    VLLogCapture applicationLog;
    auto passive = ftpServer(VLServerProtocolFTP);
    passive->setUsePassiveMode(true);
    passive->setUseEPSV(true);
    passive->setPort(2121);
    passive->setPath(QStringLiteral("public_html"));
    passive->setReuseConnections(false);
    passive->setKeepAlive(false);

    // The counterpart of the passive server: the header names EPRT where the other names EPSV, and
    // the TLS protocol adds the line about certificates.
    auto active = ftpServer(VLServerProtocolFTPOverTLS);
    active->setUsePassiveMode(false);
    active->setUseEPRT(true);
    active->setKeepAlive(true);
    active->setReuseConnections(false);
    active->setVerifyPeerCertificate(true);

    auto sftp = ftpServer(VLServerProtocolSFTP);
    sftp->setUsePasswordlessSSH(true);

    // No web address is set, which the header has to write as (null).
    auto folder = VLFileServer::fileServer();
    folder->setName(QStringLiteral("Local"));
    folder->setPath(QStringLiteral("/srv/www"));

    auto webDAV = VLLibraryObject::create<VLWebDAVServer>();
    webDAV->setName(QStringLiteral("Dav"));
    webDAV->setWebAddress(QUrl(QStringLiteral("https://dav.example.com/")));

    const struct
    {
        std::shared_ptr<VLServer> server;
        QStringList lines;
    } cases[] = {
        {passive,
         {"**********", "Opening connection to Home (FTP)", "Web Site Address: https://example.com/",
          "Server Address: ftp.example.com", "Port: 2121", "User Name: web", "Use Passive Mode: Yes",
          "Use EPSV: Yes", "Reuse Connections: No", "Keep Alive: No", "Site Root: public_html", "***"}},
        {active,
         {"**********", "Opening connection to Home (FTP with SSL/TLS)",
          "Web Site Address: https://example.com/", "Server Address: ftp.example.com", "Port: 21",
          "User Name: web", "Use Passive Mode: No", "Use EPRT: Yes", "Reuse Connections: No",
          "Keep Alive: Yes", "Verify Certificates: Yes", "Site Root: Empty", "***"}},
        {sftp,
         {"**********", "Opening connection to Home (SFTP)", "Web Site Address: https://example.com/",
          "Server Address: ftp.example.com", "Port: 22", "User Name: web", "Use Passwordless SSH: Yes",
          "Site Root: Empty", "***"}},
        {folder,
         {"**********", "Opening connection to Local (File Export)", "Web Site Address: (null)",
          "Site Folder: /srv/www", "***"}},
        {webDAV,
         {"**********", "Opening connection to Dav (WebDAV)", "Web Site Address: https://dav.example.com/",
          "***"}},
    };
    // The log is cleared for each server and compared whole, so a line too many fails just as a
    // missing or misplaced one does.
    for (const auto &c : cases) {
        // Names the case by its "Opening connection" line; value() gives an empty string if there
        // is none.
        SCOPED_TRACE(c.lines.value(1).toStdString());
        m_log.clear();
        m_log.startLogForServer(*c.server);
        EXPECT_EQ(linesOnceQueued().join('\n').toStdString(), c.lines.join('\n').toStdString());
    }
    EXPECT_FALSE(m_log.text().contains(QStringLiteral("secret-word")));
    // The capture has run through all the cases. Finding the user name proves that headers
    // arrived, without which the missing password would prove nothing.
    EXPECT_TRUE(applicationLog.contains(QStringLiteral("User Name: web")));
    EXPECT_FALSE(applicationLog.lines().join('\n').contains(QStringLiteral("secret-word")));
}

TEST_F(VLPublishLogControllerTest, LinesFromSeveralThreadsKeepEachThreadsOrder)
{
    constexpr int Threads = 8;
    constexpr int Lines = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([this, t] {
            for (int n = 0; n < Lines; ++n)
                m_log.writeLineToLog(QStringLiteral("%1 %2").arg(t).arg(n));
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    // Written after all writers have been joined, so it has to be the last line; once it shows,
    // the others are expected to be there.
    m_log.writeLineToLog(QStringLiteral("main"));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_log.text().endsWith(QStringLiteral("main\n")); }));

    const QStringList lines = linesOnceQueued();
    // 8 * 300 lines and the closing one make 2401: none lost, none doubled.
    ASSERT_EQ(lines.size(), Threads * Lines + 1);
    // The number expected next from each thread. Threads may mix freely, but after "3 17" the next
    // line of thread 3 has to be "3 18".
    int next[Threads] = {};
    for (const QString &line : lines.mid(0, Threads * Lines)) {
        const int t = line.section(QLatin1Char(' '), 0, 0).toInt();
        EXPECT_EQ(line.section(QLatin1Char(' '), 1, 1).toInt(), next[t]++) << qPrintable(line);
    }
}

TEST_F(VLPublishLogControllerTest, TextReachesTheApplicationLogOnlyWithServerDebug)
{
    QStringList appended;
    // The observer hears both texts below, with ServerDebug or without; the setting only decides
    // about the application log.
    const int token = m_log.addObserver([&](const QString &text) { appended << text; });
    {
        VLLogCapture capture;
        m_log.writeStringToLog(QStringLiteral("quiet\n"));
        EXPECT_FALSE(capture.contains(QStringLiteral("quiet")));
    }
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    {
        VLLogCapture capture;
        m_log.writeStringToLog(QStringLiteral("loud\n"));
        EXPECT_TRUE(capture.contains(QStringLiteral("loud")));
    }
    m_log.removeObserver(token);
    m_log.writeStringToLog(QStringLiteral("unobserved"));
    // Read with no turn of the event loop: text written on the main thread is there at once, and
    // removing the observer does not keep it out of the log.
    EXPECT_EQ(m_log.text(), QStringLiteral("quiet\nloud\nunobserved"));
    EXPECT_EQ(appended, QStringList({"quiet\n", "loud\n"}));
}

TEST_F(VLPublishLogControllerTest, ANewLogHoldsTheVersionLine)
{
    QProcess child;
    child.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("printFreshLog")});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // The whole output is compared, so the version line has to be the only one.
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()), VLApplicationInfo::versionString() + '\n');
}

TEST_F(VLPublishLogControllerTest, SavingWritesUTF8AndAFailedSaveKeepsFileAndLog)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString path = folder + QStringLiteral("/Velmor Publish Log.txt");
    {
        // The inner scope closes the file, and so flushes it, before the save. Its 51 bytes
        // outnumber the 37 of the new text, so overwriting in place would leave a tail of 14.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, longer file that the save replaces whole\n");
    }
    // Holds characters of two, three and four bytes in UTF-8, the last one outside the range of a
    // single UTF-16 unit.
    const QString text = QStringLiteral("Opening connection to Caf\u00E9 \u2014 \U0001F4E1\n");
    m_log.writeStringToLog(text);

    VLError error;
    ASSERT_TRUE(m_log.writePublishLogToURL(QUrl::fromLocalFile(path), &error))
        << error.toString().toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text.toUtf8());

    // Below a regular file no folder can be made, whoever runs the test.
    const QUrl belowAFile = QUrl::fromLocalFile(path + QStringLiteral("/copy.txt"));
    EXPECT_FALSE(m_log.writePublishLogToURL(belowAFile, &error));
    EXPECT_FALSE(error.domain().isEmpty());
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    EXPECT_EQ(m_log.text(), text);
    // Hidden files are listed too, so a temporary file left behind by either save would show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Velmor Publish Log.txt"});
}

} // namespace
