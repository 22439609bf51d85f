#include "VLSeasonsItemsArrayController.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"

VLSeasonsArrangement::Rows
VLSeasonsItemsArrayController::arrangeObjects(QList<std::shared_ptr<VLFeedItem>> arranged) const
{
    // The search and errors-only filters have already run over the items.
    const std::shared_ptr<VLFeed> &feed = selectedFeed();
    const bool serial =
        feed && feed->iTunesAttributes() &&
        feed->iTunesAttributes()->podcastType() == VLiTunesChannelAttributes::SerialPodcastType;
    return VLSeasonsArrangement::group(arranged, serial);
}
