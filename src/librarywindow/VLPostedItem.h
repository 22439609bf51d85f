#pragma once

#include <QHash>
#include <QString>

#include <memory>

class VLFeed;
class VLFeedItem;

// An item another program posts to the library (a weblog post written elsewhere): a record of strings
// under four-letter keywords, turned into a new item of a feed.
struct VLPostedItem
{
    // "titl", "desc", "summ", "crtr", "link", "plnk", "hurl", "curl", "guid", "snam".
    static const QStringList &keywords();

    // The new item, not yet added: title, description (or summary), creator (Dublin Core on the feed, else
    // the author when it holds an e-mail address), link (or permalink, or source home), comments, GUID
    // (a permalink when it begins with "http"), source and source URL; dated now when the feed dates items.
    static std::shared_ptr<VLFeedItem> itemFromFields(const QHash<QString, QString> &fields,
                                                      const std::shared_ptr<VLFeed> &feed);
};
