#include "VLFileVersionConflicts.h"

#include "VLFileCoordinator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace {

// A name split at its last dot, as the tools split it; "" as extension when there is none.
struct VLConflictNameParts
{
    QString stem;
    QString extension;
};

VLConflictNameParts conflictNameParts(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {name, {}};
    return {name.left(dot), name.mid(dot + 1)};
}

// The conflict-copy names of the tools: each pattern takes the original's stem and its dotted extension
// (both already escaped, or a pattern for any), and captures the copy's label.
struct VLConflictNamePattern
{
    const char *format; // %1 the stem, %2 the dotted extension
};

constexpr VLConflictNamePattern ConflictNamePatterns[] = {
    // Syncthing: the device's short id ends the inserted part.
    {R"(^%1\.sync-conflict-\d{8}-\d{6}-([A-Za-z0-9]+)%2$)"},
    // Nextcloud ("a (conflicted copy 2026-01-02 030405).txt") and Dropbox ("a (Ann's conflicted copy
    // 2026-01-02).txt").
    {R"(^%1 \(([^()]*conflicted copy[^()]*)\)%2$)"},
};

QList<QRegularExpression> conflictNameExpressions(const QString &stem, const QString &dottedExtension)
{
    QList<QRegularExpression> expressions;
    for (const VLConflictNamePattern &pattern : ConflictNamePatterns)
        expressions.append(
            QRegularExpression(QString::fromLatin1(pattern.format).arg(stem, dottedExtension)));
    return expressions;
}

// The copy's label when the name is a conflict copy of the original's name.
std::optional<QString> conflictLabel(const QString &name, const QString &originalName)
{
    const VLConflictNameParts parts = conflictNameParts(originalName);
    const QString extension =
        parts.extension.isEmpty() ? QString() : QRegularExpression::escape(u'.' + parts.extension);
    for (const QRegularExpression &expression :
         conflictNameExpressions(QRegularExpression::escape(parts.stem), extension)) {
        const QRegularExpressionMatch match = expression.match(name);
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

VLFileVersion versionOfFile(const QFileInfo &info, const QString &label, bool isCurrent)
{
    return {QUrl::fromLocalFile(info.absoluteFilePath()), info.lastModified().toUTC(), label, isCurrent};
}

VLError conflictPOSIXError(int code, const QString &path)
{
    return VLError::fromErrno(code, QCoreApplication::translate("VLFileVersionConflicts", "The file \"%1\" couldn't be moved or removed.").arg(path));
}

// "name 2.ext", "name 3.ext"... for the first free one in the folder.
QString freeNameInFolder(const QDir &folder, const QString &name)
{
    if (!QFileInfo::exists(folder.filePath(name)))
        return name;
    const VLConflictNameParts parts = conflictNameParts(name);
    for (int number = 2;; ++number) {
        QString candidate = parts.stem + u' ' + QString::number(number);
        if (!parts.extension.isEmpty())
            candidate += u'.' + parts.extension;
        if (!QFileInfo::exists(folder.filePath(candidate)))
            return candidate;
    }
}

} // namespace

namespace VLFileVersionConflicts {

bool isConflictCopyName(const QString &name)
{
    // Compiled once: a library's opening asks this of every file it lists.
    static const QList<QRegularExpression> anyConflictCopy =
        conflictNameExpressions(QStringLiteral("(.+)"), QStringLiteral("(\\.[^./]+)?"));
    for (const QRegularExpression &expression : anyConflictCopy) {
        if (expression.match(name).hasMatch())
            return true;
    }
    return false;
}

bool isForeignEntryName(const QString &name)
{
    return name.startsWith(u'.') || isConflictCopyName(name);
}

VLFileVersion currentVersionOfItemAtURL(const QUrl &url)
{
    return versionOfFile(QFileInfo(url.toLocalFile()), QString(), true);
}

QList<VLFileVersion> unresolvedConflictVersionsOfItemAtURL(const QUrl &url)
{
    QList<VLFileVersion> versions;
    const QFileInfo original(url.toLocalFile());
    if (!url.isLocalFile() || original.fileName().startsWith(u'.'))
        return versions;
    const QDir folder = original.absoluteDir();
    for (const QFileInfo &entry :
         folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (entry.fileName() == original.fileName())
            continue;
        if (const std::optional<QString> label = conflictLabel(entry.fileName(), original.fileName()))
            versions.append(versionOfFile(entry, *label, false));
    }
    return versions;
}

bool hasUnresolvedConflictVersions(const QUrl &url)
{
    return !unresolvedConflictVersionsOfItemAtURL(url).isEmpty();
}

bool markVersionResolved(const VLFileVersion &version, const QString &resolvedFolder, VLError *error)
{
    // The current version stays where it is: resolving it changes nothing on disk.
    if (version.isCurrent)
        return true;
    if (!QDir().mkpath(resolvedFolder)) {
        VLError::set(error, conflictPOSIXError(errno ? errno : EACCES, resolvedFolder));
        return false;
    }
    VLFileCoordinator coordinator;
    return coordinator.coordinateWritingItemAtURL(
        version.url, VLFileCoordinator::WritingForDeleting, error, [&](const QUrl &url, VLError *moveError) {
            const QString source = url.toLocalFile();
            if (!QFileInfo::exists(source)) {
                VLError::set(moveError, conflictPOSIXError(ENOENT, source));
                return false;
            }
            const QDir folder(resolvedFolder);
            const QString target = folder.filePath(freeNameInFolder(folder, QFileInfo(source).fileName()));
            // A rename where both lie on one file system; a copy that is removed once whole otherwise.
            if (QFile::rename(source, target))
                return true;
            if (!QFile::copy(source, target)) {
                VLError::set(moveError, conflictPOSIXError(EIO, target));
                return false;
            }
            if (!QFile::remove(source)) {
                QFile::remove(target);
                VLError::set(moveError, conflictPOSIXError(EACCES, source));
                return false;
            }
            return true;
        });
}

bool removeVersion(const VLFileVersion &version, VLError *error)
{
    if (version.isCurrent)
        return true;
    VLFileCoordinator coordinator;
    return coordinator.coordinateWritingItemAtURL(
        version.url, VLFileCoordinator::WritingForDeleting, error, [](const QUrl &url, VLError *removeError) {
            const QString path = url.toLocalFile();
            if (::remove(QFile::encodeName(path).constData()) == 0)
                return true;
            VLError::set(removeError, conflictPOSIXError(errno, path));
            return false;
        });
}

} // namespace VLFileVersionConflicts
