#pragma once

#include <QList>

#include <memory>

class VLFeedItem;

// One season's header row of the seasons list.
struct VLSeasonHeader
{
    qint64 season = 0;
    qsizetype numberOfEpisodes = 0;
    bool operator==(const VLSeasonHeader &) const = default;
};

// Groups an arranged list of podcast episodes by iTunes season: every season from 1 up to the largest one
// the items use gets a header row, empty or not, and season 0 ("No Season") one when an item has it. The
// seasons go up for a serial podcast (the forward order) and down otherwise; within a season the episodes
// are sorted by episode number, then episode type (full, trailer, bonus), then date, number and date
// descending outside the forward order. Items with a negative season count as having none. Widgetless, so
// that the list and a benchmark group alike.
class VLSeasonsArrangement
{
public:
    // The rows in order: a null item is a header row, and the headers are its entries in row order.
    struct Rows
    {
        QList<std::shared_ptr<VLFeedItem>> items;
        QList<VLSeasonHeader> headers;
    };

    // The items are the base arrangement: already searched and filtered, in the list's sort order, which
    // breaks the remaining ties.
    static Rows group(const QList<std::shared_ptr<VLFeedItem>> &items, bool forwardOrder);
};
