/*
 * Turns file URLs into normalised path strings, then splits, joins and compares such paths purely
 * as text.
 */
#include "VLFilePath.h"

#include <QDir>
#include <QFile>

namespace VLFilePath {

std::string ofURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    return QFile::encodeName(QDir::cleanPath(absolute)).toStdString();
}

std::string parentFolder(const std::string &path)
{
    const auto slash = path.rfind('/');
    // A slash at index 0 is the root itself, so "/a" gives "/" rather than an empty string.
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string child(const std::string &folder, const std::string &name)
{
    return folder == "/" ? folder + name : folder + '/' + name;
}

bool isBelow(const std::string &path, const std::string &folder)
{
    if (folder == "/")
        return path.size() > 1 && path.front() == '/';
    // The slash required right after the prefix keeps "/a/bc" from counting as below "/a/b".
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace VLFilePath
