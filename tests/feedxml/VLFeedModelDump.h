#pragma once

// The model a feed file carries, as text for the tests that compare models: one line per field, so that a
// difference names the field.

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>

class VLCategory;
class VLFeed;
class VLiTunesAttributes;
class VLiTunesChannelAttributes;

namespace VLFeedModelDump {

// A date in UTC to the second; "none" for none.
QString dateText(const QDateTime &date);
// "name|domain" of each category, joined by ", ".
QString categoriesText(const QList<std::shared_ptr<VLCategory>> &categories);
QString iTunesCategoriesText(const VLiTunesChannelAttributes &attributes);
// The podcast values both a channel and an item have; the artwork as the file names it.
QString iTunesCommonText(const VLiTunesAttributes &attributes);
// The channel's fields, its extension switches, podcast values, skip lists and stylesheets.
QStringList channelDump(const VLFeed &feed);
// The channel's lines, then the file's fields of each item.
QStringList modelDump(const VLFeed &feed);

} // namespace VLFeedModelDump
