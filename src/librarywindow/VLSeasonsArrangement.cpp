/*
 * Turns a flat list of episodes into rows with season headers between them. The sort keys are
 * taken once per item, one sort brings each season's episodes together, and a single cursor then
 * moves through them while the seasons are counted off. The count must run in the same direction
 * as the sort, or the cursor would halt at another season's episode and leave rows out.
 */
#include "VLSeasonsArrangement.h"

#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedItem.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// What an episode is grouped and sorted by, taken once per item.
struct VLSeasonsEpisodeKeys
{
    qint64 season = 0;
    qint64 episode = 0;
    quint64 episodeType = 0;
    qint64 date = std::numeric_limits<qint64>::min(); // a missing date sorts first in the forward order
    // Points into the caller's list, so the keys must not outlive it; group is done with them
    // before it returns.
    const std::shared_ptr<VLFeedItem> *item = nullptr;
};

VLSeasonsEpisodeKeys seasonsEpisodeKeys(const std::shared_ptr<VLFeedItem> &item)
{
    VLSeasonsEpisodeKeys keys;
    keys.item = &item;
    if (const std::shared_ptr<VLiTunesItemAttributes> &attributes = item->iTunesAttributes()) {
        // A season of -3 becomes 0, which the loops in group reach; a negative one would never get
        // its turn.
        keys.season = std::max<qint64>(attributes->season(), 0);
        keys.episode = attributes->episode();
        keys.episodeType = attributes->episodeType();
    }
    if (item->pubDate().isValid())
        keys.date = item->pubDate().toMSecsSinceEpoch();
    return keys;
}

} // namespace

VLSeasonsArrangement::Rows VLSeasonsArrangement::group(const QList<std::shared_ptr<VLFeedItem>> &items,
                                                       bool forwardOrder)
{
    std::vector<VLSeasonsEpisodeKeys> episodes;
    episodes.reserve(size_t(items.size()));
    qint64 largestSeason = 0;
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        episodes.push_back(seasonsEpisodeKeys(item));
        largestSeason = std::max(largestSeason, episodes.back().season);
    }

    // One stable sort by season in list order, then the episode keys, buckets the seasons in one pass.
    std::stable_sort(
        episodes.begin(), episodes.end(),
        [forwardOrder](const VLSeasonsEpisodeKeys &first, const VLSeasonsEpisodeKeys &second) {
            if (first.season != second.season)
                return forwardOrder ? first.season < second.season : first.season > second.season;
            if (first.episode != second.episode)
                return forwardOrder ? first.episode < second.episode : first.episode > second.episode;
            if (first.episodeType != second.episodeType)
                return first.episodeType < second.episodeType;
            // A missing date is the smallest value, so outside the forward order it comes last
            // among otherwise equal episodes.
            return forwardOrder ? first.date < second.date : first.date > second.date;
        });

    Rows rows;
    // Room for the items and a header for each season from 0 up: 10 episodes with a largest season
    // of 3 reserve 14 rows and 4 headers.
    rows.items.reserve(items.size() + qsizetype(largestSeason) + 1);
    rows.headers.reserve(qsizetype(largestSeason) + 1);
    auto next = episodes.cbegin();
    // Takes the run of episodes at the cursor that belong to the season. With sorted seasons 1, 1,
    // 3 going up, season 0 adds nothing, 1 a header counting 2 and two rows, 2 a header counting
    // 0, and 3 a header counting 1 and one row.
    const auto appendSeason = [&](qint64 season) {
        const auto end = std::find_if(next, episodes.cend(), [season](const VLSeasonsEpisodeKeys &keys) {
            return keys.season != season;
        });
        if (season == 0 && end == next)
            return;
        rows.items.append(nullptr);
        rows.headers.append({season, qsizetype(end - next)});
        for (; next != end; ++next)
            rows.items.append(*next->item);
    };
    if (forwardOrder) {
        for (qint64 season = 0; season <= largestSeason; ++season)
            appendSeason(season);
    } else {
        for (qint64 season = largestSeason; season >= 0; --season)
            appendSeason(season);
    }
    return rows;
}
