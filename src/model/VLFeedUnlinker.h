#pragma once

#include "platform/VLError.h"

#include <QString>

#include <memory>

class VLFeed;

// Brings the file of a linked feed into the library: the outside file is copied or moved to the place of
// the feed's link in the library tree, optionally leaving a link at the old place. The link is replaced
// only once the file is complete beside it (one rename), so a failure at any step leaves the feed with a
// working link. Failures are told through alerts.
class VLFeedUnlinker
{
public:
    enum UnlinkFeedAction : qint64 { CopyFile = 0, MoveFile = 1 };

    explicit VLFeedUnlinker(std::shared_ptr<VLFeed> feed);

    // Any action but CopyFile moves; createAlias counts only for a move. Answers whether the feed was
    // unlinked; NO after an alert, with every file where it was.
    bool unlinkFeed(qint64 unlinkFeedAction, bool createAlias);

private:
    // The outside file, when the feed's entry is a link that leads to a regular file.
    bool findOutsideFile(QString *outsidePath, VLError *error) const;
    // Makes a complete copy of the outside file (or a second name of it) beside the link; answers its path.
    QString placeFileBesideLink(const QString &outsidePath, bool move, VLError *error) const;

    std::shared_ptr<VLFeed> m_feed;
    QString m_linkPath;
};
