// The application controller's part that takes links and files handed to the program from outside.
#include "VLAppController.h"

#include "VLAddItemLink.h"
#include "VLAddItemLinkOpener.h"
#include "VLLibraryDocumentArgument.h"

#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLConflictResolution.h"
#include "model/ui/VLResolveConflictPanel.h"
#include "platform/VLAlert.h"
#include "platform/VLFileVersionConflicts.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "weblogs/VLTwitterConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Routes links and files according to whether the launch has finished. Before m_launched is set
// they are only stored, a later call replacing what an earlier one left; afterwards links go out
// by scheme, a single library document leads to a library switch, and other files are imported
// through the library window. openPendingLinkAfterLaunch feeds the stored link back through
// openURL, so it must run once m_launched is true, or the link would just be stored again.
void VLAppController::openURL(const QString &rawLink)
{
    if (!m_launched) {
        m_appLinkToOpen = rawLink;
        return;
    }
    const QString scheme = VLAddItemLink::schemeOfLink(rawLink);
    if (scheme == QLatin1String("x-velmor-tw")) {
        VLLog::log("Opening Twitter authorization URL.");
        VLNotificationCenter::defaultCenter().postNotification(VLTwitterAuthorizationCallbackReceivedNotification,
                                                               this, {{QStringLiteral("URL"), QUrl(rawLink)}});
    } else if (scheme == QLatin1String("x-velmor")) {
        openAddItemLink(rawLink);
    }
}

void VLAppController::openAddItemLink(const QString &rawLink)
{
    VLAddItemLink link;
    if (!VLAddItemLink::parse(rawLink, &link))
        return;
    // The feed passed along is null when there is no window or sidebar, or nothing is selected.
    VLAddItemLinkOpener::openLink(link, m_libraryController && m_libraryController->sidebarController()
                                            ? m_libraryController->sidebarController()->selectedFeed()
                                            : nullptr);
}

void VLAppController::openPendingLinkAfterLaunch()
{
    const QString link = std::exchange(m_appLinkToOpen, QString());
    if (!link.isEmpty())
        openURL(link);
}

void VLAppController::openFiles(const QStringList &paths)
{
    if (!m_launched) {
        m_openFilenames = paths;
        return;
    }
    // A library document is opened only when it comes alone; in a longer list it goes to the
    // import with the rest.
    if (paths.size() == 1 && VLLibraryDocumentArgument::isLibraryDocument(paths.first())) {
        openLibraryDocument(QFileInfo(paths.first()).absoluteFilePath());
        return;
    }
    if (m_libraryController)
        m_libraryController->importFiles(paths);
}

void VLAppController::openLibraryDocument(const QString &path)
{
    // Any program can hand over a file: the user decides whether the open library is closed for it.
    const VLAlert alert{tr("Open the library at \"%1\"?").arg(path),
                        tr("The library that is open now is closed first."),
                        {tr("Open"), tr("Cancel")}};
    if (alert.runModal() != 0)
        return;
    // Copies of the library data that a sync tool left are settled first, as at launch.
    const QUrl dataFileURL = QUrl::fromLocalFile(QDir(path).filePath(QStringLiteral("Library.vllibdata")));
    // The panel appears only if there are conflicts, and any answer other than Kept stops here.
    // Asking before the switch means the open library has not been closed yet.
    if (VLFileVersionConflicts::hasUnresolvedConflictVersions(dataFileURL) &&
        VLResolveConflictPanel::sharedPanel().showConflictPanelForURL(dataFileURL) !=
            VLConflictResolution::Kept)
        return;
    switchToLibraryAtURL(QUrl::fromLocalFile(path));
}
