// VLLibrary: adding feed files, links to them and feed documents to a folder of the library.

#include "VLLibrary.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibraryImportDelegate.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringFileNames.h"
#include "platform/VLFilePath.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUniformType.h"
#include "platform/VLXML.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString fileImportTr(const char *text)
{
    return QCoreApplication::translate("VLLibrary", text);
}

// The whole file, which must be a regular file the feed reader would take (a FIFO would block, a
// directory or a huge file has no feed to give).
bool readFeedFileData(const QString &path, QByteArray *data, VLError *error)
{
    const QString description = fileImportTr("The file “%1” couldn't be opened.").arg(QFileInfo(path).fileName());
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        VLError::set(error, VLError::fromErrno(errno, description));
        return false;
    }
    QFile file;
    struct stat status {};
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular || status.st_size > VLXMLDocument::MaximumDataSize ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (!file.isOpen())
            ::close(descriptor);
        VLError::set(error, regular ? VLError::fromErrno(EFBIG, description)
                                    : VLError::fromErrno(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, description));
        return false;
    }
    *data = file.read(VLXMLDocument::MaximumDataSize + 1);
    if (file.error() != QFileDevice::NoError || data->size() > VLXMLDocument::MaximumDataSize) {
        VLError::set(error, VLError::withDescription(VLErrorDomain::Cocoa, 256, description, file.errorString()));
        return false;
    }
    return true;
}

// Whether the path, with every link resolved, is the folder or lies below it; components are compared,
// so "Velmor Library.vllib 2" is not inside "Velmor Library.vllib".
bool isPathInsideFolder(const QString &path, const QString &folder)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
        return false;
    const std::string pathBytes = VLFilePath::ofURL(QUrl::fromLocalFile(canonicalPath));
    const std::string folderBytes = VLFilePath::ofURL(QUrl::fromLocalFile(canonicalFolder));
    return pathBytes == folderBytes || VLFilePath::isBelow(pathBytes, folderBytes);
}

} // namespace

QList<std::shared_ptr<VLFeed>> VLLibrary::addURLs(const QList<QUrl> &urls, bool asLinks,
                                                  const std::shared_ptr<VLFolder> &folder,
                                                  VLLibraryImportDelegate *delegate)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    QList<std::shared_ptr<VLFeed>> feeds;
    setIsBeingUpdated(true);
    for (qsizetype index = 0; index < urls.size(); ++index) {
        const QUrl &url = urls.at(index);
        const QString path = url.toLocalFile();
        VLError error;
        std::shared_ptr<VLFeed> feed;
        if (VLUniformType::fileConformsToType(path, VLUniformType::FeedDocument)) {
            if (isPathInsideFolder(path, manager.libraryFilePath())) {
                VLLog::log("Skipping file already in library: %@", url);
                continue;
            }
            feed = VLFeed::importSelfContainedFeedFromURL(url, folder, &error);
        } else {
            feed = addFeedFile(url, asLinks, *folder, &error);
        }
        if (feed) {
            feeds.append(feed);
            continue;
        }
        // A list that names a file twice reports it by its first place.
        const bool moreComing = urls.indexOf(url) + 1 < urls.size();
        if (!delegate || !delegate->libraryEncounteredError(error, path, moreComing))
            break;
    }
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
    setIsBeingUpdated(false);
    dataDidChange();
    return feeds;
}

std::shared_ptr<VLFeed> VLLibrary::addFeedFile(const QUrl &url, bool asLinks, VLFolder &folder, VLError *error)
{
    const QString source = url.toLocalFile();
    const QString directory = folder.absoluteFilename();
    const QString name = VLString::makeFilenameUniqueInDirectory(url.fileName(), directory);
    const QString destination = directory + u'/' + name;

    QByteArray data;
    if (!readFeedFileData(source, &data, error)) {
        VLLog::log("Error getting data for feed: %@", error ? *error : VLError());
        return nullptr;
    }
    const std::shared_ptr<VLFeed> feed = VLFeed::initWithData(data, error);
    if (!feed) {
        VLLog::log("Error creating feed: %@", error ? *error : VLError());
        return nullptr;
    }
    if (asLinks) {
        // The link names the file by its canonical absolute path, so it keeps working wherever the
        // library moves.
        const QString target = QFileInfo(source).canonicalFilePath();
        if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(destination).constData()) != 0) {
            VLError::set(error, VLError::fromErrno(errno, fileImportTr("The link to “%1” couldn't be created.")
                                                              .arg(QFileInfo(source).fileName())));
            return nullptr;
        }
    } else {
        QFile file(source);
        if (!file.copy(destination)) {
            VLError::set(error, VLError::withDescription(
                                    VLErrorDomain::Cocoa, 512,
                                    fileImportTr("The file “%1” couldn't be copied.").arg(QFileInfo(source).fileName()),
                                    file.errorString()));
            VLLog::log("Error adding file: %@", error ? *error : VLError());
            return nullptr;
        }
    }
    // The record is written whole when the feed is placed; until then it has no folder to be saved in.
    VLFeedAttributes &record = *feed->feedAttributes();
    record.setIsBeingUpdated(true);
    feed->updateTemplateForExtensions();
    record.setLastReloaded(QDateTime::currentDateTimeUtc());
    feed->setFilenameWithoutRename(name);
    record.setIsBeingUpdated(false);
    folder.addFeed(feed);
    return feed;
}
