/*
 * Moves an episode's podcast values between feed XML, keyed archives and template defaults. XML
 * elements and template keys arrive one at a time and go through the setters, while decoding and
 * copying fill the item's own plain fields directly, without an undo step. The duration is a
 * separate object, so setDuration ties each new one to these attributes and their undo manager.
 * Changes are reported up through the weak item pointer; without an item the reports do nothing.
 * The artwork's upload record is held both here and in the item's record, and storeImageUpload
 * sets both.
 */
#include "VLiTunesItemAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLiTunesDuration.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"
#include "publishing/VLiTunesImageUpload.h"

#include <limits>

const QString VLiTunesItemAttributes::ClassName = QStringLiteral("VLiTunesItemAttributes");

namespace {

const QString DurationKey = QStringLiteral("duration");
// This key and the next three each serve as XML element name, archive key and template key. A new
// spelling would change all three at once, and values in existing archives would no longer be
// found.
const QString SeasonKey = QStringLiteral("season");
const QString EpisodeKey = QStringLiteral("episode");
const QString ITunesTitleKey = QStringLiteral("title");
const QString EpisodeTypeKey = QStringLiteral("episodeType");
// For archives and templates only; the XML element is written as "isClosedCaptioned".
const QString IsCloseCaptionedKey = QStringLiteral("isCloseCaptioned");

} // namespace

void VLiTunesItemAttributes::init()
{
    VLiTunesAttributes::init();
    // Gives the object an empty duration from the start, since writing and copying use m_duration
    // without a null check.
    setDuration(nullptr);
}

// Keeps the object it is given, not a copy, and redirects its back pointer here. One duration must
// therefore not be shared between two attributes: the second would take over its change reports
// and undo manager.
void VLiTunesItemAttributes::setDuration(const std::shared_ptr<VLiTunesDuration> &duration)
{
    m_duration = duration ? duration : std::make_shared<VLiTunesDuration>();
    m_duration->setITunesAttributes(this);
    m_duration->setUndoManager(undoManager());
    itemValueDidChange();
}

void VLiTunesItemAttributes::setUndoManager(VLUndoManager *undoManager)
{
    VLiTunesAttributes::setUndoManager(undoManager);
    // The base class may pass an undo manager on before init has made the duration.
    if (m_duration)
        m_duration->setUndoManager(undoManager);
}

QUrl VLiTunesItemAttributes::imageURL() const
{
    const QUrl &stored = storedImageURL();
    if (!stored.isLocalFile())
        return stored;
    // A local file without an upload record gives an empty URL, not the local path.
    return imageUpload() ? imageUpload()->fileURLOnServer() : QUrl();
}

// The result is a plain pointer that keeps nothing alive, so it must not be held longer than the
// feed itself.
VLFeed *VLiTunesItemAttributes::feed() const
{
    const std::shared_ptr<VLFeedItem> item = feedItem();
    return item ? item->feed().get() : nullptr;
}

void VLiTunesItemAttributes::storeImageUpload(const std::shared_ptr<VLiTunesImageUpload> &imageUpload)
{
    // Stored here before the item's record is told. Should the record answer through
    // takeImageUploadOfRecord, that method finds the same pointer already in place and stops, so
    // the two cannot call each other endlessly.
    VLiTunesAttributes::storeImageUpload(imageUpload);
    const std::shared_ptr<VLFeedItem> item = feedItem();
    if (item && item->itemAttributes())
        item->itemAttributes()->setITunesImageUpload(imageUpload);
}

void VLiTunesItemAttributes::takeImageUploadOfRecord(const std::shared_ptr<VLiTunesImageUpload> &imageUpload)
{
    if (imageUpload != this->imageUpload())
        storeImageUpload(imageUpload);
}

// Also reached from setDuration while the object is being created, decoded or copied. No item is
// set on a fresh copy, so nothing is reported then.
void VLiTunesItemAttributes::itemValueDidChange() const
{
    if (const std::shared_ptr<VLFeedItem> item = m_feedItem.lock())
        item->itemValuesDidChange();
}

void VLiTunesItemAttributes::dataDidChange()
{
    if (isBeingUpdated())
        return;
    const std::shared_ptr<VLFeedItem> item = feedItem();
    if (item && item->itemAttributes())
        item->itemAttributes()->dataDidChange();
}

// XML

void VLiTunesItemAttributes::writeToElement(VLXMLWriterElement &item) const
{
    using VLFeedNamespaces::iTunesPrefix;
    VLiTunesAttributes::writeToElement(item);
    // Relies on init and setDuration never leaving the duration null.
    if (!m_duration->isEmpty())
        m_duration->writeToElement(item);
    if (blockFlag())
        item.addElementWithPrefix(iTunesPrefix, QStringLiteral("block"), QStringLiteral("yes"));
    // The directory's tag; its value is written as the directory's examples write it.
    if (m_isCloseCaptioned)
        item.addElementWithPrefix(iTunesPrefix, QStringLiteral("isClosedCaptioned"), QStringLiteral("Yes"));
    // Holding the item here keeps it alive until its number has been written. The order element
    // needs an item, a feed and feed attributes that ask for it; if one is missing, it is left
    // out.
    const std::shared_ptr<VLFeedItem> feedItem = this->feedItem();
    const VLFeed *owner = feed();
    if (feedItem && owner && owner->feedAttributes() && owner->feedAttributes()->includeOrderTag())
        item.addElementWithPrefix(iTunesPrefix, QStringLiteral("order"),
                                  QString::number(feedItem->itemNumber()));
    // 0 is "not set": the directory wants a season or an episode only as a number above 0.
    if (m_season > 0)
        item.addElementWithPrefix(iTunesPrefix, SeasonKey, QString::number(m_season));
    if (m_episode > 0)
        item.addElementWithPrefix(iTunesPrefix, EpisodeKey, QString::number(m_episode));
    // Written for every episode. A stored type outside the enum, such as 7 from a template or an
    // archive, comes out as "full".
    item.addElementWithPrefix(iTunesPrefix, EpisodeTypeKey,
                              m_episodeType == TrailerEpisode ? QStringLiteral("trailer")
                              : m_episodeType == BonusEpisode ? QStringLiteral("bonus")
                                                              : QStringLiteral("full"));
    if (!m_title.isEmpty())
        item.addElementWithPrefix(iTunesPrefix, ITunesTitleKey, m_title);
}

void VLiTunesItemAttributes::readElementWithName(const QString &name, const QString &value,
                                                 const VLXMLElement &element)
{
    // Brings an unsigned reading into the signed range. "12" gives 12, and text without a number
    // gives 0. 9223372036854775808 fits quint64 but is one above the qint64 maximum, so it is cut
    // to 9223372036854775807; without qMin the cast would turn it negative. A number too large
    // even for quint64 has no value and becomes 0.
    const auto number = [&value] {
        return qint64(qMin(VLiTunesDuration::leadingDecimalInteger(value).value_or(0),
                           quint64(std::numeric_limits<qint64>::max())));
    };
    // Names are compared without the "itunes:" prefix. The caption value matches in any letter
    // case, but episode types must match exactly: "Trailer" reads as a full episode.
    if (name == DurationKey)
        setDuration(VLiTunesDuration::durationWithValueString(value));
    else if (name == u"isClosedCaptioned" || name == u"isCloseCaptioned")
        setIsCloseCaptioned(value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0);
    else if (name == SeasonKey)
        setSeason(number());
    else if (name == EpisodeKey)
        setEpisode(number());
    else if (name == EpisodeTypeKey)
        setEpisodeType(value == u"trailer" ? TrailerEpisode : value == u"bonus" ? BonusEpisode : FullEpisode);
    else if (name == ITunesTitleKey)
        setTitle(value);
    else
        VLiTunesAttributes::readElementWithName(name, value, element);
}

void VLiTunesItemAttributes::setSeason(qint64 season)
{
    // QT_TRANSLATE_NOOP only marks the text for extraction and leaves it in English. A later
    // lookup must use the same context, "VLItemAttributes", which is not this class's name; the
    // other setters share it.
    VLUndoableChange::changeValue(*this, m_season, season, &VLiTunesItemAttributes::setSeason,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Season"));
}

void VLiTunesItemAttributes::setEpisode(qint64 episode)
{
    VLUndoableChange::changeValue(*this, m_episode, episode, &VLiTunesItemAttributes::setEpisode,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Episode"));
}

// Takes any number without a range check, so code that reads the type must cope with values
// outside EpisodeType.
void VLiTunesItemAttributes::setEpisodeType(quint64 episodeType)
{
    VLUndoableChange::changeValue(*this, m_episodeType, episodeType, &VLiTunesItemAttributes::setEpisodeType,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Episode Type"));
}

void VLiTunesItemAttributes::setTitle(const QString &title)
{
    VLUndoableChange::changeValue(*this, m_title, title, &VLiTunesItemAttributes::setTitle,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Title"));
}

void VLiTunesItemAttributes::setIsCloseCaptioned(bool isCloseCaptioned)
{
    VLUndoableChange::changeValue(*this, m_isCloseCaptioned, isCloseCaptioned,
                                  &VLiTunesItemAttributes::setIsCloseCaptioned,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Captioned"));
}

// Goes through the setters, so clearing a field can be undone like any other edit. Other keys are
// ignored.
void VLiTunesItemAttributes::setNilValueForKey(const QString &key)
{
    if (key == SeasonKey)
        setSeason(0);
    else if (key == EpisodeKey)
        setEpisode(0);
}

void VLiTunesItemAttributes::setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem)
{
    m_feedItem = feedItem;
    // The virtual call also reaches the duration. Passing no item clears the undo manager of both.
    // The manager is read just once here, so if the item gets another one later, setUndoManager
    // must be called again.
    setUndoManager(feedItem ? feedItem->undoManager() : nullptr);
}

std::shared_ptr<VLiTunesItemAttributes> VLiTunesItemAttributes::copy() const
{
    auto copy = VLLibraryObject::create<VLiTunesItemAttributes>();
    copyValuesTo(*copy);
    // Stored directly: filling a copy is no change anyone could undo.
    copy->m_isCloseCaptioned = m_isCloseCaptioned;
    // The duration needs a copy of its own: handing over m_duration itself would point this
    // object's duration at the copy.
    copy->setDuration(m_duration->copy());
    copy->m_season = m_season;
    copy->m_episode = m_episode;
    copy->m_episodeType = m_episodeType;
    copy->m_title = m_title;
    return copy;
}

void VLiTunesItemAttributes::setValueForKey(const QString &key, const QVariant &value)
{
    using Table = VLTemplateKeyTable<VLiTunesItemAttributes>;
    // Built on the first call and shared by all objects afterwards. "duration" has no entry, so a
    // template that sets it only causes a log line.
    static const Table table{
        Table::key(QStringLiteral("author"), &VLiTunesItemAttributes::setAuthor),
        Table::key(QStringLiteral("subtitle"), &VLiTunesItemAttributes::setSubtitle),
        Table::key(QStringLiteral("summary"), &VLiTunesItemAttributes::setSummary),
        Table::key(QStringLiteral("keywords"), &VLiTunesItemAttributes::setKeywords),
        Table::key(QStringLiteral("imageURL"), &VLiTunesItemAttributes::setImageURL),
        Table::key(QStringLiteral("explicitFlag"), &VLiTunesItemAttributes::setExplicitFlag),
        Table::key(QStringLiteral("blockFlag"), &VLiTunesItemAttributes::setBlockFlag),
        Table::key(ITunesTitleKey, &VLiTunesItemAttributes::setTitle),
        Table::key(SeasonKey, &VLiTunesItemAttributes::setSeason),
        Table::key(EpisodeKey, &VLiTunesItemAttributes::setEpisode),
        Table::key(EpisodeTypeKey, &VLiTunesItemAttributes::setEpisodeType),
        Table::key(IsCloseCaptionedKey, &VLiTunesItemAttributes::setIsCloseCaptioned),
    };
    if (!table.setValueForKey(*this, key, value))
        Table::logUnknownKey(key);
}

void VLiTunesItemAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    VLiTunesAttributes::encodeWithCoder(coder);
    coder.encodeObject(DurationKey, m_duration);
    coder.encodeInt64(SeasonKey, m_season);
    coder.encodeInt64(EpisodeKey, m_episode);
    coder.encodeString(ITunesTitleKey, m_title);
    // Stored signed; the unsigned value comes back bit for bit.
    coder.encodeInt64(EpisodeTypeKey, qint64(m_episodeType));
    coder.encodeBool(IsCloseCaptionedKey, m_isCloseCaptioned);
}

void VLiTunesItemAttributes::decodeValues(VLKeyedUnarchiver &coder)
{
    VLiTunesAttributes::decodeValues(coder);
    // An archive without a duration gives null here, which setDuration turns into an empty one.
    // Only the classes VLFeedItem lists for its archives are accepted.
    setDuration(
        coder.decodeObjectOfClassForKey<VLiTunesDuration>(DurationKey, VLFeedItem::archivedClasses()));
    m_episodeType = quint64(coder.decodeInt64ForKey(EpisodeTypeKey));
    m_title = coder.decodeStringForKey(ITunesTitleKey);
    // Taken as stored, even when negative; writeToElement leaves out values that are not above 0.
    m_season = coder.decodeInt64ForKey(SeasonKey);
    m_episode = coder.decodeInt64ForKey(EpisodeKey);
    m_isCloseCaptioned = coder.decodeBoolForKey(IsCloseCaptionedKey);
}

void VLiTunesItemAttributes::registerCodingClass()
{
    // The names run from the class itself up to the root, the order in which Cocoa keyed archives
    // list a class's ancestry.
    VLCodingRegistry::registerClass(ClassName,
                                    {ClassName, QStringLiteral("VLiTunesAttributes"),
                                     QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) {
                                        return VLLibraryObject::initWithCoder<VLiTunesItemAttributes>(coder);
                                    });
}
