// Loading the library package, making its folders, and rebuilding it from the feed files on disk.

#include "VLLibraryManager.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "platform/VLAlert.h"
#include "platform/VLApplication.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUnfinishedWriteCleanup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// These free functions have no class context of their own, so the lookup names "VLLibraryManager"
// explicitly. A translation filed under another context is not found, and the text then comes back
// as passed.
QString libraryManagerLoadingTr(const char *text)
{
    return QCoreApplication::translate("VLLibraryManager", text);
}

// Sets the created flag only when it makes the folder itself and never resets it. One flag can
// therefore run through several calls and ends up true if at least one folder was new. A null flag
// is accepted.
bool createFolder(const QString &path, bool *created, VLError *error)
{
    if (VLFileManager::isDirectoryAtPath(path))
        return true;
    if (!VLFileManager::createDirectoryAtPath(path, error))
        return false;
    if (created)
        *created = true;
    return true;
}

} // namespace

// Prepares the folders from the outside in: the folder around the package, the feeds folder beside
// it, then the package through checkLibraryFilePackage(). The created flag starts at false here
// and tells loadLibrary() whether the library has to be written out in full. On failure the flag
// may already be true, since folders made before the failing one stay in place.
bool VLLibraryManager::checkLibraryFolder(bool *created, VLError *error)
{
    if (created)
        *created = false;
    VLError folderError;
    bool ok = createFolder(libraryFolderPath(), created, &folderError);
    if (!ok)
        VLLog::log("Cannot create library folder: %@", folderError);
    // The Feeds folder does not count as created: it holds the feed files, not library data.
    if (ok && !VLFileManager::createDirectoryAtPath(feedsFolderPath(), &folderError))
        ok = false;
    if (!ok) {
        VLError::set(error, folderError);
        return false;
    }
    VLError packageError;
    if (!checkLibraryFilePackage(created, &packageError)) {
        VLLog::log("Cannot create library file: %@", packageError);
        VLError::set(error, packageError);
        return false;
    }
    return true;
}

// The package itself comes before the two folders inside it. The first failure ends the loop with
// its error set, and the created flag is only ever raised here, so the caller must have set it to
// false beforehand.
bool VLLibraryManager::checkLibraryFilePackage(bool *created, VLError *error)
{
    for (const QString &path : {libraryFilePath(), devicesFolderPath(), feedDataFolderPath()}) {
        if (!createFolder(path, created, error))
            return false;
    }
    return true;
}

// Readies the folders, reads the package or an archived file under coordination, then goes on to
// finishLoading() or recoverFromFailedLoad(). The loaded flag is false throughout, so the
// presenter callbacks drop outside changes until a complete library is in place.
bool VLLibraryManager::loadLibrary(const QUrl &url, VLError *error)
{
    m_libraryLoaded = false;
    bool created = false;
    if (!checkLibraryFolder(&created, error))
        return false;
    // Leftovers of interrupted writes are cleared after the folders are known to exist and before
    // anything in them is read.
    for (const QString &folder : {libraryFilePath(), feedsFolderPath()})
        VLUnfinishedWriteCleanup::removeLeftoversInTree(folder);

    // When the URL is the current package, checkLibraryFolder() has just made it, so a first start
    // does not end here: it reads an empty package and is saved by finishLoading(). This branch
    // serves a URL that lies elsewhere and has nothing at it.
    if (!QFileInfo::exists(url.toLocalFile())) {
        setLibrary(VLLibraryObject::create<VLLibrary>());
        m_libraryLoaded = true;
        return saveFullLibrary(error);
    }

    // The ending alone picks the reader. "Velmor Library.vllibrary" is one archived file, while
    // "Velmor Library.vllib" is a folder holding Library.vllibdata. The comparison is
    // case-sensitive.
    const bool archived = url.toLocalFile().endsWith(QLatin1String(".vllibrary"));
    VLError loadError;
    VLFileCoordinator coordinator;
    // The read error is kept apart from the caller's, because recoverFromFailedLoad() chooses its
    // course by domain and code and may still succeed.
    const bool loaded = coordinator.coordinateReadingItemAtURL(
        url, &loadError, [this, archived](const QUrl &packageURL, VLError *readError) {
            return archived ? loadArchivedLibrary(packageURL, readError)
                            : readLibraryPackage(packageURL, readError);
        });
    if (loaded)
        return finishLoading(created, error);
    // An old library is only read: nothing is rebuilt in its place.
    if (archived) {
        VLError::set(error, loadError);
        return false;
    }
    return recoverFromFailedLoad(url, loadError, error);
}

// Puts a fresh library in place before reading, so values of an earlier one cannot mix with the
// file's. Without a data file the library stays empty and the read counts as a success, which is
// why a package with only its folders does not lead to the rebuild alert.
bool VLLibraryManager::readLibraryPackage(const QUrl &url, VLError *error)
{
    setLibrary(VLLibraryObject::create<VLLibrary>());
    const QString dataFile = QDir(url.toLocalFile()).filePath(QStringLiteral("Library.vllibdata"));
    if (!QFileInfo::exists(dataFile))
        return true; // a new package
    return m_library->readFromURL(QUrl::fromLocalFile(dataFile), error);
}

// Decodes the whole file first and replaces the current library only on success, so a failed
// attempt leaves the manager's library as it was. Except for a declined upgrade, failures go
// through the unreadable helper, which logs the exact reason and gives the user a general message.
bool VLLibraryManager::loadArchivedLibrary(const QUrl &url, VLError *error)
{
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    const auto unreadable = [&](const QString &reason) {
        VLLog::log("Cannot read archived library %@: %@", path, reason);
        VLError archiveError = VLError::withDescription(
            VLLibraryManagerErrorDomain, ArchivedLibraryUnreadableError,
            libraryManagerLoadingTr("The library couldn't be opened."),
            libraryManagerLoadingTr("The library \"%1\" is damaged or is no Velmor library.").arg(name));
        VLError::set(error, archiveError);
        return false;
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    // The size is checked before readAll(), which would otherwise take a file of any size into
    // memory.
    if (file.size() > VLPropertyList::MaximumFileSize)
        return unreadable(QStringLiteral("The file is larger than a library can be."));
    const QByteArray data = file.readAll();

    VLError decodeError;
    std::shared_ptr<VLLibrary> library = VLLibrary::libraryWithArchiveData(data, &decodeError);
    if (!library) {
        // A declined upgrade is the user's choice, not damage. Its error is passed on unchanged,
        // so the caller can tell the two apart and no message about a damaged library appears.
        if (decodeError.domain() == VLLibraryErrorDomain &&
            decodeError.code() == VLLibrary::UpgradeDeclinedError) {
            VLError::set(error, decodeError);
            return false;
        }
        return unreadable(decodeError.toString());
    }
    setLibrary(std::move(library));
    return true;
}

// Completes a successful read: repeated devices are dropped, this computer is made sure to be
// listed, and the library is saved if its folders were new. The loaded flag is set first, before
// the changes and saves that follow.
bool VLLibraryManager::finishLoading(bool createdFolders, VLError *error)
{
    m_libraryLoaded = true;

    // A computer listed twice shares one record file: drop the repeat here and delete nothing, since the
    // file may be this computer's own.
    QSet<QString> seen;
    // The list is copied, because removeDevice() changes the library's own list while the loop
    // runs. With identifiers A, B, A the first A is kept and the third entry is removed.
    const auto devices = m_library->devices();
    for (const auto &device : devices) {
        if (seen.contains(device->deviceIdentifier()))
            m_library->removeDevice(device);
        seen.insert(device->deviceIdentifier());
    }

    const auto current = VLLibraryDevice::currentDevice();
    // A record already listed for this computer is preferred to the freshly made one, so what the
    // library holds about it is kept. Only a computer the library does not know yet is added.
    auto device = m_library->deviceWithIdentifier(current->deviceIdentifier());
    if (!device) {
        m_library->addDevice(current);
        device = current;
    }
    libraryDataDidChange(device.get());

    // New folders mean that parts of the package are not on disk yet, so the library is written
    // whole. A failure here fails the load, whereas the feed list below only logs its errors.
    if (createdFolders && !saveFullLibrary(error))
        return false;
    saveSharedLibraryInfo();
    return true;
}

// Separates two cases. A library from a newer version can be opened read-only if the user agrees;
// every other failure offers a rebuild from the feed files. Choosing to quit returns false after
// terminate(), so the caller must not go on with a library.
bool VLLibraryManager::recoverFromFailedLoad(const QUrl &url, const VLError &loadError, VLError *error)
{
    if (loadError.domain() == VLLibraryErrorDomain &&
        loadError.code() == VLLibrary::NewerLibraryVersionError) {
        const VLAlert alert{
            libraryManagerLoadingTr("Velmor's library was saved with a newer version of Velmor."),
            libraryManagerLoadingTr(
                "Velmor's library was saved with a newer version of Velmor. This could mean that "
                "Velmor will be unable to load this library. Do you wish to continue?"),
            {libraryManagerLoadingTr("Quit"), libraryManagerLoadingTr("Continue")}};
        // The result is the button's index in the list above: 0 is Quit and 1 is Continue.
        // Whatever is not Continue ends the application.
        if (alert.runModal() != 1) {
            VLApplication::terminate();
            return false;
        }
        // Go on with what this version understands, but never write the newer data back in the older form.
        setReadOnly(true);
        // The second attempt starts from a new object, as the first may have been left incomplete.
        // The file is read directly and not through readLibraryPackage(), which would create yet
        // another library without the acceptance flag.
        setLibrary(VLLibraryObject::create<VLLibrary>());
        m_library->setAcceptsNewerLibraryVersion(true);
        const QString dataFile = QDir(url.toLocalFile()).filePath(QStringLiteral("Library.vllibdata"));
        if (!m_library->readFromURL(QUrl::fromLocalFile(dataFile), error))
            return false;
        // No folders are reported as created, so finishLoading() does not start a full save of a
        // library that was just made read-only.
        return finishLoading(false, error);
    }

    VLLog::log("Error opening library: %@",
               loadError.isNull() ? QStringLiteral("No library file.") : loadError.toString());
    const VLAlert alert{
        libraryManagerLoadingTr("Velmor couldn't open its library file."),
        libraryManagerLoadingTr(
            "The file located at \"%1\" is either corrupt or not a valid library file. Velmor will "
            "attempt to rebuild its library, although some information will be lost.")
            .arg(libraryFilePath()),
        {libraryManagerLoadingTr("Rebuild"), libraryManagerLoadingTr("Quit")}};
    // The buttons stand the other way round here: index 0 is Rebuild, and any other answer quits
    // and hands back the original load error.
    if (alert.runModal() == 0)
        return rebuildLibrary(error);
    VLApplication::terminate();
    VLError::set(error, loadError);
    return false;
}

// Builds a new library from the folder tree of feed files. The order matters: the old data file is
// moved aside before the new one is saved, and the old records go before new feeds are added. The
// loaded flag stays false until the tree is complete, so outside changes are not taken into a
// half-built library.
bool VLLibraryManager::rebuildLibrary(VLError *error)
{
    m_libraryLoaded = false;
    setLibrary(VLLibraryObject::create<VLLibrary>());

    // The unreadable data file goes to the Trash rather than under the new one, so nothing is lost for good.
    const QString dataFile = libraryDataFilePath();
    if (QFileInfo::exists(dataFile) && !QFile::moveToTrash(dataFile)) {
        const QString kept = dataFile + QStringLiteral(" (unreadable)");
        // QFile::rename() does not overwrite, so a copy kept by an earlier rebuild has to go
        // first. Only the latest unreadable file is kept under this name.
        QFile::remove(kept);
        QFile::rename(dataFile, kept);
    }

    if (!m_library->saveInLibrary(error))
        return false;
    // Reading the file straight back proves that it can be loaded and records its modification
    // time in the library object.
    if (!m_library->readFromURL(m_library->libraryFileURL(), error))
        return false;

    // The feeds' old records go with the old library; the folder itself is needed again for the new ones.
    QFile::moveToTrash(feedDataFolderPath());
    // The flag is only needed for the call; its value is not used, since a full save follows in
    // any case.
    bool created = false;
    if (!checkLibraryFilePackage(&created, error))
        return false;
    // What the rebuild adds is the library's starting point, not a change the user could undo.
    {
        const VLUndoRegistrationPause pause(undoManager());
        rebuildFolder(m_library->rootFolder().get());
    }
    // One time is taken for the whole loop, so all rebuilt feeds carry exactly the same reload
    // date.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto &feed : m_library->rootFolder()->allFeeds())
        feed->feedAttributes()->setLastReloaded(now);
    m_libraryLoaded = true;
    // The new feeds have no folders in the library yet: everything is written whole, each feed's records
    // with its folder, rather than record by record into folders that do not exist.
    return saveFullLibrary(error);
}

// Mirrors one directory into the given folder and calls itself for each subdirectory. The folder
// must already be attached and named, because absoluteFilename() decides which directory is
// listed. Entries come sorted by name. A directory that is missing or cannot be read yields no
// entries, and the folder stays empty.
void VLLibraryManager::rebuildFolder(VLFolder *folder)
{
    const QDir directory(folder->absoluteFilename());
    const QFileInfoList entries = directory.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link to a directory is not descended into, so a link pointing back up the tree cannot
        // make the recursion endless. It takes the other branch, where its target fails the
        // isFile() test and is skipped.
        if (entry.isDir() && !entry.isSymLink()) {
            auto subfolder = VLLibraryObject::create<VLFolder>();
            folder->addFolder(subfolder);
            subfolder->setName(entry.fileName());
            rebuildFolder(subfolder.get());
        } else if (!entry.fileName().startsWith(QLatin1Char('.')) &&
                   // A copy that an interrupted save left beside a feed file is no second feed.
                   !VLUnfinishedWriteCleanup::isLeftoverCopy(directory.path(), entry.fileName())) {
            QUrl url = QUrl::fromLocalFile(entry.filePath());
            if (entry.isSymLink())
                url = VLFileManager::originalURLForAliasAtURL(url, nullptr);
            if (url.isEmpty() || !QFileInfo(url.toLocalFile()).isFile())
                continue;
            auto feed = VLLibraryObject::create<VLFeed>();
            // The feed keeps the name of the entry in this folder, even for an alias whose target
            // is called something else.
            feed->setFilename(entry.fileName());
            folder->addFeed(feed);
            // Load errors are not collected: a feed whose file cannot be read stays in the
            // library, and the rebuild goes on with the next entry.
            feed->loadData(nullptr);
        }
    }
}
