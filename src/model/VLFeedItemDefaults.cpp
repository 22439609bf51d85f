// An item's template defaults and the values it is given by key.

#include "VLFeedItem.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLXMLDateExtensions.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "model/VLTemplateKeyTable.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"

namespace {

// These two keys are missing from the key table below and are handled in setValueForUndefinedKey.
const QString ContentEncodedKey = QStringLiteral("content:encoded");
const QString DublinCoreDateKey = QStringLiteral("dc:date");

using ItemKeys = VLTemplateKeyTable<VLFeedItem>;

// The fields templates and the feed reader may set by key. The GUID, the feed, the record, the identity,
// the undo manager, the errors and the owned objects are not among them.
const ItemKeys &itemKeys()
{
    static const ItemKeys keys{
        ItemKeys::key(QStringLiteral("title"), &VLFeedItem::setTitle),
        ItemKeys::key(QStringLiteral("link"), &VLFeedItem::setLink),
        ItemKeys::key(QStringLiteral("descriptionText"), &VLFeedItem::setDescriptionText),
        ItemKeys::key(QStringLiteral("author"), &VLFeedItem::setAuthor),
        ItemKeys::key(QStringLiteral("comments"), &VLFeedItem::setComments),
        ItemKeys::key(QStringLiteral("isPermaLink"), &VLFeedItem::setIsPermaLink),
        ItemKeys::key(QStringLiteral("source"), &VLFeedItem::setSource),
        ItemKeys::key(QStringLiteral("sourceURL"), &VLFeedItem::setSourceURL),
        ItemKeys::key(QStringLiteral("pubDate"), &VLFeedItem::setPubDate),
        ItemKeys::key(QStringLiteral("pubDateDate"), &VLFeedItem::setPubDateDate),
        ItemKeys::key(QStringLiteral("pubDateTime"), &VLFeedItem::setPubDateTime),
    };
    return keys;
}

// Applies a template's values one by one through the object's own setValueForKey. QVariantMap
// iterates in ascending key order, so for an item pubDate is set before pubDateDate and
// pubDateTime, whatever order the template was filled in.
template <typename T> void setValues(T &object, const QVariantMap &values)
{
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        object.setValueForKey(value.key(), value.value());
}

} // namespace

// Numbers the item as the next episode of the feed's current season: season 2 with current episode
// 7 gives season 2, episode 8. Nothing is set without a feed, without the iTunes extension, or
// when the season is 0 or less. The feed's own numbers are not advanced here.
void VLFeedItem::addSeasonAndEpisodeIfNecessary()
{
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    if (!feed || !feed->useiTunesExtension())
        return;
    const qint64 season = feed->currentPodcastSeason();
    if (season <= 0)
        return;
    iTunesAttributes()->setSeason(season);
    iTunesAttributes()->setEpisode(feed->currentPodcastEpisode() + 1);
}

// Fills the item from the feed's item template, or from the library's default template if the feed
// is gone or has none. With neither, the item stays as it is.
void VLFeedItem::populateWithDefaultValues()
{
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before
    // the defaults are set.
    const VLUndoRegistrationPause pause(m_undoManager);
    std::shared_ptr<VLTemplate> itemTemplate;
    if (const std::shared_ptr<VLFeed> feed = m_feed.lock())
        itemTemplate = feed->feedAttributes()->itemTemplate();
    if (!itemTemplate) {
        if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
            itemTemplate = library->defaultTemplate();
    }
    if (!itemTemplate)
        return;

    if (itemTemplate->hasItemDefaults())
        setValues(*this, itemTemplate->itemDefaultValues());
    if (itemTemplate->hasEnclosureDefaults())
        setValues(*m_enclosure, itemTemplate->enclosureDefaultValues());
    // The template's own switches decide, not the feed's: the defaults are those the template was made with.
    if (itemTemplate->useiTunesExtension() && itemTemplate->hasiTunesDefaults())
        setValues(*iTunesAttributes(), itemTemplate->iTunesDefaultValues());
    if (itemTemplate->useSparkleExtension() && itemTemplate->hasSparkleDefaults()) {
        setValues(*sparkleAttributes(), itemTemplate->sparkleAttributesDefaultValues());
        // After the plain enclosure defaults, so that the appcast's value wins for a key in both.
        setValues(*m_enclosure, itemTemplate->sparkleEnclosureDefaultValues());
    }
    if (itemTemplate->useDublinCoreExtension() && itemTemplate->hasDublinCoreDefaults())
        setValues(*dublinCoreAttributes(), itemTemplate->dublinCoreDefaultValues());
    if (itemTemplate->useMediaExtension() && itemTemplate->hasMediaDefaults())
        setValues(*mediaAttributes(), itemTemplate->mediaDefaultValues());
}

// The table of setters is tried first; keys it does not know go on to setValueForUndefinedKey.
void VLFeedItem::setValueForKey(const QString &key, const QVariant &value)
{
    if (!itemKeys().setValueForKey(*this, key, value))
        setValueForUndefinedKey(key, value);
}

void VLFeedItem::setValueForUndefinedKey(const QString &key, const QVariant &value)
{
    if (key == ContentEncodedKey) {
        setDescriptionText(value.toString());
        return;
    }
    // An existing publication date wins over dc:date. The key then falls through to the last step
    // and is kept among the other values instead of being lost.
    if (key == DublinCoreDateKey && !m_pubDate.isValid()) {
        // A QDateTime is taken as it is; anything else is read as ISO 8601 text, such as
        // 2024-05-01T10:00:00Z.
        setPubDate(value.typeId() == QMetaType::QDateTime
                       ? value.toDateTime()
                       : VLXMLDateExtensions::dateFromISO8601String(value.toString()));
        return;
    }
    // A later value for the same key replaces the earlier one, while a null is ignored and leaves
    // the earlier one in place.
    if (!VLPropertyList::isNull(value))
        m_otherValues.insert(key, value);
}
