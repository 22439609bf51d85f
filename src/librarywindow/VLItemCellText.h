#pragma once

#include <QDateTime>
#include <QString>

class VLFeedItem;
class VLRelativeDateFormatter;

// The texts the item lists' cells show, widgetless. Every cell formats its dates with the one shared
// relative formatter.
namespace VLItemCellText {

// The formatter of every item cell: relative, in the system's zone and locale.
VLRelativeDateFormatter &sharedDateFormatter();

// "%1. %2" with the episode number when above 0, the text being the iTunes episode title, else the title.
QString episodeTitleLine(const VLFeedItem &item);
// "Trailer", "Bonus", or nothing for a full episode.
QString episodeTypeBadge(quint64 episodeType);
// The iTunes summary without markup on one line (newlines as spaces, runs of spaces as one), else the
// plain description text.
QString episodePreviewText(const VLFeedItem &item);
// The long date, relative, with the time only for today; nothing without a date.
QString episodeDateText(const QDateTime &date, const VLRelativeDateFormatter &formatter);
// The portrait cell's date: "--" without one; with the preview the time alone for today, the medium date
// and the time for tomorrow, else the medium date; without the preview the long date and the time.
QString portraitDateText(const QDateTime &date, bool showPreview, const VLRelativeDateFormatter &formatter);
// "Season %1", or "No Season" for 0.
QString seasonHeaderTitle(qint64 season);

} // namespace VLItemCellText
