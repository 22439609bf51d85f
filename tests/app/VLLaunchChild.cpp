// The launch, run in a second process with its own folders: the library manager, the user defaults and
// the log are per process, so each launch starts from nothing but its fixture.
#include "VLLaunchChild.h"

#include "app/VLAppController.h"
#include "app/VLLibraryPicker.h"
#include "app/VLModifierSource.h"
#include "librarywindow/VLLibraryController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "model/ui/VLResolveConflictPanel.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogManager.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// These two variables carry options from the fixture's environment() to runLaunch() in the child.
// When one is missing or empty, the child leaves that part of its setup out.
const char SecondLayoutLibraryVariable[] = "VELMOR_TEST_SECOND_LAYOUT_LIBRARY";
const char ConflictPanelAnswerVariable[] = "VELMOR_TEST_CONFLICT_PANEL_ANSWER";

// An unknown name, "-" among them, means that no key is held.
Qt::KeyboardModifiers modifiersNamed(const QString &name)
{
    if (name == QLatin1String("alt"))
        return Qt::AltModifier;
    if (name == QLatin1String("ctrl+shift"))
        return Qt::ControlModifier | Qt::ShiftModifier;
    return Qt::NoModifier;
}

// Arguments: the alert answers ("0,1"; "-" for none), the held keys, the path the picker answers ("-"
// for a cancel), then the command line.
int runLaunch(const QStringList &arguments)
{
    QStringList answers = arguments.at(0) == QLatin1String("-") ? QStringList() : arguments.at(0).split(',');
    QJsonArray alerts;
    // Alerts are recorded and answered in the order they come up: "0,1" answers the first with 0
    // and the second with 1. Once the list is used up, further alerts get NoAnswer.
    VLAlert::setPresenter([&](const VLAlert &alert) {
        alerts.append(QJsonObject{{"message", alert.messageText},
                                  {"informative", alert.informativeText},
                                  {"buttons", QJsonArray::fromStringList(alert.buttonTitles)}});
        return answers.isEmpty() ? VLAlert::NoAnswer : answers.takeFirst().toInt();
    });
    const Qt::KeyboardModifiers modifiers = modifiersNamed(arguments.at(1));
    // Replaces the real keyboard state. Like the alert and picker presenters, it is installed
    // before the controller exists, so the whole launch sees it.
    VLModifierSource::setSource([modifiers] { return modifiers; });
    const QString picked = arguments.at(2);
    VLLibraryPicker::setPresenter([picked](const QString &, const QString &, const QString &) {
        // An empty path is how the picker reports a cancel.
        return picked == QLatin1String("-") ? QString() : picked;
    });

    // Starts before the controller is built, so that lines logged during its construction are
    // captured too.
    VLLogCapture log;
    VLAppController controller(
        VLLaunchArguments::parse(QStringList{QStringLiteral("velmor")} + arguments.mid(3)));
    const QString secondLayoutLibrary = qEnvironmentVariable(SecondLayoutLibraryVariable);
    if (!secondLayoutLibrary.isEmpty())
        controller.setSecondLayoutLocator([secondLayoutLibrary](bool *copyToDefaultFolder) {
            // The caller may pass null when it does not want this answer.
            if (copyToDefaultFolder)
                *copyToDefaultFolder = true;
            return secondLayoutLibrary;
        });
    bool terminated = false;
    int exitStatus = -1;
    // Only notes the request, so the child lives on to write its report. The status stays -1 when
    // no exit was asked for.
    controller.setExitHandler([&](int status) {
        terminated = true;
        exitStatus = status;
    });
    // The conflict panel, when the launch shows it: its rows are recorded, then it is answered by ticking
    // the first box and pressing Keep, or by Cancel.
    const QString conflictAnswer = qEnvironmentVariable(ConflictPanelAnswerVariable);
    // Stays -1 when the panel never appeared, which differs from 0 for a panel without rows.
    int conflictRows = -1;
    QTimer conflictAnswerer;
    // A modal panel would hold up the launch call below, so the answer has to come from a timer
    // that runs in the panel's own event loop. Ticks that find no panel, or another dialog, do
    // nothing.
    QObject::connect(&conflictAnswerer, &QTimer::timeout, [&] {
        auto *panel = qobject_cast<VLResolveConflictPanel *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        conflictRows = panel->conflictsTable()->rowCount();
        if (conflictAnswer == QLatin1String("keep")) {
            qobject_cast<QAbstractButton *>(panel->conflictsTable()->cellWidget(0, 0))->click();
            panel->keepButton()->click();
        } else {
            panel->cancel();
        }
    });
    if (!conflictAnswer.isEmpty())
        conflictAnswerer.start(20);
    controller.applicationDidFinishLaunching();
    conflictAnswerer.stop();
    // Gives work that the launch has queued a moment to run before the state is read.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));

    // A feed pointed at a weblog gets a categories job only once the weblog manager has started.
    int weblogJobs = 0;
    const VLNotificationCenter::Token jobObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLWeblogManagerDidAddJobNotification, nullptr, [&](const VLNotification &) { ++weblogJobs; });
    const auto probe = VLLibraryObject::create<VLFeed>();
    // The observer is already registered, so a job posted during this assignment is counted.
    probe->feedAttributes()->setWeblog(VLWeblog::weblog());
    VLNotificationCenter::defaultCenter().removeObserver(jobObserver);

    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const QJsonObject result{
        {"alerts", alerts},
        {"terminated", terminated},
        {"exitStatus", exitStatus},
        {"window", controller.libraryController() && controller.libraryController()->isVisible()},
        {"libraryLoaded", VLLibraryManager::sharedManager().isLibraryLoaded()},
        {"custom", defaults.stringForKey(QStringLiteral("VLCustomLibraryLocation"))},
        {"version", defaults.integerForKey(QStringLiteral("VelmorVersion"))},
        {"skipRestore", controller.skipRestore()},
        {"runScheduledJobs", controller.runScheduledJobs()},
        {"openFilenames", QJsonArray::fromStringList(controller.openFilenames())},
        {"log", QJsonArray::fromStringList(log.lines())},
        {"conflictRows", conflictRows},
        {"weblogJobs", weblogJobs},
    };
    // Compact JSON has no line breaks, and launch() relies on that to find the report after the
    // last newline. The temporary stream flushes as it is destroyed at the end of the statement.
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact);
    return 0;
}

// The name must match the one that launch() passes after --child.
VL_TEST_CHILD(launch, runLaunch);

} // namespace

QProcessEnvironment VLLaunchFixture::environment() const
{
    QProcessEnvironment environment = VLChildHome::environment();
    // No system bus: whether a launch follows sleep and wake shows in its log.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + root + QStringLiteral("/runtime/no-system-bus"));
    // Set only when the test asks for it, since the child takes any non-empty value as a request.
    if (!secondLayoutLibrary.isEmpty())
        environment.insert(QString::fromLatin1(SecondLayoutLibraryVariable), secondLayoutLibrary);
    if (!conflictPanelAnswer.isEmpty())
        environment.insert(QString::fromLatin1(ConflictPanelAnswerVariable), conflictPanelAnswer);
    return environment;
}

QString VLLaunchFixture::defaultLibraryFolder() const
{
    return root + QStringLiteral("/data/Velmor");
}

QString VLLaunchFixture::defaultLibraryPackage() const
{
    return defaultLibraryFolder() + QStringLiteral("/Velmor Library.vllib");
}

QJsonObject VLLaunchFixture::launch(const QString &answers, const QString &modifiers,
                                    const QStringList &arguments, const QString &picked) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    // The order is the one runLaunch() reads: answers, modifiers, picked path, then the command
    // line. The picked path comes last in this method's parameters but third here.
    process.start(VLTest::testProgramPath(), QStringList{QStringLiteral("--child"), QStringLiteral("launch"),
                                                         answers, modifiers, picked} +
                                                 arguments);
    // A child that takes over a minute or exits with an error fails the test and yields an empty
    // object, so the caller goes on with default values.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "launch child failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    const QByteArray output = process.readAllStandardOutput();
    // Anything printed earlier ends at the last newline. Without a newline lastIndexOf() gives -1,
    // so the text is taken from position 0, which is all of it.
    return QJsonDocument::fromJson(output.mid(output.lastIndexOf('\n') + 1)).object();
}

QStringList VLLaunchFixture::alertMessages(const QJsonObject &result)
{
    QStringList messages;
    // Keeps the order in which the alerts were shown; a result without alerts gives an empty list.
    for (const QJsonValue &alert : result.value(QStringLiteral("alerts")).toArray())
        messages.append(alert.toObject().value(QStringLiteral("message")).toString());
    return messages;
}
