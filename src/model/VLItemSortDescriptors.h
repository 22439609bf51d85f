#pragma once

#include <QList>
#include <QString>

#include <functional>

class VLFeedItem;

// An order of items by their fields, in the form the item table keeps it in the user defaults
// ("ItemTableSortDescriptors"): JSON text of an array of {"key", "ascending", "caseInsensitive"}, the first
// descriptor deciding first. Keys name the item's fields as its key table does ("title", "pubDate"...);
// other keys, and entries that are not objects, are ignored.
class VLItemSortDescriptors
{
public:
    static VLItemSortDescriptors fromJSON(const QString &text);

    bool isEmpty() const { return m_descriptors.isEmpty(); }
    // Whether the first item sorts before the second.
    bool lessThan(const VLFeedItem &first, const VLFeedItem &second) const;

    // Answers below 0, 0 or above 0 as the first item's value sorts before, with or after the second's.
    using Comparison = std::function<int(const VLFeedItem &, const VLFeedItem &, Qt::CaseSensitivity)>;

private:
    struct Descriptor
    {
        Comparison compare;
        bool ascending = true;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    };
    QList<Descriptor> m_descriptors;
};
