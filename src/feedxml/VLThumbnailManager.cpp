/*
 * Keeps finished thumbnails in a cache guarded by a mutex and makes missing ones in the
 * background. Callers look in the cache first and then ask for a thumbnail; the requests
 * themselves do not consult it. Enclosure and file work runs on the operation queue, while fetches
 * by URL run as operations of their own, tracked by a separate counter. Lookups hit only under the
 * string the picture was added with: the enclosure's thumbnail identifier or the fully encoded
 * URL.
 */
#include "VLThumbnailManager.h"

#include "feedxml/VLDesktopThumbnails.h"
#include "feedxml/VLGetImageURLThumbnailOperation.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLQuickLookThumbnailOperation.h"
#include "feedxml/VLResizeImageOperation.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"

#include <QFileInfo>

namespace {

// The cache counts in kilobytes, so that its int budget holds far more than a few megabytes.
int thumbnailCacheCost(const QImage &image)
{
    // At least 1, so that tiny pictures still use up budget: 10x10 pixels of 4 bytes are 400
    // bytes, which would round down to 0.
    return std::max(1, int(image.sizeInBytes() / 1024));
}

} // namespace

VLThumbnailManager &VLThumbnailManager::sharedManager()
{
    static VLThumbnailManager manager;
    return manager;
}

// The budget in the unit of thumbnailCacheCost: 64 MB become 65536 kilobytes.
VLThumbnailManager::VLThumbnailManager() : m_thumbnailCache(int(CacheBudgetBytes / 1024))
{
}

QImage VLThumbnailManager::cachedImageForKey(const QString &key, const QSizeF &size) const
{
    if (key.isEmpty())
        return {};
    // Needed even for a lookup, since QCache::object also marks the entry as recently used. The
    // cache owns the picture and may delete it on a later insert, so a copy is returned while the
    // lock is held.
    const std::lock_guard lock(m_mutex);
    const QImage *image = m_thumbnailCache.object(key);
    // Too small only when both sides fall short: a 200x100 picture serves a size of 150x150.
    if (!image || (image->width() < size.width() && image->height() < size.height()))
        return {};
    return *image;
}

QImage VLThumbnailManager::cachedImageForURL(const QUrl &url, const QSizeF &size) const
{
    return cachedImageForKey(url.toString(QUrl::FullyEncoded), size);
}

QImage VLThumbnailManager::cachedImageForEnclosure(const VLItemEnclosure &enclosure, const QSizeF &size) const
{
    return cachedImageForKey(enclosure.enclosureThumbnailIdentifier(), size);
}

void VLThumbnailManager::addThumbnailToCache(const QImage &image, const QString &identifier)
{
    if (image.isNull() || identifier.isEmpty())
        return;
    const std::lock_guard lock(m_mutex);
    // The cache takes ownership, and an entry already under the identifier is replaced.
    m_thumbnailCache.insert(identifier, new QImage(image), thumbnailCacheCost(image));
}

void VLThumbnailManager::resetCache()
{
    {
        // The lock ends with this block, before the notification goes out, because an observer
        // that asks for a thumbnail again would need the same non-recursive mutex.
        const std::lock_guard lock(m_mutex);
        m_thumbnailCache.clear();
    }
    VLNotificationCenter::defaultCenter().postNotificationOnMainThread(VLThumbnailsManagerDidResetCacheNotification,
                                                                       this);
}

int VLThumbnailManager::operationCount() const
{
    return m_operationQueue.operationCount() + m_fetchCount.load();
}

void VLThumbnailManager::thumbnailForImageAtURL(const QUrl &url, const QSizeF &size, URLCompletion completion)
{
    const auto operation =
        VLGetImageURLThumbnailOperation::thumbnailOperationForImageAtURL(url, size, std::move(completion));
    // Counted before the start, so that an operation finishing at once cannot bring the count
    // below zero.
    ++m_fetchCount;
    // The operation lives until it has finished; its finished block is the last reference it hands out.
    operation->start([this, operation] { --m_fetchCount; });
}

void VLThumbnailManager::thumbnailForEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure,
                                               const QSizeF &size, Completion completion)
{
    // Here, and below when there is no local file, the request ends without calling the
    // completion.
    if (!enclosure || enclosure->isEmpty())
        return;
    const QString key = enclosure->enclosureThumbnailIdentifier();
    const std::shared_ptr<VLFeedItem> item = enclosure->feedItem();
    const std::shared_ptr<VLEnclosureUpload> upload = item ? item->itemAttributes()->enclosureUpload() : nullptr;
    if (const auto mediaFile = std::dynamic_pointer_cast<VLMediaFile>(upload);
        mediaFile && !mediaFile->artwork().isNull()) {
        // Artwork already in memory wins over the file and is made square; the completion moves
        // into the operation, so this branch must return.
        VLResizeImageOperation operation = VLResizeImageOperation::resizeImageOperationWithOriginalImage(
            mediaFile->artwork(), size, key, std::move(completion));
        operation.setMakeSquareImage(true);
        m_operationQueue.addOperation([operation] { operation.main(); });
        return;
    }
    const QUrl fileURL = upload ? upload->localFileURL() : QUrl();
    if (fileURL.isEmpty() || !QFileInfo::exists(fileURL.toLocalFile()))
        return;
    // Everything is captured by value because the work outlives this call. The fallback gets an
    // empty completion: its picture is taken from main's return value, so both sources share the
    // caching and the single report below.
    m_operationQueue.addOperation([this, fileURL, size, key, completion = std::move(completion)] {
        QImage image = VLDesktopThumbnails::thumbnailForFile(fileURL.toLocalFile());
        if (image.isNull())
            image = VLQuickLookThumbnailOperation::thumbnailOperationForFileAtURL(fileURL, size, {}).main();
        if (image.isNull())
            return;
        addThumbnailToCache(image, key);
        if (completion)
            VLMainQueue::post([completion, image, key] { completion(image, key); });
    });
}

void VLThumbnailManager::quickLookThumbnailForFileAtURL(const QUrl &fileURL, const QSizeF &size,
                                                        URLCompletion completion)
{
    // The completion goes to the operation itself, and the picture is not cached here.
    const VLQuickLookThumbnailOperation operation =
        VLQuickLookThumbnailOperation::thumbnailOperationForFileAtURL(fileURL, size, std::move(completion));
    m_operationQueue.addOperation([operation] { operation.main(); });
}
