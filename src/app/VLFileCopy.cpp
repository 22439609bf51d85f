/*
 * Copies files, folders and symbolic links, and moves them even between file systems. A move first
 * tries the plain way and turns to copying and then removing the source only when the system
 * reports EXDEV. Copying a folder calls the same method for each entry and stops at the first
 * failure, leaving in place what it has made so far. Links are copied as links, not followed.
 */
#include "VLFileCopy.h"

#include "model/VLFileManager.h"
#include "platform/VLLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>

#include <unistd.h>

namespace {

VLError copyError(const QString &source, const QString &reason)
{
    return VLError::withDescription(VLErrorDomain::Cocoa, 256,
                                    QCoreApplication::translate("VLFileCopy", "\"%1\" couldn't be copied.")
                                        .arg(QFileInfo(source).fileName()),
                                    reason);
}

// Makes a link at the destination naming what the link at the source names, relative or not.
bool copySymbolicLink(const QString &source, const QString &destination, VLError *error)
{
    char target[PATH_MAX];
    // readlink does not end the text with a zero, so one byte is held back for it.
    const ssize_t length = ::readlink(QFile::encodeName(source).constData(), target, sizeof target - 1);
    if (length >= 0) {
        target[length] = '\0';
        if (::symlink(target, QFile::encodeName(destination).constData()) == 0)
            return true;
    }
    VLError::set(error, VLError::fromErrno(errno, copyError(source, {}).localizedDescription()));
    return false;
}

bool removeItemAtPath(const QString &path)
{
    const QFileInfo info(path);
    // isDir follows links, so without the second test a link to a folder would have the contents
    // of that folder deleted instead of the link itself.
    return info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

} // namespace

bool VLFileCopy::moveItemAtPath(const QString &source, const QString &destination, VLError *error)
{
    VLError moveError;
    if (VLFileManager::moveItemAtPath(source, destination, &moveError))
        return true;
    // Copying helps only when the two paths lie on different file systems; other errors go to the
    // caller unchanged.
    if (moveError.domain() != VLErrorDomain::POSIX || moveError.code() != EXDEV) {
        VLError::set(error, moveError);
        return false;
    }
    if (!copyItemAtPath(source, destination, error)) {
        removeItemAtPath(destination);
        return false;
    }
    // Both are whole now; the copy is the one that counts from here on.
    if (!removeItemAtPath(source))
        VLLog::log("Cannot remove %@ after copying it to %@.", source, destination);
    return true;
}

bool VLFileCopy::copyItemAtPath(const QString &source, const QString &destination, VLError *error)
{
    const QFileInfo info(source);
    // exists follows links and is false for a link whose target is gone; the second test lets such
    // a link be copied too.
    if (!info.exists() && !info.isSymLink()) {
        VLError::set(error, VLError::fromErrno(ENOENT, copyError(source, {}).localizedDescription()));
        return false;
    }
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        VLError::set(error, VLError::fromErrno(EEXIST, copyError(source, {}).localizedDescription()));
        return false;
    }
    // Must come before the isDir test, which would take a link to a folder for the folder.
    if (info.isSymLink())
        return copySymbolicLink(source, destination, error);
    if (!info.isDir()) {
        QFile file(source);
        if (file.copy(destination))
            return true;
        VLError::set(error, copyError(source, file.errorString()));
        return false;
    }
    // Makes one level only, so the parent must exist; in the recursion it does, since a folder is
    // made before its entries.
    if (!QDir().mkdir(destination)) {
        VLError::set(error, copyError(source, QCoreApplication::translate(
                                                  "VLFileCopy", "The folder \"%1\" couldn't be made.")
                                                  .arg(destination)));
        return false;
    }
    // Hidden brings in dot files and System broken links; left out, they would be lost in a move,
    // which removes the source afterwards.
    const QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!copyItemAtPath(source + QLatin1Char('/') + entry, destination + QLatin1Char('/') + entry, error))
            return false;
    }
    return true;
}
