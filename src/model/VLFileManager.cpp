#include "VLFileManager.h"

#include "VLApplicationInfo.h"
#include "platform/VLLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// QDir::tempPath() is empty while TMPDIR names a folder that does not exist yet; that folder is then made
// like any other missing intermediate folder.
QString temporaryFolder()
{
    const QString path = QDir::tempPath();
    return path.isEmpty() ? QDir::cleanPath(qEnvironmentVariable("TMPDIR")) : path;
}

void refuseTemporaryDirectory(const QString &path, const char *reason)
{
    VLLog::log("Refusing to use temporary directory \"%@\" because %@.", path, reason);
}

// The temporary folder is shared by every user: what is found at our name is used only when it is a real
// folder of this user that nobody else can enter, so no one can read our files or slip theirs in.
QString checkedTemporaryDirectory(const QString &path, const struct stat &status)
{
    if (S_ISLNK(status.st_mode)) {
        refuseTemporaryDirectory(path, "it is a symbolic link");
        return {};
    }
    if (!S_ISDIR(status.st_mode)) {
        VLLog::log("Failed to create directory \"%@\" because a file already exists with the same name.",
                   path);
        return {};
    }
    if (status.st_uid != geteuid()) {
        refuseTemporaryDirectory(path, "it belongs to another user");
        return {};
    }
    if (status.st_mode & (S_IRWXG | S_IRWXO)) {
        refuseTemporaryDirectory(path, "other users can access it");
        return {};
    }
    return path;
}

} // namespace

bool VLFileManager::isDirectoryAtPath(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool VLFileManager::createDirectoryAtPath(const QString &path, VLError *error)
{
    if (isDirectoryAtPath(path))
        return true;
    // Unlike QDir::mkpath this tells why it failed, which is what callers log and show.
    std::error_code failure;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), failure);
    if (!failure)
        return true;
    const QString description =
        QStringLiteral("The folder \"%1\" couldn't be created.").arg(QFileInfo(path).fileName());
    VLError::set(error, VLError::fromErrno(failure.value(), description));
    return false;
}

QString VLFileManager::temporaryDirectoryForApplication()
{
    const QString folder = temporaryFolder();
    const QString path = folder + QLatin1Char('/') + VLApplicationInfo::applicationName() + QLatin1Char('-') +
                         QString::number(geteuid());
    const QByteArray nativePath = QFile::encodeName(path);

    struct stat status;
    if (lstat(nativePath.constData(), &status) == 0)
        return checkedTemporaryDirectory(path, status);
    int failure = errno;
    if (failure == ENOENT) {
        QDir().mkpath(folder);
        // Private from the start: a folder made open and closed afterwards could be entered in between.
        if (mkdir(nativePath.constData(), S_IRWXU) == 0)
            return path;
        failure = errno;
        // Another thread or process made it since we looked.
        if (failure == EEXIST && lstat(nativePath.constData(), &status) == 0)
            return checkedTemporaryDirectory(path, status);
    }
    VLLog::log("Failed to create directory \"%@\": %@", path,
               VLError::fromErrno(failure, QStringLiteral("The folder couldn't be created.")));
    return {};
}

bool VLFileManager::removeTemporaryDirectoryForApplication()
{
    const QString path = temporaryDirectoryForApplication();
    if (path.isEmpty())
        return true;
    std::error_code failure;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), failure);
    if (failure) {
        VLLog::log(
            "Error removing temporary directory: %@",
            VLError::fromErrno(failure.value(), QStringLiteral("The temporary folder couldn't be removed.")));
        return false;
    }
    return true;
}

bool VLFileManager::moveItemAtPath(const QString &path, const QString &destination, VLError *error)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                    QFile::encodeName(destination).constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int failure = errno;
    const QString description = QStringLiteral("\"%1\" couldn't be moved to \"%2\".").arg(path, destination);
    VLError::set(error, VLError::fromErrno(failure, description));
    return false;
}

bool VLFileManager::isAliasAtURL(const QUrl &url)
{
    bool alias = false;
    return isAlias(&alias, url, nullptr) && alias;
}

bool VLFileManager::isAlias(bool *alias, const QUrl &url, VLError *error)
{
    const QString path = url.toLocalFile();
    struct stat status;
    if (lstat(QFile::encodeName(path).constData(), &status) != 0) {
        const int failure = errno;
        const QString description = QStringLiteral("The item \"%1\" couldn't be examined.").arg(path);
        VLError::set(error, VLError::fromErrno(failure, description));
        return false;
    }
    if (alias)
        *alias = S_ISLNK(status.st_mode);
    return true;
}

QUrl VLFileManager::originalURLForAliasAtURL(const QUrl &url, VLError *error)
{
    const QString path = url.toLocalFile();
    const std::unique_ptr<char, decltype(&std::free)> target(
        realpath(QFile::encodeName(path).constData(), nullptr), &std::free);
    if (!target) {
        const int failure = errno;
        const QString description = QStringLiteral("The original of \"%1\" couldn't be found.").arg(path);
        VLError::set(error, VLError::fromErrno(failure, description));
        return {};
    }
    return QUrl::fromLocalFile(QFile::decodeName(target.get()));
}
