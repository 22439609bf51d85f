#include "app/VLAppController.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLMainMenuBar.h"
#include "model/VLFileManager.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"

#include "VLLaunchChild.h"
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const QString SaveFailed = QStringLiteral("The library couldn't be saved.");

// Launches on a fresh library, puts a folder where the library's data file goes so that saving fails,
// then quits with questions ("ask") or as a signal does ("signal"). The first alert about saving takes
// the obstacle away before it answers, so "Try Again" succeeds. A file is left in the program's temporary
// folder, which the quit removes in every case.
int runQuitWithSaveError(const QStringList &arguments)
{
    const bool ask = arguments.value(0) == QLatin1String("ask");
    const int answer = arguments.value(1).toInt();
    QStringList alerts;
    QString dataFile;
    VLAlert::setPresenter([&](const VLAlert &alert) {
        alerts.append(alert.messageText);
        QDir(dataFile).removeRecursively();
        return answer;
    });
    VLLogCapture log;
    VLAppController controller(VLLaunchArguments{});
    int exitStatus = -1;
    int exits = 0;
    controller.setExitHandler([&](int status) {
        exitStatus = status;
        ++exits;
    });
    controller.applicationDidFinishLaunching();

    dataFile = VLLibraryManager::sharedManager().libraryDataFilePath();
    QFile::remove(dataFile);
    QDir().mkpath(dataFile + QStringLiteral("/in the way"));
    const QString temporaryFolder = VLFileManager::temporaryDirectoryForApplication();
    QFile(temporaryFolder + QStringLiteral("/upload.part")).open(QIODevice::WriteOnly);
    if (ask)
        controller.terminate();
    else
        controller.terminateWithoutQuestions();
    // Only one termination: a later request changes nothing.
    controller.terminate();

    const QJsonObject result{{"alerts", QJsonArray::fromStringList(alerts)},
                             {"exitStatus", exitStatus},
                             {"exits", exits},
                             {"log", QJsonArray::fromStringList(log.lines())},
                             {"saved", QFileInfo(dataFile).isFile()},
                             {"temporaryFolderLeft", QFileInfo::exists(temporaryFolder)}};
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact);
    return 0;
}

VL_TEST_CHILD(quitWithSaveError, runQuitWithSaveError);

QJsonObject quit(const QStringList &arguments)
{
    const VLLaunchFixture fixture;
    QProcess process;
    process.setProcessEnvironment(fixture.environment());
    process.start(VLTest::testProgramPath(), QStringList{"--child", "quitWithSaveError"} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray output = process.readAllStandardOutput();
    return QJsonDocument::fromJson(output.mid(output.lastIndexOf('\n') + 1)).object();
}

bool logged(const QJsonObject &result, const QString &prefix)
{
    for (const QJsonValue &line : result.value("log").toArray()) {
        if (line.toString().startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

TEST(VLAppControllerQuitting, ASaveErrorAtQuitIsLoggedAndOfferedAgain)
{
    QJsonObject result = quit({"ask", "0"});
    EXPECT_EQ(result.value("alerts").toArray().toVariantList(), QVariantList{SaveFailed});
    EXPECT_TRUE(result.value("saved").toBool());
    EXPECT_EQ(result.value("exitStatus").toInt(), 0);
    EXPECT_EQ(result.value("exits").toInt(), 1);
    EXPECT_TRUE(result.value("log").toArray().contains(QStringLiteral("App quitting")));
    EXPECT_TRUE(logged(result, QStringLiteral("Error saving library when quitting: ")));
    EXPECT_FALSE(result.value("temporaryFolderLeft").toBool());

    // "Quit Anyway" ends without the save.
    result = quit({"ask", "1"});
    EXPECT_EQ(result.value("alerts").toArray().toVariantList(), QVariantList{SaveFailed});
    EXPECT_FALSE(result.value("saved").toBool());
    EXPECT_EQ(result.value("exitStatus").toInt(), 0);
}

TEST(VLAppControllerQuitting, ASignalQuitOnlyLogsASaveError)
{
    const QJsonObject result = quit({"signal", "0"});
    EXPECT_TRUE(result.value("alerts").toArray().isEmpty());
    EXPECT_FALSE(result.value("saved").toBool());
    EXPECT_TRUE(logged(result, QStringLiteral("Error saving library when quitting: ")));
    EXPECT_EQ(result.value("exitStatus").toInt(), 0);
    EXPECT_FALSE(result.value("temporaryFolderLeft").toBool());
}

TEST(VLLibraryController, ClosingTheLastWindowQuitsAndShowingBringsItBack)
{
    VLLibraryController window;
    int quitRequests = 0;
    window.setQuitHandler([&quitRequests] { ++quitRequests; });
    window.showWindow();

    // The last window: closing asks to quit, and the window stays while the quit is undecided.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(window.isVisible());

    // Ctrl+Q, the quit command of the menu bar.
    QAction *quit = window.mainMenuBar()->findChild<QAction *>(QStringLiteral("quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QKeySequence::Quit));
    quit->trigger();
    EXPECT_EQ(quitRequests, 2);

    // With another window open, closing only closes.
    QWidget other;
    other.show();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(quitRequests, 2);

    window.showWindow();
    window.showMinimized();
    window.showWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}
