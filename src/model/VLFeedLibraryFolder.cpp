// VLFeed's library folder, "Feed Data/<identifier>.vlfeed": writing and reading it whole, its "Drafts"
// folder, and the drafts that other processes write or delete there.

#include "VLFeed.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLItemRecordFolderReads.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLAtomicFileWriter.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLFileVersionConflicts.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLUndoManager.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>

const QString VLFeed::DraftsFolderName = QStringLiteral("Drafts");

namespace {

QString entryPath(const QString &folder, const QString &name)
{
    return folder + u'/' + name;
}

QUrl entryURL(const QString &folder, const QString &name)
{
    return QUrl::fromLocalFile(entryPath(folder, name));
}

VLError noLibraryFolderError()
{
    return VLError::fromErrno(ENOENT, QStringLiteral("The feed has no library folder."));
}

bool createFolderIfMissing(const QString &path, VLError *error)
{
    return VLFileManager::isDirectoryAtPath(path) || VLFileManager::createDirectoryAtPath(path, error);
}

// Entries of a folder sorted by name, so that a folder is always read in the same order; none when it
// cannot be listed.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

bool isDraftFile(const QString &path)
{
    return QFileInfo(path).suffix() == VLFeedItem::DraftFileExtension;
}

// A sync tool's conflict copy of a record or draft carries the same identifier as the real file and would
// win over it by listing order; copies and dot-files stay on disk for the user, unread.
bool isForeignLibraryEntry(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (!VLFileVersionConflicts::isForeignEntryName(name))
        return false;
    // An atomic write under way, or one a crash cut short: clean-up at the next opening removes it.
    if (VLAtomicFileWriter::isTemporaryFileName(name))
        return true;
    VLLog::log("Ignoring %@: a conflict copy or hidden file", path);
    return true;
}

// Identifiers of record files come from other computers: only a UUID string may name a file.
bool hasFileNameIdentifier(const VLFeedItemAttributes &record)
{
    if (VLString::isUUIDString(record.libraryObjectIdentifier()))
        return true;
    VLLog::log("Ignoring item record whose identifier is not a UUID string: %@",
               record.libraryObjectIdentifier());
    return false;
}

// Runs the change with undo registration off on the library's undo manager: changes that another process
// made are not the user's to undo.
template <typename Change> void withoutUndoRegistration(const Change &change)
{
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    change();
}

// Step 4 of reading the folder: the records of the "Item Attributes" folder become the record list.
void readItemRecords(VLFeed &feed, const QString &folder, VLError *error)
{
    VLFeedAttributes &feedAttributes = *feed.feedAttributes();
    QHash<QString, std::shared_ptr<VLFeedItemAttributes>> inMemory;
    for (const auto &record : feedAttributes.itemAttributes())
        inMemory.insert(record->libraryObjectIdentifier(), record);

    // Read ahead by the library load when it reads this feed, else now.
    VLItemRecordFolderReads *reads = VLItemRecordFolderReads::current();
    std::optional<QList<VLItemRecordFolderReads::Entry>> entries =
        reads ? reads->take(folder) : std::nullopt;
    if (!entries)
        entries = VLItemRecordFolderReads::readFolder(folder);

    QList<std::shared_ptr<VLFeedItemAttributes>> records;
    QSet<QString> listed;
    for (VLItemRecordFolderReads::Entry &entry : *entries) {
        const QString path = entryPath(folder, entry.name);
        if (isForeignLibraryEntry(path))
            continue;
        if (!entry.dictionary) {
            VLLibraryObject::logUnreadableFile(path, entry.error);
            VLError::set(error, entry.error);
            continue;
        }
        const QVariantMap &dictionary = *entry.dictionary;
        const QVariant identifierValue = dictionary.value(VLLibraryObject::LibraryObjectIdentifierKey);
        const QString identifier =
            identifierValue.typeId() == QMetaType::QString ? identifierValue.toString() : QString();
        if (!VLString::isUUIDString(identifier)) {
            VLLog::log("Ignoring item record whose identifier is not a UUID string: %@", path);
            continue;
        }
        // Each identifier gives one record; one held in memory is kept as it is, not refreshed from the file.
        if (listed.contains(identifier))
            continue;
        listed.insert(identifier);
        if (const auto record = inMemory.value(identifier))
            records.append(record);
        else
            records.append(
                VLLibraryObject::initWithPropertyListRepresentation<VLFeedItemAttributes>(dictionary));
    }
    // Records without a file are dropped here.
    feedAttributes.setItemAttributes(std::move(records));
    feed.distributeItemAttributes();
}

// Step 6: every draft file of the "Drafts" folder replaces the draft with its GUID, or is added.
void readDrafts(VLFeed &feed, const QString &folder, VLError *error)
{
    const std::shared_ptr<VLFeed> self = feed.sharedFeed();
    // Drafts found on disk are no step of the user's: undoing must not take them away (and delete their
    // files).
    withoutUndoRegistration([&] {
        for (const QString &name : folderEntries(folder)) {
            // Only draft files: a temporary file left by an interrupted write may hold an older draft.
            const QString path = entryPath(folder, name);
            if (!isDraftFile(path) || isForeignLibraryEntry(path))
                continue;
            if (const auto draft = VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(path), self, error))
                feed.replaceDraft(draft);
        }
    });
}

// The draft whose file has the name: by its GUID, else by its draft file name, since a GUID that is no
// safe file name is hashed into the name.
std::shared_ptr<VLFeedItem> draftWithDraftFilename(const VLFeed &feed, const QString &filename)
{
    const QString guid = filename.chopped(VLFeedItem::DraftFileExtension.size() + 1);
    if (const auto draft = feed.draftWithIdentifier(guid))
        return draft;
    for (const auto &draft : feed.drafts()) {
        if (!draft->guid().isEmpty() && draft->draftFilename() == filename)
            return draft;
    }
    return nullptr;
}

// The feed's item record whose file is at the path; none for any other file.
std::shared_ptr<VLLibraryObject> itemRecordOfFile(const VLFeed &feed, const QString &path)
{
    const QFileInfo file(path);
    // The feed hears only its own folder: a record file lies directly in its "Item Attributes".
    if (!feed.feedAttributes() || file.suffix() != VLFeedItemAttributes::FileExtension ||
        file.absoluteDir().dirName() != VLFeedItemAttributes::FolderName)
        return nullptr;
    const QString identifier = file.completeBaseName();
    for (const auto &record : feed.feedAttributes()->itemAttributes()) {
        if (record->libraryObjectIdentifier() == identifier)
            return record;
    }
    return nullptr;
}

} // namespace

QUrl VLFeed::libraryFileURL() const
{
    if (!VLString::isUUIDString(libraryObjectIdentifier()))
        return {};
    return QUrl::fromLocalFile(libraryFolderPath(libraryObjectIdentifier()));
}

QString VLFeed::libraryFolderPath(const QString &identifier)
{
    return VLLibraryManager::sharedManager().feedDataFolderPath() + u'/' + identifier + u'.' +
           LibraryFolderExtension;
}

QString VLFeed::itemRecordsFolderPath(const QString &identifier)
{
    return entryPath(libraryFolderPath(identifier), VLFeedItemAttributes::FolderName);
}

QUrl VLFeed::draftsFolderURL() const
{
    const QString folder = libraryFileURL().toLocalFile();
    if (folder.isEmpty())
        return {};
    const QString drafts = entryPath(folder, DraftsFolderName);
    VLError error;
    if (!createFolderIfMissing(drafts, &error))
        VLLog::log("Couldn't create drafts folder: %@", error);
    return QUrl::fromLocalFile(drafts);
}

bool VLFeed::writeToURL(const QUrl &url, VLError *error)
{
    const QString folder = url.toLocalFile();
    if (folder.isEmpty()) {
        VLError::set(error, noLibraryFolderError());
        return false;
    }
    if (!createFolderIfMissing(folder, error) ||
        !m_feedAttributes->writeToURL(entryURL(folder, FeedAttributesFilename), error) ||
        !m_iTunesAttributes->writeToURL(entryURL(folder, VLiTunesChannelAttributes::LibraryFilename), error))
        return false;

    const QString records = entryPath(folder, VLFeedItemAttributes::FolderName);
    if (!createFolderIfMissing(records, error))
        return false;
    for (const auto &record : m_feedAttributes->itemAttributes()) {
        if (!hasFileNameIdentifier(*record))
            continue;
        const QString name = record->libraryObjectIdentifier() + u'.' + VLFeedItemAttributes::FileExtension;
        if (!record->writeToURL(entryURL(records, name), error))
            return false;
    }

    const QString drafts = entryPath(folder, DraftsFolderName);
    if (!createFolderIfMissing(drafts, error))
        return false;
    for (const auto &draft : m_drafts) {
        if (!draft->writeDraftToURL(entryURL(drafts, draft->draftFilename()), error))
            return false;
    }
    // Files of records and drafts that are gone stay: their owners remove them.
    return true;
}

bool VLFeed::readFromURL(const QUrl &url, VLError *error)
{
    const QString folder = url.toLocalFile();
    if (folder.isEmpty()) {
        VLError::set(error, noLibraryFolderError());
        return false;
    }
    setIsBeingUpdated(true);
    // A file that cannot be read leaves the object the feed has; only a feed left without one fails.
    const QUrl recordURL = entryURL(folder, FeedAttributesFilename);
    if (m_feedAttributes)
        m_feedAttributes->readFromURL(recordURL, error);
    else
        setFeedAttributes(VLLibraryObject::initWithFileAtURL<VLFeedAttributes>(recordURL, error));
    const QUrl iTunesURL = entryURL(folder, VLiTunesChannelAttributes::LibraryFilename);
    if (m_feedAttributes) {
        if (m_iTunesAttributes)
            m_iTunesAttributes->readFromURL(iTunesURL, error);
        else
            setITunesAttributes(
                VLLibraryObject::initWithFileAtURL<VLiTunesChannelAttributes>(iTunesURL, error));
    }
    if (!m_feedAttributes || !m_iTunesAttributes) {
        setIsBeingUpdated(false);
        return false;
    }

    readItemRecords(*this, entryPath(folder, VLFeedItemAttributes::FolderName), error);

    const QDateTime modified = QFileInfo(folder).lastModified();
    if (modified.isValid())
        setDateLibraryFileLastChanged(modified.toUTC());

    readDrafts(*this, entryPath(folder, DraftsFolderName), error);

    setIsBeingUpdated(false);
    // The manager follows the feed's file name itself: one made when the feed was placed still serves.
    if (!m_feedXMLFileManager)
        makeFeedXMLFileManager();
    // Files the folder under its identifier as it is now, which reading the folder tree may have changed
    // since the feed was made.
    VLFileCoordinator::addFilePresenter(sharedFeed());
    return true;
}

bool VLFeed::hasUnwrittenChanges()
{
    if (VLLibraryObject::hasUnwrittenChanges() ||
        (m_feedAttributes && m_feedAttributes->hasUnwrittenChanges()) ||
        (m_iTunesAttributes && m_iTunesAttributes->hasUnwrittenChanges()))
        return true;
    if (!m_feedAttributes)
        return false;
    const auto &records = m_feedAttributes->itemAttributes();
    return std::any_of(records.cbegin(), records.cend(),
                       [](const auto &record) { return record->hasUnwrittenChanges(); });
}

void VLFeed::presentedSubitemDidChangeAtURL(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (QFileInfo(path).suffix() == VLFeedItemAttributes::FileExtension) {
        if (!QFileInfo::exists(path) || isForeignLibraryEntry(path))
            return;
        // Records present no file of their own: the feed hands every record file's change to its record.
        VLLibraryObject::readFileChangedElsewhere(path, [weakSelf = weak_from_this(), path] {
            const auto self = weakSelf.lock();
            return self ? itemRecordOfFile(static_cast<VLFeed &>(*self), path) : nullptr;
        });
        return;
    }
    if (!isDraftFile(path) || !QFileInfo::exists(path) || isForeignLibraryEntry(path))
        return;
    // Decoding makes library objects and posts the item's notifications, so it happens where the model
    // lives, on the main queue, like the change it leads to.
    VLMainQueue::post([weakSelf = weak_from_this(), url] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        auto &feed = static_cast<VLFeed &>(*self);
        VLError error;
        const std::shared_ptr<VLFeedItem> draft =
            VLFeedItem::draftItemFromURL(url, feed.sharedFeed(), &error);
        if (!draft) {
            VLLog::log("Cannot read updated draft: %@", error);
            return;
        }
        withoutUndoRegistration([&] { feed.replaceDraft(draft); });
    });
}

void VLFeed::presentedSubitemDidAppearAtURL(const QUrl &url)
{
    presentedSubitemDidChangeAtURL(url);
}

void VLFeed::accommodatePresentedSubitemDeletionAtURL(const QUrl &url,
                                                      const std::function<void(const VLError &)> &completion)
{
    const QString path = url.toLocalFile();
    if (isDraftFile(path) && !isForeignLibraryEntry(path)) {
        const QString filename = QFileInfo(path).fileName();
        VLMainQueue::post([weakSelf = weak_from_this(), filename] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            auto &feed = static_cast<VLFeed &>(*self);
            if (const auto draft = draftWithDraftFilename(feed, filename))
                withoutUndoRegistration([&] { feed.removeDraft(draft); });
        });
    }
    // The file is gone already; nothing waits for the draft to leave the list.
    completion(VLError());
}
