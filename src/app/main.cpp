/*
 * Starts the application in a fixed order: process-wide settings, the arguments, the question to a
 * running instance, then the controller and the event loop. A start that finds another instance
 * passes its files and links on and ends before a controller exists. Otherwise the instance
 * listener, the termination signals and the session manager are connected to the controller, which
 * lives on this function's stack until the event loop returns.
 */
#include "VLAppController.h"
#include "VLLaunchArguments.h"
#include "VLSingleInstance.h"
#include "VLTerminationSignals.h"
#include "VLValueTransformerRegistration.h"
#include "VLWidgetPresenters.h"

#include "controls/VLWindowActivationOrder.h"
#include "editing/ui/VLPreviewSchemeHandler.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLLog.h"

#include <QApplication>
#include <QSessionManager>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    // The previews' web engine needs its scheme and shared OpenGL contexts before the application exists.
    VLPreviewSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(VLApplicationInfo::applicationName());
    // Every way out goes through the application controller, which may ask first.
    QApplication::setQuitOnLastWindowClosed(false);

    // Parsed only now because QCoreApplication::arguments() needs the application object, which
    // has by then taken out the options Qt handles itself.
    const VLLaunchArguments arguments = VLLaunchArguments::parse(QCoreApplication::arguments());
    if (arguments.finished)
        return arguments.exitStatus;

    switch (VLSingleInstance::askRunningInstanceToOpen(arguments.filePaths, arguments.urls)) {
    case VLSingleInstance::Taken:
        return 0;
    case VLSingleInstance::TooLong:
        QTextStream(stderr) << "Velmor is already running; the files and links are too many to pass on.\n";
        return 1;
    case VLSingleInstance::NotRunning:
        break;
    }

    VLValueTransformerRegistration::registerValueTransformers();
    VLWidgetPresenters::install();
    // Which window is in front is known only from the first window shown on.
    VLWindowActivationOrder::shared();

    VLAppController controller(arguments);
    // Declared after the controller, as the termination signals are below, so both are destroyed
    // before the controller they call.
    VLSingleInstance singleInstance;
    VLError error;
    // A failure to listen is only logged, and this start goes on without the listener.
    if (!singleInstance.listen(&error))
        VLLog::log("A second start of Velmor will not find this one: %@", error);
    QObject::connect(&singleInstance, &VLSingleInstance::reopenRequested, &controller,
                     &VLAppController::applicationShouldHandleReopen);
    QObject::connect(&singleInstance, &VLSingleInstance::openRequested, &controller,
                     [&controller](const QStringList &filePaths, const QStringList &links) {
                         if (!filePaths.isEmpty())
                             controller.openFiles(filePaths);
                         for (const QString &link : links)
                             controller.openURL(link);
                     });

    VLTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &VLTerminationSignals::terminationRequested, &controller,
                     &VLAppController::terminateWithoutQuestions);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &controller,
                     [&controller](QSessionManager &) { controller.terminateWithoutQuestions(); });

    controller.awakeFromNib();
    // A zero timer fires only from a running event loop, so this call comes after exec() has
    // begun.
    QTimer::singleShot(0, &controller, &VLAppController::applicationDidFinishLaunching);
    return QApplication::exec();
}
