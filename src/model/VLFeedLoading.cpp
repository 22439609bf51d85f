// VLFeed's feed file: loading it on demand, saving it (alone, with an alert, and with the library records),
// reloading the channel and items from downloaded data, and the channel values set by element name.

#include "VLFeed.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString feedLoadingTr(const char *text)
{
    return QCoreApplication::translate("VLFeed", text);
}

// The informative text of a failed save: the error's description, or a general one when there is none.
QString descriptionOf(const VLError &error)
{
    const QString description = error.isNull() ? QString() : error.localizedDescription();
    return description.isEmpty() ? feedLoadingTr("An unknown error occurred.") : description;
}

void showSaveAlert(const QString &message, const VLError &error)
{
    const VLAlert alert{message, descriptionOf(error), {feedLoadingTr("OK")}};
    alert.runModal();
}

// Writes the record to its own file; a record whose identifier cannot name a file has none and is left out.
bool writeRecordFile(VLLibraryObject &record, VLError *error)
{
    const QUrl url = record.libraryFileURL();
    if (url.isEmpty()) {
        VLLog::log("Ignoring item record whose identifier is not a UUID string: %@",
                   record.libraryObjectIdentifier());
        return true;
    }
    return record.writeToURL(url, error);
}

// Empties what the data of a reload replaces. Title, link, description and version stay: values the new
// data lacks keep the earlier ones. Drafts, the record and the extension switches are not touched.
void clearChannelForReload(VLFeed &feed)
{
    feed.setLanguage(nullptr);
    feed.setCopyright(QString());
    feed.setManagingEditor(QString());
    feed.setWebMaster(QString());
    feed.setDocs(QString());
    feed.setPubDate(QDateTime());
    feed.setLastBuildDate(QDateTime());
    feed.setTtl(0);
    feed.setImage(std::make_shared<VLFeedImage>());
    feed.setCloud(std::make_shared<VLFeedCloud>());
    feed.setStylesheets({});
    feed.removeAllCategories();
    feed.setSkipHours({});
    feed.setSkipDays({});
    feed.removeAllItems();
    feed.removeAllItemCategories();
}

} // namespace

bool VLFeed::loadData(VLError *error)
{
    if (m_isLoaded)
        return true;
    const QString path = absoluteFilename();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        VLLog::log("Couldn't load the feed \"%@\" because the original file is missing: %@", m_title, path);
        VLError::set(error,
                     VLError::withDescription(ErrorDomain, OriginalFileMissingError,
                                              feedLoadingTr("The original file is missing: %1").arg(path)));
        return false;
    }
    if (!m_feedXMLFileManager)
        makeFeedXMLFileManager();
    m_isLoaded = m_feedXMLFileManager->loadFeed(error);
    if (!m_isLoaded)
        return false;
    validate();
    VLNotificationCenter::defaultCenter().postNotification(VLFeedDidLoadNotification, this);
    return true;
}

bool VLFeed::saveData(VLError *error)
{
    if (!m_isLoaded)
        return true;
    // A feed made from data alone has no file to write.
    if (m_feedXMLFileManager && !m_feedXMLFileManager->saveFeed(error))
        return false;
    validate();
    return true;
}

bool VLFeed::save()
{
    VLError error;
    if (saveData(&error))
        return true;
    showSaveAlert(feedLoadingTr("Couldn't save the feed \"%1\"").arg(m_title), error);
    return false;
}

bool VLFeed::saveEntireFeed()
{
    VLError error;
    bool saved = saveData(&error);
    if (saved) {
        // A failed coordination is a failed save: the records were not written.
        VLFileCoordinator coordinator(this);
        saved = coordinator.coordinateWritingItemAtURL(
            libraryFileURL(), VLFileCoordinator::WritingNormally, &error,
            [this](const QUrl &, VLError *writeError) {
                if (!m_feedAttributes->writeToURL(m_feedAttributes->libraryFileURL(), writeError))
                    return false;
                for (const auto &item : std::as_const(m_items)) {
                    if (!writeRecordFile(*item->itemAttributes(), writeError))
                        return false;
                }
                return true;
            });
    }
    if (!saved)
        showSaveAlert(feedLoadingTr("Couldn't save the entire feed \"%1\"").arg(m_title), error);
    return saved;
}

bool VLFeed::reloadFromData(const QByteArray &data, const QString &type, VLError *error)
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    center.postNotification(VLFeedWillReloadNotification, this);
    // None of the changes below may rewrite the feed file, which stays what it was until the end.
    const std::shared_ptr<VLFeedXMLFileManager> manager = m_feedXMLFileManager;
    if (manager)
        manager->setSuspendSaveOperations(true);

    // An unloaded feed has no items to gather from: its list holds the records read from its library folder.
    if (m_isLoaded)
        gatherItemAttributes();
    const QList<std::shared_ptr<VLFeedItemAttributes>> records = m_feedAttributes->itemAttributes();
    clearChannelForReload(*this);
    setIsBeingUpdated(true);

    VLError readError;
    bool read = false;
    if (type == QLatin1String("application/rss+xml") || type == QLatin1String("text/xml") ||
        type == QLatin1String("application/atom+xml")) {
        // The reader takes a document without an "rss" root for Atom, which it answers with its own error
        // until it reads Atom.
        read = VLFeedXMLReader::readFromData(*this, data, &readError);
    } else {
        readError = VLError::withDescription(ErrorDomain, UnknownFeedFormatError,
                                             feedLoadingTr("Unable to determine feed format."));
    }

    if (read) {
        validate();
        m_feedAttributes->setIsBeingUpdated(false);
        VLLibraryManager::sharedManager().libraryDataDidChange(m_feedAttributes.get());
        center.postNotification(VLFeedDidReloadNotification, this);
    } else {
        VLLog::log("Unable to reload data: %@", readError);
        VLError::set(error, readError);
        // Back to what the file holds: it was not rewritten since the reload began. Whatever the failed read
        // put into the feed goes first.
        clearChannelForReload(*this);
        m_isLoaded = false;
        loadData(nullptr);
        // Loading resumes the manager's saving; it stays suspended until the records are back.
        if (manager)
            manager->setSuspendSaveOperations(true);
    }

    m_feedAttributes->setItemAttributes(records);
    distributeItemAttributes();
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
    setIsBeingUpdated(false);
    if (manager)
        manager->setSuspendSaveOperations(false);
    return read;
}

void VLFeed::setValueForUndefinedKey(const QString &key, const QVariant &value)
{
    // Dublin Core values only fill what the channel's own elements left empty.
    if (key == QLatin1String("description"))
        setDescriptionText(value.toString());
    else if (key == QLatin1String("dc:language") && !m_language)
        setLanguageValue(value);
    else if (key == QLatin1String("dc:publisher") && m_managingEditor.isEmpty())
        setManagingEditor(value.toString());
    else if (key == QLatin1String("dc:creator") && m_webMaster.isEmpty())
        setWebMaster(value.toString());
    else if (key == QLatin1String("dc:rights") && m_copyright.isEmpty())
        setCopyright(value.toString());
    else if (key == QLatin1String("dc:date") && !m_pubDate.isValid())
        setPubDate(VLXMLDateExtensions::dateFromISO8601String(value.toString()));
}
