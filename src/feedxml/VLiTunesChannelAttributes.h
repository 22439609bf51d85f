#pragma once

#include "feedxml/VLiTunesAttributes.h"
#include "model/VLValidationErrors.h"

#include <QUrl>

#include <memory>

class VLFeed;
class VLXMLElement;

// A channel's podcast values. Every feed has one, used or not; its file "iTunes Attributes" in the feed's
// library folder keeps the artwork's upload record.
class VLiTunesChannelAttributes : public VLiTunesAttributes
{
public:
    // "iTunes Attributes", the file in the feed's library folder.
    static const QString LibraryFilename;
    // "VLiTunesChannelAttributes", the class name in keyed archives.
    static const QString ClassName;

    enum PodcastType : qint64 {
        EpisodicPodcastType = 0,
        SerialPodcastType = 1,
    };

    qint64 podcastType() const { return m_podcastType; }
    void setPodcastType(qint64 podcastType) { m_podcastType = podcastType; }
    // "itunes:complete": no more episodes will follow.
    bool complete() const { return m_complete; }
    void setComplete(bool complete) { m_complete = complete; }
    // "itunes:new-feed-url": where the podcast has moved.
    const QUrl &storeNewFeedURL() const { return m_storeNewFeedURL; }
    void setStoreNewFeedURL(const QUrl &storeNewFeedURL) { m_storeNewFeedURL = storeNewFeedURL; }

    // The owning feed; set by the feed, not an owner.
    VLFeed *feed() const { return m_feed; }
    void setFeed(VLFeed *feed) { m_feed = feed; }

    // Filled by validate; the feed reports them only while it uses the iTunes extension.
    const VLValidationErrors &errors() const { return m_errors; }
    // Empties errors. The podcast values have no checks of their own yet, so every feed passes.
    bool validate()
    {
        m_errors.clear();
        return true;
    }

    // The channel's "itunes:" elements. The podcast values reach the feed file with the podcast editor's
    // work; until then the channel writes none and keeps none it reads.
    void writeToElement(VLXMLElement &channel) const;
    void readElementWithName(const QString &name, const QString &value, const VLXMLElement &element);

    // "iTunes Attributes" in the feed's library folder; none without a feed or a library folder.
    QUrl libraryFileURL() const override;

    // A new object (its own identifier, no feed) with the values and a copy of the upload record; the
    // completed flag and the new-feed address stay with the source.
    std::shared_ptr<VLiTunesChannelAttributes> copy() const;

    // The common keys only: the channel's own values are archived with the feed.
    QString className() const override { return ClassName; }
    static void registerCodingClass();

protected:
    VLiTunesChannelAttributes() = default;

private:
    friend class VLLibraryObject;

    qint64 m_podcastType = EpisodicPodcastType;
    bool m_complete = false;
    QUrl m_storeNewFeedURL;
    VLFeed *m_feed = nullptr;
    VLValidationErrors m_errors;
};
