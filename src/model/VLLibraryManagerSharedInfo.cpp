// The feed list for desktop helpers: "FeedsInfo.plist", every feed of the library by name and identifier,
// written beside this computer's settings whenever the library is loaded or saved.

#include "VLLibraryManager.h"

#include "model/VLApplicationInfo.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QDir>
#include <QFileInfo>

// Makes the support folder if it is missing and answers with the path of the list inside it. A
// failure is only logged and the URL is returned all the same, so the caller meets the problem
// when it writes.
QUrl VLLibraryManager::shareExtensionInfoFileURL() const
{
    const QString container = VLApplicationInfo::applicationSupportFolder();
    if (!QFileInfo::exists(container)) {
        VLError error;
        // mkdir() makes just the last folder of the path, so the parent has to exist already.
        if (!QDir().mkdir(container)) {
            error = VLError::fromErrno(errno, QStringLiteral("The folder “%1” couldn't be created.").arg(container));
            VLLog::log("Cannot create group container folder: %@", error);
        }
    }
    return QUrl::fromLocalFile(QDir(container).filePath(QStringLiteral("FeedsInfo.plist")));
}

// Rewrites the whole list each time, so renamed and removed feeds need no handling of their own.
// Errors are logged and not returned: helpers then see the older list, but loading or saving the
// library does not fail over it.
void VLLibraryManager::saveSharedLibraryInfo()
{
    if (!m_library)
        return;
    QVariantList feeds;
    for (const std::shared_ptr<VLFeed> &feed : m_library->rootFolder()->allFeeds())
        feeds.append(QVariantMap{{QStringLiteral("name"), feed->name()},
                                 {QStringLiteral("identifier"), feed->libraryObjectIdentifier()}});
    VLError error;
    // A library without feeds still gives a valid plist with an empty "All Feeds" list. Empty data
    // therefore means that encoding failed, and the existing file is left alone.
    const QByteArray data = VLPropertyList::xmlData(QVariantMap{{QStringLiteral("All Feeds"), feeds}}, &error);
    if (data.isEmpty()) {
        VLLog::log("Couldn't create plist data for share extension: %@", error);
        return;
    }
    VLFileCoordinator coordinator;
    if (!coordinator.coordinateWritingItemAtURL(shareExtensionInfoFileURL(), VLFileCoordinator::WritingNormally,
                                                &error, [&](const QUrl &url, VLError *writeError) {
                                                    return VLPropertyList::writeDataAtomically(
                                                        data, url.toLocalFile(), writeError);
                                                }))
        VLLog::log("Couldn't save plist data for share extension: %@", error);
}
