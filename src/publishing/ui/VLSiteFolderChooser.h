#pragma once

#include <QString>

#include <functional>

class QWidget;

// Chooses a folder inside a local-folder server's site folder: a directory chooser that will not leave the
// site folder (stepping out of it is refused with an alert and leads back), answering the folder below the
// site folder. Tests script the chooser.
namespace VLSiteFolderChooser {

struct Request
{
    QWidget *window = nullptr;
    QString siteFolder;
    // Where the chooser opens: the current folder below the site folder when it exists, else the site folder.
    QString startFolder;
};

// The chosen folder relative to the site folder ("" for the site folder itself); null when cancelled, when
// the site folder does not exist (after saying so) or when the choice lies outside it (after saying so).
QString chooseFolder(QWidget *window, const QString &siteFolder, const QString &currentFolder);

// Who shows the chooser: answers the absolute path chosen, or an empty one when the user cancelled. A file
// dialog unless a script is installed; answers the presenter installed before.
using Presenter = std::function<QString(const Request &request)>;
Presenter setPresenter(Presenter presenter);

} // namespace VLSiteFolderChooser
