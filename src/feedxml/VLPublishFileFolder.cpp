#include "VLPublishFileFolder.h"

#include "model/VLFileManager.h"
#include "model/VLStringFileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Another thread of ours may claim the name we found free before we create it; each such race costs one
// more try, so a small bound only stops a folder that keeps failing for another reason.
constexpr int MaximumCreationAttempts = 100;

QString folderCouldNotBeMadeDescription()
{
    return QStringLiteral("The folder for the published feed file couldn't be created.");
}

QString makeFolder(VLError *error)
{
    const QString parent = VLFileManager::temporaryDirectoryForApplication();
    if (parent.isEmpty()) {
        // The application's temporary folder logged why it was refused.
        VLError::set(error, VLError::fromErrno(EACCES, folderCouldNotBeMadeDescription()));
        return {};
    }
    // mkdtemp makes the folder with mode 0700 under a name nobody can predict.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/Publish-XXXXXX"));
    if (!mkdtemp(pattern.data())) {
        VLError::set(error, VLError::fromErrno(errno, folderCouldNotBeMadeDescription()));
        return {};
    }
    return QFile::decodeName(pattern);
}

} // namespace

namespace VLPublishFileFolder {

QString path(VLError *error)
{
    static QMutex mutex;
    static QString folder;
    const QMutexLocker locker(&mutex);
    // Made again when something removed it (the application's temporary folder is removed at the end).
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || info.isSymLink())
        folder = makeFolder(error);
    return folder;
}

QString createUniqueFile(const QString &filename, VLError *error)
{
    const QString folder = path(error);
    if (folder.isEmpty())
        return {};
    int failure = EEXIST;
    for (int attempt = 0; attempt < MaximumCreationAttempts && failure == EEXIST; ++attempt) {
        const QString candidate =
            folder + QLatin1Char('/') + VLString::makeFilenameUniqueInDirectory(filename, folder);
        const int descriptor = ::open(QFile::encodeName(candidate).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            ::close(descriptor);
            return candidate;
        }
        failure = errno;
    }
    VLError::set(error, VLError::fromErrno(
                            failure, QStringLiteral("The file “%1” couldn't be created.").arg(filename)));
    return {};
}

} // namespace VLPublishFileFolder
