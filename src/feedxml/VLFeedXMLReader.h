#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QString>

class VLFeed;
class VLXMLDocument;

// Reads RSS data into a feed that the caller has emptied or just made: the channel fields the reader knows
// by name, then the items, which take back the stored records of their GUIDs. Other channel elements are
// not kept. Whatever happens, the undo actions the feed's setters
// registered meanwhile are dropped, and the feed's isLoaded becomes the result. Main thread only.
class VLFeedXMLReader
{
public:
    static const QString ErrorDomain; // "VLFeedXMLReadErrorDomain"
    enum ErrorCode : qint64 {
        RSSTagNotFound = 10001,     // Unable to find the "rss" tag.
        ChannelTagNotFound = 10002, // Unable to find the "channel" tag.
        FeedTagNotFound = 10004,    // Unable to find the "feed" tag.
    };

    // Parse errors are handed out unchanged (VLXMLDocument::ErrorDomain). A root other than "rss" is taken
    // for Atom, which is not read: 10004.
    static bool readFromData(VLFeed &feed, const QByteArray &data, VLError *error);
    // Reads the channel of the document's "rss" root and its items: 10001 without one, 10002 when it has no
    // "channel".
    static bool readChannelFromDocument(VLFeed &feed, const VLXMLDocument &document, VLError *error);
};
