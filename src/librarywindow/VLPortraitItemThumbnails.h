#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "platform/VLNotificationCenter.h"

class QAbstractItemView;
class VLFeedItem;

// The thumbnails of one portrait list's rows. A row's picture is looked up in the shared thumbnail cache
// at 48 × 48; a missing one is made off the main thread by the thumbnail manager, and its arrival repaints
// the rows that asked for it while they still show their items. A picture that cannot be had is asked for
// again only after the cache was reset.
class VLPortraitItemThumbnails : public QObject
{
    Q_OBJECT

public:
    static constexpr int ThumbnailSize = 48;

    explicit VLPortraitItemThumbnails(QAbstractItemView *view);
    ~VLPortraitItemThumbnails() override;

    // The addresses that may stand for the item, the first found winning: the web (http, https) images of
    // its description, largest first; else its iTunes image when its feed uses iTunes; else its media
    // thumbnail when its feed uses Media RSS. The description's images are read again only when the
    // description changes.
    QList<QUrl> thumbnailCandidates(const VLFeedItem &item);
    // The row's picture as far as the cache has it; a missing one is requested for the row. Without a
    // candidate, the thumbnail of the enclosure upload.
    QImage thumbnailForRow(const QModelIndex &index, VLFeedItem &item);

    // How often a description was read for its images (the paint benchmark's counter).
    int descriptionReadCount() const { return m_descriptionReadCount; }

private:
    struct DescriptionImages
    {
        // The description the addresses came from: the same text shares its characters.
        QString description;
        QList<QUrl> urls;
    };
    struct WaitingRow
    {
        QPersistentModelIndex index;
        const VLFeedItem *item = nullptr;
    };

    const QList<QUrl> &descriptionImages(const VLFeedItem &item);
    // Remembers the row; true when the key's picture must yet be requested.
    bool waitForThumbnail(const QString &key, const QModelIndex &index, const VLFeedItem &item);
    void thumbnailDidArrive(const QString &key);
    void thumbnailCacheDidReset();

    QPointer<QAbstractItemView> m_view;
    QHash<const VLFeedItem *, DescriptionImages> m_descriptionImages;
    // Pictures asked for and not yet arrived, by cache key, with the rows waiting for them.
    QHash<QString, QList<WaitingRow>> m_requested;
    VLNotificationCenter::Token m_resetObserver{};
    int m_descriptionReadCount = 0;
};
