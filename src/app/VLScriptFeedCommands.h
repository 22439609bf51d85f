#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class VLFeed;
class VLFeedItem;

// What scripts do to feeds: publish one, add an item to it, write its XML. Each answers its failure as the
// message the script is shown; nothing is changed then unless the message says the item stays.
namespace VLScriptFeedCommands {

// Queues a publish job for the feed; refused when its publishing is not set up or a job of it is queued
// or running.
bool publishFeed(const std::shared_ptr<VLFeed> &feed, QString *failure);

enum class NewItemCommand { Create, AddNewItem, Make };
// Sets one of the properties a script hands over on the new item; false with the failure, or with an empty
// failure for a key no item has.
using PropertySetter = std::function<bool(const std::shared_ptr<VLFeedItem> &item, const QString &key,
                                          const QVariant &value, QString *failure)>;

// A new item at the front of the feed: titled, dated now when the feed dates its items, the template's
// defaults, the properties, then the enclosure file (a path; none when empty). Scripted additions cannot be
// undone. Create and make write the feed file; when that fails the item stays and the failure is answered
// with the item. Null when nothing was added.
std::shared_ptr<VLFeedItem> addNewItem(const std::shared_ptr<VLFeed> &feed, const QString &title,
                                       const QString &enclosurePath, const QVariantMap &properties,
                                       NewItemCommand command, const PropertySetter &setProperty,
                                       QString *failure);

// The item's enclosure file, as a script sets it: an empty path removes the upload record and keeps the
// enclosure's address, type and length; a file is checked and its type found before anything changes, then
// the record, the length and the type are set together.
bool setEnclosureUploadFile(const std::shared_ptr<VLFeedItem> &item, const QString &path, QString *failure);

// Writes the feed's XML to the absolute file path, or to the feed's own file when the path is empty.
bool saveFeed(VLFeed &feed, const QString &path, QString *failure);

} // namespace VLScriptFeedCommands
