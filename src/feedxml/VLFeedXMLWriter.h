#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QUrl>

class VLFeed;

// Writes a feed as one RSS 2.0 file: an "rss" root with version "2.0", the namespaces of the feed's
// extensions, its stylesheets and its channel elements in their fixed order. Main thread only: the
// automatic dates go through the feed's setters (with undo registration off, so they leave no undo step).
class VLFeedXMLWriter
{
public:
    // "Feed" 10005: no XML data could be made from the document.
    static constexpr qint64 XMLDataGenerationError = 10005;

    // Builds the document and writes it atomically to the path; on failure the previous file stays whole.
    // The upload URL, when given and the record asks for it, becomes the self link. The publish flag
    // chooses the publish form of the item list: with the record's publishFutureItemsAction 1 or 2 only
    // items dated up to a minute from now.
    static bool writeToFile(VLFeed &feed, const QString &path, bool usePublishPreferences,
                            const QUrl &uploadURL, VLError *error);
    // The library form: no publish preferences, no upload URL.
    static bool writeXMLToFile(VLFeed &feed, const QString &path, VLError *error);

    // Writes the publish form for the upload URL into a new file of the process's private temporary
    // folder, named after the feed's file name (" 1", " 2"... before the extension when taken), and
    // answers its path. On failure an empty path and the error: never the library's own file, which holds
    // the items held back and the library's self link.
    static QString generateUploadFilenameWithUploadURL(VLFeed &feed, const QUrl &uploadURL, VLError *error);
};
