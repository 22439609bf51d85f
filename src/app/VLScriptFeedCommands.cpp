#include "VLScriptFeedCommands.h"

#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// The enclosure file's checks and MIME type come before anything is made, so a refused file changes nothing.
bool checkEnclosureFile(const QString &path, QString *mimeType, QString *failure)
{
    const QFileInfo info(path);
    if (!QDir::isAbsolutePath(path) || !info.exists()) {
        *failure = QStringLiteral("The enclosure file cannot be found.");
        return false;
    }
    if (info.isDir()) {
        *failure = QStringLiteral("The enclosure file is a folder or package.");
        return false;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) {
        *failure = QStringLiteral("Unable to get the MIME type for the enclosure file.");
        return false;
    }
    *mimeType = type.name();
    return true;
}

void attachEnclosureFile(const std::shared_ptr<VLFeedItem> &item, const QString &path,
                         const QString &mimeType)
{
    const std::shared_ptr<VLEnclosureUpload> upload =
        VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(path));
    item->enclosure()->setLength(quint64(QFileInfo(path).size()));
    item->enclosure()->setType(mimeType);
    item->itemAttributes()->setEnclosureUpload(upload);
}

} // namespace

bool VLScriptFeedCommands::setEnclosureUploadFile(const std::shared_ptr<VLFeedItem> &item,
                                                  const QString &path, QString *failure)
{
    if (path.isEmpty()) {
        item->itemAttributes()->setEnclosureUpload(nullptr);
        return true;
    }
    QString mimeType;
    if (!checkEnclosureFile(path, &mimeType, failure))
        return false;
    attachEnclosureFile(item, path, mimeType);
    return true;
}

bool VLScriptFeedCommands::publishFeed(const std::shared_ptr<VLFeed> &feed, QString *failure)
{
    const auto &attributes = feed->feedAttributes();
    if (!attributes->server() || attributes->serverFilename().isEmpty()) {
        *failure = QStringLiteral("Feed publishing not set up.");
        return false;
    }
    VLPublishManager &manager = VLPublishManager::sharedManager();
    if (manager.publishJobForFeed(feed)) {
        *failure = QStringLiteral("Feed is already being published.");
        return false;
    }
    VLLog::log("A script publishes the feed \"%@\".", feed->title());
    manager.addJob(VLPublishJob::publishJobWithFeed(feed));
    return true;
}

std::shared_ptr<VLFeedItem>
VLScriptFeedCommands::addNewItem(const std::shared_ptr<VLFeed> &feed, const QString &title,
                                 const QString &enclosurePath, const QVariantMap &properties,
                                 NewItemCommand command, const PropertySetter &setProperty, QString *failure)
{
    QString mimeType;
    if (!enclosurePath.isEmpty() && !checkEnclosureFile(enclosurePath, &mimeType, failure))
        return nullptr;

    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(feed);
    item->setTitle(title);
    if (feed->feedAttributes()->autoUpdatePubDate())
        item->setPubDate(QDateTime::currentDateTimeUtc());
    item->populateWithDefaultValues();
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        if (!setProperty(item, property.key(), property.value(), failure)) {
            if (failure->isEmpty())
                *failure = QStringLiteral("An item has no property %1.").arg(property.key());
            return nullptr;
        }
    }
    if (!enclosurePath.isEmpty())
        attachEnclosureFile(item, enclosurePath, mimeType);

    {
        const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
        feed->addItem(item);
    }
    VLLog::log("A script added the item \"%@\" to the feed \"%@\".", item->title(), feed->title());
    VLError error;
    if (command != NewItemCommand::AddNewItem && !feed->saveData(&error))
        *failure = error.localizedDescription();
    return item;
}

bool VLScriptFeedCommands::saveFeed(VLFeed &feed, const QString &path, QString *failure)
{
    if (!path.isEmpty() && (!QDir::isAbsolutePath(path) || QFileInfo(path).isDir())) {
        *failure = QStringLiteral("The feed can only be saved to the absolute path of a file.");
        return false;
    }
    VLError error;
    if (!VLFeedXMLWriter::writeXMLToFile(feed, path.isEmpty() ? feed.absoluteFilename() : path, &error)) {
        *failure = error.localizedDescription();
        return false;
    }
    VLLog::log("A script saved the feed \"%@\" to %@.", feed.title(),
               path.isEmpty() ? feed.absoluteFilename() : path);
    return true;
}
