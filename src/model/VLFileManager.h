#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QUrl>

// File-system helpers the whole program uses. Aliases are symbolic links. Holds no state; every
// function may be called from any thread.
class VLFileManager
{
public:
    // True when something exists at the path and it is a directory (a link to a directory counts).
    static bool isDirectoryAtPath(const QString &path);
    // Makes the folder with any missing intermediate folders; true at once when it is already there.
    static bool createDirectoryAtPath(const QString &path, VLError *error);
    // Renames the item, a symbolic link itself rather than its target; fails when something is at the
    // destination or the destination lies on another file system (nothing is copied).
    static bool moveItemAtPath(const QString &path, const QString &destination, VLError *error);

    // The application's private folder in the temporary directory, made when missing. Empty, with the
    // reason logged, when it cannot be made or what is there is not a folder of this user alone.
    static QString temporaryDirectoryForApplication();
    // Removes that folder; false, with the reason logged, only when removing it failed.
    static bool removeTemporaryDirectoryForApplication();

    // True when the URL is a symbolic link; false also when that cannot be told.
    static bool isAliasAtURL(const QUrl &url);
    // Stores at the flag whether the URL is a symbolic link; false with the error when the item cannot
    // be examined.
    static bool isAlias(bool *alias, const QUrl &url, VLError *error);
    // The file a link finally leads to, with every link on the way resolved; an empty URL with the
    // error when it leads nowhere.
    static QUrl originalURLForAliasAtURL(const QUrl &url, VLError *error);
};
