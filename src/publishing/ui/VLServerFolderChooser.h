#pragma once

#include <QString>

#include <memory>

class QWidget;
class VLServer;
class VLServerBrowserController;

// Chooses a folder on a server for the publishing sheets: inside the site folder of a local-folder server
// through a directory chooser, on any other server through the server browser (folders only, folder creation
// allowed, kept inside the site folder). The browser is made on first use and kept.
class VLServerFolderChooser
{
public:
    explicit VLServerFolderChooser(QWidget *window) : m_window(window) {}

    // The folder chosen below the server's site folder; null when nothing was chosen.
    QString chooseFolder(const std::shared_ptr<VLServer> &server, const QString &currentFolder);

private:
    QWidget *m_window;
    VLServerBrowserController *m_serverBrowser = nullptr;
};
