/*
 * Writes a library package of a chosen size to disk, using the model classes for most of it and
 * hand-built item records and RSS files for the bulk. Control starts in writeLibrary, which makes
 * the new folder the selected library before anything is built, and then goes through
 * writeContents: servers, ping services and devices first, then folders, then one feed after
 * another. Within a feed, one list of GUIDs ties together its item records, its RSS file and a
 * possible scheduled job. The library's own file is written last, when everything has been added
 * to it. The first failing step ends the work and answers false, with the error passed on from
 * that step.
 */
#include "VLLibraryPackageGenerator.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPingService.h"
#include "publishing/VLScheduledPublishJob.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLWebDAVServer.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString CustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");
const QString PackageName = QStringLiteral("Velmor Library.vllib");
const QString ItemAttributesFolderName = QStringLiteral("Item Attributes");
const QString ItemRecordExtension = QStringLiteral("vlitem");
constexpr int ScheduledJobCount = 4;
// An item record whose editor text format follows the feed's.
constexpr qint64 FollowFeedEditorTextFormat = 9999;

// Items are six hours apart, counted from the first: item 1 is at 15:00 on the first day and item
// 4 at 09:00 on the next. The record and the RSS file both call this with the same index, so their
// dates agree.
QDateTime publicationDate(int itemIndex)
{
    static const QDateTime first(QDate(2024, 1, 8), QTime(9, 0), Qt::UTC);
    // Widened before multiplying: in plain int the seconds would overflow from item 99,421 on.
    return first.addSecs(qint64(itemIndex) * 6 * 3600);
}

// The record of a published item, as the item-record class writes it.
QVariantMap itemRecord(const QString &identifier, const QString &guid, const QDateTime &published)
{
    // Values that are not set go in as the property list's null, so that their keys are still
    // present in the record.
    const QVariant none = VLPropertyList::null();
    return {
        {VLLibraryObject::LibraryObjectIdentifierKey, identifier},
        {VLLibraryObject::LibraryObjectAppVersionKey, VLLibraryObject::ObjectFormatVersion},
        {QStringLiteral("itemGUID"), guid},
        {QStringLiteral("editorTextFormat"), FollowFeedEditorTextFormat},
        {QStringLiteral("originalMarkdownText"), none},
        {QStringLiteral("itemStatus"), qint64(0)},
        {QStringLiteral("lastPublished"), published},
        {QStringLiteral("lastEdited"), published},
        {QStringLiteral("enclosureUpload"), none},
        {QStringLiteral("mediaThumbnailUpload"), none},
        {QStringLiteral("iTunesImageUpload"), none},
    };
}

// Makes a server of the concrete type T but answers it as the base class, since the setters used
// here are the base's. The user name and paths are the same for each server; only type, protocol,
// name and web address differ.
template <typename T>
std::shared_ptr<VLServer> makeServer(qint32 protocol, const QString &name, const QString &webAddress)
{
    std::shared_ptr<VLServer> server = VLLibraryObject::create<T>();
    server->setProtocol(protocol);
    server->setName(name);
    server->setUserName(QStringLiteral("publisher"));
    server->setWebAddress(QUrl(webAddress));
    server->setPath(QStringLiteral("/srv/www/feeds"));
    server->setDefaultFeedsPath(QStringLiteral("feeds"));
    server->setDefaultImagesPath(QStringLiteral("images"));
    server->setDefaultEnclosuresPath(QStringLiteral("media"));
    return server;
}

} // namespace

// Every how many feeds one gets a scheduled job. 100 feeds give 25, so feeds 0, 25, 50 and 75 have
// one. With 2 feeds the division gives 0, and the lower bound of 1 keeps the modulo in addFeed
// valid; both feeds then get a job. Counts that don't divide evenly can give more than four: 10
// feeds give an interval of 2 and five jobs.
VLLibraryPackageGenerator::VLLibraryPackageGenerator(int feedCount, int itemsPerFeed)
    : m_feedCount(feedCount), m_itemsPerFeed(itemsPerFeed),
      m_scheduledFeedInterval(std::max(1, feedCount / ScheduledJobCount))
{
}

QString VLLibraryPackageGenerator::packagePath(const QString &libraryFolder)
{
    return QDir(libraryFolder).filePath(PackageName);
}

// Changes a setting of the whole process, not of one generator. writeLibrary leaves its own
// library selected, so a caller with several libraries selects the one it wants again before
// loading.
void VLLibraryPackageGenerator::selectLibrary(const QString &libraryFolder)
{
    VLUserDefaults::standardUserDefaults().setObject(packagePath(libraryFolder), CustomLibraryLocationKey);
}

bool VLLibraryPackageGenerator::writeLibrary(const QString &libraryFolder, VLError *error)
{
    if (!VLFileManager::createDirectoryAtPath(libraryFolder, error))
        return false;
    // Must come before checkLibraryFolder, which is given no path.
    selectLibrary(libraryFolder);
    bool created = false;
    if (!VLLibraryManager::sharedManager().checkLibraryFolder(&created, error))
        return false;

    // Building the library is no change anyone could undo; registered steps would keep the objects alive.
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    undoManager->disableUndoRegistration();
    // The result is kept rather than returned at once, so that undo registration is enabled again
    // after a failure too.
    const bool written = writeContents(error);
    undoManager->enableUndoRegistration();
    return written;
}

bool VLLibraryPackageGenerator::writeContents(VLError *error)
{
    const auto library = VLLibraryObject::create<VLLibrary>();
    // The servers, ping services and folders must be in place before the first feed, because
    // addFeed picks from them by index.
    addRecords(*library);
    if (!writeDevices(*library, error))
        return false;

    const QList<std::shared_ptr<VLFolder>> folders = addFolders(*library);
    for (int feedIndex = 0; feedIndex < m_feedCount; ++feedIndex) {
        // Feeds are dealt out in turn over the root and its five subfolders: feed 0 goes to the
        // root, feed 5 to Archive, and feed 6 to the root again.
        if (!addFeed(*library, *folders.at(feedIndex % folders.size()), feedIndex, error))
            return false;
    }
    return library->writeToURL(library->libraryFileURL(), error);
}

void VLLibraryPackageGenerator::addRecords(VLLibrary &library)
{
    library.addServer(makeServer<VLFTPServer>(VLServerProtocolSFTP, QStringLiteral("Main site"),
                                              QStringLiteral("https://example.com/")));
    library.addServer(makeServer<VLWebDAVServer>(VLServerProtocolWebDAV, QStringLiteral("Media"),
                                                 QStringLiteral("https://media.example.com/")));
    library.addServer(makeServer<VLAmazonS3Server>(VLServerProtocolAmazonS3, QStringLiteral("Archive bucket"),
                                                   QStringLiteral("https://archive.example.com/")));
    library.addServer(makeServer<VLFileServer>(VLServerProtocolFileExport, QStringLiteral("Local preview"),
                                               QStringLiteral("http://localhost:8000/")));

    for (const QString &host : {QStringLiteral("rpc.example.com"), QStringLiteral("ping.example.org")}) {
        auto service = VLLibraryObject::create<VLPingService>();
        service->setName(host);
        service->setUrl(QUrl(QStringLiteral("http://%1/RPC2").arg(host)));
        service->setMethodName(VLPingService::DefaultMethodName);
        library.addPingService(service);
    }
}

bool VLLibraryPackageGenerator::writeDevices(VLLibrary &library, VLError *error)
{
    for (const QString &name :
         {QStringLiteral("Studio"), QStringLiteral("Laptop"), QStringLiteral("Office")}) {
        auto device = VLLibraryObject::create<VLLibraryDevice>();
        device->setDeviceIdentifier(VLString::UUIDString());
        device->setDeviceName(name);
        library.addDevice(device);
    }
    // Another computer runs the scheduled jobs; this computer's record is there, as its first load left it.
    library.setDeviceForScheduledFeeds(library.devices().at(1));
    // Stops at the first device that can't be written, so the error is that device's.
    return std::all_of(library.devices().cbegin(), library.devices().cend(), [error](const auto &device) {
        return device->writeToURL(device->libraryFileURL(), error);
    });
}

QList<std::shared_ptr<VLFolder>> VLLibraryPackageGenerator::addFolders(VLLibrary &library)
{
    // Feeds go into the root and into folders up to three deep.
    const struct
    {
        const char *name;
        // Position in the folders list below, where 0 is the root and each entry is appended as it
        // is made. Europe's 2 is World, whose 1 is News. A parent must therefore stand before its
        // children in this table.
        int parent;
    } layout[] = {{"News", 0}, {"World", 1}, {"Europe", 2}, {"Podcasts", 0}, {"Archive", 4}};

    QList<std::shared_ptr<VLFolder>> folders{library.rootFolder()};
    for (const auto &entry : layout) {
        auto folder = VLLibraryObject::create<VLFolder>();
        folders.at(entry.parent)->addFolder(folder);
        // Named once placed: naming makes the folder's directory inside its parent's.
        folder->setName(QString::fromLatin1(entry.name));
        folders.append(folder);
    }
    return folders;
}

bool VLLibraryPackageGenerator::addFeed(VLLibrary &library, VLFolder &folder, int feedIndex, VLError *error)
{
    const int number = feedIndex + 1;
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setTitle(QStringLiteral("Feed %1").arg(number));
    feed->setLink(QUrl(QStringLiteral("https://example.com/feeds/%1/").arg(number)));
    feed->setDescriptionText(
        QStringLiteral("News and episodes of feed %1, published every six hours.").arg(number));
    feed->setFilename(QStringLiteral("feed-%1.xml").arg(number));

    VLFeedAttributes &attributes = *feed->feedAttributes();
    const QList<std::shared_ptr<VLServer>> &servers = library.servers();
    // The three roles fall on three neighbouring servers, wrapping round. With four servers, feed
    // 3 uses server 3 for itself, 0 for images and 1 for enclosures.
    attributes.setServer(servers.at(feedIndex % servers.size()));
    attributes.setImagesServer(servers.at((feedIndex + 1) % servers.size()));
    attributes.setEnclosuresServer(servers.at((feedIndex + 2) % servers.size()));
    for (const auto &service : library.pingServices())
        attributes.addPingService(service);
    attributes.setItemTemplate(library.defaultTemplate());
    // One step after the last item: with 200 items the newest has index 199, and this is six hours
    // later.
    attributes.setLastReloaded(publicationDate(m_itemsPerFeed));
    folder.addFeed(feed);

    QStringList guids;
    // The order matters: writeItemRecords fills the GUID list that writeFeedFile then puts into
    // the RSS file.
    if (!feed->writeToURL(feed->libraryFileURL(), error) || !writeItemRecords(*feed, &guids, error) ||
        !writeFeedFile(*feed, guids, error))
        return false;

    // A feed without items gets no job, as there would be no last GUID to take.
    if (feedIndex % m_scheduledFeedInterval == 0 && !guids.isEmpty()) {
        auto job = std::make_shared<VLScheduledPublishJob>();
        job->setFeed(feed);
        // The last GUID belongs to the newest item, since dates rise with the index.
        job->setItemGUID(guids.constLast());
        job->setLibraryObjectIdentifier(VLString::UUIDString());
        // A week ahead of the clock, so that the job is not yet due when the library is loaded
        // soon after.
        job->setFireDate(QDateTime::currentDateTimeUtc().addDays(7));
        library.addScheduledJob(job);
    }
    return true;
}

// Writes one binary property list per item and appends its GUID to the list, in item order. The
// file is named after the record's identifier, which is a different UUID from the GUID.
bool VLLibraryPackageGenerator::writeItemRecords(const VLFeed &feed, QStringList *guids, VLError *error)
{
    // The item records lie below the feed's own library path, which therefore has to be a
    // directory.
    const QString folder = feed.libraryFileURL().toLocalFile() + u'/' + ItemAttributesFolderName;
    if (!VLFileManager::createDirectoryAtPath(folder, error))
        return false;
    guids->reserve(m_itemsPerFeed);
    for (int itemIndex = 0; itemIndex < m_itemsPerFeed; ++itemIndex) {
        const QString identifier = VLString::UUIDString();
        guids->append(VLString::UUIDString());
        const QVariantMap record = itemRecord(identifier, guids->constLast(), publicationDate(itemIndex));
        const QByteArray data = VLPropertyList::binaryData(
            VLLibraryObject::dictionaryForPropertyListSerialization(record), error);
        // Empty data means the record couldn't be serialised; nothing is written for it then.
        if (data.isEmpty() || !VLPropertyList::writeDataAtomically(
                                  data, folder + u'/' + identifier + u'.' + ItemRecordExtension, error))
            return false;
    }
    return true;
}

bool VLLibraryPackageGenerator::writeFeedFile(const VLFeed &feed, const QStringList &guids, VLError *error)
{
    // Day and month names must be English whatever the user's locale, as in "Mon, 08 Jan 2024
    // 09:00:00 +0000". The offset is literal text in the format, and correct because
    // publicationDate answers UTC.
    const QLocale c = QLocale::c();
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), feed.title());
    xml.writeTextElement(QStringLiteral("link"), feed.link().toString());
    xml.writeTextElement(QStringLiteral("description"), feed.descriptionText());
    for (qsizetype itemIndex = 0; itemIndex < guids.size(); ++itemIndex) {
        const int itemNumber = int(itemIndex) + 1;
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Episode %1").arg(itemNumber));
        // The feed's link ends in a slash, so the item path is added below it: feeds/3/ gives
        // feeds/3/items/2.html. Without the slash, resolving would replace the 3.
        xml.writeTextElement(
            QStringLiteral("link"),
            feed.link().resolved(QUrl(QStringLiteral("items/%1.html").arg(itemNumber))).toString());
        // The writer escapes the angle brackets, so the paragraph is stored as text and not as a
        // child element.
        xml.writeTextElement(
            QStringLiteral("description"),
            QStringLiteral("<p>Notes for episode %1 of %2.</p>").arg(itemNumber).arg(feed.title()));
        xml.writeStartElement(QStringLiteral("guid"));
        xml.writeAttribute(QStringLiteral("isPermaLink"), QStringLiteral("false"));
        xml.writeCharacters(guids.at(itemIndex));
        xml.writeEndElement();
        xml.writeTextElement(
            QStringLiteral("pubDate"),
            c.toString(publicationDate(int(itemIndex)), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000")));
        xml.writeEndElement();
    }
    // Also closes the channel and rss elements, which are still open here.
    xml.writeEndDocument();
    return VLPropertyList::writeDataAtomically(data, feed.velmorAbsoluteFilename(), error);
}
