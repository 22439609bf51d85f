#pragma once

#include <QtGlobal>

class VLFeed;
class VLFeedItem;
class VLXMLWriterElement;

// How one write of a feed writes its items. Each item's element is encoded once and kept with the item
// (VLFeedItemKept) until one of its values changes, so a save after one change encodes one item and
// copies the others. What is kept names the form it was written in (pretty printing, the extensions the
// feed uses, the description form, the item's number when the feed numbers its episodes); another form
// encodes again. An item whose element names an artwork upload record's server address is encoded every
// time: that address follows the server's settings, not the item's values.
class VLFeedItemWriting
{
public:
    VLFeedItemWriting(const VLFeed &feed, bool prettyPrint);

    // About the size of the feed's document, from what its items keep.
    qsizetype expectedSize() const { return m_expectedSize; }
    // Appends the item's element, given its 1-based position in the feed's items.
    void writeItem(const VLFeedItem &item, qsizetype itemNumber, VLXMLWriterElement &channel) const;

private:
    quint64 m_form = 0;
    bool m_numbersItems = false;
    qsizetype m_expectedSize = 0;
};
