// Where the library package lies, the paths inside and beside it, this computer's own folders, and the
// libraries of the older layouts.

#include "VLLibraryManager.h"

#include "VLApplicationInfo.h"
#include "VLFileManager.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString CustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");

QString appendingPathComponent(const QString &path, const QString &component)
{
    return QDir(path).filePath(component);
}

// A folder of this computer's own beside the library, made when missing. It is answered even when it cannot
// be made: its users meet the error when they write.
QString perComputerFolder(const QString &name, const char *failureMessage)
{
    const QString path = appendingPathComponent(VLApplicationInfo::applicationSupportFolder(), name);
    VLError error;
    if (!VLFileManager::createDirectoryAtPath(path, &error))
        VLLog::log(failureMessage, error);
    return path;
}

} // namespace

QString VLLibraryManager::defaultLibraryFolderPath() const
{
    return VLApplicationInfo::applicationSupportFolder();
}

QString VLLibraryManager::defaultLibraryFilename() const
{
    return QStringLiteral("Velmor Library.vllib");
}

QString VLLibraryManager::defaultLibraryFilePath() const
{
    return appendingPathComponent(defaultLibraryFolderPath(), defaultLibraryFilename());
}

VLLibraryManager::LocationScope::LocationScope()
{
    VLLibraryManager &manager = sharedManager();
    std::thread::id none;
    m_outermost = manager.m_locationScopeThread.compare_exchange_strong(none, std::this_thread::get_id());
}

VLLibraryManager::LocationScope::~LocationScope()
{
    if (!m_outermost)
        return;
    VLLibraryManager &manager = sharedManager();
    manager.m_scopedLibraryFilePath.clear();
    manager.m_locationScopeThread = std::thread::id();
}

QString VLLibraryManager::libraryFilePath() const
{
    if (m_locationScopeThread.load() != std::this_thread::get_id())
        return workedOutLibraryFilePath();
    if (m_scopedLibraryFilePath.isEmpty())
        m_scopedLibraryFilePath = workedOutLibraryFilePath();
    return m_scopedLibraryFilePath;
}

QString VLLibraryManager::workedOutLibraryFilePath() const
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (!defaults.objectForKey(CustomLibraryLocationKey).isValid())
        return defaultLibraryFilePath();

    // A location that can no longer be used is forgotten, so the next start does not trip over it again.
    const QString customPath = defaults.stringForKey(CustomLibraryLocationKey);
    const QString defaultPath = defaultLibraryFilePath();
    if (customPath.isEmpty() || customPath == defaultPath ||
        !VLFileManager::isDirectoryAtPath(QFileInfo(customPath).path())) {
        defaults.removeObjectForKey(CustomLibraryLocationKey);
        return defaultPath;
    }
    return customPath;
}

QString VLLibraryManager::libraryFolderPath() const
{
    return QFileInfo(libraryFilePath()).path();
}

bool VLLibraryManager::libraryIsInDefaultLocation() const
{
    return libraryFilePath() == defaultLibraryFilePath();
}

QString VLLibraryManager::libraryDataFilePath() const
{
    return appendingPathComponent(libraryFilePath(), QStringLiteral("Library.vllibdata"));
}

QString VLLibraryManager::devicesFolderPath() const
{
    return appendingPathComponent(libraryFilePath(), QStringLiteral("Devices"));
}

QString VLLibraryManager::feedDataFolderPath() const
{
    return appendingPathComponent(libraryFilePath(), QStringLiteral("Feed Data"));
}

QString VLLibraryManager::feedsFolderPath() const
{
    return appendingPathComponent(libraryFolderPath(), QStringLiteral("Feeds"));
}

QString VLLibraryManager::globalSettingsPath() const
{
    return perComputerFolder(QStringLiteral("Settings"), "Cannot create settings folder: %@");
}

QString VLLibraryManager::autosavePath() const
{
    return perComputerFolder(QStringLiteral("Autosave"), "Cannot create autosave folder: %@");
}

QString VLLibraryManager::resolvedConflictsPath() const
{
    return perComputerFolder(QStringLiteral("Resolved Conflicts"), "Cannot create resolved conflicts folder: %@");
}

QUrl VLLibraryManager::userScriptsFolderURL() const
{
    const QString path =
        appendingPathComponent(VLApplicationInfo::applicationSupportFolder(), QStringLiteral("Scripts"));
    VLError error;
    if (!VLFileManager::createDirectoryAtPath(path, &error)) {
        VLLog::log("Error creating import scripts path: %@", error);
        return {};
    }
    return QUrl::fromLocalFile(path);
}

QString VLLibraryManager::version1LibraryFolderPath() const
{
    // Found only when the user copied a library of the first layout to this computer.
    return QDir::homePath() + QStringLiteral("/Library/Velmor");
}

QString VLLibraryManager::version2LibraryPath(bool *copyToDefaultFolder) const
{
    // Older versions left no preference and no container folder on this system: the application-support
    // folder is the one place a library of the second layout can lie.
    const QString candidate =
        appendingPathComponent(defaultLibraryFolderPath(), QStringLiteral("Velmor Library.vllibrary"));
    const QFileInfo info(candidate);
    const bool found = info.exists() && info.lastModified().isValid();
    // Found, it already lies in the default folder and is upgraded where it is.
    if (copyToDefaultFolder)
        *copyToDefaultFolder = !found;
    return candidate;
}
