#include "VLAppController.h"

#include "VLFileCopy.h"
#include "VLLibraryPicker.h"

#include "model/VLConflictResolution.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/ui/VLResolveConflictPanel.h"
#include "platform/VLAlert.h"
#include "platform/VLFileVersionConflicts.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString LoadingCustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");
const QString LibraryFileName = QStringLiteral("Velmor Library.vllibrary");
const QString FeedsFolderName = QStringLiteral("Feeds");

QString inFolder(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

bool sameFile(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

bool VLAppController::loadLibrary()
{
    QString path = m_libraryManager->libraryFilePath();
    bool upgrade = false;
    QString copyToTrash;
    const QFileInfo pathInfo(path);
    if (pathInfo.exists()) {
        upgrade = pathInfo.suffix() == QLatin1String("vllibrary");
    } else if (QFileInfo::exists(m_secondLayoutLocator(nullptr))) {
        upgrade = true;
    } else if (QFileInfo::exists(m_libraryManager->version1LibraryFolderPath())) {
        if (!copyFirstLayoutLibrary(&path))
            return false;
    }
    if (upgrade && !upgradeSecondLayoutLibrary(&path, &copyToTrash))
        return false;

    const QUrl url = QUrl::fromLocalFile(path);
    // Copies of the library data that a sync tool left are shown first: the user keeps what they want.
    const QUrl dataFileURL = QUrl::fromLocalFile(QDir(path).filePath(QStringLiteral("Library.vllibdata")));
    if (VLFileVersionConflicts::hasUnresolvedConflictVersions(dataFileURL) &&
        VLResolveConflictPanel::sharedPanel().showConflictPanelForURL(dataFileURL) !=
            VLConflictResolution::Kept) {
        m_userChoseQuit = true;
        return false;
    }

    VLError error;
    if (!loadLibraryPackage(url, &error))
        return failLoad(error);

    if (upgrade) {
        if (!m_libraryManager->saveLibrary(&error)) {
            VLLog::log("Error saving upgraded library: %@", error);
            VLAlert{
                tr("An error occurred upgrading the library."), error.localizedDescription(), {tr("Quit")}}
                .runModal();
            return false;
        }
        // The old file stays where it was; only a copy made for the upgrade goes, and only a whole one.
        if (!copyToTrash.isEmpty() && !QFile::moveToTrash(copyToTrash))
            VLLog::log("Cannot move the upgraded library copy %@ to the Trash.", copyToTrash);
    }
    m_libraryManager->startPresentingLibraryPackage();
    return true;
}

bool VLAppController::loadLibraryPackage(const QUrl &url, VLError *error)
{
    // The manager makes the package before it reads the library; after a failed load that empty package
    // would be taken for the library at the next start and hide the one that failed to load.
    const QString package = m_libraryManager->libraryFilePath();
    const bool packageExisted = QFileInfo::exists(package);
    if (m_libraryManager->loadLibrary(url, error))
        return true;
    if (!packageExisted)
        QDir(package).removeRecursively();
    return false;
}

bool VLAppController::copyFirstLayoutLibrary(QString *path)
{
    const QString oldFolder = m_libraryManager->version1LibraryFolderPath();
    const QString defaultFolder = m_libraryManager->defaultLibraryFolderPath();
    const QString targetFile = inFolder(defaultFolder, LibraryFileName);
    // A folder that cannot be made shows up as the copy's own error.
    QDir().mkpath(defaultFolder);

    VLError error;
    if (VLFileCopy::copyItemAtPath(inFolder(oldFolder, FeedsFolderName),
                                   inFolder(defaultFolder, FeedsFolderName), &error) &&
        VLFileCopy::copyItemAtPath(inFolder(oldFolder, QStringLiteral("Velmor Library")), targetFile,
                                   &error)) {
        *path = targetFile;
        return true;
    }
    if (!failUpgrade(tr("An error occurred while trying to upgrade the library."),
                     error.localizedDescription()))
        return false;
    // Going on without the copy must not make an empty library where the old one should have arrived: it
    // would be taken for the library from then on and hide the old one for good. The old file cannot be
    // read where it lies, so the launch ends as for a library that cannot be opened.
    return failLoad(error);
}

bool VLAppController::upgradeSecondLayoutLibrary(QString *path, QString *copyToTrash)
{
    bool copyToDefaultFolder = true;
    // A library file the user opened is upgraded where it lies, beside itself.
    const bool openedFile = QFileInfo(*path).isFile();
    const QString oldFile = openedFile ? *path : m_secondLayoutLocator(&copyToDefaultFolder);
    const QString defaultFolder = m_libraryManager->defaultLibraryFolderPath();
    const QString defaultFeeds = inFolder(defaultFolder, FeedsFolderName);
    QDir().mkpath(defaultFolder);

    *path = oldFile;
    if (!openedFile && copyToDefaultFolder && !QFileInfo::exists(defaultFeeds)) {
        const QString copy = inFolder(defaultFolder, LibraryFileName);
        VLError error;
        if (VLFileCopy::copyItemAtPath(inFolder(QFileInfo(oldFile).path(), FeedsFolderName), defaultFeeds,
                                       &error) &&
            VLFileCopy::copyItemAtPath(oldFile, copy, &error)) {
            *path = copy;
            *copyToTrash = copy;
        } else if (!failUpgrade(tr("An error occurred while trying to upgrade the library."),
                                error.localizedDescription())) {
            return false;
        }
        // "Continue" after a failed copy goes on with the old file where it lies.
    }

    // The package the upgrade writes lies beside the file it comes from.
    QString package = *path;
    package.replace(package.size() - QStringLiteral("vllibrary").size(), QStringLiteral("vllibrary").size(),
                    QStringLiteral("vllib"));
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (sameFile(package, m_libraryManager->defaultLibraryFilePath()))
        defaults.removeObjectForKey(LoadingCustomLibraryLocationKey);
    else
        defaults.setObject(package, LoadingCustomLibraryLocationKey);
    return true;
}

bool VLAppController::failUpgrade(const QString &message, const QString &informativeText)
{
    const int answer = VLAlert{message, informativeText, {tr("Quit"), tr("Continue")}}.runModal();
    if (answer == 1)
        return true;
    m_userChoseQuit = true;
    return false;
}

bool VLAppController::failLoad(const VLError &error)
{
    // The user already chose Quit at the library's own alert.
    if (error.domain() == VLLibraryErrorDomain && error.code() == VLLibrary::UpgradeDeclinedError) {
        m_userChoseQuit = true;
        return false;
    }
    VLAlert{tr("An error occurred opening the library."), error.localizedDescription(), {tr("Quit")}}
        .runModal();
    return false;
}

bool VLAppController::showChooseLibraryAlert()
{
    const VLAlert alert{
        tr("Choose Velmor Library"),
        tr("Velmor needs a library to continue. You can choose an existing library or open the default."),
        {tr("Choose Library…"), tr("Open Default"), tr("Quit")}};
    switch (alert.runModal()) {
    case 0:
        chooseExistingLibrary();
        return true;
    case 1:
        VLUserDefaults::standardUserDefaults().removeObjectForKey(LoadingCustomLibraryLocationKey);
        return true;
    default:
        return false;
    }
}

void VLAppController::chooseExistingLibrary()
{
    const QString path =
        VLLibraryPicker::chooseLibrary(QFileInfo(VLLibraryManager::sharedManager().libraryFilePath()).path());
    if (!path.isEmpty())
        VLUserDefaults::standardUserDefaults().setObject(QFileInfo(path).absoluteFilePath(),
                                                         LoadingCustomLibraryLocationKey);
}
