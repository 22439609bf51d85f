#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QUrl>

class VLFeed;

// Writes a feed as one RSS 2.0 file: an "rss" root with version "2.0" and the Atom namespace, and its
// channel elements in their fixed order. Main thread only: the automatic dates go through the feed's
// setters (with undo registration off, so they leave no undo step).
class VLFeedXMLWriter
{
public:
    // "Feed" 10005: no XML data could be made from the document.
    static constexpr qint64 XMLDataGenerationError = 10005;

    // Builds the document and writes it atomically to the path; on failure the previous file stays whole.
    // The upload URL, when given and the record asks for it, becomes the self link. The publish flag
    // chooses the publish form of the item list.
    static bool writeToFile(VLFeed &feed, const QString &path, bool usePublishPreferences,
                            const QUrl &uploadURL, VLError *error);
    // The library form: no publish preferences, no upload URL.
    static bool writeXMLToFile(VLFeed &feed, const QString &path, VLError *error);
};
