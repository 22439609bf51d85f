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

    const VLLaunchArguments arguments = VLLaunchArguments::parse(QCoreApplication::arguments());
    if (arguments.finished)
        return arguments.exitStatus;

    if (VLSingleInstance::askRunningInstanceToReopen()) {
        if (!arguments.filePaths.isEmpty())
            QTextStream(stderr) << "Velmor is already running; the files were not passed on to it.\n";
        for (const QUrl &url : arguments.urls) {
            if (!VLSingleInstance::askRunningInstanceToOpenURL(url))
                QTextStream(stderr) << "Velmor is already running; the link was not passed on to it.\n";
        }
        return 0;
    }

    VLValueTransformerRegistration::registerValueTransformers();
    VLWidgetPresenters::install();
    // Which window is in front is known only from the first window shown on.
    VLWindowActivationOrder::shared();

    VLAppController controller(arguments);
    VLSingleInstance singleInstance;
    VLError error;
    if (!singleInstance.listen(&error))
        VLLog::log("A second start of Velmor will not find this one: %@", error);
    QObject::connect(&singleInstance, &VLSingleInstance::reopenRequested, &controller,
                     &VLAppController::applicationShouldHandleReopen);
    QObject::connect(&singleInstance, &VLSingleInstance::openURLRequested, &controller, &VLAppController::openURL);
    for (const QUrl &url : arguments.urls)
        QTimer::singleShot(0, &controller, [&controller, url] { controller.openURL(url); });

    VLTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &VLTerminationSignals::terminationRequested, &controller,
                     &VLAppController::terminateWithoutQuestions);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &controller,
                     [&controller](QSessionManager &) { controller.terminateWithoutQuestions(); });

    controller.awakeFromNib();
    QTimer::singleShot(0, &controller, &VLAppController::applicationDidFinishLaunching);
    return QApplication::exec();
}
