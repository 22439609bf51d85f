/*
 * Gives scripts named access to the values of a feed item through one table, in which a row joins
 * a name, a D-Bus type and a write flag with the closures that read and write the model. The small
 * factory functions build the rows, and the table is made once, on first use. A read finds the
 * row, checks that the item's feed uses the extension the row needs, then calls its getter. A
 * write also checks the write flag and the exact type first, so the setters can convert the value
 * without testing it. Introspection takes its list from the same rows, so a new row is listed,
 * readable and, if marked so, writable at once.
 */
#include "VLScriptItemProperties.h"

#include "VLScriptFeedCommands.h"

#include "editors/VLEnclosureAttributeRules.h"
#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLLog.h"
#include "publishing/VLEnclosureUpload.h"

#include <QDateTime>
#include <QUrl>

#include <functional>

// The structure markers make this one "(uuu)" value; without them three separate integers would be
// written. One hour, two minutes and three seconds go out as (1, 2, 3), and the reading operator
// must take the fields in the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const VLScriptDuration &duration)
{
    argument.beginStructure();
    argument << duration.hours << duration.minutes << duration.seconds;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, VLScriptDuration &duration)
{
    argument.beginStructure();
    argument >> duration.hours >> duration.minutes >> duration.seconds;
    argument.endStructure();
    return argument;
}

// Full encoding keeps the text plain ASCII, so a space in a path reads as %20, and urlOfText can
// parse the result strictly.
QString VLScriptItemProperties::textOfURL(const QUrl &url)
{
    return url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
}

// Strict parsing refuses text that a tolerant parse would repair: "100%" has a percent sign with
// no hex digits after it and gives the empty address, which clears the value in the setters. A
// relative address such as "page" is valid and is kept.
QUrl VLScriptItemProperties::urlOfText(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.isEmpty() ? url : QUrl();
}

// Converted to UTC before formatting, so 14:30 at two hours ahead of UTC ends in "T12:30:00Z". The
// format has whole seconds only, so milliseconds are dropped.
QString VLScriptItemProperties::dateText(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(Qt::ISODate) : QString();
}

namespace {

// The extension an item's feed must use before a property acts. value() and setValue() test it
// before they call a row's closures, so the closures of a row that names an extension do not test
// it again.
enum class Needs { Nothing, PodcastExtension, AppcastExtension };

// A row of the table. Only the first member is shown outside this file, through properties(); the
// rest decides what a read or a write does.
struct ItemProperty
{
    VLScriptItemProperties::Property property;
    // Checked through feedUses() on each read and write, since a feed's extensions may differ from
    // one item to the next.
    Needs needs;
    // Must return a value that fits the D-Bus type declared in the row, as it is sent to the
    // script without another check.
    std::function<QVariant(const VLFeedItem &)> get;
    // Null for a property that is only read. The value has the property's type.
    std::function<bool(VLFeedItem &, const QVariant &, QString *failure)> set;
};

// Null when the item's enclosure is not of the appcast kind, so callers must test the result.
std::shared_ptr<VLSparkleItemEnclosure> appcastEnclosureOf(const VLFeedItem &item)
{
    return std::dynamic_pointer_cast<VLSparkleItemEnclosure>(item.enclosure());
}

// True means refused, the opposite of what the setters return. The limit itself is allowed: with a
// maximum of 1000, a text of 1000 passes and one of 1001 is refused. The size counts UTF-16 units,
// so a character outside the basic plane, such as most emoji, counts as two.
bool refuseLongText(const QString &text, qsizetype maximum, const char *what, QString *failure)
{
    if (text.size() <= maximum)
        return false;
    const QString noun = QLatin1String(what);
    *failure = QStringLiteral("A %1 has at most %2 characters.").arg(noun).arg(maximum);
    VLLog::log("Refused a script's %@ of %@ characters.", noun, text.size());
    return true;
}

// A text property whose setter takes the text as it is.
template <typename Getter, typename Setter>
ItemProperty textProperty(const char *name, Needs needs, Getter get, Setter set)
{
    // The setter cannot refuse: it reports success and leaves the failure alone. A property that
    // has to refuse some texts needs a setter of its own, as limitedText below gives it.
    return {{name, "s", true},
            needs,
            [get](const VLFeedItem &item) { return QVariant(get(item)); },
            [set](VLFeedItem &item, const QVariant &value, QString *) {
                set(item, value.toString());
                return true;
            }};
}

// An address property, read and written as text.
template <typename Getter, typename Setter>
ItemProperty urlProperty(const char *name, Needs needs, Getter get, Setter set)
{
    // Wraps the typed getter and setter in the two text conversions, so the model's setter
    // receives an empty address when the text is no address.
    return textProperty(
        name, needs, [get](const VLFeedItem &item) { return VLScriptItemProperties::textOfURL(get(item)); },
        [set](VLFeedItem &item, const QString &text) { set(item, VLScriptItemProperties::urlOfText(text)); });
}

// An appcast enclosure's text; items whose enclosure is a plain one read empty and ignore writes.
ItemProperty appcastEnclosureProperty(const char *name, const QString &(VLSparkleItemEnclosure::*get)() const,
                                      void (VLSparkleItemEnclosure::*set)(const QString &))
{
    // Takes member function pointers of the enclosure rather than of the item. The enclosure is
    // looked up at each call, not when the row is built, because one row serves all items.
    return textProperty(
        name, Needs::AppcastExtension,
        [get](const VLFeedItem &item) {
            const auto enclosure = appcastEnclosureOf(item);
            return enclosure ? ((*enclosure).*get)() : QString();
        },
        [set](VLFeedItem &item, const QString &text) {
            if (const auto enclosure = appcastEnclosureOf(item))
                ((*enclosure).*set)(text);
        });
}

// Unlike textProperty, the setter gets the failure and may refuse. Rows made here need no
// extension: for a row whose extension is not in use, value() answers empty text or false, and
// neither would fit the type "x".
template <typename Getter, typename Setter>
ItemProperty integerProperty(const char *name, Getter get, Setter set)
{
    return {{name, "x", true},
            Needs::Nothing,
            [get](const VLFeedItem &item) { return QVariant(qlonglong(get(item))); },
            [set](VLFeedItem &item, const QVariant &value, QString *failure) {
                // The conversion cannot fail here, since setValue() has let only a 64-bit integer
                // through.
                return set(item, value.toLongLong(), failure);
            }};
}

// The setter is stored as it is, so it must have the row's full signature: item, variant and
// failure. Only the getter is wrapped, to turn its result into a real bool.
template <typename Getter, typename Setter>
ItemProperty booleanProperty(const char *name, Needs needs, Getter get, Setter set)
{
    return {{name, "b", true}, needs, [get](const VLFeedItem &item) { return QVariant(bool(get(item))); }, set};
}

// The item must have podcast attributes, as the pointer is not tested here.
const VLiTunesItemAttributes &podcastValues(const VLFeedItem &item)
{
    return *item.iTunesAttributes();
}

// A stored type outside the three known ones reads as empty text.
QString episodeTypeText(quint64 type)
{
    switch (type) {
    case VLiTunesItemAttributes::FullEpisode:
        return QStringLiteral("full");
    case VLiTunesItemAttributes::TrailerEpisode:
        return QStringLiteral("trailer");
    case VLiTunesItemAttributes::BonusEpisode:
        return QStringLiteral("bonus");
    default:
        return {};
    }
}

// The comparison is exact, so "Trailer" with a capital, an unknown word and empty text all mean a
// full episode. Reading and writing are thus not symmetric: an item of unknown type reads empty,
// and writing that empty text back makes it a full episode.
quint64 episodeTypeOfText(const QString &text)
{
    if (text == QLatin1String("trailer"))
        return VLiTunesItemAttributes::TrailerEpisode;
    if (text == QLatin1String("bonus"))
        return VLiTunesItemAttributes::BonusEpisode;
    return VLiTunesItemAttributes::FullEpisode;
}

// Both refusals come before the value is looked at, so a script that sets false is refused too
// when there is no upload record or its file is gone.
bool setUploadNextTime(VLFeedItem &item, const QVariant &value, QString *failure)
{
    const std::shared_ptr<VLEnclosureUpload> &upload = item.itemAttributes()->enclosureUpload();
    if (!upload) {
        *failure = QStringLiteral("No enclosure upload.");
        return false;
    }
    if (!upload->localFileExists()) {
        *failure = QStringLiteral("Enclosure upload file does not exist.");
        return false;
    }
    upload->setUploadNextTime(value.toBool());
    return true;
}

// The row is marked as needing no extension, so this setter itself looks for the feed's podcast
// attributes. Without a feed or those attributes the write is ignored and still counts as success.
bool setDuration(VLFeedItem &item, const QVariant &value, QString *)
{
    const std::shared_ptr<VLFeed> feed = item.feed();
    if (!feed || !feed->iTunesAttributes())
        return true;
    // The value still holds the undecoded D-Bus argument. valueHasType() has checked that its
    // signature is "(uuu)", which makes this cast sound.
    const auto duration = qdbus_cast<VLScriptDuration>(value);
    VLEnclosureAttributeRules::applyDuration(*item.iTunesAttributes(),
                                             {duration.hours, duration.minutes, duration.seconds});
    return true;
}

// Builds the rows in the order in which scripts see them listed. Moving a row changes the
// introspection output but not the lookup, which goes by name.
QList<ItemProperty> makeItemProperties()
{
    using Item = VLFeedItem;
    // Starts from a plain text row and swaps its setter for one that checks the length first, so a
    // refused text leaves the item as it was.
    const auto limitedText = [](const char *name, qsizetype maximum, const char *what,
                                const QString &(Item::*get)() const, void (Item::*set)(const QString &)) {
        ItemProperty property = textProperty(name, Needs::Nothing, std::mem_fn(get), std::mem_fn(set));
        // Captures by value because the closure lives in the static table, long after this
        // function and its parameters are gone.
        property.set = [=](Item &item, const QVariant &value, QString *failure) {
            if (refuseLongText(value.toString(), maximum, what, failure))
                return false;
            (item.*set)(value.toString());
            return true;
        };
        return property;
    };
    return {
        limitedText("Title", VLScriptItemProperties::MaximumTitleLength, "title", &Item::title, &Item::setTitle),
        limitedText("DescriptionText", VLScriptItemProperties::MaximumTextLength, "description",
                    &Item::descriptionText, &Item::setDescriptionText),
        textProperty("Author", Needs::Nothing, std::mem_fn(&Item::author), std::mem_fn(&Item::setAuthor)),
        {{"PubDate", "s", false},
         Needs::Nothing,
         [](const Item &item) { return QVariant(VLScriptItemProperties::dateText(item.pubDate())); },
         nullptr},
        {{"Guid", "s", false}, Needs::Nothing, [](const Item &item) { return QVariant(item.guid()); }, nullptr},
        urlProperty("LinkText", Needs::Nothing, std::mem_fn(&Item::link), std::mem_fn(&Item::setLink)),
        urlProperty("CommentsText", Needs::Nothing, std::mem_fn(&Item::comments), std::mem_fn(&Item::setComments)),
        urlProperty("SourceURLText", Needs::Nothing, std::mem_fn(&Item::sourceURL),
                    std::mem_fn(&Item::setSourceURL)),
        urlProperty(
            "EnclosureURL", Needs::Nothing, [](const Item &item) { return item.enclosure()->url(); },
            [](Item &item, const QUrl &url) { item.enclosure()->setURL(url); }),
        textProperty(
            "EnclosureType", Needs::Nothing, [](const Item &item) { return item.enclosure()->type(); },
            [](Item &item, const QString &type) { item.enclosure()->setType(type); }),
        integerProperty(
            "EnclosureLength", [](const Item &item) { return item.enclosure()->length(); },
            [](Item &item, qlonglong length, QString *failure) {
                // Tested before the cast to an unsigned number: -1 would otherwise become
                // 18446744073709551615. Zero is accepted.
                if (length < 0) {
                    *failure = QStringLiteral("An enclosure length is not negative.");
                    return false;
                }
                item.enclosure()->setLength(quint64(length));
                return true;
            }),
        {{"EnclosureUploadFile", "s", true},
         Needs::Nothing,
         [](const Item &item) {
             // No upload record and a record without a file name both read as empty text.
             // Otherwise the answer is a local path, not a file address, the same form the setter
             // takes.
             const auto &upload = item.itemAttributes()->enclosureUpload();
             return QVariant(upload && !upload->localFilename().isEmpty() ? upload->localFileURL().toLocalFile()
                                                                          : QString());
         },
         [](Item &item, const QVariant &value, QString *failure) {
             // Goes through the feed command because the upload record, the length and the type
             // have to change together. The item must be owned by a shared pointer for this call;
             // setValue() is handed one.
             return VLScriptFeedCommands::setEnclosureUploadFile(item.shared_from_this(), value.toString(), failure);
         }},
        booleanProperty(
            "UploadEnclosureFileNextTime", Needs::Nothing,
            [](const Item &item) {
                // True needs the flag and an existing file, so a flag that is set reads false once
                // the file has gone. This matches setUploadNextTime(), which refuses to set it
                // without the file.
                const auto &upload = item.itemAttributes()->enclosureUpload();
                return upload && upload->localFileExists() && upload->uploadNextTime();
            },
            &setUploadNextTime),
        urlProperty(
            "SparkleReleaseNotesLink", Needs::AppcastExtension,
            [](const Item &item) { return item.sparkleAttributes()->releaseNotesLink(); },
            [](Item &item, const QUrl &url) { item.sparkleAttributes()->setReleaseNotesLink(url); }),
        appcastEnclosureProperty("SparkleVersion", &VLSparkleItemEnclosure::version,
                                 &VLSparkleItemEnclosure::setVersion),
        appcastEnclosureProperty("SparkleShortVersion", &VLSparkleItemEnclosure::shortVersionString,
                                 &VLSparkleItemEnclosure::setShortVersionString),
        appcastEnclosureProperty("SparkleDSASignature", &VLSparkleItemEnclosure::DSASignature,
                                 &VLSparkleItemEnclosure::setDSASignature),
        appcastEnclosureProperty("SparkleEdDSASignature", &VLSparkleItemEnclosure::edDSASignature,
                                 &VLSparkleItemEnclosure::setEdDSASignature),
        textProperty(
            "SparkleMinimumSystemVersion", Needs::AppcastExtension,
            [](const Item &item) { return item.sparkleAttributes()->minimumSystemVersion(); },
            [](Item &item, const QString &text) { item.sparkleAttributes()->setMinimumSystemVersion(text); }),
        textProperty(
            "ITunesAuthor", Needs::PodcastExtension, [](const Item &item) { return podcastValues(item).author(); },
            [](Item &item, const QString &text) { item.iTunesAttributes()->setAuthor(text); }),
        textProperty(
            "ITunesSubtitle", Needs::PodcastExtension,
            [](const Item &item) { return podcastValues(item).subtitle(); },
            [](Item &item, const QString &text) { item.iTunesAttributes()->setSubtitle(text); }),
        textProperty(
            "ITunesSummary", Needs::PodcastExtension, [](const Item &item) { return podcastValues(item).summary(); },
            [](Item &item, const QString &text) { item.iTunesAttributes()->setSummary(text); }),
        textProperty(
            "ITunesKeywords", Needs::PodcastExtension,
            [](const Item &item) { return podcastValues(item).keywords(); },
            [](Item &item, const QString &text) { item.iTunesAttributes()->setKeywords(text); }),
        // Only "explicit" reads true; false writes "not set", never "clean".
        booleanProperty(
            "ITunesExplicit", Needs::PodcastExtension,
            [](const Item &item) { return podcastValues(item).explicitFlag() == VLiTunesAttributes::Explicit; },
            [](Item &item, const QVariant &value, QString *) {
                item.iTunesAttributes()->setExplicitFlag(value.toBool() ? VLiTunesAttributes::Explicit
                                                                        : VLiTunesAttributes::ExplicitNotSet);
                return true;
            }),
        booleanProperty(
            "ITunesBlocked", Needs::PodcastExtension, [](const Item &item) { return podcastValues(item).blockFlag(); },
            [](Item &item, const QVariant &value, QString *) {
                item.iTunesAttributes()->setBlockFlag(value.toBool());
                return true;
            }),
        {{"ITunesDuration", "(uuu)", true},
         Needs::Nothing,
         [](const Item &item) {
             // Narrowed to the three unsigned 32-bit fields of "(uuu)". The variant can be sent
             // only once the struct is registered with D-Bus, which the scripting service does in
             // its constructor.
             const VLiTunesDuration &duration = *podcastValues(item).duration();
             return QVariant::fromValue(VLScriptDuration{quint32(duration.hours()), quint32(duration.minutes()),
                                                         quint32(duration.seconds())});
         },
         &setDuration},
        integerProperty(
            "ITunesSeason", [](const Item &item) { return podcastValues(item).season(); },
            [](Item &item, qlonglong season, QString *) {
                item.iTunesAttributes()->setSeason(season);
                return true;
            }),
        integerProperty(
            "ITunesEpisode", [](const Item &item) { return podcastValues(item).episode(); },
            [](Item &item, qlonglong episode, QString *) {
                item.iTunesAttributes()->setEpisode(episode);
                return true;
            }),
        textProperty(
            "EpisodeType", Needs::Nothing,
            [](const Item &item) { return episodeTypeText(podcastValues(item).episodeType()); },
            [](Item &item, const QString &text) { item.iTunesAttributes()->setEpisodeType(episodeTypeOfText(text)); }),
        textProperty(
            "EpisodeNote", Needs::Nothing, [](const Item &item) { return item.contentAttributes()->encoded(); },
            [](Item &item, const QString &text) { item.contentAttributes()->setEncoded(text); }),
    };
}

// Built on the first call and not changed afterwards, which keeps the row pointers from
// itemPropertyNamed() valid.
const QList<ItemProperty> &itemProperties()
{
    static const QList<ItemProperty> table = makeItemProperties();
    return table;
}

// An exact, case-sensitive search from the front; null when no row has the name.
const ItemProperty *itemPropertyNamed(const QString &name)
{
    for (const ItemProperty &property : itemProperties()) {
        if (name == QLatin1String(property.property.name))
            return &property;
    }
    return nullptr;
}

// An item that belongs to no feed counts as using no extension, so its podcast and appcast text
// reads empty, while properties that need nothing still work.
bool feedUses(const VLFeedItem &item, Needs needs)
{
    const std::shared_ptr<VLFeed> feed = item.feed();
    switch (needs) {
    case Needs::Nothing:
        return true;
    case Needs::PodcastExtension:
        return feed && feed->useiTunesExtension();
    case Needs::AppcastExtension:
        return feed && feed->useSparkleExtension();
    }
    return false;
}

// Compares the exact type and converts nothing: a 32-bit integer is refused for "x", although a
// variant could turn it into 64 bits.
bool valueHasType(const QVariant &value, const char *type)
{
    const QByteArray signature(type);
    if (signature == "s")
        return value.metaType() == QMetaType::fromType<QString>();
    if (signature == "x")
        return value.metaType() == QMetaType::fromType<qlonglong>();
    if (signature == "b")
        return value.metaType() == QMetaType::fromType<bool>();
    // Structures arrive as an undecoded argument, so their signature is compared instead: "(uu)"
    // is refused where "(uuu)" is wanted.
    return value.metaType() == QMetaType::fromType<QDBusArgument>() &&
           value.value<QDBusArgument>().currentSignature() == QLatin1String(type);
}

} // namespace

// Copies the public part of each row once, keeping the table's order and leaving the closures out.
const QList<VLScriptItemProperties::Property> &VLScriptItemProperties::properties()
{
    static const QList<Property> list = [] {
        QList<Property> names;
        for (const ItemProperty &property : itemProperties())
            names.append(property.property);
        return names;
    }();
    return list;
}

// Also true for names that can only be read, such as "Guid". The service relies on this to keep
// such a name from being stored as a custom element of the item.
bool VLScriptItemProperties::hasProperty(const QString &name)
{
    return itemPropertyNamed(name) != nullptr;
}

QVariant VLScriptItemProperties::value(const VLFeedItem &item, const QString &name)
{
    const ItemProperty *property = itemPropertyNamed(name);
    if (!property)
        return {};
    if (!feedUses(item, property->needs)) {
        const QByteArray type(property->property.type);
        return type == "b" ? QVariant(false) : QVariant(QString());
    }
    return property->get(item);
}

bool VLScriptItemProperties::setValue(const std::shared_ptr<VLFeedItem> &item, const QString &name,
                                      const QVariant &value, QString *failure)
{
    const ItemProperty *property = itemPropertyNamed(name);
    // These cases leave the failure untouched, so the caller must pass it in empty to tell a wrong
    // name or type from a refused value.
    if (!item || !property || !property->property.writable || !valueHasType(value, property->property.type))
        return false;
    // Comes after the type check: an integer for "ITunesAuthor" is an error even in a feed without
    // the podcast extension, while a text there is accepted and dropped.
    if (!feedUses(*item, property->needs))
        return true;
    return property->set(*item, value, failure);
}
