#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class VLDublinCoreItemAttributes;
class VLFeedItem;
class VLItemEnclosure;
class VLMediaItemAttributes;
class VLSparkleItemAttributes;
class VLWeblogItemAttributes;
class VLiTunesItemAttributes;

// Applying a template's default values to an item that already exists: a default reaches a field only while
// the field holds no value of its own. A field holds no value when it is missing (no string, address, date
// or list), and, for the numbers where 0 stands for "not given" (season, episode, enclosure length), when
// it is 0; so is the explicit marking 0 ("not set"). A flag the item holds always counts as its own value,
// and so does an empty string or a full episode (episode type 0).
namespace VLTemplateDefaultValues {

// What a target holds for a key.
struct CurrentValue
{
    // Invalid: the target has no value.
    QVariant value;
    // 0 stands for "not given" for this key.
    bool zeroMeansUnset = false;
};

bool isUnset(const CurrentValue &current);

// The target's value for a key; none when the target does not know the key (its setter decides then).
using Reader = std::function<std::optional<CurrentValue>(const QString &key)>;

// The keys of the defaults that the target does not hold a value for, in the defaults' key order.
QStringList keysToSet(const QVariantMap &defaults, const Reader &reader);

// The readers of the objects templates fill.
std::optional<CurrentValue> itemValue(const VLFeedItem &item, const QString &key);
std::optional<CurrentValue> enclosureValue(const VLItemEnclosure &enclosure, const QString &key);
std::optional<CurrentValue> iTunesValue(const VLiTunesItemAttributes &attributes, const QString &key);
std::optional<CurrentValue> sparkleValue(const VLSparkleItemAttributes &attributes, const QString &key);
std::optional<CurrentValue> dublinCoreValue(const VLDublinCoreItemAttributes &attributes, const QString &key);
std::optional<CurrentValue> mediaValue(const VLMediaItemAttributes &attributes, const QString &key);

// Each sets the unset fields of the target from the defaults through the target's own setters; they answer
// the keys set.
QStringList setItemValues(VLFeedItem &item, const QVariantMap &defaults);
QStringList setEnclosureValues(VLItemEnclosure &enclosure, const QVariantMap &defaults);
QStringList setITunesValues(VLiTunesItemAttributes &attributes, const QVariantMap &defaults);
QStringList setSparkleValues(VLSparkleItemAttributes &attributes, const QVariantMap &defaults);
QStringList setDublinCoreValues(VLDublinCoreItemAttributes &attributes, const QVariantMap &defaults);
QStringList setMediaValues(VLMediaItemAttributes &attributes, const QVariantMap &defaults);
// Blog tags ("tags"): set while the item has none.
QStringList setWeblogValues(VLWeblogItemAttributes &attributes, const QVariantMap &defaults);

} // namespace VLTemplateDefaultValues
