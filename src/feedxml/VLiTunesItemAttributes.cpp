#include "VLiTunesItemAttributes.h"

#include "feedxml/VLiTunesDuration.h"
#include "model/VLFeedItem.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "publishing/VLiTunesImageUpload.h"

const QString VLiTunesItemAttributes::ClassName = QStringLiteral("VLiTunesItemAttributes");

namespace {

const QString DurationKey = QStringLiteral("duration");
const QString SeasonKey = QStringLiteral("season");
const QString EpisodeKey = QStringLiteral("episode");
const QString ITunesTitleKey = QStringLiteral("title");
const QString EpisodeTypeKey = QStringLiteral("episodeType");
const QString IsCloseCaptionedKey = QStringLiteral("isCloseCaptioned");

} // namespace

void VLiTunesItemAttributes::init()
{
    VLiTunesAttributes::init();
    setDuration(nullptr);
}

void VLiTunesItemAttributes::setDuration(const std::shared_ptr<VLiTunesDuration> &duration)
{
    m_duration = duration ? duration : std::make_shared<VLiTunesDuration>();
}

void VLiTunesItemAttributes::writeToElement(VLXMLElement &) const {}

void VLiTunesItemAttributes::readElementWithName(const QString &, const QString &, const VLXMLElement &) {}

void VLiTunesItemAttributes::setSeason(qint64 season)
{
    VLUndoableChange::changeValue(*this, m_season, season, &VLiTunesItemAttributes::setSeason,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Season"));
}

void VLiTunesItemAttributes::setEpisode(qint64 episode)
{
    VLUndoableChange::changeValue(*this, m_episode, episode, &VLiTunesItemAttributes::setEpisode,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Episode"));
}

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

void VLiTunesItemAttributes::setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem)
{
    m_feedItem = feedItem;
    setUndoManager(feedItem ? feedItem->undoManager() : nullptr);
}

std::shared_ptr<VLiTunesItemAttributes> VLiTunesItemAttributes::copy() const
{
    auto copy = VLLibraryObject::create<VLiTunesItemAttributes>();
    copyValuesTo(*copy);
    // Stored directly: filling a copy is no change anyone could undo.
    copy->m_isCloseCaptioned = m_isCloseCaptioned;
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
    setDuration(
        coder.decodeObjectOfClassForKey<VLiTunesDuration>(DurationKey, VLFeedItem::archivedClasses()));
    m_episodeType = quint64(coder.decodeInt64ForKey(EpisodeTypeKey));
    m_title = coder.decodeStringForKey(ITunesTitleKey);
    m_season = coder.decodeInt64ForKey(SeasonKey);
    m_episode = coder.decodeInt64ForKey(EpisodeKey);
    m_isCloseCaptioned = coder.decodeBoolForKey(IsCloseCaptionedKey);
}

void VLiTunesItemAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName,
                                    {ClassName, QStringLiteral("VLiTunesAttributes"),
                                     QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) {
                                        return VLLibraryObject::initWithCoder<VLiTunesItemAttributes>(coder);
                                    });
}
