#pragma once

#include "platform/VLNotificationCenter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class VLFeed;
class VLFeedItem;

// What the item editor's text fields complete from: the values the feed's items hold at the field's key,
// then the author's e-mail addresses or the feed's address, then, for the link, the enclosure's address.
// The items' values are read once per key and kept until the feed's items change.
class VLItemFieldCompletions
{
public:
    // The candidates beyond the items' values, as the editor knows them when a field asks.
    struct Extras
    {
        // Addresses from the address book matching the author field's text.
        QStringList authorAddresses;
        QUrl feedLink;
        QUrl enclosureURL;
    };

    explicit VLItemFieldCompletions(const std::shared_ptr<VLFeed> &feed);
    ~VLItemFieldCompletions();
    VLItemFieldCompletions(const VLItemFieldCompletions &) = delete;
    VLItemFieldCompletions &operator=(const VLItemFieldCompletions &) = delete;

    // The items' values at the key, in the items' order.
    QStringList possibleValuesForFieldWithKey(const QString &key);
    // The candidates of a field with the key, in order; duplicates stay (matching is the field's work).
    QStringList completionsForKey(const QString &key, const Extras &extras);

    // The value of one item at the key: strings as they are, addresses as absolute strings; null for
    // none, for an empty address and for a key no field has.
    static QString valueOfItemForKey(const VLFeedItem &item, const QString &key);
    static QStringList possibleValues(const QList<std::shared_ptr<VLFeedItem>> &items, const QString &key);
    static QStringList completions(const QString &key, QStringList possibleValues, const Extras &extras);
    // The keys whose fields also complete to the feed's address.
    static bool keyCompletesToFeedLink(const QString &key);

private:
    std::weak_ptr<VLFeed> m_feed;
    QHash<QString, QStringList> m_valuesByKey;
    QList<VLNotificationCenter::Token> m_observers;
};
