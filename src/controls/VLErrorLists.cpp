/*
 * Builds each list by flattening error dictionaries as they stand and joining the results, so a
 * list is a snapshot that has to be built again after the errors change.
 */
#include "VLErrorLists.h"

#include "controls/VLErrorDictionary.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

namespace VLErrorLists {

QList<VLError> errorsOfItem(const VLFeedItem &item)
{
    return VLErrorDictionary::errorsFromDictionary(item.errors());
}

QList<VLError> errorsOfFeed(const VLFeed &feed)
{
    QList<VLError> errors = VLErrorDictionary::errorsFromDictionary(feed.channelErrors());
    // These three parts are optional; one that is absent adds nothing and leaves the order of the
    // others unchanged.
    if (feed.iTunesAttributes())
        errors += VLErrorDictionary::errorsFromDictionary(feed.iTunesAttributes()->errors());
    if (feed.feedAttributes())
        errors += VLErrorDictionary::errorsFromDictionary(feed.feedAttributes()->sharingErrors());
    if (feed.flattrAttributes())
        errors += VLErrorDictionary::errorsFromDictionary(feed.flattrAttributes()->errors());
    // Keyed by item number, so already in numeric order (item 2 before item 10).
    for (const VLValidationErrors &itemErrors : feed.itemErrors())
        errors += VLErrorDictionary::errorsFromDictionary(itemErrors);
    return errors;
}

} // namespace VLErrorLists
