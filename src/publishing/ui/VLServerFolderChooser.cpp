/*
 * Picks a chooser by the server's protocol and passes on its answer. No server, or a browser panel
 * that was not confirmed, gives a null string.
 */
#include "VLServerFolderChooser.h"

#include "VLSiteFolderChooser.h"

#include "servers/VLServer.h"
#include "servers/ui/VLServerBrowserController.h"

QString VLServerFolderChooser::chooseFolder(const std::shared_ptr<VLServer> &server, const QString &currentFolder)
{
    if (!server)
        return {};
    if (server->protocol() == VLServerProtocolFileExport)
        return VLSiteFolderChooser::chooseFolder(m_window, server->path(), currentFolder);
    if (!m_serverBrowser) {
        // These settings are made once and hold for later calls, so only the server and the
        // current folder change from one showing to the next.
        m_serverBrowser = new VLServerBrowserController(m_window);
        m_serverBrowser->setCanChooseFiles(false);
        m_serverBrowser->setCanChooseFolders(true);
        m_serverBrowser->setCanCreateFolders(true);
        m_serverBrowser->setCanBrowseBelowServerPath(false);
    }
    if (!m_serverBrowser->showBrowserPanelForServer(server, currentFolder))
        return {};
    return m_serverBrowser->selectedPath();
}
