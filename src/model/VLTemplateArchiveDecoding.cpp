// Item templates as old single-file libraries archived them, in the library's list or inside a feed's
// record. Nothing comes from the built-in resource: absent dictionaries are filled as the archive's age
// requires.

#include "VLTemplate.h"

#include "platform/VLKeyedUnarchiver.h"

#include <initializer_list>

void VLTemplate::decodeValues(VLKeyedUnarchiver &coder)
{
    const auto decodeDictionaries = [this, &coder](std::initializer_list<Dictionary> dictionaries) {
        bool anyPresent = false;
        for (const Dictionary dictionary : dictionaries) {
            const QString &key = keyForDictionary(dictionary);
            if (coder.containsValueForKey(key)) {
                m_dictionaries[dictionary] = coder.decodeDictionaryForKey(key);
                anyPresent = true;
            }
        }
        return anyPresent;
    };
    const auto fillEmpty = [this](std::initializer_list<Dictionary> dictionaries) {
        for (const Dictionary dictionary : dictionaries)
            m_dictionaries[dictionary] = QVariantMap();
    };

    m_name = coder.decodeStringForKey(QStringLiteral("name"));
    m_descriptionText = coder.decodeStringForKey(QStringLiteral("descriptionText"));
    m_identifier = coder.decodeStringForKey(QStringLiteral("identifier"));
    decodeDictionaries({ItemViewSettings, ItemDefaultValues, EnclosureDefaultValues});
    // Archives from before the iTunes extension have none of these three.
    if (!decodeDictionaries({FeedSettings, ITunesViewSettings, ITunesDefaultValues})) {
        m_dictionaries[FeedSettings] = QVariantMap{{UseiTunesExtensionKey, false}};
        fillEmpty({ITunesViewSettings, ITunesDefaultValues});
    }
    const std::initializer_list<std::initializer_list<Dictionary>> groups = {
        {SparkleViewSettings, SparkleAttributesDefaultValues, SparkleEnclosureDefaultValues},
        {DublinCoreViewSettings, DublinCoreDefaultValues},
        {MediaViewSettings, MediaDefaultValues},
        {WordPressViewSettings, WordPressDefaultValues},
        {StandardFeedViewSettings, ITunesFeedViewSettings, GeneralSettingsViewSettings,
         PublishSettingsViewSettings, SparkleSettingsViewSettings},
    };
    for (const auto &group : groups) {
        if (!decodeDictionaries(group))
            fillEmpty(group);
    }

    // Older builds kept the minimum system version with the enclosure's defaults.
    const QString minimumSystemVersion = QStringLiteral("minimumSystemVersion");
    auto &enclosureDefaults = m_dictionaries[SparkleEnclosureDefaultValues];
    if (enclosureDefaults && enclosureDefaults->contains(minimumSystemVersion)) {
        auto &attributeDefaults = m_dictionaries[SparkleAttributesDefaultValues];
        if (!attributeDefaults)
            attributeDefaults = QVariantMap();
        attributeDefaults->insert(minimumSystemVersion, enclosureDefaults->take(minimumSystemVersion));
    }

    m_templateType = qint32(coder.decodeInt64ForKey(QStringLiteral("templateType")));
    m_version = coder.decodeInt64ForKey(QStringLiteral("version"));
    // "feedAttributes" names the record that holds the template, which sets it itself.
}
