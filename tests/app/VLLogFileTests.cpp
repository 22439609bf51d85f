/*
 * Checks where log lines and foreign error output go once standard error has been redirected to
 * the log file. The redirection changes a descriptor of the whole process, so it runs in a child
 * whose user folders belong to a fixture. The parent reads what still came out of the child's
 * original standard error and, when the redirection worked, the log file itself.
 */
#include "platform/VLLog.h"

#include "VLLaunchChild.h"
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Redirects descriptor 2 into the log file, then writes as a library would and logs a line.
int runRedirectedLog(const QStringList &)
{
    VLLog::redirectStandardErrorToFileAtPath(VLLog::applicationLogFile());
    std::fprintf(stderr, "written by a library\n");
    std::fflush(stderr);
    // The "%@" is replaced by the argument, so the line reads "first line".
    VLLog::log("first %@", QStringLiteral("line"));
    VLLog::log("second line");
    return 0;
}

VL_TEST_CHILD(redirectedLog, runRedirectedLog);

struct ChildOutput
{
    QByteArray standardError;
    int exitCode = -1;
};

// The log file outlives the child, because its folder belongs to the caller's fixture.
ChildOutput runChild(const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("redirectedLog")});
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.readAllStandardError(), process.exitCode()};
}

mode_t permissions(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    // Drops the file type but keeps the setuid, setgid and sticky bits, so a comparison with 0700
    // fails on any extra bit.
    return info.st_mode & 07777;
}

} // namespace

TEST(VLLogFile, StandardErrorGoesToThePrivateLogFileAndLinesStillReachTheConsole)
{
    const VLLaunchFixture fixture;
    const ChildOutput output = runChild(fixture.environment());
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_TRUE(output.standardError.contains("Velmor: first line\n"));
    EXPECT_TRUE(output.standardError.contains("Velmor: second line\n"));
    EXPECT_FALSE(output.standardError.contains("written by a library"));

    const QString folder = fixture.root + QStringLiteral("/state/Velmor");
    QFile file(folder + QStringLiteral("/Velmor.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    EXPECT_TRUE(log.contains("written by a library\n"));
    // Only the end of the line is compared, with the blank before it, so whatever precedes the
    // text in the file does not matter.
    EXPECT_TRUE(log.contains(" first line\n"));
    EXPECT_EQ(permissions(folder), 0700u);
    EXPECT_EQ(permissions(file.fileName()), 0600u);
}

TEST(VLLogFile, AnUnwritableLogFolderIsReportedOnceAndNothingElseChanges)
{
    const VLLaunchFixture fixture;
    // A file where the state folder should be: not even root can make the log folder in it.
    QFile blocker(fixture.root + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QProcessEnvironment environment = fixture.environment();
    // Replaces the fixture's own state folder for this child only.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), blocker.fileName());

    const ChildOutput output = runChild(environment);
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.standardError.count("cannot open the log file"), 1)
        << output.standardError.toStdString();
    // With no log file, descriptor 2 stays as it was and foreign output still reaches the console.
    EXPECT_TRUE(output.standardError.contains("written by a library"));
    EXPECT_TRUE(output.standardError.contains("Velmor: second line\n"));
}
