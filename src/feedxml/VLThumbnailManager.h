#pragma once

#include "platform/VLOperationQueue.h"

#include <QCache>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class VLItemEnclosure;

// Posted on the main thread when the cache was emptied (the manager as sender): thumbnails shown must be
// asked for again.
inline const QString VLThumbnailsManagerDidResetCacheNotification =
    QStringLiteral("VLThumbnailsManagerDidResetCacheNotification");

// The process's memory-only cache of small pictures that stand for items in lists: an enclosure's
// artwork, the desktop's or our own thumbnail of an enclosure file, pictures named by URL. Missing
// thumbnails are made on an operation queue; every completion runs on the main thread. The cache keeps
// to a byte budget, dropping the least recently used pictures first.
class VLThumbnailManager
{
public:
    using Completion = std::function<void(const QImage &image, const QString &identifier)>;
    using URLCompletion = std::function<void(const QImage &image, const QUrl &url)>;

    // The pictures the cache keeps at most, in bytes.
    static constexpr qint64 CacheBudgetBytes = 64 * 1024 * 1024;

    static VLThumbnailManager &sharedManager();

    // The picture cached for the key when it is wide or high enough for the size; none otherwise.
    QImage cachedImageForURL(const QUrl &url, const QSizeF &size) const;
    QImage cachedImageForEnclosure(const VLItemEnclosure &enclosure, const QSizeF &size) const;

    // Makes the picture's thumbnail (VLGetImageURLThumbnailOperation); the completion hears it, if any.
    void thumbnailForImageAtURL(const QUrl &url, const QSizeF &size, URLCompletion completion);
    // Makes the enclosure's thumbnail from its media file's artwork, else the desktop's thumbnail of its
    // file, else our own; the completion hears it and the enclosure's key, if any.
    void thumbnailForEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure, const QSizeF &size,
                               Completion completion);
    // Our own thumbnail of the file; the completion hears it, or none, and the file URL.
    void quickLookThumbnailForFileAtURL(const QUrl &fileURL, const QSizeF &size, URLCompletion completion);

    // Safe on any thread; a null picture stores nothing.
    void addThumbnailToCache(const QImage &image, const QString &identifier);
    // Empties the cache, then posts VLThumbnailsManagerDidResetCacheNotification.
    void resetCache();

    VLOperationQueue &operationQueue() { return m_operationQueue; }
    // Thumbnails being made, fetches included.
    int operationCount() const;

private:
    VLThumbnailManager();

    QImage cachedImageForKey(const QString &key, const QSizeF &size) const;

    mutable std::mutex m_mutex;
    QCache<QString, QImage> m_thumbnailCache;
    VLOperationQueue m_operationQueue;
    std::atomic<int> m_fetchCount{0};
};
