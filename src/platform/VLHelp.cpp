#include "VLHelp.h"

#include "VLBuildSettings.h"
#include "VLUserDefaults.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace VLHelp {

QString helpBookFolder()
{
    const QString chosen = VLUserDefaults::standardUserDefaults().stringForKey(HelpBookFolderKey);
    if (!chosen.isEmpty())
        return chosen;
    // Installed pages first; a program run from its build tree reads those of its sources.
    const QString installed = QStringLiteral(VELMOR_INSTALLED_HELP_FOLDER);
    return QFileInfo(installed).isDir() ? installed : QStringLiteral(VELMOR_SOURCE_HELP_FOLDER);
}

QUrl URLForAnchor(const QString &anchor)
{
    // An anchor names a page, never a path.
    QString page = anchor;
    page.remove(QLatin1Char('/'));
    return QUrl::fromLocalFile(QDir(helpBookFolder()).filePath(page + QStringLiteral(".html")));
}

bool openHelpAnchor(const QString &anchor)
{
    return QDesktopServices::openUrl(URLForAnchor(anchor));
}

} // namespace VLHelp
