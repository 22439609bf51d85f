/*
 * Makes child processes die by signal, by uncaught exception and by fatal message, then checks the
 * record each leaves and what the next start does with it. The deaths happen in a second run of
 * the test program, since they would otherwise end the tests themselves. Parent, child and the
 * checks on the next start meet in one file, the crash record, so the fixture removes it and the
 * report address before and after each test. Alerts, opened addresses and log lines are caught by
 * objects set up before the check runs.
 */
#include "VLHTTPSTestServer.h"
#include "VLOpenedURLRecorder.h"
#include "VLScriptedAlerts.h"

#include "app/VLCrashReporter.h"
#include "app/VLExceptionHandler.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// Installs the handlers, then dies the way its argument names.
int crashingChild(const QStringList &arguments)
{
    // A dying test child leaves no core file behind.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The handlers must be in place before the child dies, or no record would be written.
    VLExceptionHandler::install();
    const QString how = arguments.value(0);
    if (how == QLatin1String("signal"))
        std::raise(SIGSEGV);
    else if (how == QLatin1String("exception"))
        throw std::runtime_error("boom in the child");
    else if (how == QLatin1String("fatal"))
        qFatal("fatal in the child");
    // An unknown or missing argument ends here, without a crash, so the callers' CrashExit checks
    // fail.
    return 0;
}
// The name registered here has to match the text that runCrashingChild passes after "--child".
VL_TEST_CHILD(crashingChild, crashingChild);

struct ChildRun
{
    QProcess::ExitStatus exitStatus;
    QString standardError;
};

// Runs crashingChild in a process of its own and returns how it ended. A child still running after
// 30 seconds fails the test, but the function returns to its caller all the same.
ChildRun runCrashingChild(const QString &how)
{
    QProcess child;
    child.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("crashingChild"), how});
    EXPECT_TRUE(child.waitForFinished(30000));
    return {child.exitStatus(), QString::fromUtf8(child.readAllStandardError())};
}

// A missing record reads as empty text, which the caller notices as 0 lines instead of 3.
QString readRecord()
{
    QFile file(VLExceptionHandler::crashRecordPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces any earlier record. The file is closed on return, so the text is complete on disk
// before checkForCrash looks for it. A failed ASSERT leaves only this helper, not the test that
// called it.
void writeRecord(const QByteArray &text)
{
    // As the handler finds it: the log folder exists once the program has logged.
    QDir().mkpath(QFileInfo(VLExceptionHandler::crashRecordPath()).absolutePath());
    QFile file(VLExceptionHandler::crashRecordPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class VLCrashReporterTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(VLExceptionHandler::crashRecordPath());
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLCrashReporter::CrashReportURLKey);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(VLCrashReporterTests, FatalEndsLeaveARecordAndStillEndTheProcess)
{
    const struct
    {
        const char *how;
        const char *cause;
        const char *logged;
    } cases[] = {
        {"signal", "Cause: signal 11 (SIGSEGV)", nullptr},
        {"exception", "Cause: uncaught exception: boom in the child",
         "Uncaught exception: boom in the child"},
        {"fatal", "Cause: Qt fatal message: fatal in the child", "Fatal error: fatal in the child"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Clears the record of the case before, which could otherwise pass for this one's.
        SetUp();
        const ChildRun run = runCrashingChild(QLatin1String(c.how));
        EXPECT_EQ(run.exitStatus, QProcess::CrashExit);
        if (c.logged) {
            EXPECT_TRUE(run.standardError.contains(QLatin1String(c.logged))) << qPrintable(run.standardError);
        }

        // The text after a final line break would count as a fourth, empty line; skipping empty
        // parts leaves three.
        const QStringList lines = readRecord().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << qPrintable(lines.join('\n'));
        EXPECT_EQ(lines[0], QLatin1String(c.cause));
        ASSERT_TRUE(lines[1].startsWith(QLatin1String("Time: ")));
        // The time starts after the six characters of "Time: ".
        const QDateTime time = QDateTime::fromString(lines[1].mid(6), Qt::ISODate);
        ASSERT_TRUE(time.isValid()) << qPrintable(lines[1]);
        EXPECT_LE(std::abs(time.secsTo(QDateTime::currentDateTimeUtc())), 60);
        EXPECT_EQ(lines[2], QStringLiteral("Build: ") + VLApplicationInfo::versionString());
        // Qt reports the owner's rights a second time as the current user's, so four flags mean
        // read and write for the owner and nothing for group or others.
        EXPECT_EQ(QFile::permissions(VLExceptionHandler::crashRecordPath()),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser);
    }
}

TEST_F(VLCrashReporterTests, NextStartFindsTheRecordOnceAndKeepsItInTheLog)
{
    ASSERT_EQ(runCrashingChild(QStringLiteral("signal")).exitStatus, QProcess::CrashExit);
    VLLogCapture log;
    VLOpenedURLRecorder opened;
    VLScriptedAlerts alerts(0);
    VLCrashReporter::checkForCrash();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QLatin1String("Velmor quit unexpectedly the last time it ran."));
    EXPECT_TRUE(alerts.alerts[0].informativeText.contains(QLatin1String("SIGSEGV")));
    EXPECT_EQ(alerts.alerts[0].buttonTitles, QStringList({"Show Log Folder", "OK"}));
    EXPECT_EQ(opened.openedURLs, QList<QUrl>{QUrl::fromLocalFile(VLLog::applicationLogDirectory())});
    EXPECT_FALSE(QFile::exists(VLExceptionHandler::crashRecordPath()));
    EXPECT_TRUE(log.lines().join('\n').contains(QLatin1String("Cause: signal 11 (SIGSEGV)")));

    // The first check removed the record, so this one finds nothing and the count of alerts stays
    // at 1.
    VLCrashReporter::checkForCrash();
    EXPECT_EQ(alerts.alerts.size(), 1);
}

TEST_F(VLCrashReporterTests, SendsOnlyToAnHTTPSAddressAndOnlyWhenAsked)
{
    VLHTTPSTestServer server;
    QString problem;
    ASSERT_TRUE(server.start(&problem)) << qPrintable(problem);
    VLHTTPSTestServer::Trust trust(server);
    const QByteArray record = "Cause: signal 7 (SIGBUS)\nTime: 2026-01-02T03:04:05Z\nBuild: Velmor\n";
    const QString https = server.url(QStringLiteral("/crash")).toString();
    // Only the scheme differs from the working address, so a refusal can only be due to plain
    // http.
    const QString http = QString(https).replace(QLatin1String("https:"), QLatin1String("http:"));
    // The answer is the index of the button pressed, so its meaning moves with the buttons: 0
    // shows the folder when there is no https address, but sends the report when there is one.
    const struct
    {
        const char *name;
        QString address;
        int answer;
        QStringList buttons;
        bool sent;
        bool folderOpened;
    } cases[] = {
        {"no address, show folder", QString(), 0, {"Show Log Folder", "OK"}, false, true},
        {"no address, OK", QString(), 1, {"Show Log Folder", "OK"}, false, false},
        {"plain http is never offered", http, 0, {"Show Log Folder", "OK"}, false, true},
        {"https, don't send", https, 2, {"Send Report", "Show Log Folder", "Don't Send"}, false, false},
        {"https, show folder", https, 1, {"Send Report", "Show Log Folder", "Don't Send"}, false, true},
        {"https, send", https, 0, {"Send Report", "Show Log Folder", "Don't Send"}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each check uses up the record, so every row needs a new one.
        writeRecord(record);
        VLUserDefaults::standardUserDefaults().setObject(c.address, VLCrashReporter::CrashReportURLKey);
        VLLogCapture log;
        VLOpenedURLRecorder opened;
        VLScriptedAlerts alerts(c.answer);
        VLCrashReporter::checkForCrash();
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].buttonTitles, c.buttons);
        EXPECT_EQ(opened.openedURLs.size(), c.folderOpened ? 1 : 0);
        // Sending goes on after checkForCrash returns, so the row that sends waits for the log
        // line. The others run the event loop for 100 ms, which gives an unwanted post time to
        // reach the server and be counted below.
        if (c.sent)
            ASSERT_TRUE(
                VLTest::waitUntil([&] { return log.contains(QStringLiteral("Crash record sent.")); }));
        else
            VLTest::spinEventLoop(std::chrono::milliseconds(100));
    }
    // One post for all six rows: the five that must not send are checked here too.
    const QList<QJsonObject> posts = server.posts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].value("path").toString(), QLatin1String("/crash"));
    EXPECT_EQ(posts[0].value("type").toString(), QLatin1String("text/plain; charset=utf-8"));
    EXPECT_EQ(posts[0].value("body").toString().toUtf8(), record);
}

} // namespace
