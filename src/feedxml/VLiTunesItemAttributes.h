#pragma once

#include "feedxml/VLiTunesAttributes.h"

#include <QVariant>

#include <memory>

class VLFeedItem;
class VLiTunesDuration;
class VLXMLElement;

// An item's podcast values: the common iTunes values plus the episode's duration, season, episode number,
// type, title and closed-caption flag. Owned by its item, which it points back to weakly; its changes
// register on the item's undo manager and save nothing by themselves.
class VLiTunesItemAttributes : public VLiTunesAttributes
{
public:
    // "VLiTunesItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    enum EpisodeType : quint64 {
        FullEpisode = 0,
        TrailerEpisode = 1,
        BonusEpisode = 2,
    };

    // Never none.
    const std::shared_ptr<VLiTunesDuration> &duration() const { return m_duration; }
    // None stands for an empty duration. Not undoable.
    void setDuration(const std::shared_ptr<VLiTunesDuration> &duration);

    // The undoable setters register on the attributes' undo manager when the value differs: "Set Season",
    // "Set Episode", "Set Episode Type", "Set Title", "Set Captioned". Season and episode 0: not set.
    qint64 season() const { return m_season; }
    void setSeason(qint64 season);
    qint64 episode() const { return m_episode; }
    void setEpisode(qint64 episode);
    quint64 episodeType() const { return m_episodeType; }
    void setEpisodeType(quint64 episodeType);
    // The episode title ("itunes:title").
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    bool isCloseCaptioned() const { return m_isCloseCaptioned; }
    void setIsCloseCaptioned(bool isCloseCaptioned);

    // The item's "itunes:" elements. The episode values reach the feed file with the podcast editor's work;
    // until then an item writes none and keeps none it reads.
    void writeToElement(VLXMLElement &item) const;
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element);

    std::shared_ptr<VLFeedItem> feedItem() const { return m_feedItem.lock(); }
    // Stores the item, then takes its current undo manager.
    void setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem);

    // A new object (its own identifier) with every value, copies of the duration and the upload record; no
    // item.
    std::shared_ptr<VLiTunesItemAttributes> copy() const;

    // Template defaults: "author", "subtitle", "summary", "keywords", "imageURL", "explicitFlag",
    // "blockFlag", "title", "season", "episode", "episodeType", "isCloseCaptioned"; other keys are logged
    // and ignored.
    void setValueForKey(const QString &key, const QVariant &value);

    QString className() const override { return ClassName; }
    // The common keys, then "duration", "season", "episode", "title", "episodeType", "isCloseCaptioned".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static void registerCodingClass();

protected:
    VLiTunesItemAttributes() = default;

    void init() override;
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    std::shared_ptr<VLiTunesDuration> m_duration;
    qint64 m_season = 0;
    qint64 m_episode = 0;
    QString m_title;
    quint64 m_episodeType = FullEpisode;
    bool m_isCloseCaptioned = false;
    std::weak_ptr<VLFeedItem> m_feedItem;
};
