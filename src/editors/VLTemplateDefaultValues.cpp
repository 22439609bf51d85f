/*
 * Decides which template defaults may be written into an existing object, and writes them. A
 * reader for the object's type turns a key into a CurrentValue, or into nothing for a key it does
 * not know; keysToSet asks it about each default and keeps the keys that are unknown or unset.
 * setUnsetValues then passes those defaults to the target's setValueForKey. Blog tags take a path
 * of their own in setWeblogValues, without a reader.
 */
#include "VLTemplateDefaultValues.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

namespace VLTemplateDefaultValues {

namespace {

// One function per key, so that a key absent from the table can be told from a known property that
// holds no value.
template <typename T> using ValueReaders = QHash<QString, std::function<CurrentValue(const T &)>>;

// A string or address is missing while null or empty respectively; a date while invalid.
CurrentValue held(const QString &value)
{
    return {value.isNull() ? QVariant() : QVariant(value)};
}
CurrentValue held(const QUrl &value)
{
    return {value.isEmpty() ? QVariant() : QVariant(value)};
}
CurrentValue held(const QDateTime &value)
{
    return {value.isValid() ? QVariant(value) : QVariant()};
}
CurrentValue heldFlag(bool value)
{
    // Wrapped as a valid bool, for which isUnset answers false whether the flag is on or off.
    return {QVariant(value)};
}
CurrentValue heldCount(qint64 value)
{
    // The second member is zeroMeansUnset: a season of 0 can be filled by a default, a season of 3
    // is kept.
    return {QVariant(value), true};
}

template <typename T>
std::optional<CurrentValue> readValue(const ValueReaders<T> &readers, const T &target, const QString &key)
{
    // An unknown key gives nullopt, not a CurrentValue with an invalid QVariant. keysToSet takes
    // both as open to a default, but only the second says that the field is known to be missing.
    const auto found = readers.constFind(key);
    if (found == readers.constEnd())
        return std::nullopt;
    return (*found)(target);
}

template <typename T, typename Read>
QStringList setUnsetValues(T &target, const QVariantMap &defaults, const Read &read)
{
    // All keys are chosen before the first value is set. pubDateDate and pubDateTime both read
    // pubDate, so on an item without a date both are chosen; checking again between the calls
    // could find the date already filled by the first and drop the second.
    const QStringList keys = keysToSet(defaults, [&](const QString &key) { return read(target, key); });
    for (const QString &key : keys)
        target.setValueForKey(key, defaults.value(key));
    // These are the keys handed to setValueForKey, including those the reader did not know;
    // whether the setter made use of them is not checked.
    return keys;
}

} // namespace

// Tests in order: no value at all, then by type, then the 0 of a counter. The types settled in the
// switch never reach the numeric test, so a string "0" is not taken for an unset number.
bool isUnset(const CurrentValue &current)
{
    const QVariant &value = current.value;
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        // In Qt 6 a QVariant around a null QString is not null itself, so the string has to be
        // asked. The held function for strings already turns null into an invalid QVariant; this
        // covers readers that do not.
        return value.toString().isNull();
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return value.toList().isEmpty();
    case QMetaType::Bool:
        return false;
    default:
        break;
    }
    // Only an exact 0 of a counter: a fraction is a value of its own.
    return current.zeroMeansUnset && value.canConvert<double>() && value.toDouble() == 0.0;
}

// For the defaults author, season and title on iTunes attributes with no author, season 2 and an
// empty title, the answer is author alone: 2 is not 0, and an empty string is still a string.
QStringList keysToSet(const QVariantMap &defaults, const Reader &reader)
{
    QStringList keys;
    // QVariantMap iterates in ascending key order, so pubDate comes before pubDateDate and
    // pubDateTime, and the setters are later called in that order.
    for (auto entry = defaults.constBegin(); entry != defaults.constEnd(); ++entry) {
        const std::optional<CurrentValue> current = reader(entry.key());
        if (!current || isUnset(*current))
            keys.append(entry.key());
    }
    return keys;
}

std::optional<CurrentValue> itemValue(const VLFeedItem &item, const QString &key)
{
    // Built on the first call and shared by later ones. The functions capture nothing and get the
    // object as an argument, so the table holds no reference to any item.
    static const ValueReaders<VLFeedItem> readers{
        {QStringLiteral("title"), [](const VLFeedItem &i) { return held(i.title()); }},
        {QStringLiteral("link"), [](const VLFeedItem &i) { return held(i.link()); }},
        {QStringLiteral("descriptionText"), [](const VLFeedItem &i) { return held(i.descriptionText()); }},
        {QStringLiteral("author"), [](const VLFeedItem &i) { return held(i.author()); }},
        {QStringLiteral("comments"), [](const VLFeedItem &i) { return held(i.comments()); }},
        {QStringLiteral("isPermaLink"), [](const VLFeedItem &i) { return heldFlag(i.isPermaLink()); }},
        {QStringLiteral("source"), [](const VLFeedItem &i) { return held(i.source()); }},
        {QStringLiteral("sourceURL"), [](const VLFeedItem &i) { return held(i.sourceURL()); }},
        {QStringLiteral("pubDate"), [](const VLFeedItem &i) { return held(i.pubDate()); }},
        {QStringLiteral("pubDateDate"), [](const VLFeedItem &i) { return held(i.pubDate()); }},
        {QStringLiteral("pubDateTime"), [](const VLFeedItem &i) { return held(i.pubDate()); }},
    };
    return readValue(readers, item, key);
}

std::optional<CurrentValue> enclosureValue(const VLItemEnclosure &enclosure, const QString &key)
{
    static const ValueReaders<VLItemEnclosure> readers{
        {QStringLiteral("url"), [](const VLItemEnclosure &e) { return held(e.url()); }},
        {QStringLiteral("type"), [](const VLItemEnclosure &e) { return held(e.type()); }},
        {QStringLiteral("length"), [](const VLItemEnclosure &e) { return heldCount(qint64(e.length())); }},
    };
    static const ValueReaders<VLSparkleItemEnclosure> appcastReaders{
        {QStringLiteral("version"), [](const VLSparkleItemEnclosure &e) { return held(e.version()); }},
        {QStringLiteral("shortVersionString"),
         [](const VLSparkleItemEnclosure &e) { return held(e.shortVersionString()); }},
        {QStringLiteral("DSASignature"),
         [](const VLSparkleItemEnclosure &e) { return held(e.DSASignature()); }},
        {QStringLiteral("edDSASignature"),
         [](const VLSparkleItemEnclosure &e) { return held(e.edDSASignature()); }},
        {QStringLiteral("deltaFrom"), [](const VLSparkleItemEnclosure &e) { return held(e.deltaFrom()); }},
        {QStringLiteral("operatingSystem"),
         [](const VLSparkleItemEnclosure &e) { return held(e.operatingSystem()); }},
    };
    // The keys of an appcast enclosure are tried first, then the common ones, so url, type and
    // length work for either kind. On a plain enclosure "version" is unknown here, and its default
    // goes to the setter.
    if (const auto *appcast = dynamic_cast<const VLSparkleItemEnclosure *>(&enclosure)) {
        if (std::optional<CurrentValue> value = readValue(appcastReaders, *appcast, key))
            return value;
    }
    return readValue(readers, enclosure, key);
}

std::optional<CurrentValue> iTunesValue(const VLiTunesItemAttributes &attributes, const QString &key)
{
    using A = VLiTunesItemAttributes;
    // A new key needs the right wrapper: heldCount where 0 may be replaced by a default, heldFlag
    // for a bool. episodeType is built by hand because its 0 is a real value and must not be
    // marked as a counter.
    static const ValueReaders<A> readers{
        {QStringLiteral("author"), [](const A &a) { return held(a.author()); }},
        {QStringLiteral("subtitle"), [](const A &a) { return held(a.subtitle()); }},
        {QStringLiteral("summary"), [](const A &a) { return held(a.summary()); }},
        {QStringLiteral("keywords"), [](const A &a) { return held(a.keywords()); }},
        {QStringLiteral("imageURL"), [](const A &a) { return held(a.storedImageURL()); }},
        {QStringLiteral("explicitFlag"), [](const A &a) { return heldCount(a.explicitFlag()); }},
        {QStringLiteral("blockFlag"), [](const A &a) { return heldFlag(a.blockFlag()); }},
        {QStringLiteral("title"), [](const A &a) { return held(a.title()); }},
        {QStringLiteral("season"), [](const A &a) { return heldCount(a.season()); }},
        {QStringLiteral("episode"), [](const A &a) { return heldCount(a.episode()); }},
        {QStringLiteral("episodeType"),
         [](const A &a) { return CurrentValue{QVariant(qint64(a.episodeType()))}; }},
        {QStringLiteral("isCloseCaptioned"), [](const A &a) { return heldFlag(a.isCloseCaptioned()); }},
    };
    return readValue(readers, attributes, key);
}

std::optional<CurrentValue> sparkleValue(const VLSparkleItemAttributes &attributes, const QString &key)
{
    using A = VLSparkleItemAttributes;
    static const ValueReaders<A> readers{
        {QStringLiteral("releaseNotesLink"), [](const A &a) { return held(a.releaseNotesLink()); }},
        {QStringLiteral("minimumSystemVersion"), [](const A &a) { return held(a.minimumSystemVersion()); }},
        {QStringLiteral("isCriticalUpdate"), [](const A &a) { return heldFlag(a.isCriticalUpdate()); }},
    };
    return readValue(readers, attributes, key);
}

std::optional<CurrentValue> dublinCoreValue(const VLDublinCoreItemAttributes &attributes, const QString &key)
{
    // With a single known key a comparison does instead of a table; other keys answer nullopt as
    // readValue would.
    if (key == QLatin1String("creator"))
        return held(attributes.creator());
    return std::nullopt;
}

std::optional<CurrentValue> mediaValue(const VLMediaItemAttributes &attributes, const QString &key)
{
    if (key == QLatin1String("thumbnailURL"))
        return held(attributes.thumbnailURL());
    return std::nullopt;
}

QStringList setItemValues(VLFeedItem &item, const QVariantMap &defaults)
{
    // The reader takes the item by const reference, so finding the unset fields cannot alter it;
    // changes come from setValueForKey alone.
    return setUnsetValues(item, defaults, itemValue);
}

QStringList setEnclosureValues(VLItemEnclosure &enclosure, const QVariantMap &defaults)
{
    return setUnsetValues(enclosure, defaults, enclosureValue);
}

QStringList setITunesValues(VLiTunesItemAttributes &attributes, const QVariantMap &defaults)
{
    return setUnsetValues(attributes, defaults, iTunesValue);
}

QStringList setSparkleValues(VLSparkleItemAttributes &attributes, const QVariantMap &defaults)
{
    return setUnsetValues(attributes, defaults, sparkleValue);
}

QStringList setDublinCoreValues(VLDublinCoreItemAttributes &attributes, const QVariantMap &defaults)
{
    return setUnsetValues(attributes, defaults, dublinCoreValue);
}

QStringList setMediaValues(VLMediaItemAttributes &attributes, const QVariantMap &defaults)
{
    return setUnsetValues(attributes, defaults, mediaValue);
}

// Keys other than "tags" are ignored here, not passed on to a setter. Existing tags are kept
// whole: defaults are not merged into them.
QStringList setWeblogValues(VLWeblogItemAttributes &attributes, const QVariantMap &defaults)
{
    const QString tagsKey = QStringLiteral("tags");
    if (!defaults.contains(tagsKey) || !attributes.tags().isEmpty())
        return {};
    // A list, or the comma-separated text of a form field.
    const QVariant value = defaults.value(tagsKey);
    QStringList tags;
    // Text is split at commas, and each part is trimmed and dropped if blank: "news, , qt" gives
    // "news" and "qt".
    const QStringList given =
        value.typeId() == QMetaType::QString ? value.toString().split(u',') : value.toStringList();
    for (const QString &tag : given) {
        if (!tag.trimmed().isEmpty())
            tags.append(tag.trimmed());
    }
    // A default such as " , " leaves no tags; the item is then not touched and no key is reported
    // as set.
    if (tags.isEmpty())
        return {};
    attributes.setTags(tags);
    return {tagsKey};
}

} // namespace VLTemplateDefaultValues
