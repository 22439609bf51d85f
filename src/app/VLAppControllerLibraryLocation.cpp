// The application controller's part that makes, opens, moves and rebuilds the library from the File menu.
#include "VLAppController.h"

#include "VLFileCopy.h"
#include "VLLibraryPicker.h"
#include "VLScriptingService.h"

#include "controls/VLOpenPanel.h"
#include "editors/VLItemEditManager.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "model/VLFileManager.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"
#include "platform/VLWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// Opens, creates, moves and rebuilds the library for the File menu, with one library open at a
// time. The commands gather a path and end in switchToLibrary or moveLibraryToURL, which share an
// order: publishing questions, open editors, closing the library, closing its window, then opening
// the next one and calling continueAfterLibraryLoad. The saved location changes only after the old
// library has closed. Failures to open pass to switchAfterFailure, which tries other libraries and
// in the end asks the user.
const QString LocationCustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");

void showLocationAlert(const QString &message, const QString &informativeText)
{
    VLAlert{message, informativeText, {VLAppController::tr("OK")}}.runModal();
}

// Under the coordinator, so that other presenters of the library (a sync client among them) are told.
bool moveItemCoordinated(const QString &source, const QString &destination, VLError *error)
{
    // The move works on the URL the coordinator passes in, not on the source argument. The
    // destination is captured by reference, so the handler has to run before this function
    // returns, which the returned result depends on as well.
    VLFileCoordinator coordinator;
    return coordinator.coordinateWritingItemAtURL(
        QUrl::fromLocalFile(source), VLFileCoordinator::WritingNormally, error,
        [&destination](const QUrl &url, VLError *moveError) {
            return VLFileCopy::moveItemAtPath(url.toLocalFile(), destination, moveError);
        });
}

// The default location is expressed by the absence of the key, so readers must treat a missing
// value as defaultLibraryFilePath, as switchToLibrary does. The match is on the exact path text.
void storeLibraryLocation(const QString &package)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (package == VLLibraryManager::sharedManager().defaultLibraryFilePath())
        defaults.removeObjectForKey(LocationCustomLibraryLocationKey);
    else
        defaults.setObject(package, LocationCustomLibraryLocationKey);
}

} // namespace

bool VLAppController::canOpenDefaultLibrary() const
{
    return !VLLibraryManager::sharedManager().libraryIsInDefaultLocation();
}

bool VLAppController::canStoreLibraryInDefaultLocation() const
{
    return canOpenDefaultLibrary();
}

void VLAppController::createNewLibrary()
{
    VLOpenPanel::Request request;
    request.window = m_libraryController.get();
    request.forSaving = true;
    request.message = tr("Choose where to save the new library.");
    request.fileName = tr("Velmor Library");
    VLOpenPanel::chooseFile(request, [self = QPointer<VLAppController>(this)](const QString &folder) {
        if (!self || folder.isEmpty())
            return;
        // The chosen name becomes a folder with a package of the same name inside: choosing
        // "/data/Work" gives "/data/Work/Work.vllib". moveLibraryToURL names packages by the same
        // scheme outside the default folder.
        const QString package =
            QDir(folder).filePath(QFileInfo(folder).fileName() + QStringLiteral(".vllib"));
        VLFileCoordinator coordinator;
        VLError error;
        const bool created = coordinator.coordinateWritingItemAtURL(
            QUrl::fromLocalFile(package), VLFileCoordinator::WritingNormally, &error,
            [](const QUrl &url, VLError *createError) {
                return VLFileManager::createDirectoryAtPath(url.toLocalFile(), createError);
            });
        if (!created) {
            showLocationAlert(tr("Cannot create new library."), error.localizedDescription());
            return;
        }
        // The open library has not been touched up to here, so cancelling the panel or failing to
        // create the package leaves it in use. The switch then opens the new, still empty package.
        self->switchToLibraryAtURL(QUrl::fromLocalFile(package));
    });
}

void VLAppController::openDefaultLibrary()
{
    switchToLibraryAtURL(QUrl::fromLocalFile(VLLibraryManager::sharedManager().defaultLibraryFilePath()));
}

void VLAppController::openAnotherLibrary()
{
    const QString path = VLLibraryPicker::chooseLibrary(VLLibraryManager::sharedManager().libraryFolderPath(),
                                                        tr("Choose a library to open."));
    // Made absolute because the path is saved in the defaults and must mean the same library
    // whatever the working directory of a later launch.
    if (!path.isEmpty())
        switchToLibraryAtURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void VLAppController::moveLibrary()
{
    if (m_libraryController)
        m_libraryController->showWindow();
    VLOpenPanel::Request request;
    request.window = m_libraryController.get();
    request.forSaving = true;
    request.message = tr("Choose where to move the library folder:");
    request.prompt = tr("Move");
    // Suggests the present package name without its last suffix: "Work.vllib" gives "Work", and
    // "My.Work.vllib" gives "My.Work".
    request.fileName = QFileInfo(VLLibraryManager::sharedManager().libraryFilePath()).completeBaseName();
    VLOpenPanel::chooseFile(request, [self = QPointer<VLAppController>(this)](const QString &folder) {
        if (self && !folder.isEmpty())
            self->moveLibraryToURL(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
    });
}

void VLAppController::storeLibraryInDefaultLocation()
{
    if (m_libraryController)
        m_libraryController->showWindow();
    const VLAlert alert{
        tr("Are you sure you want to move the library to the default location?"),
        tr("If you are sharing the library with other computers, they will lose access to it."),
        {tr("Move"), tr("Cancel")}};
    alert.beginSheetModalForWindow(m_libraryController.get(), [self = QPointer<VLAppController>(this)](
                                                                  const VLAlert::Response &response) {
        // Buttons are numbered in the order of the list above, so 0 is "Move". The target is the
        // default folder rather than the package path, because moveLibraryToURL picks the package
        // name itself.
        if (self && response.button == 0)
            self->moveLibraryToURL(
                QUrl::fromLocalFile(VLLibraryManager::sharedManager().defaultLibraryFolderPath()));
    });
}

void VLAppController::showLibraryInFinder()
{
    VLWorkspace::revealFile(VLLibraryManager::sharedManager().libraryFilePath());
}

void VLAppController::rebuildLibrary()
{
    const VLAlert alert{
        tr("Are you sure you want to rebuild the library?"),
        tr("Rebuilding the library will remove all settings and recreate your library from the feed files."),
        {tr("Rebuild"), tr("Cancel")}};
    if (alert.runModal() != 0)
        return;
    // Must be set before the switch: the URL is that of the open library, and switchToLibrary
    // would otherwise return at once. openLibraryForSwitch uses the flag up, and every early exit
    // after the first check clears it.
    m_rebuildLibraryOnLoad = true;
    switchToLibraryAtURL(QUrl::fromLocalFile(VLLibraryManager::sharedManager().libraryFilePath()));
}

void VLAppController::switchToLibraryAtURL(const QUrl &url)
{
    switchToLibrary(url, SwitchAttempt::Chosen);
}

// Called again for each fallback, with attempt saying how far the chain has got. Until
// closeOpenLibrary succeeds, any return leaves the present library and its window as they were;
// after that, one of the fallbacks has to open something or the program quits.
void VLAppController::switchToLibrary(const QUrl &url, SwitchAttempt attempt)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    const QUrl current = QUrl::fromLocalFile(manager.libraryFilePath());
    // The loaded check matters to the fallbacks: after a failed open, the URL asked for may equal
    // the manager's current path and must still be tried. The URLs are compared as text.
    if (!m_rebuildLibraryOnLoad && manager.isLibraryLoaded() && url.toString() == current.toString())
        return;
    // A rebuild that does not get under way is not left pending for the next switch.
    if (!canCloseLibrary()) {
        m_rebuildLibraryOnLoad = false;
        return;
    }
    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    if (editors.hasOpenEditors()) {
        // Editors close asynchronously, so the switch stops here and starts again from the top
        // once they are gone, with the same url and attempt. If one stays open, the switch is
        // dropped along with a pending rebuild.
        editors.closeAllEditorsWithCompletionHandler(
            [self = QPointer<VLAppController>(this), url, attempt](bool allClosed) {
                if (!self)
                    return;
                if (allClosed)
                    self->switchToLibrary(url, attempt);
                else
                    self->m_rebuildLibraryOnLoad = false;
            });
        return;
    }

    VLError error;
    if (!closeOpenLibrary(&error)) {
        m_rebuildLibraryOnLoad = false;
        showLocationAlert(tr("Cannot close the library."), error.localizedDescription());
        return;
    }
    m_runScheduledJobs = true;
    // The window goes only after the library has closed; had closing failed, the user would still
    // need it.
    closeLibraryWindow();

    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Read before storeLibraryLocation overwrites it, since this is where a failed open goes back
    // to. With "/a/A.vllib" saved and "/b/B.vllib" chosen, previous is A and the saved value
    // becomes B; if B fails, the call for A sees B as its previous.
    const QString previous = defaults.objectForKey(LocationCustomLibraryLocationKey).isValid()
                                 ? defaults.stringForKey(LocationCustomLibraryLocationKey)
                                 : manager.defaultLibraryFilePath();
    storeLibraryLocation(url.toLocalFile());

    if (openLibraryForSwitch(url, &error)) {
        continueAfterLibraryLoad();
        return;
    }
    VLLog::log("Cannot open the library at %@: %@", url.toLocalFile(), error);
    showLocationAlert(tr("Cannot open the library."), error.localizedDescription());
    switchAfterFailure(QUrl::fromLocalFile(previous), attempt);
}

bool VLAppController::openLibraryForSwitch(const QUrl &url, VLError *error)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    // The flag is taken and cleared in one step, so a failed rebuild is not repeated by the
    // fallbacks, which then load normally.
    if (std::exchange(m_rebuildLibraryOnLoad, false)) {
        if (!manager.rebuildLibrary(error))
            return false;
        manager.startPresentingLibraryPackage();
        return true;
    }
    // An old single-file library is read where it lies and saved as the package beside it.
    const QFileInfo info(url.toLocalFile());
    const bool oldLibraryFile = info.isFile() && info.suffix() == QLatin1String("vllibrary");
    if (oldLibraryFile) {
        QString path = url.toLocalFile();
        QString copyToTrash;
        if (!upgradeSecondLayoutLibrary(&path, &copyToTrash))
            return false;
    }
    // The save runs only for an old library file, and only once its load has succeeded. Presenting
    // the package starts last, when the library is fully open.
    if (!loadLibraryPackage(url, error) || (oldLibraryFile && !manager.saveLibrary(error)))
        return false;
    manager.startPresentingLibraryPackage();
    return true;
}

void VLAppController::switchAfterFailure(const QUrl &previous, SwitchAttempt failed)
{
    const QUrl defaultLibrary =
        QUrl::fromLocalFile(VLLibraryManager::sharedManager().defaultLibraryFilePath());
    switch (failed) {
    case SwitchAttempt::Chosen:
        switchToLibrary(previous, SwitchAttempt::SwitchingBack);
        return;
    // Here previous is a location that has already failed, whether it comes from switchToLibrary
    // or from a failed move. If it is the default library, trying that again would be pointless
    // and the user is asked instead.
    case SwitchAttempt::SwitchingBack:
        // Going back failed too: the default library once, rather than back and forth for ever.
        if (previous != defaultLibrary) {
            switchToLibrary(defaultLibrary, SwitchAttempt::FallingBackToDefault);
            return;
        }
        break;
    case SwitchAttempt::FallingBackToDefault:
    case SwitchAttempt::AskingUser:
        break;
    }
    // Nothing could be opened: as at launch, the user chooses a library or quits.
    if (!showChooseLibraryAlert()) {
        // Set ahead of terminate, so that the choice is already recorded while the program ends.
        m_userChoseQuit = true;
        terminate();
        return;
    }
    // The user's choice is read back from the manager's library path. A failure with AskingUser
    // comes round to the question again, so this repeats until a library opens or the user quits.
    switchToLibrary(QUrl::fromLocalFile(VLLibraryManager::sharedManager().libraryFilePath()),
                    SwitchAttempt::AskingUser);
}

bool VLAppController::closeOpenLibrary(VLError *error)
{
    // What scripts changed goes into the feeds of the library it was made in.
    if (m_scriptingService)
        m_scriptingService->saveChangedFeeds();
    return VLLibraryManager::sharedManager().closeLibrary(error);
}

void VLAppController::closeLibraryWindow()
{
    // The files the program was started with went into the first library; the next one does not get them.
    m_openFilenames.clear();
    if (!m_libraryController)
        return;
    // Frame and sort order are read from the live window, so both are saved before the controller
    // is destroyed.
    m_libraryController->saveFrame();
    m_libraryController->libraryItemsController()->saveSortDescriptors();
    m_libraryController.reset();
}

// Everything that can refuse the move without side effects comes first. The old paths are copied
// before the library closes because the moves and each way back need them. The saved location
// changes only when package and feeds have both arrived, so an earlier failure can reopen the old
// place without touching the defaults.
void VLAppController::moveLibraryToURL(const QUrl &target)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    const QString targetPath = QDir::cleanPath(target.toLocalFile());
    const QString library = manager.libraryFilePath();
    const QString feeds = manager.feedsFolderPath();
    const QString packageName = targetPath == QDir::cleanPath(manager.defaultLibraryFolderPath())
                                    ? manager.defaultLibraryFilename()
                                    : QFileInfo(targetPath).fileName() + QStringLiteral(".vllib");
    // Moving to "/data/Work" gives "/data/Work/Work.vllib", with the feeds folder beside it under
    // its present name. The default folder uses the manager's own file name instead.
    const QString newLibrary = QDir(targetPath).filePath(packageName);
    const QString newFeeds = QDir(targetPath).filePath(QFileInfo(feeds).fileName());

    const auto exists = [](const QString &path) {
        // QFileInfo::exists follows links and is false for a dangling one, so links are tested
        // separately; such a name is taken too.
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    };
    if (exists(newLibrary) || exists(newFeeds)) {
        showLocationAlert(tr("Cannot move the library."), tr("A library already exists in that location."));
        return;
    }
    if (!canCloseLibrary())
        return;
    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    if (editors.hasOpenEditors()) {
        editors.closeAllEditorsWithCompletionHandler(
            [self = QPointer<VLAppController>(this), target](bool allClosed) {
                if (self && allClosed)
                    self->moveLibraryToURL(target);
            });
        return;
    }

    VLError error;
    if (!closeOpenLibrary(&error)) {
        showLocationAlert(tr("Cannot move the library because the library cannot be saved."),
                          error.localizedDescription());
        return;
    }
    VLLog::log("Moving the library from %@ to %@.", library, newLibrary);
    if (!VLFileManager::createDirectoryAtPath(targetPath, &error)) {
        showLocationAlert(
            tr("Cannot move the library, because a problem occurred creating the new library folder."),
            error.localizedDescription());
        reopenLibraryAfterFailedMove(QUrl::fromLocalFile(library));
        return;
    }
    closeLibraryWindow();

    if (!moveItemCoordinated(library, newLibrary, &error)) {
        showLocationAlert(tr("Cannot move the library file."), error.localizedDescription());
        reopenLibraryAfterFailedMove(QUrl::fromLocalFile(library));
        return;
    }
    if (!moveItemCoordinated(feeds, newFeeds, &error)) {
        // A separate error keeps the reason the feeds could not be moved for the alert, even if
        // moving the package back fails as well.
        VLError backError;
        if (!moveItemCoordinated(newLibrary, library, &backError))
            VLLog::log("Cannot move library file back after aborted move: %@", backError);
        showLocationAlert(tr("Cannot move the library file."), error.localizedDescription());
        reopenLibraryAfterFailedMove(QUrl::fromLocalFile(library));
        return;
    }
    storeLibraryLocation(newLibrary);

    if (!loadLibraryPackage(QUrl::fromLocalFile(newLibrary), &error)) {
        showLocationAlert(tr("Cannot open the moved library."), error.localizedDescription());
        // Moved back once; a library that cannot be opened there either is not carried back and forth.
        if (std::exchange(m_movingLibraryBack, false)) {
            switchAfterFailure(QUrl::fromLocalFile(newLibrary), SwitchAttempt::SwitchingBack);
            return;
        }
        m_movingLibraryBack = true;
        moveLibraryToURL(QUrl::fromLocalFile(QFileInfo(library).path()));
        m_movingLibraryBack = false;
        return;
    }
    manager.startPresentingLibraryPackage();
    continueAfterLibraryLoad();
}

void VLAppController::reopenLibraryAfterFailedMove(const QUrl &library)
{
    // After a failed folder creation the old window is still open and must go before
    // continueAfterLibraryLoad; after a failed move it is already closed and this does little.
    closeLibraryWindow();
    VLError error;
    if (!loadLibraryPackage(library, &error)) {
        VLLog::log("Cannot open the library again after a failed move: %@", error);
        switchAfterFailure(library, SwitchAttempt::SwitchingBack);
        return;
    }
    VLLibraryManager::sharedManager().startPresentingLibraryPackage();
    continueAfterLibraryLoad();
}
