#include "app/VLLaunchArguments.h"
#include "app/VLSingleInstance.h"
#include "model/VLApplicationInfo.h"

#include "VLLaunchChild.h"
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray readLog(const VLLaunchFixture &fixture)
{
    QFile file(fixture.root + QStringLiteral("/state/Velmor/Velmor.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void startVelmor(QProcess &process, const VLLaunchFixture &fixture, const QStringList &arguments = {})
{
    process.setProcessEnvironment(fixture.environment());
    process.start(QStringLiteral(VELMOR_EXECUTABLE_PATH), arguments);
    ASSERT_TRUE(process.waitForStarted());
}

// A socket file that nobody listens on, as a program killed without cleaning up leaves behind.
void leaveStaleSocket(const QString &path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    ASSERT_LT(size_t(bytes.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(descriptor);
}

} // namespace

TEST(VLVelmorProcess, StartsLogsReopensAndQuitsOnSIGTERM)
{
    const VLLaunchFixture fixture;
    leaveStaleSocket(fixture.root + QStringLiteral("/runtime/velmor.socket"));

    QProcess first;
    startVelmor(first, fixture);
    const QByteArray firstLine =
        (VLApplicationInfo::applicationNameAndVersion() + QStringLiteral("; ")).toUtf8();
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return readLog(fixture).contains(firstLine); }, std::chrono::seconds(30)))
        << readLog(fixture).toStdString();
    const QByteArray log = readLog(fixture);
    EXPECT_TRUE(log.left(log.indexOf('\n')).contains(firstLine)) << "the first line names the program";

    // A second start hands over to the first and leaves, whatever its command line.
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("--safe")}}) {
        QProcess second;
        startVelmor(second, fixture, arguments);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(readLog(fixture).count(firstLine), 1);

    // The load wrote the library's data file; only the save at quit can bring it back.
    const QString dataFile = fixture.defaultLibraryPackage() + QStringLiteral("/Library.vllibdata");
    ASSERT_TRUE(QFile::remove(dataFile));
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(readLog(fixture).contains(" App quitting\n"));
    EXPECT_TRUE(QFileInfo::exists(dataFile));
}

TEST(VLVelmorProcess, HelpListsTheOptions)
{
    const VLLaunchFixture fixture;
    QProcess process;
    startVelmor(process, fixture, {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    EXPECT_TRUE(help.contains("--choose-library"));
    EXPECT_TRUE(help.contains("--safe"));
}

TEST(VLSingleInstance, ASecondProcessReachesTheListeningOne)
{
    VLSingleInstance instance;
    VLError error;
    ASSERT_TRUE(instance.listen(&error)) << error.toString().toStdString();
    int reopened = 0;
    QObject::connect(&instance, &VLSingleInstance::reopenRequested, [&reopened] { ++reopened; });

    QProcess second;
    second.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("askToReopen")});
    ASSERT_TRUE(VLTest::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(VLTest::waitUntil([&] { return reopened == 1; }));
}

TEST(VLSingleInstance, ASecondProcessHandsOnItsLinkWithinTheLengthLimit)
{
    VLSingleInstance instance;
    VLError error;
    ASSERT_TRUE(instance.listen(&error)) << error.toString().toStdString();
    QList<QUrl> opened;
    QObject::connect(&instance, &VLSingleInstance::openURLRequested, [&opened](const QUrl &url) { opened.append(url); });

    const QString link = QStringLiteral("x-velmor-tw://callback?oauth_token=abc&verifier=x%20y");
    QProcess second;
    second.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("askToOpenURL"), link});
    ASSERT_TRUE(VLTest::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(VLTest::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first(), QUrl(link, QUrl::StrictMode));

    // A link longer than a request may be is not sent.
    const QString tooLong = link + QStringLiteral("&pad=") + QString(5000, QLatin1Char('p'));
    EXPECT_FALSE(VLSingleInstance::askRunningInstanceToOpenURL(QUrl(tooLong)));
    EXPECT_EQ(opened.size(), 1);

    // A launch names such links apart from the files.
    const VLLaunchArguments arguments =
        VLLaunchArguments::parse({QStringLiteral("velmor"), link, QStringLiteral("/tmp/My.vllib")});
    EXPECT_EQ(arguments.urls, QList<QUrl>({QUrl(link, QUrl::StrictMode)}));
    EXPECT_EQ(arguments.filePaths, QStringList({QStringLiteral("/tmp/My.vllib")}));
}

namespace {

int askToReopen(const QStringList &)
{
    return VLSingleInstance::askRunningInstanceToReopen() ? 0 : 1;
}

VL_TEST_CHILD(askToReopen, askToReopen);

int askToOpenURL(const QStringList &arguments)
{
    return VLSingleInstance::askRunningInstanceToOpenURL(QUrl(arguments.value(0), QUrl::StrictMode)) ? 0 : 1;
}

VL_TEST_CHILD(askToOpenURL, askToOpenURL);

} // namespace

TEST(VLVelmorProcess, QuitsWithoutRecreatingItsLibraryPackageWhenThePackageIsDeletedOrMovedAway)
{
    for (const bool moveAway : {false, true}) {
        SCOPED_TRACE(moveAway ? "moved away" : "deleted");
        const VLLaunchFixture fixture;
        QProcess velmor;
        startVelmor(velmor, fixture);
        // The feed list is written right after the load, before the package is presented; a moment later
        // the program hears its package.
        const QString feedList = fixture.root + QStringLiteral("/data/Velmor/FeedsInfo.plist");
        ASSERT_TRUE(VLTest::waitUntil([&] { return QFileInfo::exists(feedList); }, std::chrono::seconds(30)))
            << readLog(fixture).toStdString();
        VLTest::spinEventLoop(std::chrono::milliseconds(500));

        const QString package = fixture.defaultLibraryPackage();
        if (moveAway)
            ASSERT_TRUE(QDir().rename(package, fixture.root + QStringLiteral("/Moved.vllib")));
        else
            ASSERT_TRUE(QDir(package).removeRecursively());
        ASSERT_TRUE(velmor.waitForFinished(30000)) << readLog(fixture).toStdString();
        EXPECT_EQ(velmor.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(velmor.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(package));
        EXPECT_EQ(readLog(fixture).count("was deleted or moved away"), 1);
        EXPECT_TRUE(readLog(fixture).contains(" App quitting\n"));
    }
}
