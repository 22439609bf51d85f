/*
 * Keeps short lists of recent entries in the user defaults; each recording reads the whole list,
 * changes it and writes it back.
 */
#include "VLRecentItems.h"

#include "platform/VLUserDefaults.h"

QList<QVariantMap> VLRecentItems::recentItems(const QString &key)
{
    QList<QVariantMap> items;
    const QVariant stored = VLUserDefaults::standardUserDefaults().objectForKey(key);
    if (stored.typeId() != QMetaType::QVariantList)
        return items;
    for (const QVariant &entry : stored.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            items.append(entry.toMap());
    }
    return items;
}

void VLRecentItems::recordRecentItem(const QString &key, const QVariantMap &item)
{
    QList<QVariantMap> items = recentItems(key);
    // Taking out equal entries first keeps the list free of duplicates: recording A into A, B, C
    // gives B, C, A.
    items.removeAll(item);
    items.append(item);
    // A loop, so that a stored list already over the limit is cut down too.
    while (items.size() > MaximumCount)
        items.removeFirst();
    QVariantList stored;
    for (const QVariantMap &entry : items)
        stored.append(entry);
    VLUserDefaults::standardUserDefaults().setObject(stored, key);
}

void VLRecentItems::clearRecentItems(const QString &key)
{
    VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
}
