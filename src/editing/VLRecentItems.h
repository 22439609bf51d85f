#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The recent links and images of the insertion sheets: dictionaries in a user default, oldest first.
namespace VLRecentItems {

constexpr int MaximumCount = 10;

// The list stored under the key; a value of another type, and entries that are no dictionaries, read as
// nothing.
QList<QVariantMap> recentItems(const QString &key);
// Records the item as the newest: an equal one already listed moves to the end; the oldest go beyond ten.
void recordRecentItem(const QString &key, const QVariantMap &item);
void clearRecentItems(const QString &key);

} // namespace VLRecentItems
