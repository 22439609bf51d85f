#include "VLPortraitItemThumbnails.h"

#include "VLItemCellPainting.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLThumbnailManager.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"

#include <QAbstractItemView>

#include <algorithm>

namespace {

// Items come and go with their feeds: past this many remembered descriptions the memory starts afresh.
constexpr qsizetype MaximumRememberedDescriptions = 50000;
// The rows that share one picture and wait for it: as many as a page shows, and then some.
constexpr qsizetype MaximumWaitingRows = 64;

const QSizeF PortraitThumbnailSize(VLPortraitItemThumbnails::ThumbnailSize,
                                   VLPortraitItemThumbnails::ThumbnailSize);

bool isWebImageURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

VLPortraitItemThumbnails::VLPortraitItemThumbnails(QAbstractItemView *view) : QObject(view), m_view(view)
{
    m_resetObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLThumbnailsManagerDidResetCacheNotification, nullptr,
        [this](const VLNotification &) { thumbnailCacheDidReset(); });
}

VLPortraitItemThumbnails::~VLPortraitItemThumbnails()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_resetObserver);
}

const QList<QUrl> &VLPortraitItemThumbnails::descriptionImages(const VLFeedItem &item)
{
    const QString &description = item.descriptionText();
    auto found = m_descriptionImages.find(&item);
    // A description set again holds other characters, even with the same text.
    if (found != m_descriptionImages.end() && found->description.constData() == description.constData() &&
        found->description.size() == description.size())
        return found->urls;
    if (m_descriptionImages.size() >= MaximumRememberedDescriptions)
        m_descriptionImages.clear();
    ++m_descriptionReadCount;
    DescriptionImages images{description, {}};
    // Only pictures on the web: a feed's HTML must not make the list read local files or other schemes.
    for (const QUrl &url : item.imagesURLsFromDescription()) {
        if (isWebImageURL(url))
            images.urls.append(url);
    }
    return m_descriptionImages.insert(&item, std::move(images))->urls;
}

QList<QUrl> VLPortraitItemThumbnails::thumbnailCandidates(const VLFeedItem &item)
{
    const QList<QUrl> &images = descriptionImages(item);
    if (!images.isEmpty())
        return images;
    const std::shared_ptr<VLFeed> feed = item.feed();
    if (!feed)
        return {};
    if (feed->useiTunesExtension()) {
        const std::shared_ptr<VLiTunesItemAttributes> &iTunes = item.iTunesAttributes();
        if (const QUrl url = iTunes ? iTunes->imageURL() : QUrl(); !url.isEmpty())
            return {url};
    }
    if (feed->useMediaExtension()) {
        const std::shared_ptr<VLMediaItemAttributes> &media = item.mediaAttributes();
        if (const QUrl url = media ? media->thumbnailURL() : QUrl(); !url.isEmpty())
            return {url};
    }
    return {};
}

QImage VLPortraitItemThumbnails::thumbnailForRow(const QModelIndex &index, VLFeedItem &item)
{
    VLThumbnailManager &manager = VLThumbnailManager::sharedManager();
    const QList<QUrl> candidates = thumbnailCandidates(item);
    if (!candidates.isEmpty()) {
        const QUrl &url = candidates.first();
        QImage image = manager.cachedImageForURL(url, PortraitThumbnailSize);
        const QString key = url.toString(QUrl::FullyEncoded);
        if (image.isNull() && waitForThumbnail(key, index, item)) {
            QPointer<VLPortraitItemThumbnails> self(this);
            manager.thumbnailForImageAtURL(url, PortraitThumbnailSize,
                                           [self, key](const QImage &, const QUrl &) {
                                               if (self)
                                                   self->thumbnailDidArrive(key);
                                           });
        }
        return image;
    }
    const std::shared_ptr<VLItemEnclosure> &enclosure = item.enclosure();
    if (!enclosure || !item.itemAttributes()->enclosureUpload())
        return {};
    QImage image = manager.cachedImageForEnclosure(*enclosure, PortraitThumbnailSize);
    const QString key = enclosure->enclosureThumbnailIdentifier();
    if (image.isNull() && !key.isEmpty() && waitForThumbnail(key, index, item)) {
        QPointer<VLPortraitItemThumbnails> self(this);
        manager.thumbnailForEnclosure(enclosure, PortraitThumbnailSize,
                                      [self, key](const QImage &, const QString &) {
                                          if (self)
                                              self->thumbnailDidArrive(key);
                                      });
    }
    return image;
}

bool VLPortraitItemThumbnails::waitForThumbnail(const QString &key, const QModelIndex &index,
                                                const VLFeedItem &item)
{
    // The manager answers only with a picture: a key that never hears back stays here until a reset, so
    // that a failed picture is not asked for at every paint.
    auto found = m_requested.find(key);
    if (found != m_requested.end()) {
        const bool waiting = std::any_of(found->cbegin(), found->cend(), [&](const WaitingRow &row) {
            return row.item == &item && row.index == index;
        });
        if (!waiting && found->size() < MaximumWaitingRows)
            found->append(WaitingRow{index, &item});
        return false;
    }
    m_requested.insert(key, {WaitingRow{index, &item}});
    return true;
}

void VLPortraitItemThumbnails::thumbnailDidArrive(const QString &key)
{
    // Once the picture is cached the key may be asked for again, should the cache drop it.
    const QList<WaitingRow> rows = m_requested.take(key);
    if (!m_view)
        return;
    for (const WaitingRow &row : rows) {
        if (row.index.isValid() && VLItemCellPainting::itemAt(row.index) == row.item)
            m_view->update(row.index);
    }
}

void VLPortraitItemThumbnails::thumbnailCacheDidReset()
{
    m_requested.clear();
}
