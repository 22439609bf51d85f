#pragma once

#include <QString>
#include <QUrl>

class VLLibraryObject;

// Posted (sender: the manager) before the open library closes; library objects stop presenting their files.
inline const QString VLLibraryManagerWillCloseLibraryNotification =
    QStringLiteral("VLLibraryManagerWillCloseLibraryNotification");

// The process-wide manager of the open library: every path of the library and of this computer's own
// folders, and the saving of changed library objects. Used on the main thread only.
class VLLibraryManager
{
public:
    static VLLibraryManager &sharedManager();

    // A library object's persistent data changed; it is written when a library is loaded and saving is
    // not suspended.
    void libraryDataDidChange(VLLibraryObject *object);

    // The library package and the folders around it. Every path of the library comes from here.
    QString defaultLibraryFolderPath() const;
    QString defaultLibraryFilename() const;
    QString defaultLibraryFilePath() const;
    QString libraryFilePath() const;
    QString libraryFolderPath() const;
    bool libraryIsInDefaultLocation() const;
    QString libraryDataFilePath() const;
    QString devicesFolderPath() const;
    QString feedDataFolderPath() const;
    QString feedsFolderPath() const;

    // This computer's folders outside the library, created when missing.
    QString globalSettingsPath() const;
    QString autosavePath() const;
    QUrl userScriptsFolderURL() const;

    // Libraries of the older layouts, found for upgrading.
    QString version1LibraryFolderPath() const;
    QString version2LibraryPath(bool *copyToDefaultFolder) const;

private:
    VLLibraryManager() = default;
};
