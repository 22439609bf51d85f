#include "VLTemporaryUploadFiles.h"

#include "model/VLFileManager.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <cerrno>

namespace {

QString uploadFolderCouldNotBeMadeDescription()
{
    return QStringLiteral("The folder for generated pictures couldn't be created.");
}

// Identifiers are UUIDs, but they are read from library files that other installations and imports
// write: anything outside the UUID alphabet ("..", "/") is hashed rather than joined to a path.
QString folderNameForIdentifier(const QString &identifier)
{
    static const QRegularExpression uuidAlphabet(QStringLiteral("^[0-9A-Fa-f-]+$"));
    if (uuidAlphabet.match(identifier).hasMatch())
        return identifier;
    return QString::fromLatin1(
        QCryptographicHash::hash(identifier.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString canonicalTemporaryFolder()
{
    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

} // namespace

namespace VLTemporaryUploadFiles {

QString folderForRecord(const QString &recordIdentifier, VLError *error)
{
    const QString parent = VLFileManager::temporaryDirectoryForApplication();
    if (parent.isEmpty()) {
        // The application's temporary folder logged why it was refused.
        VLError::set(error, VLError::fromErrno(EACCES, uploadFolderCouldNotBeMadeDescription()));
        return {};
    }
    const QString path = parent + QLatin1Char('/') + folderNameForIdentifier(recordIdentifier);
    const QByteArray nativePath = QFile::encodeName(path);
    if (::mkdir(nativePath.constData(), S_IRWXU) != 0) {
        const int failure = errno;
        if (failure != EEXIST) {
            VLError::set(error, VLError::fromErrno(failure, uploadFolderCouldNotBeMadeDescription()));
            return {};
        }
    }
    // Nobody else can enter the parent, but a file of ours might stand at the name.
    struct stat status;
    if (::lstat(nativePath.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        VLError::set(error, VLError::fromErrno(ENOTDIR, uploadFolderCouldNotBeMadeDescription()));
        return {};
    }
    return path;
}

bool isTemporaryFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    const QString folder = canonicalTemporaryFolder();
    // On a separator boundary: "/tmp/Velmor-0-old/x" is not inside "/tmp/Velmor-0".
    return file.isFile() && !folder.isEmpty() && file.filePath().startsWith(folder + QLatin1Char('/'));
}

bool removeTemporaryFile(const QString &path)
{
    return isTemporaryFile(path) && QFile::remove(QFileInfo(path).canonicalFilePath());
}

} // namespace VLTemporaryUploadFiles
