/*
 * Picks icons for records by name and for server entries by kind. An entry is tested as a folder
 * first, then as a link, and otherwise goes by its name's extension. A link takes its target's
 * icon, found by calling iconForServerFile again, and has the badge drawn on top.
 */
#include "VLServerIcons.h"

#include "platform/VLImageExtensions.h"
#include "publishing/VLFileUpload.h"
#include "servers/VLServerFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace {

constexpr int ServerFileIconSize = 16;

QIcon serverFileTypeIcon(const QString &filename)
{
    // Matches by name alone, as the file lies on a server and there is no local content to
    // examine.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filename, QMimeDatabase::MatchExtension);
    const QIcon icon = VLFileUpload::iconImageForMimeType(type);
    return icon.isNull() ? QIcon(QStringLiteral(":/images/GenericFileIcon.svg")) : icon;
}

QIcon serverFolderIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("folder"));
    return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DirIcon) : themed;
}

} // namespace

QIcon VLServerIcons::iconNamed(const QString &name)
{
    const QString resource = QStringLiteral(":/images/%1.svg").arg(name);
    if (QFile::exists(resource))
        return QIcon(resource);
    return QIcon::fromTheme(name);
}

QIcon VLServerIcons::iconForServerFile(const VLServerFile &file)
{
    if (file.isDirectory())
        return file.hasParent() ? serverFolderIcon() : iconNamed(QStringLiteral("NetworkImage"));
    if (file.isLink()) {
        QIcon target;
        if (const auto linkFile = file.linkFile())
            target = iconForServerFile(*linkFile);
        else {
            const QString destination = file.linkDestination();
            // A destination without an extension says nothing of the type, so the link's own name
            // decides: "notes.txt" pointing to "files/current" gets the icon for txt.
            target = serverFileTypeIcon(QFileInfo(destination).suffix().isEmpty() ? file.filename() : destination);
        }
        const QImage image = target.pixmap(ServerFileIconSize, ServerFileIconSize).toImage();
        return QIcon(QPixmap::fromImage(VLImageExtensions::iconWithAliasBadge(image)));
    }
    return serverFileTypeIcon(file.filename());
}
