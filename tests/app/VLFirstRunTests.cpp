// A first launch on an empty library: the New Feed sheet in its first-run form, whose Quit ends the program.
#include "app/VLAppController.h"
#include "app/VLLaunchArguments.h"
#include "app/VLModifierSource.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLNewFeedPanel.h"
#include "platform/VLAlert.h"

#include "VLLaunchChild.h"
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Launches, waits for the sheet, prints what its Previous button reads and presses it; the program's own
// exit status is the child's.
int runFirstRunQuit(const QStringList &)
{
    VLAlert::setPresenter([](const VLAlert &) { return VLAlert::NoAnswer; });
    VLModifierSource::setSource([] { return Qt::KeyboardModifiers(); });
    VLAppController controller(VLLaunchArguments::parse(QStringList{QStringLiteral("velmor")}));
    controller.applicationDidFinishLaunching();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        VLNewFeedPanel *panel =
            controller.libraryController() ? controller.libraryController()->newFeedPanel() : nullptr;
        if (!panel || !panel->isVisible())
            return;
        poll.stop();
        QTextStream(stdout) << panel->prevButton()->text() << Qt::endl;
        panel->prevButton()->click();
    });
    poll.start(20);
    // Nothing quit: a distinct status.
    QTimer::singleShot(std::chrono::seconds(30), [] { QCoreApplication::exit(3); });
    return QApplication::exec();
}

VL_TEST_CHILD(firstRunQuit, runFirstRunQuit);

TEST(VLFirstRun, QuitInTheFirstRunSheetEndsTheProgramWithStatusZero)
{
    const VLLaunchFixture fixture;
    QProcess process;
    process.setProcessEnvironment(fixture.environment());
    process.start(VLTest::testProgramPath(), {QStringLiteral("--child"), QStringLiteral("firstRunQuit")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().contains("Quit\n"));
}

} // namespace
