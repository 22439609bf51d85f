/*
 * Turns a folder picked by the user into a path relative to the site folder. The site folder is
 * checked first, then a request goes to the installed presenter or, without one, to the file
 * dialog, and the absolute path that comes back is checked again. The presenter is shared by all
 * callers in the process.
 */
#include "VLSiteFolderChooser.h"

#include "platform/VLAlert.h"
#include "publishing/VLSiteFolder.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString siteFolderChooserText(const char *text)
{
    // Free functions have no tr(), so the translation context is named here.
    return QCoreApplication::translate("VLSiteFolderChooser", text);
}

VLAlert outsideSiteFolderAlert(const QString &siteFolder)
{
    return VLAlert(siteFolderChooserText("You cannot choose a folder that is not a subfolder of the web site folder."),
                   siteFolderChooserText("The web site is currently served from %1. You cannot choose a folder that "
                                         "is not a subfolder of this folder.")
                       .arg(siteFolder));
}

QString chooseWithFileDialog(const VLSiteFolderChooser::Request &request)
{
    QFileDialog dialog(request.window);
    // Qt's own dialog is needed for the handler below: a native one need not report each folder
    // entered or let itself be moved back.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(request.startFolder);
    // Each step out of the site folder is refused at once and leads back to where the chooser started.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog, &request](const QString &folder) {
        if (VLSiteFolder::contains(request.siteFolder, folder))
            return;
        outsideSiteFolderAlert(request.siteFolder).runModal();
        dialog.setDirectory(request.startFolder);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

VLSiteFolderChooser::Presenter &siteFolderPresenter()
{
    // Created on first use and empty until setPresenter() fills it; empty means the file dialog.
    static VLSiteFolderChooser::Presenter presenter;
    return presenter;
}

} // namespace

namespace VLSiteFolderChooser {

QString chooseFolder(QWidget *window, const QString &siteFolder, const QString &currentFolder)
{
    if (siteFolder.isEmpty() || !QFileInfo(siteFolder).isDir()) {
        VLAlert(siteFolderChooserText("Cannot browse the server path because the site folder does not exist."),
                siteFolderChooserText("The site folder at \"%1\" cannot be found. Choose a site folder and try again.")
                    .arg(siteFolder))
            .runModal();
        return {};
    }
    const Request request{window, siteFolder, VLSiteFolder::startFolder(siteFolder, currentFolder)};
    const QString chosen = siteFolderPresenter() ? siteFolderPresenter()(request) : chooseWithFileDialog(request);
    // A cancel leaves here, before the check below could take the empty path for one outside the
    // site folder and show an alert.
    if (chosen.isEmpty())
        return {};
    // A path typed into the chooser is checked as well as every folder it stepped into.
    const QString relative = VLSiteFolder::relativePath(siteFolder, chosen);
    // Tests for null, not empty: with the site folder /srv/site, choosing /srv/site itself gives
    // "", a valid answer, while /srv/other gives null and the alert.
    if (relative.isNull())
        outsideSiteFolderAlert(siteFolder).runModal();
    return relative;
}

Presenter setPresenter(Presenter presenter)
{
    // Handing back the former presenter lets the caller put it back later.
    return std::exchange(siteFolderPresenter(), std::move(presenter));
}

} // namespace VLSiteFolderChooser
