#pragma once

#include "platform/VLError.h"

#include <QList>

class VLFeed;
class VLFeedItem;

// The errors the error panels list, as their last validation left them.
namespace VLErrorLists {

// Every error of the item: its own fields, then the enclosure, the categories and the extensions it uses,
// which the item's dictionary holds nested (the podcast values under "iTunesAttributes" among them).
QList<VLError> errorsOfItem(const VLFeedItem &item);
// Every error of the feed, in this order: the channel, its podcast values, the record's sharing settings,
// its Flattr values, then each item's in ascending item number.
QList<VLError> errorsOfFeed(const VLFeed &feed);

} // namespace VLErrorLists
