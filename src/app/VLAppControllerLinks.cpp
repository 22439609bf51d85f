// The application controller's part that takes links and files handed to the program from outside.
#include "VLAppController.h"

#include "VLAddItemLink.h"
#include "VLAddItemLinkOpener.h"
#include "VLLibraryDocumentArgument.h"

#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLSidebarController.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "weblogs/VLTwitterConnection.h"

#include <QUrl>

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
    if (paths.size() == 1 && VLLibraryDocumentArgument::isLibraryDocument(paths.first())) {
        // Switching the open library while running is not offered; the document opens at the next start.
        VLLog::log("Not opening the library \"%@\" while another one is open.", paths.first());
        return;
    }
    if (m_libraryController)
        m_libraryController->importFiles(paths);
}
