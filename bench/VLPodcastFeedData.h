#pragma once

#include <QByteArray>

namespace VLPodcastFeedData {

// A deterministic podcast feed of the given number of items, newest first: a channel with an iTunes
// author, an image and a category; items with a title holding an entity, a link, a GUID, a date, a CDATA
// description of about 60 words, an enclosure and the usual iTunes episode elements.
QByteArray podcastFeed(int itemCount);

} // namespace VLPodcastFeedData
