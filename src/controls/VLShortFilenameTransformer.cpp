/*
 * Shortens a file path for display by swapping the home folder for "~", and expands it again.
 */
#include "VLShortFilenameTransformer.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace {

QString abbreviatingHome(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash test keeps sibling folders apart: with home /home/ann, /home/annex stays whole.
    // The equality check above ensures that a character follows the prefix.
    if (home != u"/" && path.startsWith(home) && path.at(home.size()) == u'/')
        return QStringLiteral("~") + path.sliced(home.size());
    return path;
}

} // namespace

QVariant VLShortFilenameTransformer::transformedValue(const QVariant &value)
{
    const QString path = value.toString();
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    const QString folder = abbreviatingHome(file.path());
    // The root folder already ends in a slash, so "/a.txt" does not become "//a.txt".
    return folder.endsWith(u'/') ? folder + file.fileName() : folder + u'/' + file.fileName();
}

QVariant VLShortFilenameTransformer::reverseTransformedValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString path = value.toString();
    if (path == u"~" || path.startsWith(u"~/"))
        return QDir::homePath() + path.sliced(1);
    return path;
}
