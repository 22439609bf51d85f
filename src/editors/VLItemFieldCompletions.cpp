/*
 * Collects completion candidates for a text field by its key. Values read from the feed's items
 * are cached per key, and a notification that the feed's items changed or the feed was reloaded
 * empties the whole cache. The extras come in with each request and are appended to a copy, so
 * they never enter the cache.
 */
#include "VLItemFieldCompletions.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"

namespace {

QString completionAddressString(const QUrl &url)
{
    // An empty address becomes a null string, which is what possibleValues leaves out.
    return url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
}

} // namespace

VLItemFieldCompletions::VLItemFieldCompletions(const std::shared_ptr<VLFeed> &feed)
    : m_feed(feed)
{
    // Without a feed there is nothing to observe, and the lookups below give empty item values.
    if (!feed)
        return;
    // The observers capture this object, so the destructor has to remove them, and a copy would
    // share tokens it must not remove; hence the class cannot be copied.
    for (const QString *name : {&VLFeedItemsDidChangeNotification, &VLFeedDidReloadNotification}) {
        m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
            *name, feed.get(), [this](const VLNotification &) { m_valuesByKey.clear(); }));
    }
}

VLItemFieldCompletions::~VLItemFieldCompletions()
{
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

QStringList VLItemFieldCompletions::possibleValuesForFieldWithKey(const QString &key)
{
    // Looked up by presence and not by content, so a key whose list is empty is not read again
    // either.
    const auto cached = m_valuesByKey.constFind(key);
    if (cached != m_valuesByKey.constEnd())
        return *cached;
    // The lock keeps the feed alive while its items are read. A feed that is already gone gives an
    // empty list.
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    const QStringList values = feed ? possibleValues(feed->items(), key) : QStringList();
    m_valuesByKey.insert(key, values);
    return values;
}

QStringList VLItemFieldCompletions::completionsForKey(const QString &key, const Extras &extras)
{
    return completions(key, possibleValuesForFieldWithKey(key), extras);
}

QString VLItemFieldCompletions::valueOfItemForKey(const VLFeedItem &item, const QString &key)
{
    if (key == u"title")
        return item.title();
    if (key == u"author")
        return item.author();
    if (key == u"guid")
        return item.guid();
    if (key == u"source")
        return item.source();
    if (key == u"link")
        return completionAddressString(item.link());
    if (key == u"comments")
        return completionAddressString(item.comments());
    if (key == u"sourceURL")
        return completionAddressString(item.sourceURL());
    // An item may have no enclosure, which gives null just as an empty address does.
    if (key == u"enclosure.url")
        return item.enclosure() ? completionAddressString(item.enclosure()->url()) : QString();
    return {};
}

QStringList VLItemFieldCompletions::possibleValues(const QList<std::shared_ptr<VLFeedItem>> &items,
                                                   const QString &key)
{
    QStringList values;
    values.reserve(items.size());
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        const QString value = valueOfItemForKey(*item, key);
        // Tests for null and not for empty, so a title that is empty but not null is kept as a
        // candidate.
        if (!value.isNull())
            values.append(value);
    }
    return values;
}

bool VLItemFieldCompletions::keyCompletesToFeedLink(const QString &key)
{
    return key == u"link" || key == u"comments" || key == u"guid" || key == u"enclosure.url" ||
           key == u"sourceURL";
}

QStringList VLItemFieldCompletions::completions(const QString &key, QStringList possibleValues,
                                                const Extras &extras)
{
    // For link, items holding A and B give A, B, the feed's address, then the enclosure's address.
    // A guid field stops after the feed's address, an author field gets the address book entries
    // instead, and a title field gets the items' values alone.
    if (key == u"author")
        possibleValues.append(extras.authorAddresses);
    else if (keyCompletesToFeedLink(key) && !extras.feedLink.isEmpty())
        possibleValues.append(completionAddressString(extras.feedLink));
    if (key == u"link" && !extras.enclosureURL.isEmpty())
        possibleValues.append(completionAddressString(extras.enclosureURL));
    return possibleValues;
}
