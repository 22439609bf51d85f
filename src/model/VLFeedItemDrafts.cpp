// Draft files: an item being edited, kept as a keyed archive in the feed's "Drafts" folder.

#include "VLFeedItem.h"

#include "model/VLFeed.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString VLFeedItem::DraftFileExtension = QStringLiteral("vldraft");

namespace {
const QString AutosaveFileExtension = QStringLiteral("vlautosave");
}

namespace {

// Room for the extension and for the suffix of the temporary file a draft is written through, within the
// 255 bytes a file name may have.
constexpr qsizetype MaximumGUIDFilenameBytes = 200;
// Drafts are a few kilobytes; a bigger file is not read, as a hostile one would tie up memory and time.
constexpr qint64 MaximumDraftFileSize = VLPropertyList::MaximumFileSize;
// The platform's code for a file that cannot be read, in VLErrorDomain::Cocoa.
constexpr qint64 FileReadUnknownError = 256;

// Whether the GUID can stand as a file name on its own: one path component, not hidden (which also rules
// out "." and ".."), printable, and short enough.
bool isSafeFilenameComponent(const QString &guid)
{
    // Lone surrogates would turn into the same replacement byte for different GUIDs.
    if (guid.isEmpty() || guid.startsWith(QLatin1Char('.')) || !guid.isValidUtf16())
        return false;
    for (const QChar character : guid) {
        if (character == QLatin1Char('/') || character.category() == QChar::Other_Control)
            return false;
    }
    return guid.toUtf8().size() <= MaximumGUIDFilenameBytes;
}

VLError draftError(VLFeedItem::DraftsErrorCode code, const QString &description)
{
    return VLError::withDescription(VLFeedItemDraftsErrorDomain, code, description);
}

// The caller takes no draft for none; the file may come right later (the presenter reads it again).
void logUnreadableDraft(const QString &path, const QString &reason)
{
    VLLog::log("Cannot read draft data: %@",
               VLError::withDescription(VLErrorDomain::Cocoa, FileReadUnknownError,
                                        QStringLiteral("The draft “%1” couldn't be read.").arg(path),
                                        reason));
}

// A draft that does not decode: logged, and handed out as the reason the decoder gave.
void refuseDraft(const QString &reason, VLError *error)
{
    VLLog::log("Exception reading draft item: %@", reason);
    VLError::set(error, draftError(VLFeedItem::DraftUnreadableError, reason));
}

} // namespace

QString VLFeedItem::draftFilename()
{
    if (m_guid.isEmpty())
        generateGUID();
    // GUIDs come from downloaded feeds as well; one that is not a plain file name is hashed, so that none
    // can name a path of its choosing. UUID GUIDs keep their name, as other installations' files have it.
    const QString name =
        isSafeFilenameComponent(m_guid)
            ? m_guid
            : QString::fromLatin1(
                  QCryptographicHash::hash(m_guid.toUtf8(), QCryptographicHash::Sha256).toHex());
    return name + QLatin1Char('.') + DraftFileExtension;
}

QUrl VLFeedItem::draftsFileURL()
{
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    if (!feed)
        return {};
    const QUrl folder = feed->draftsFolderURL();
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(draftFilename()));
}

bool VLFeedItem::writeDraftToURL(const QUrl &url, VLError *error)
{
    registerArchivedClasses();
    const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(shared_from_this(), nullptr);
    if (data.isEmpty()) {
        VLError::set(error, draftError(DraftNotArchivedError, QStringLiteral("Cannot archive data.")));
        return false;
    }
    // Through a temporary file and a rename: a crash or a sync in the middle never leaves half a draft.
    return VLPropertyList::writeDataAtomically(data, url.toLocalFile(), error);
}

std::shared_ptr<VLFeedItem> VLFeedItem::draftItemFromURL(const QUrl &url, const std::shared_ptr<VLFeed> &feed,
                                                         VLError *error)
{
    registerArchivedClasses();
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // Only regular files: opening a named pipe put in a draft's place would wait for a writer forever.
    if (!info.isFile()) {
        logUnreadableDraft(path, info.exists() ? QStringLiteral("It is not a file.")
                                               : QStringLiteral("The file doesn't exist."));
        return nullptr;
    }
    const QString tooLarge =
        QStringLiteral("The draft file is larger than %1 bytes.").arg(MaximumDraftFileSize);
    if (info.size() > MaximumDraftFileSize) {
        refuseDraft(tooLarge, error);
        return nullptr;
    }
    QFile file(path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (file.error() != QFileDevice::NoError) {
        logUnreadableDraft(path, file.errorString());
        return nullptr;
    }
    // The file may have grown since it was measured.
    if (data.size() > MaximumDraftFileSize) {
        refuseDraft(tooLarge, error);
        return nullptr;
    }
    VLError decodeError;
    const auto item = std::dynamic_pointer_cast<VLFeedItem>(
        VLKeyedUnarchiver::unarchivedObject(data, {ClassName}, &decodeError));
    if (!item) {
        refuseDraft(decodeError.localizedFailureReason(), error);
        return nullptr;
    }
    item->setFeed(feed);
    return item;
}

bool VLFeedItem::isDraft() const
{
    return m_itemAttributes && m_itemAttributes->itemStatus() == VLFeedItemAttributes::DraftStatus;
}

QUrl VLFeedItem::autosaveURLForItemInFeed([[maybe_unused]] const std::shared_ptr<VLFeed> &feed,
                                          const QString &itemAttributesIdentifier)
{
    // The identifier comes from a record another computer may have written; only a UUID is a safe name.
    if (!VLString::isUUIDString(itemAttributesIdentifier)) {
        VLLog::log("No autosave file for the record identifier “%@”: it is not a UUID string.",
                   itemAttributesIdentifier);
        return {};
    }
    const QString folder = VLLibraryManager::sharedManager().autosavePath();
    if (!QFileInfo(folder).isDir()) {
        VLError error;
        VLFileCoordinator coordinator;
        const bool created = coordinator.coordinateWritingItemAtURL(
            QUrl::fromLocalFile(folder), VLFileCoordinator::WritingNormally, &error,
            [](const QUrl &url, VLError *creationError) {
                return VLFileManager::createDirectoryAtPath(url.toLocalFile(), creationError);
            });
        if (!created)
            VLLog::log("Error creating autosave folder: %@", error);
    }
    return QUrl::fromLocalFile(QDir(folder).filePath(itemAttributesIdentifier + QLatin1Char('.') +
                                                     AutosaveFileExtension));
}

QUrl VLFeedItem::autosaveURL() const
{
    return autosaveURLForItemInFeed(feed(), m_itemAttributes->libraryObjectIdentifier());
}
