// The per-feed record's file name, and renaming the feed's file in the library tree when it changes.

#include "VLFeedAttributes.h"

#include "model/VLFeed.h"
#include "model/VLFileManager.h"
#include "model/VLFolderItem.h"
#include "model/VLStringFileNames.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

QString filenameText(const char *text)
{
    return QCoreApplication::translate("VLFeedAttributes", text);
}

QString directoryOf(const QString &path)
{
    return QFileInfo(path).path();
}

QString siblingPath(const QString &path, const QString &name)
{
    return directoryOf(path) + u'/' + name;
}

// The file the link finally leads to; none, logged, when it leads nowhere.
QString linkTarget(const QString &linkPath)
{
    VLError error;
    const QUrl target = VLFileManager::originalURLForAliasAtURL(QUrl::fromLocalFile(linkPath), &error);
    if (target.isEmpty())
        VLLog::log("Error getting original path of %@: %@", linkPath, error);
    return target.toLocalFile();
}

// Renames the item in its directory, refusing a name another entry has in another letter case or
// Unicode form (libraries live on case-insensitive volumes too); the entry itself may change case.
bool renameWithoutClash(const QString &path, const QString &destination, VLError *error)
{
    if (VLString::isFilenameTakenInDirectory(QFileInfo(destination).fileName(), directoryOf(destination),
                                             QFileInfo(path).fileName())) {
        VLError::set(error,
                     VLError::fromErrno(EEXIST, QStringLiteral("\"%1\" couldn't be moved to \"%2\" because "
                                                               "an item with the same name already exists.")
                                                    .arg(path, destination)));
        return false;
    }
    return VLFileManager::moveItemAtPath(path, destination, error);
}

// Makes the link at the path lead to the target, replacing it in one step.
bool repointLink(const QString &linkPath, const QString &target, VLError *error)
{
    const QString temporary = linkPath + QStringLiteral(".velmor-link");
    QFile::remove(temporary);
    if (!QFile::link(target, temporary) ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(linkPath).constData()) != 0) {
        const int failure = errno;
        QFile::remove(temporary);
        VLError::set(
            error,
            VLError::fromErrno(
                failure ? failure : EIO,
                QStringLiteral("The link \"%1\" couldn't be made to lead to \"%2\".").arg(linkPath, target)));
        return false;
    }
    return true;
}

VLError filenameError(const QString &description)
{
    return VLError::withDescription(VLFeed::ErrorDomain, VLFeed::FilenameExistsError, description);
}

} // namespace

void VLFeedAttributes::setFilename(const QString &filename)
{
    // The first name (a new or freshly read record) names the file that is there.
    if (m_filename.isEmpty() || filename == m_filename) {
        m_filename = filename;
        return;
    }
    if (!renameFeedFile(filename))
        return;
    m_filename = filename;
    dataDidChange();
    didChangeKey(QStringLiteral("filename"));
}

bool VLFeedAttributes::renameFeedFile(const QString &name)
{
    // A merge from another computer must not interrupt the user with questions about its renames.
    const bool merging = isBeingUpdated() || (m_feed && m_feed->isBeingUpdated());
    const auto refuse = [&](const QString &informativeText) {
        if (merging) {
            VLLog::log("Cannot rename feed to %@: %@", name, informativeText);
            return false;
        }
        const VLAlert alert{
            filenameText("Cannot rename feed to \"%1\"").arg(name), informativeText, {filenameText("OK")}};
        alert.runModal();
        return false;
    };

    if (!VLFolderItem::isValidFileName(name))
        return refuse(filenameText("\"%1\" is not a valid file name.").arg(name));
    const QString source = m_feed ? m_feed->velmorAbsoluteFilename() : QString();
    // A feed that is not placed has no file to move yet.
    if (source.isEmpty())
        return true;
    const QString destination = siblingPath(source, name);
    // Another computer renamed the file already; its record says so only now.
    if (merging && !QFileInfo(source).isSymLink() && !QFileInfo::exists(source) &&
        QFileInfo(destination).exists())
        return true;

    const bool isLink = m_feed->isAlias();
    const QString target = isLink ? linkTarget(source) : QString();
    VLError error;
    if (!renameWithoutClash(source, destination, &error)) {
        const QString description = error.isNull() ? QString() : error.localizedDescription();
        return refuse(
            filenameText("An error occurred when trying to rename the file: %1")
                .arg(description.isEmpty() ? filenameText("An unknown error occurred.") : description));
    }
    if (target.isEmpty())
        return true;

    const QString newTarget = siblingPath(target, name);
    if (newTarget == target)
        return true;
    // A link from synced data may lead to any file of the user: only the feed file itself is renamed.
    if (!QFileInfo(target).isFile() || !m_feed->isLoaded()) {
        VLLog::log("Renaming only the link %@: %@ is not the feed file it was read from", destination,
                   target);
        return true;
    }
    if (renameWithoutClash(target, newTarget, &error)) {
        if (repointLink(destination, newTarget, &error))
            return true;
        VLFileManager::moveItemAtPath(newTarget, target, nullptr);
    }
    VLFileManager::moveItemAtPath(destination, source, nullptr);
    const QString description = error.isNull() ? QString() : error.localizedDescription();
    return refuse(
        description.isEmpty()
            ? filenameText("An error occurred when trying to move rename the file from \"%1\" to \"%2\".")
                  .arg(target, newTarget)
            : description);
}

bool VLFeedAttributes::validateFilename(const QString &filename, VLError *error) const
{
    if (m_filename.isEmpty() || filename == m_filename)
        return true;
    if (filename.isEmpty()) {
        VLError::set(error, filenameError(filenameText("The feed file needs a name.")));
        return false;
    }
    if (!VLFolderItem::isValidFileName(filename)) {
        VLError::set(error, filenameError(filenameText("\"%1\" is not a valid file name.").arg(filename)));
        return false;
    }
    const QString path = m_feed ? m_feed->velmorAbsoluteFilename() : QString();
    if (path.isEmpty())
        return true;
    const auto taken = [&](const QString &existing) {
        if (!VLString::isFilenameTakenInDirectory(filename, directoryOf(existing),
                                                  QFileInfo(existing).fileName()))
            return false;
        VLError::set(
            error,
            filenameError(
                filenameText("A file with that name already exists in \"%1\".").arg(directoryOf(existing))));
        return true;
    };
    if (taken(path))
        return false;
    if (m_feed->isAlias()) {
        const QString target = linkTarget(path);
        if (!target.isEmpty() && siblingPath(target, filename) != target && taken(target))
            return false;
    }
    return true;
}
