#include "VLFileCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

VLError copyError(const QString &source, const QString &reason)
{
    return VLError::withDescription(VLErrorDomain::Cocoa, 256,
                                    QCoreApplication::translate("VLFileCopy", "\"%1\" couldn't be copied.")
                                        .arg(QFileInfo(source).fileName()),
                                    reason);
}

} // namespace

bool VLFileCopy::copyItemAtPath(const QString &source, const QString &destination, VLError *error)
{
    const QFileInfo info(source);
    if (!info.exists()) {
        VLError::set(error, VLError::fromErrno(ENOENT, copyError(source, {}).localizedDescription()));
        return false;
    }
    if (QFileInfo::exists(destination)) {
        VLError::set(error, VLError::fromErrno(EEXIST, copyError(source, {}).localizedDescription()));
        return false;
    }
    if (!info.isDir()) {
        QFile file(source);
        if (file.copy(destination))
            return true;
        VLError::set(error, copyError(source, file.errorString()));
        return false;
    }
    if (!QDir().mkdir(destination)) {
        VLError::set(error, copyError(source, QCoreApplication::translate(
                                                  "VLFileCopy", "The folder \"%1\" couldn't be made.")
                                                  .arg(destination)));
        return false;
    }
    const QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!copyItemAtPath(source + QLatin1Char('/') + entry, destination + QLatin1Char('/') + entry, error))
            return false;
    }
    return true;
}
