// What the windows ask a feed about its items: a search, a new order, the address podcast applications
// subscribe with.

#include "VLFeed.h"

#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemSortDescriptors.h"
#include "platform/VLNotificationCenter.h"

#include <algorithm>

QList<std::shared_ptr<VLFeedItem>> VLFeed::itemsContainingString(const QString &string) const
{
    QList<std::shared_ptr<VLFeedItem>> found;
    for (const auto &item : m_items) {
        if (item->containsString(string))
            found.append(item);
    }
    return found;
}

void VLFeed::reorderItemsWithSortDescriptors(const QString &sortDescriptors)
{
    const VLItemSortDescriptors descriptors = VLItemSortDescriptors::fromJSON(sortDescriptors);
    // Items the order cannot tell apart keep their places, so sorting twice changes nothing.
    std::stable_sort(m_items.begin(), m_items.end(), [&descriptors](const auto &first, const auto &second) {
        return descriptors.lessThan(*first, *second);
    });
    m_itemIndex = {};
    VLNotificationCenter::defaultCenter().postNotification(VLFeedItemsDidChangeNotification, this);
}

QUrl VLFeed::podcastSubscribeURL() const
{
    const QString source = m_feedAttributes->sourceURL().toString(QUrl::FullyEncoded);
    if (source.isEmpty())
        return {};
    static const QString plainScheme = QStringLiteral("http://");
    if (!source.startsWith(plainScheme))
        return QUrl(source);
    return QUrl(QStringLiteral("itpc://") + source.mid(plainScheme.size()));
}
