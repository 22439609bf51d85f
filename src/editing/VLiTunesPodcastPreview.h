#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLFeed;
class VLFeedItem;

// The page that shows how a podcast feed will look on the podcast store, filled from the templates of
// ":/iTunesPodcastPreview" (read once per process). Every value from the feed is escaped as HTML text.
class VLiTunesPodcastPreview
{
public:
    // artworkAddress: where the page finds the show's artwork (the caller serves it).
    VLiTunesPodcastPreview(std::shared_ptr<VLFeed> feed, QString artworkAddress);

    // The episodes shown: the feed's items in order, without blocked ones and those without a podcast file.
    const QList<std::shared_ptr<VLFeedItem>> &listedEpisodes() const { return m_episodes; }
    // A tie between video and other episodes counts as audio.
    bool isVideoPodcast() const;
    QString stylesheetName() const;

    QString pageHTML() const;
    QString bodyHTML() const;
    // n counts the listed episodes from 0.
    QString trackRowStringForItem(const VLFeedItem &item, qsizetype trackNumber) const;
    QString popupStringForItem(const VLFeedItem &item, qsizetype trackNumber) const;

    // The folder below ":/" whose files the page names relatively.
    static QString templateFolder();

private:
    std::shared_ptr<VLFeed> m_feed;
    QString m_artworkAddress;
    QList<std::shared_ptr<VLFeedItem>> m_episodes;
    // Of each listed episode, in order: whether its file is a video, whether it is a PDF or ePub. The
    // enclosure's type is looked up once per episode.
    QList<bool> m_isVideo;
    QList<bool> m_isPDF;
    bool m_isVideoPodcast = false;
};
