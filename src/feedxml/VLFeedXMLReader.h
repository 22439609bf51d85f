#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class VLFeed;
class VLFeedItem;
class VLXMLDocument;
class VLXMLElement;
class VLXMLStreamReader;
struct VLXMLProcessingInstruction;

// Reads RSS or Atom data into a feed that the caller has emptied or just made. Whatever happens, the undo
// actions of the application's undo manager are dropped (reading registers none: the setters it uses
// leave no history) and the feed's isLoaded becomes the result, also when an exception passes through.
// Data comes from anywhere, so parsing follows VLXMLDocument's rules for untrusted XML. Main thread only.
class VLFeedXMLReader
{
public:
    static const QString ErrorDomain; // "VLFeedXMLReadErrorDomain"
    enum ErrorCode : qint64 {
        RSSTagNotFound = 10001,     // Unable to find the "rss" tag.
        ChannelTagNotFound = 10002, // Unable to find the "channel" tag.
        FeedTagNotFound = 10004,    // Unable to find the "feed" tag.
    };

    // RSS data, or Atom when the root is not "rss" (so RSS 1.0 ends in 10004). Roots are known by their
    // local name, whatever their prefix: an "rss" whose elements a file puts into a namespace of its own
    // reads as RSS. Data that is not well-formed is parsed once more in repair mode; the second parse's
    // error is handed out unchanged (VLXMLDocument::ErrorDomain).
    static bool readFromData(VLFeed &feed, const QByteArray &data, VLError *error);
    // Atom data, parsed in repair mode at once. No stylesheets are read.
    static bool readFromAtomData(VLFeed &feed, const QByteArray &data, VLError *error);

    // The steps of the reads above, for a parsed document whose namespace prefixes are already ours.
    // Appends every xml-stylesheet processing instruction with an address to the feed's stylesheets.
    static void checkForStylesheetsInDocument(VLFeed &feed, const VLXMLDocument &document);
    // The channel of the "rss" root, its items and the weblog's categories and tags: 10001 without an
    // "rss" root, 10002 without a "channel".
    static bool readChannelFromDocument(VLFeed &feed, const VLXMLDocument &document, VLError *error);
    // The "feed" root (Atom 1.0, Atom 0.3 or no namespace, under any prefix) mapped onto the channel, and
    // its entries: 10004 without one. Titles become plain text, content and summaries HTML (VLAtomText).
    static bool readChannelFromAtomDocument(VLFeed &feed, const VLXMLDocument &document, VLError *error);
    // A new item of the feed from an Atom "entry"; never none. The caller adds it to the feed.
    static std::shared_ptr<VLFeedItem> readAtomEntryElement(VLFeed &feed, const VLXMLElement &entry);

private:
    enum class RSSRead {
        Succeeded,
        Refused,    // 10001 or 10002, in well-formed data
        NotRSS,     // the root is no "rss"
        Malformed,  // the data is not well-formed (VLXMLDocument::ErrorDomain)
        iTunesLate, // to be read again with the podcast switch on
    };
    static RSSRead readRSSFromReader(VLFeed &feed, VLXMLStreamReader &reader, bool iTunesKnown,
                                     bool takeStylesheets, VLError *error);
    static void addStylesheets(VLFeed &feed, const QList<VLXMLProcessingInstruction> &instructions);
    static void readChannelElement(VLFeed &feed, const VLXMLElement &element);
    static void takeWeblogCategories(VLFeed &feed);
    static void turnWeblogTagCategoriesIntoTags(VLFeed &feed);
};
