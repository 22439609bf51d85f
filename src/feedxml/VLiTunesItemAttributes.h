#pragma once

#include "feedxml/VLiTunesAttributes.h"

#include <QVariant>

#include <memory>

class VLFeedItem;
class VLiTunesDuration;
class VLXMLElement;
class VLXMLWriterElement;

// An item's podcast values: the common iTunes values plus the episode's duration, season, episode number,
// type, title and closed-caption flag. Owned by its item, which it points back to weakly; its changes
// register on the item's undo manager and save nothing by themselves. The episode artwork's upload record
// belongs to the item's record (VLFeedItemAttributes), which these attributes keep in step.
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
    // None stands for an empty duration. Not undoable; the duration is pointed back at these attributes and
    // takes their undo manager.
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
    // A number field cleared in an editor ("season", "episode") becomes 0, not set.
    void setNilValueForKey(const QString &key);

    // The stored address, or for a local file its upload record's server address: an episode's artwork
    // counts as online once it has one.
    QUrl imageURL() const override;
    VLFeed *feed() const override;
    // Also the duration's.
    void setUndoManager(VLUndoManager *undoManager) override;
    // The item's record took the upload from its file or a copy: stored without undo or change report.
    void takeImageUploadOfRecord(const std::shared_ptr<VLiTunesImageUpload> &imageUpload);
    // Reported to the item's record, which keeps the artwork's upload record; nothing while being updated.
    void dataDidChange() override;

    // The common elements, then "itunes:duration" (when not empty), "itunes:block" (only "yes"),
    // "itunes:isClosedCaptioned" (only "Yes"), "itunes:order" (when the feed asks for it), "itunes:season"
    // and "itunes:episode" (each when above 0), "itunes:episodeType" and "itunes:title" (when not empty).
    void writeToElement(VLXMLWriterElement &item) const;
    // duration, isClosedCaptioned (and the older isCloseCaptioned), season, episode, episodeType and title;
    // other names go to the common reader. "itunes:order" is the writer's own and not read back.
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element);

    std::shared_ptr<VLFeedItem> feedItem() const { return m_feedItem.lock(); }
    // Stores the item, then takes its current undo manager.
    void setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem);
    // Tells the item of a changed value (VLFeedItem::itemValuesDidChange); the duration's too.
    void itemValueDidChange() const;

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
    void valueDidChange() override { itemValueDidChange(); }
    // Stored in its item's file: there is no file of its own to present.
    bool presentsOwnFile() const override { return false; }
    void decodeValues(VLKeyedUnarchiver &coder) override;
    // Also the item's record's, so that the artwork survives the record being bound to the item again.
    void storeImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload) override;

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
