#include "VLAppController.h"

#include "VLCrashReporter.h"
#include "VLDefaultsSetup.h"
#include "VLExceptionHandler.h"
#include "VLLibraryDocumentArgument.h"
#include "VLModifierSource.h"
#include "VLNewsPanel.h"
#include "VLPrefsController.h"
#include "VLScriptingService.h"
#include "VLUserNotifier.h"
#include "VLSoftwareUpdater.h"

#include "editors/VLEditTemplateController.h"
#include "editors/VLItemEditManager.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLMainMenuBar.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLApplicationInfo.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishManager.h"
#include "publishing/ui/VLActivityPanelController.h"
#include "publishing/VLSystemSleepMonitor.h"
#include "publishing/ui/VLPublishLogWindow.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLWeblogManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QSysInfo>
#include <QTimer>

namespace {

const QString VersionKey = QStringLiteral("VelmorVersion");
const QString CustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");

bool libraryHasNoFeeds()
{
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    return library && library->rootFolder() && library->rootFolder()->allFeeds().isEmpty();
}

} // namespace

VLAppController::VLAppController(const VLLaunchArguments &arguments, QObject *parent)
    : QObject(parent), m_openFilenames(arguments.filePaths),
      m_appLinkToOpen(arguments.urls.isEmpty() ? QString() : arguments.urls.last()),
      m_chooseLibraryOption(arguments.chooseLibrary), m_safeOption(arguments.safe), m_exitHandler([](int status) { QCoreApplication::exit(status); }),
      m_secondLayoutLocator([](bool *copyToDefaultFolder) {
          return VLLibraryManager::sharedManager().version2LibraryPath(copyToDefaultFolder);
      })
{
    // The engine asks to end the program from inside its own work (an alert's "Quit" while the library
    // loads): the request is taken up once that work has returned to the event loop.
    m_previousTerminationHandler = VLApplication::setTerminationHandler(
        [this] { QTimer::singleShot(0, this, &VLAppController::terminate); });
    // Template mode's "Edit Templates..." opens the Templates preferences.
    m_previousTemplatePreferencesHandler = VLEditTemplateController::setShowTemplatePreferencesHandler([this] {
        showPreferences();
        if (m_prefsController)
            m_prefsController->showItemTemplatePrefs();
    });
}

VLAppController::~VLAppController()
{
    VLApplication::setTerminationHandler(std::move(m_previousTerminationHandler));
    VLEditTemplateController::setShowTemplatePreferencesHandler(std::move(m_previousTemplatePreferencesHandler));
    if (VLLibraryManager::sharedManager().delegate() == this)
        VLLibraryManager::sharedManager().setDelegate(nullptr);
}

void VLAppController::awakeFromNib()
{
    m_softwareUpdater = std::make_unique<VLSoftwareUpdater>();
    // Installations from before automatic downloading existed keep it off; updates are never downloaded
    // here anyway, but the preference should say what the user had.
    const qint64 storedVersion = VLUserDefaults::standardUserDefaults().integerForKey(VersionKey);
    if (storedVersion >= 1 && storedVersion <= 219)
        m_softwareUpdater->setAutomaticallyDownloadsUpdates(false);
    // This desktop has no window tabs: the two tab menu items are never made.
}

void VLAppController::applicationDidFinishLaunching()
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();

    VLLog::redirectStandardErrorToFileAtPath(VLLog::applicationLogFile());
    VLLog::log("%@; %@", VLApplicationInfo::applicationNameAndVersion(), QSysInfo::prettyProductName());

    m_runScheduledJobs = true;

    Qt::KeyboardModifiers modifiers = VLModifierSource::heldModifiers();
    if (m_chooseLibraryOption)
        modifiers |= Qt::AltModifier;
    if (m_safeOption)
        modifiers |= Qt::ControlModifier | Qt::ShiftModifier;
    const bool showChooseAlert =
        modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier);
    if (!showChooseAlert && modifiers.testFlag(Qt::ControlModifier) &&
        modifiers.testFlag(Qt::ShiftModifier)) {
        m_runScheduledJobs = false;
        VLLog::log("Skipping scheduled jobs because Command + Shift held down.");
        m_skipRestore = true;
    }

    VLExceptionHandler::install();
    VLCrashReporter::checkForCrash();

    if (!m_skipRestore)
        didDecodeRestorableState(VLRestorableState::readFromFile(VLRestorableState::filePath()));

    m_libraryManager = &VLLibraryManager::sharedManager();
    m_customLibraryLocationAtLaunch = defaults.objectForKey(CustomLibraryLocationKey);

    if (!showChooseAlert && m_openFilenames.size() == 1 &&
        VLLibraryDocumentArgument::isLibraryDocument(m_openFilenames.first())) {
        defaults.setObject(VLLibraryDocumentArgument::libraryDocumentInPaths(m_openFilenames),
                           CustomLibraryLocationKey);
        m_openFilenames.clear();
    }

    // Each way out ends the launch at once: nothing after it may run without a library.
    if (showChooseAlert && !showChooseLibraryAlert()) {
        m_userChoseQuit = true;
        terminate();
        return;
    }
    if (!loadLibrary()) {
        restoreCustomLibraryLocation();
        if (!m_userChoseQuit)
            m_exitStatus = 1;
        terminate();
        return;
    }
    m_libraryManager->setDelegate(this);
    // Its observers must be in place before any feed loads.
    VLWeblogManager::sharedManager();
    VLDefaultsSetup::setupDefaults();
    // Its window collects the rows of every job from now on, hidden until shown.
    VLActivityPanelController::sharedActivityController();
    continueAfterLibraryLoad();
    QTimer::singleShot(0, this, [] {
        VLNewsPanel::showSubscribePanelIfFirstRunForProductCode(VLApplicationInfo::applicationName());
    });
    defaults.setObject(CurrentVersion, VersionKey);
    observeRestorableStateChanges();
    m_userNotifier = std::make_unique<VLUserNotifier>(QDBusConnection::sessionBus());
    m_userNotifier->observeJobs();
    m_scriptingService = std::make_unique<VLScriptingService>([this] { return m_libraryController.get(); });
    m_scriptingService->registerOn(QDBusConnection::sessionBus());
    m_launched = true;
    openPendingLinkAfterLaunch();
}

void VLAppController::continueAfterLibraryLoad()
{
    m_libraryController = std::make_unique<VLLibraryController>();
    m_libraryController->setQuitHandler([this] { terminate(); });
    // Commands of the toolbar that no part of the window answers come here.
    m_libraryController->toolbarController()->setApplicationController(this);
    connect(m_libraryController->mainMenuBar()->preferencesAction(), &QAction::triggered, this,
            &VLAppController::showPreferences);
    m_libraryController->mainMenuBar()->setApplicationController(this);
    m_libraryController->showWindow();
    restoreWindowState();
    connect(m_libraryController->sidebarController(), &VLSidebarController::selectedFeedDidChange, this,
            &VLAppController::invalidateRestorableState);
    // A library without feeds greets the user with the New Feed sheet in its first-run form.
    if (libraryHasNoFeeds()) {
        VLLibraryController *controller = m_libraryController.get();
        QTimer::singleShot(0, controller, [controller] {
            // Files added at launch may have filled the library meanwhile.
            if (libraryHasNoFeeds())
                controller->newFeed(controller);
        });
    }
    // Files the program was started with (a lone library document was taken out before) are added.
    if (!m_openFilenames.isEmpty())
        m_libraryController->importFiles(m_openFilenames);

    const auto &library = VLLibraryManager::sharedManager().library();
    if (m_runScheduledJobs && library && library->deviceForScheduledFeeds() &&
        library->deviceForScheduledFeeds()->isCurrentDevice())
        VLPublishManager::sharedManager().schedulePublishJobs();
    // Sleep unschedules the jobs and waking schedules them again; without logind there is nothing to watch.
    // A launch that runs no scheduled jobs must not have them armed by the first wake either.
    if (m_runScheduledJobs) {
        m_sleepMonitor = std::make_unique<VLSystemSleepMonitor>();
        m_sleepMonitor->start();
    }

    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
}

void VLAppController::libraryManagerCloseAllEditorsForFeed(VLLibraryManager &, VLFeed &feed)
{
    // Editors of drafts edit the feed as much as those of its items.
    VLItemEditManager::sharedManager().closeAndRemoveEditorsForItems(feed.items() + feed.drafts());
}

void VLAppController::restoreCustomLibraryLocation()
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (m_customLibraryLocationAtLaunch.isValid())
        defaults.setObject(m_customLibraryLocationAtLaunch, CustomLibraryLocationKey);
    else
        defaults.removeObjectForKey(CustomLibraryLocationKey);
}
