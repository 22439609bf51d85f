/*
 * Works out a podcast's current season and episode from the iTunes attributes of the feed's items;
 * the episode search runs within the season found first.
 */
#include "VLFeed.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedItem.h"

#include <algorithm>

qint64 VLFeed::currentPodcastSeason() const
{
    qint64 highestSeason = 0;
    for (const auto &item : m_items) {
        if (const auto &attributes = item->iTunesAttributes())
            highestSeason = std::max(highestSeason, attributes->season());
    }
    // A serial podcast is told in seasons: its episodes start in the first even before one is set.
    const bool isSerial = m_iTunesAttributes &&
                          m_iTunesAttributes->podcastType() == VLiTunesChannelAttributes::SerialPodcastType;
    if (isSerial && highestSeason < 1)
        return 1;
    return highestSeason;
}

// With season 1 episode 8, season 2 episode 1 and season 2 episode 3, the season is 2 and the
// result 3, not 8. It is 0 when no item matches the season.
qint64 VLFeed::currentPodcastEpisode() const
{
    const qint64 season = currentPodcastSeason();
    qint64 highestEpisode = 0;
    for (const auto &item : m_items) {
        const auto &attributes = item->iTunesAttributes();
        if (attributes && attributes->season() == season)
            highestEpisode = std::max(highestEpisode, attributes->episode());
    }
    return highestEpisode;
}
