#pragma once

#include "VLLaunchArguments.h"
#include "VLRestorableState.h"

#include "model/VLLibraryManagerDelegate.h"
#include "platform/VLApplication.h"
#include "platform/VLError.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class VLLibraryController;
class VLLibraryManager;
class VLPrefsController;
class VLPublishLogWindow;
class VLScriptingService;
class VLUserNotifier;
class VLSoftwareUpdater;
class VLSystemSleepMonitor;

// The application itself: starts the program, finds, upgrades and loads the library, opens the library
// window and decides when the program may end. One per process, main thread only.
class VLAppController : public QObject, public VLLibraryManagerDelegate
{
    Q_OBJECT

public:
    // The version this build stores in "VelmorVersion"; the defaults set-up compares its thresholds with it.
    static constexpr int CurrentVersion = 372;

    explicit VLAppController(const VLLaunchArguments &arguments, QObject *parent = nullptr);
    ~VLAppController() override;

    // Makes the software updater; the main window layout would call it once it is loaded.
    void awakeFromNib();
    // The start-up sequence; runs in the event loop. A launch that cannot open a library ends the program.
    void applicationDidFinishLaunching();

    // Locates, upgrades when needed and loads the library; false means the program must end.
    bool loadLibrary();
    // The launch-time choice of another library; false when the user chose to quit.
    bool showChooseLibraryAlert();
    void chooseExistingLibrary();
    void continueAfterLibraryLoad();

    // Asks, when publishing is running or scheduled here, whether it may be abandoned.
    bool canCloseLibrary();
    // The quit command: asks canCloseLibrary, then ends the program; "Cancel" keeps it running.
    void terminate();
    // A termination signal or the end of the session: nobody is asked, the library is still saved.
    void terminateWithoutQuestions();
    // A second start of the program asked for this one: the library window comes back to the front.
    void applicationShouldHandleReopen();
    // A link handed to the program, as raw text (schemes are compared as written). Until the launch ends
    // only the last one is kept, and opened once the window and the restored editors are up. An
    // "x-velmor-tw" link (the return from the Twitter authorization in the browser) is logged and posted
    // as VLTwitterAuthorizationCallbackReceivedNotification with the link under "URL"; an "x-velmor" link
    // adds an item (VLAddItemLink) to the selected feed or to the one it names. Other links do nothing.
    void openURL(const QString &rawLink);
    // Files handed to the program by the desktop or a second start. Until the launch ends they wait (a lone
    // library document becomes the library the launch opens); afterwards feed files are imported.
    void openFiles(const QStringList &paths);

    // The File menu's library commands. Each ends in switchToLibraryAtURL or moveLibraryToURL.
    Q_INVOKABLE void createNewLibrary();
    Q_INVOKABLE void openDefaultLibrary();
    Q_INVOKABLE void openAnotherLibrary();
    Q_INVOKABLE void moveLibrary();
    Q_INVOKABLE void storeLibraryInDefaultLocation();
    Q_INVOKABLE void showLibraryInFinder();
    Q_INVOKABLE void rebuildLibrary();
    // The two commands that lead to the default library are offered only while the library lies elsewhere.
    Q_INVOKABLE bool canOpenDefaultLibrary() const;
    Q_INVOKABLE bool canStoreLibraryInDefaultLocation() const;
    // Closes the open library (after the publishing questions and the editors' own) and opens the one at
    // the link: a ".vllib" package, made empty when missing, or an old ".vllibrary" file. The same link as
    // the open library does nothing unless a rebuild is pending. When the chosen library cannot be opened,
    // the one before comes back; when that fails too, the default library; then the user is asked.
    void switchToLibraryAtURL(const QUrl &url);
    // Closes the library, moves its package and its "Feeds" folder into the target folder and opens it
    // there; a failure puts everything back and reopens the library where it was.
    void moveLibraryToURL(const QUrl &target);
    bool rebuildLibraryOnLoad() const { return m_rebuildLibraryOnLoad; }

    // The application and Help menus' commands.
    Q_INVOKABLE void showAboutPanel();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void signUpForNews();
    Q_INVOKABLE void showPublishLog();
    Q_INVOKABLE void openLogsFolder();
    Q_INVOKABLE void showWhatIsNew();
    Q_INVOKABLE void showPodcastTutorial();
    Q_INVOKABLE void showAcknowledgements();
    Q_INVOKABLE void visitWebsite();
    Q_INVOKABLE void showVelmorFAQ();
    Q_INVOKABLE void sendFeedback();
    // "Get Support": the support page, or a mail to the support address with the logs attached.
    Q_INVOKABLE void sendSupportRequest();
    // A page or address left empty by the build has no command.
    Q_INVOKABLE bool canVisitWebsite() const;
    Q_INVOKABLE bool canShowVelmorFAQ() const;
    Q_INVOKABLE bool canSendFeedback() const;
    Q_INVOKABLE bool canSendSupportRequest() const { return canSendFeedback(); }
    // The feedback message's link: the support address, and the program's name and version as its subject.
    static QUrl feedbackURL();

    // The selected feed, detail view and open editors as the next launch restores them; nothing without a
    // loaded library.
    VLRestorableState currentRestorableState() const;
    // The state the last run left, applied once by the next continueAfterLibraryLoad; nothing when restoring
    // is skipped.
    void didDecodeRestorableState(const VLRestorableState &state);
    // Writes the state a second later (once for a burst of changes), and at quit.
    void invalidateRestorableState();
    void writeRestorableState();

    void libraryManagerCloseAllEditorsForFeed(VLLibraryManager &manager, VLFeed &feed) override;

    // The Preferences command: the preferences window, made the first time and kept.
    void showPreferences();
    // The preferences controller; none before the first showPreferences.
    VLPrefsController *prefsController() const { return m_prefsController.get(); }

    VLLibraryController *libraryController() const { return m_libraryController.get(); }
    VLSoftwareUpdater *softwareUpdater() const { return m_softwareUpdater.get(); }
    const QString &appLinkToOpen() const { return m_appLinkToOpen; }
    bool skipRestore() const { return m_skipRestore; }
    bool runScheduledJobs() const { return m_runScheduledJobs; }
    const QStringList &openFilenames() const { return m_openFilenames; }
    // 0 after a quit, 1 when the launch could not open a library.
    int exitStatus() const { return m_exitStatus; }

    // How the program finally ends (QCoreApplication::exit unless replaced; for tests).
    void setExitHandler(std::function<void(int)> handler) { m_exitHandler = std::move(handler); }
    // Where a library of the second layout is looked for: the library manager's version2LibraryPath unless
    // replaced (for tests: on this system the manager looks in the default folder only, so it never asks
    // for the copy into that folder).
    using SecondLayoutLocator = std::function<QString(bool *copyToDefaultFolder)>;
    void setSecondLayoutLocator(SecondLayoutLocator locator) { m_secondLayoutLocator = std::move(locator); }

private:
    // loadLibrary's parts; each answers false when the launch must end.
    bool copyFirstLayoutLibrary(QString *path);
    bool upgradeSecondLayoutLibrary(QString *path, QString *copyToTrash);
    bool failUpgrade(const QString &message, const QString &informativeText);
    bool failLoad(const VLError &error);
    // The manager's load; a package that the load made and then could not fill is removed again, so it is
    // not taken for the library later.
    bool loadLibraryPackage(const QUrl &url, VLError *error);

    // How far a switch has fallen back after failures: each step's failure tries the next.
    enum class SwitchAttempt { Chosen, SwitchingBack, FallingBackToDefault, AskingUser };
    void switchToLibrary(const QUrl &url, SwitchAttempt attempt);
    bool openLibraryForSwitch(const QUrl &url, VLError *error);
    void switchAfterFailure(const QUrl &previous, SwitchAttempt failed);
    bool closeOpenLibrary(VLError *error);
    void closeLibraryWindow();
    // After a move that failed or was undone: the library opens again where it lies now, in a new window.
    void reopenLibraryAfterFailedMove(const QUrl &library);

    bool applicationShouldTerminate();
    void applicationWillTerminate(bool askOnSaveError);
    void finishTermination(bool askQuestions);
    void restoreCustomLibraryLocation();
    void openAddItemLink(const QString &rawLink);
    void openPendingLinkAfterLaunch();
    // A library document handed over while the program runs: opened in place of the library once confirmed.
    void openLibraryDocument(const QString &path);
    // The log folder, with the publish log written into it, zipped into the temporary folder; empty when
    // that failed.
    QString zipLogsForSupportRequest();
    // Through xdg-email with the zip attached; without a zip, or when that fails, a mailto: link.
    void composeSupportMailWithLogsFile(const QString &zip);
    void observeRestorableStateChanges();
    // The selected feed, the editors and the detail view the last run left, once, after the window shows.
    void restoreWindowState();

    VLLibraryManager *m_libraryManager = nullptr;
    std::unique_ptr<VLLibraryController> m_libraryController;
    std::unique_ptr<VLSoftwareUpdater> m_softwareUpdater;
    std::unique_ptr<VLPrefsController> m_prefsController;
    std::unique_ptr<VLPublishLogWindow> m_publishLogWindow;
    std::unique_ptr<VLSystemSleepMonitor> m_sleepMonitor;
    std::unique_ptr<VLScriptingService> m_scriptingService;
    std::unique_ptr<VLUserNotifier> m_userNotifier;
    QStringList m_openFilenames;
    QString m_appLinkToOpen;
    VLRestorableState m_stateToRestore;
    QTimer m_restorableStateTimer;
    bool m_chooseLibraryOption = false;
    bool m_safeOption = false;
    bool m_skipRestore = false;
    bool m_runScheduledJobs = false;
    bool m_rebuildLibraryOnLoad = false;
    bool m_movingLibraryBack = false;
    bool m_launched = false;
    bool m_terminating = false;
    bool m_userChoseQuit = false;
    int m_exitStatus = 0;
    // "VLCustomLibraryLocation" as the launch found it, put back when no library could be opened.
    QVariant m_customLibraryLocationAtLaunch;
    std::function<void(int)> m_exitHandler;
    SecondLayoutLocator m_secondLayoutLocator;
    VLApplication::TerminationHandler m_previousTerminationHandler;
    std::function<void()> m_previousTemplatePreferencesHandler;
};
