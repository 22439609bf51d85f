/*
 * Carries out what scripts ask of feeds: attaching an enclosure file, queueing a publish job,
 * making an item and saving the XML. Refusals come back as false or null with a text in *failure.
 * Input is checked before anything is changed; addNewItem() and setEnclosureUploadFile() both test
 * a file with checkEnclosureFile() and only then hand it to attachEnclosureFile(). Attaching has a
 * fixed order, because writing tags alters the file whose size and signatures are recorded
 * afterwards.
 */
#include "VLScriptFeedCommands.h"

#include "editors/VLEnclosureAttributeRules.h"
#include "editors/VLEnclosureEditController.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLMediaAsset.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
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
    // A relative path would be resolved against this process's working directory, not the
    // script's, so it is refused with the same text as a missing file.
    if (!QDir::isAbsolutePath(path) || !info.exists()) {
        *failure = QStringLiteral("The enclosure file cannot be found.");
        return false;
    }
    if (info.isDir()) {
        *failure = QStringLiteral("The enclosure file is a folder or package.");
        return false;
    }
    // Only the file name's extension is matched; the contents are not read. An unknown extension,
    // or none, gives the default type and is refused, while "episode.mp3" gives audio/mpeg.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) {
        *failure = QStringLiteral("Unable to get the MIME type for the enclosure file.");
        return false;
    }
    *mimeType = type.name();
    return true;
}

// A media file without artwork takes the podcast's image, when the user lets files be tagged; the tags
// are written at once, as nothing else would write them.
void tagWithPodcastImage(VLMediaFile &mediaFile, const VLFeed &feed)
{
    if (!VLUserDefaults::standardUserDefaults().boolForKey(VLEnclosureEditController::AutoUpdatePodcastTagsKey) ||
        !feed.iTunesAttributes())
        return;
    VLError error;
    // The file has to be loaded before its artwork can be judged. Artwork already in the file is
    // kept, and a file that does not load is left as it is without a log line.
    if (!mediaFile.loadFile(&error) || !mediaFile.canEditArtwork() || !mediaFile.artwork().isNull())
        return;
    const QImage podcastImage = feed.iTunesAttributes()->cachedImage();
    if (podcastImage.isNull())
        return;
    mediaFile.setArtwork(podcastImage);
    // A failed write is only logged; attaching goes on with the file.
    if (!mediaFile.saveTags(&error))
        VLLog::log("Could not write the artwork into the enclosure file %@: %@", mediaFile.localFilename(), error);
}

// The episode's duration from the file's media, unless the file has no duration to give.
void takeDurationOfFile(VLFeedItem &item, const std::shared_ptr<VLMediaFile> &mediaFile, const QString &path)
{
    // A media file brings its own asset. For any other upload one is made from the path, with the
    // user's setting for precise durations.
    const std::shared_ptr<VLMediaAsset> asset =
        mediaFile ? mediaFile->asset()
                  : std::make_shared<VLMediaAsset>(
                        path, VLUserDefaults::standardUserDefaults().boolForKey(VLMediaFile::PreferPreciseDurationKey));
    // An unreadable asset or a duration of zero or less keeps whatever duration the item has.
    if (!asset || !asset->isReadable() || asset->duration() <= 0)
        return;
    const std::optional<VLEnclosureAttributeRules::Duration> duration =
        VLEnclosureAttributeRules::durationOfSeconds(asset->duration());
    if (duration)
        VLEnclosureAttributeRules::applyDuration(*item.iTunesAttributes(), *duration);
}

// The signatures an appcast makes of its files by itself; a failed one is logged and the file still attached.
void signEnclosureFile(VLFeedItem &item, const VLFeed &feed, const QString &path)
{
    // The cast gives null for an item without an enclosure or with one of another kind, and
    // nothing is signed then.
    const auto enclosure = std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item.enclosure());
    const std::shared_ptr<VLSparkleSettings> settings =
        feed.feedAttributes() ? feed.feedAttributes()->sparkleSettings() : nullptr;
    if (!enclosure || !settings)
        return;
    // The two kinds of signature are independent: both may be made, and a failure of this one does
    // not stop the next.
    if (settings->automaticallyGenerateEdDSASignatures()) {
        VLError error;
        const QString signature = VLSparkleItemEnclosure::generateEdDSASignatureForFile(path, &error);
        if (signature.isEmpty())
            VLLog::log("Couldn't generate EdDSA Signature: %@", error);
        else
            enclosure->setEdDSASignature(signature);
    }
    if (settings->automaticallyGenerateDSASignatures() && settings->privateDSAKeyFileExists()) {
        const QString signature = enclosure->generateDSASignatureForFile(path);
        if (!signature.isEmpty())
            enclosure->setDSASignature(signature);
    }
}

// Expects a path that checkEnclosureFile() has accepted, along with the MIME type it found.
// Tagging comes first because it can rewrite the file; a length or signature taken earlier would
// no longer match the bytes that are uploaded.
void attachEnclosureFile(const std::shared_ptr<VLFeedItem> &item, const QString &path,
                         const QString &mimeType)
{
    const std::shared_ptr<VLEnclosureUpload> upload =
        VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(path));
    // Null when the upload is no media file; tagging is skipped then and the type falls back to
    // the one found by extension.
    const auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(upload);
    const std::shared_ptr<VLFeed> feed = item->feed();
    if (mediaFile && feed)
        tagWithPodcastImage(*mediaFile, *feed);
    // A new QFileInfo is used here so that the size is the one after tagging.
    item->enclosure()->setLength(quint64(QFileInfo(path).size()));
    item->enclosure()->setType(mediaFile ? mediaFile->mimeType() : mimeType);
    if (feed && feed->useiTunesExtension())
        takeDurationOfFile(*item, mediaFile, path);
    if (feed && feed->useSparkleExtension())
        signEnclosureFile(*item, *feed, path);
    item->itemAttributes()->setEnclosureUpload(upload);
}

} // namespace

bool VLScriptFeedCommands::setEnclosureUploadFile(const std::shared_ptr<VLFeedItem> &item,
                                                  const QString &path, QString *failure)
{
    // An empty path removes the upload and counts as success, without any file check.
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
    // Both the server and the file name on it are needed before a job is made.
    if (!attributes->server() || attributes->serverFilename().isEmpty()) {
        *failure = QStringLiteral("Feed publishing not set up.");
        return false;
    }
    VLPublishManager &manager = VLPublishManager::sharedManager();
    // A feed has at most one job from here; a second request is refused while the manager still
    // holds the first.
    if (manager.publishJobForFeed(feed)) {
        *failure = QStringLiteral("Feed is already being published.");
        return false;
    }
    VLLog::log("A script publishes the feed \"%@\".", feed->title());
    // The true that follows means the job was handed to the manager, not that the feed has been
    // published.
    manager.addJob(VLPublishJob::publishJobWithFeed(feed));
    return true;
}

std::shared_ptr<VLFeedItem>
VLScriptFeedCommands::addNewItem(const std::shared_ptr<VLFeed> &feed, const QString &title,
                                 const QString &enclosurePath, const QVariantMap &properties,
                                 NewItemCommand command, const PropertySetter &setProperty, QString *failure)
{
    QString mimeType;
    // Tested before the item exists, so a refused file leaves nothing to undo.
    if (!enclosurePath.isEmpty() && !checkEnclosureFile(enclosurePath, &mimeType, failure))
        return nullptr;

    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(feed);
    item->setTitle(title);
    if (feed->feedAttributes()->autoUpdatePubDate())
        item->setPubDate(QDateTime::currentDateTimeUtc());
    item->populateWithDefaultValues();
    // The properties are set after the default values so that the script's values win. The map
    // runs in the order of its keys, not in the order the script gave them.
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        if (!setProperty(item, property.key(), property.value(), failure)) {
            // A setter that refuses without a text means that the property is unknown, and the
            // text is supplied here. This works only if *failure was empty when the method was
            // called. The item is not in the feed yet, so returning simply drops it.
            if (failure->isEmpty())
                *failure = QStringLiteral("An item has no property %1.").arg(property.key());
            return nullptr;
        }
    }
    // Attached only after all properties were accepted, so a bad property leaves the file's tags
    // alone. The length and type found here replace any that a property set.
    if (!enclosurePath.isEmpty())
        attachEnclosureFile(item, enclosurePath, mimeType);

    {
        // The pause lasts for this block, so adding the item does not become an undo step, and
        // registration resumes before the save.
        const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
        feed->addItem(item);
    }
    VLLog::log("A script added the item \"%@\" to the feed \"%@\".", item->title(), feed->title());
    VLError error;
    // AddNewItem leaves the feed unsaved. For the other commands a failed save sets *failure, yet
    // the item stays in the feed and is returned, so a caller has to look at both the result and
    // the text.
    if (command != NewItemCommand::AddNewItem && !feed->saveData(&error))
        *failure = error.localizedDescription();
    return item;
}

bool VLScriptFeedCommands::saveFeed(VLFeed &feed, const QString &path, QString *failure)
{
    // An empty path stands for the feed's own file and skips these tests. A named file need not
    // exist yet, but it must be absolute and no folder.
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
