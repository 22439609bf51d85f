/*
 * Tests starting, running and quitting with real processes. The Velmor tests launch the program in
 * a folder tree of their own and judge it from outside, by its log, its files and its exit status.
 * The single-instance tests listen in this process and let a child of the test program play the
 * second start; the child exits with 0 when its request was taken. The listener works through this
 * process's event loop, so the tests have to keep that loop turning while a child runs.
 */
#include "app/VLLaunchArguments.h"
#include "app/VLSingleInstance.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLLog.h"

#include "VLLaunchChild.h"
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Answers empty data while the log does not exist yet, which lets the tests poll it from the
// moment the program is launched.
QByteArray readLog(const VLLaunchFixture &fixture)
{
    QFile file(fixture.root + QStringLiteral("/state/Velmor/Velmor.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because a failing ASSERT leaves the function with a plain return. It leaves just
// this helper, so the calling test goes on after a failed start.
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
    // Strictly less, so that at least one zero byte of the cleared structure remains to end the
    // path.
    ASSERT_LT(size_t(bytes.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    // Binding creates the socket file and closing the descriptor does not remove it. As listen was
    // never called, connecting to it is refused.
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(descriptor);
}

} // namespace

// Follows one program from a start over a stale socket, through two further starts that must defer
// to it, to an orderly quit on a signal.
TEST(VLVelmorProcess, StartsLogsReopensAndQuitsOnSIGTERM)
{
    const VLLaunchFixture fixture;
    // Has to be there before the first start, which must not mistake the file for a running
    // instance.
    leaveStaleSocket(fixture.root + QStringLiteral("/runtime/velmor.socket"));

    QProcess first;
    startVelmor(first, fixture);
    // Doubles as the sign that the program is up and, counted later, as the number of starts that
    // were logged.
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
    // Still one after three launches: the second starts left without logging an opening line of
    // their own.
    EXPECT_EQ(readLog(fixture).count(firstLine), 1);

    // The load wrote the library's data file; only the save at quit can bring it back.
    const QString dataFile = fixture.defaultLibraryPackage() + QStringLiteral("/Library.vllibdata");
    // The assertion also proves that the file existed before the quit, so finding it at the end
    // means that it was written anew.
    ASSERT_TRUE(QFile::remove(dataFile));
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    // A process ended by the signal itself would be reported as a crash, so a normal exit shows
    // that the program handled SIGTERM and quit on its own.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(readLog(fixture).contains(" App quitting\n"));
    EXPECT_TRUE(QFileInfo::exists(dataFile));
}

// The option prints to standard output and ends the program with success, without a running
// instance or a signal being involved.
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
    // Connected before the child starts, so that its request cannot arrive unnoticed.
    QObject::connect(&instance, &VLSingleInstance::reopenRequested, [&reopened] { ++reopened; });

    QProcess second;
    second.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("askToReopen")});
    // A blocking waitForFinished would stop this process's event loop, and with it the instance
    // that has to serve the child.
    ASSERT_TRUE(VLTest::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    // Waits again because the child's exit and the signal here are separate events with no fixed
    // order.
    EXPECT_TRUE(VLTest::waitUntil([&] { return reopened == 1; }));
}

// Files and links take different ways: a file is turned into an absolute local path before it is
// sent, while a link arrives character for character as typed.
TEST(VLSingleInstance, ASecondProcessHandsOnItsFilesAndLinksAsWritten)
{
    VLSingleInstance instance;
    VLError error;
    ASSERT_TRUE(instance.listen(&error)) << error.toString().toStdString();
    QStringList openedFiles;
    QStringList openedLinks;
    QObject::connect(&instance, &VLSingleInstance::openRequested,
                     [&](const QStringList &filePaths, const QStringList &links) {
                         openedFiles += filePaths;
                         openedLinks += links;
                     });

    // Percent-encoding and an upper-case scheme are what a round trip through a URL class could
    // alter, so the links carry both.
    const QStringList links = {QStringLiteral("x-velmor-tw://callback?oauth_token=abc&verifier=x%20y"),
                               QStringLiteral("X-VELMOR:?title=Loud")};
    const QTemporaryDir folder;
    QProcess second;
    // The relative name show.xml means something in the child's folder alone, so the child must
    // resolve it before handing it on.
    second.setWorkingDirectory(folder.path());
    second.start(VLTest::testProgramPath(), QStringList{QStringLiteral("--child"), QStringLiteral("askToOpen"),
                                                        QStringLiteral("show.xml"), links.at(0),
                                                        QStringLiteral("file:///tmp/My%20Library.vllibrary"),
                                                        links.at(1)});
    ASSERT_TRUE(VLTest::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(VLTest::waitUntil([&] { return openedLinks.size() == 2; }));
    EXPECT_EQ(openedLinks, links);
    // The file: address was sorted among the files and decoded, with %20 turned into a space.
    EXPECT_EQ(openedFiles, QStringList({QDir(folder.path()).absoluteFilePath(QStringLiteral("show.xml")),
                                        QStringLiteral("/tmp/My Library.vllibrary")}));

    // Too much for one request is not sent at all.
    EXPECT_EQ(VLSingleInstance::askRunningInstanceToOpen({}, {QString(300 * 1024, QLatin1Char('p'))}),
              VLSingleInstance::TooLong);
    // The 300 * 1024 = 307200 characters were refused on the asking side with TooLong, and the two
    // links from before remain the only ones.
    EXPECT_EQ(openedLinks.size(), 2);
}

// Speaks to the socket directly, since the regular asking function would not produce such
// requests. A bad request ends in one log line, a closed connection and no signal.
TEST(VLSingleInstance, MalformedOrOversizedRequestsAreDroppedAndLogged)
{
    VLSingleInstance instance;
    VLError error;
    ASSERT_TRUE(instance.listen(&error)) << error.toString().toStdString();
    int requests = 0;
    QObject::connect(&instance, &VLSingleInstance::openRequested, [&requests] { ++requests; });
    QObject::connect(&instance, &VLSingleInstance::reopenRequested, [&requests] { ++requests; });
    // A request is a length in four bytes, most significant first, followed by that many bytes of
    // JSON: "not json" is preceded by 0, 0, 0, 8. Passing a length of zero or more declares it in
    // place of the real size.
    const auto framed = [](const QByteArray &body, qint64 length = -1) {
        QByteArray request(4, Qt::Uninitialized);
        qToBigEndian(quint32(length < 0 ? body.size() : length), request.data());
        return request + body;
    };
    // The malformed rows go from no JSON at all, through an array where an object belongs, to a
    // link that is a number and files given as a string. The last row sends a bare header
    // declaring 1 << 30 = 1073741824 bytes, which must be refused on the header alone because no
    // body follows.
    const struct {
        QByteArray request;
        const char *logLine;
    } cases[] = {
        {framed("not json"), "Ignoring a malformed request from a second start of Velmor."},
        {framed(R"(["x-velmor:?title=A"])"), "Ignoring a malformed request from a second start of Velmor."},
        {framed(R"({"links":[1]})"), "Ignoring a malformed request from a second start of Velmor."},
        {framed(R"({"files":"/tmp/a.xml"})"), "Ignoring a malformed request from a second start of Velmor."},
        {framed("", 1u << 30), "Ignoring a request of 1073741824 bytes from a second start of Velmor."},
    };
    for (const auto &c : cases) {
        VLLogCapture log;
        QLocalSocket socket;
        socket.connectToServer(VLSingleInstance::serverPath());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.request);
        ASSERT_TRUE(socket.waitForBytesWritten(5000));
        // The listener is expected to close the connection itself; the test never does so before
        // this point.
        EXPECT_TRUE(VLTest::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << c.logLine;
        EXPECT_TRUE(socket.readAll().isEmpty());
        // Compares the complete log, so an additional line fails as well.
        EXPECT_EQ(log.lines(), QStringList({QString::fromUtf8(c.logLine)}));
    }
    EXPECT_EQ(requests, 0);
}

namespace {

// Empty lists of files and links make a plain request to reopen, the same that a start without
// arguments stands for.
int askToReopen(const QStringList &)
{
    return VLSingleInstance::askRunningInstanceToOpen({}, {}) == VLSingleInstance::Taken ? 0 : 1;
}

// Makes the function available under the name that the test above passes after --child.
VL_TEST_CHILD(askToReopen, askToReopen);

// Hands on its command line as a second start of the program does.
int askToOpen(const QStringList &arguments)
{
    // The added first entry takes the place of the program's name, which a command line begins
    // with, so that the first real argument is not lost.
    const VLLaunchArguments launch = VLLaunchArguments::parse(QStringList{QStringLiteral("velmor")} + arguments);
    return VLSingleInstance::askRunningInstanceToOpen(launch.filePaths, launch.urls) == VLSingleInstance::Taken
               ? 0
               : 1;
}

VL_TEST_CHILD(askToOpen, askToOpen);

} // namespace

// The opposite of the quit on SIGTERM, where the save brings a deleted file back: here the user
// took the whole package away, and saving must not put a new one in its place.
TEST(VLVelmorProcess, QuitsWithoutRecreatingItsLibraryPackageWhenThePackageIsDeletedOrMovedAway)
{
    for (const bool moveAway : {false, true}) {
        SCOPED_TRACE(moveAway ? "moved away" : "deleted");
        // A new folder tree for each round, since the first one leaves no package behind.
        const VLLaunchFixture fixture;
        QProcess velmor;
        startVelmor(velmor, fixture);
        // The feed list is written right after the load, before the package is presented; a moment later
        // the program hears its package.
        const QString feedList = fixture.root + QStringLiteral("/data/Velmor/FeedsInfo.plist");
        ASSERT_TRUE(VLTest::waitUntil([&] { return QFileInfo::exists(feedList); }, std::chrono::seconds(30)))
            << readLog(fixture).toStdString();
        // Removing the package before the program listens for changes to it would go unnoticed,
        // and the wait for its exit would run out.
        VLTest::spinEventLoop(std::chrono::milliseconds(500));

        const QString package = fixture.defaultLibraryPackage();
        if (moveAway)
            ASSERT_TRUE(QDir().rename(package, fixture.root + QStringLiteral("/Moved.vllib")));
        else
            ASSERT_TRUE(QDir(package).removeRecursively());
        // No signal is sent, so the program has to quit by itself once it notices the loss.
        ASSERT_TRUE(velmor.waitForFinished(30000)) << readLog(fixture).toStdString();
        EXPECT_EQ(velmor.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(velmor.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(package));
        // Removing a folder with its contents can cause several notifications, yet the loss is to
        // be logged a single time.
        EXPECT_EQ(readLog(fixture).count("was deleted or moved away"), 1);
        EXPECT_TRUE(readLog(fixture).contains(" App quitting\n"));
    }
}
