/*
 * Builds item templates from a built-in property-list resource, holds their dictionaries and
 * fields, and turns them into stored form and back. Resource entries pass through
 * builtInTemplate(), which localises them, while init() takes only the rows a new template starts
 * with. The order of the Dictionary enum ties everything together: it indexes the held array and
 * the key table, and the loops for comparing, writing and reading run over it. Changes reach
 * dataDidChange(), which picks the object to save, unless the being-updated flag mutes it.
 * UpdatingScope raises that flag during bulk changes, so a method that wants one report must call
 * dataDidChange() after the scope has ended.
 */
#include "VLTemplate.h"

#include "model/VLApplicationResources.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDataScope.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QCoreApplication>

#include <algorithm>

const QString VLTemplate::PathExtension = QStringLiteral("vltemplate");
const QString VLTemplate::InverseFeedsKey = QStringLiteral("inverse.feeds");
const QString VLTemplate::UseiTunesExtensionKey = QStringLiteral("useiTunesExtension");
const QString VLTemplate::UseSparkleExtensionKey = QStringLiteral("useSparkleExtension");
const QString VLTemplate::UseDublinCoreExtensionKey = QStringLiteral("useDublinCoreExtension");
const QString VLTemplate::UseMediaExtensionKey = QStringLiteral("useMediaExtension");

namespace {

// The resource as read here: one template dictionary under the default entry, a list of them under
// the standard entry, and a dictionary from extension prefix to extra rows under the third.
const QString ResourceName = QStringLiteral("ItemTemplates");
const QString DefaultTemplateEntryKey = QStringLiteral("VLDefaultTemplate");
const QString StandardTemplatesEntryKey = QStringLiteral("VLStandardTemplates");
const QString ExtensionViewSettingsEntryKey = QStringLiteral("VLExtensionViewSettings");
const QString TemplateNameKey = QStringLiteral("name");
const QString DescriptionTextKey = QStringLiteral("descriptionText");
// The definition version of a template made new.
constexpr qint64 NewTemplateVersion = 372;

// The position of a key is the value of its enumerator: "feedSettings" stands at 3, as
// FeedSettings does. A new dictionary must go to the same place in both. The strings are also the
// keys of the stored form and of the resource, so renaming one makes existing entries unreadable.
const std::array<QString, VLTemplate::DictionaryCount> &dictionaryKeys()
{
    static const std::array<QString, VLTemplate::DictionaryCount> keys = {
        QStringLiteral("itemViewSettings"),
        QStringLiteral("itemDefaultValues"),
        QStringLiteral("enclosureDefaultValues"),
        QStringLiteral("feedSettings"),
        QStringLiteral("iTunesViewSettings"),
        QStringLiteral("iTunesDefaultValues"),
        QStringLiteral("sparkleViewSettings"),
        QStringLiteral("sparkleAttributesDefaultValues"),
        QStringLiteral("sparkleEnclosureDefaultValues"),
        QStringLiteral("dublinCoreViewSettings"),
        QStringLiteral("dublinCoreDefaultValues"),
        QStringLiteral("mediaViewSettings"),
        QStringLiteral("mediaDefaultValues"),
        QStringLiteral("wordPressViewSettings"),
        QStringLiteral("wordPressDefaultValues"),
        QStringLiteral("standardFeedViewSettings"),
        QStringLiteral("iTunesFeedViewSettings"),
        QStringLiteral("generalSettingsViewSettings"),
        QStringLiteral("publishSettingsViewSettings"),
        QStringLiteral("sparkleSettingsViewSettings"),
    };
    return keys;
}

// The reverse of keyForDictionary(), by linear search: "sparkleViewSettings" is found at position
// 6, which is SparkleViewSettings. An unknown key gives no value.
std::optional<VLTemplate::Dictionary> dictionaryForKey(const QString &key)
{
    const auto &keys = dictionaryKeys();
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end())
        return std::nullopt;
    return static_cast<VLTemplate::Dictionary>(found - keys.begin());
}

// Relies on the five feed-pane settings being last in the enum, 15 to 19. An enumerator added
// behind them would count as one of them and lose its change report.
bool isFeedPaneViewSettings(VLTemplate::Dictionary dictionary)
{
    return dictionary >= VLTemplate::StandardFeedViewSettings;
}

// A missing or differently typed value becomes an empty map, so nested lookups can be chained
// without checks between them.
QVariantMap mapValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// Parsed once: every new template reads it. Qt's containers are copied on write, so a template made from
// it still owns what it took.
const QVariantMap &itemTemplatesResource()
{
    // A failed read is kept as well: the map stays empty for the rest of the run, the standard
    // list is then empty and new templates start without rows.
    static const QVariantMap resource = [] {
        VLError error;
        const QVariant value = VLApplicationResources::propertyListResource(ResourceName, &error);
        if (!value.isValid())
            VLLog::log("Cannot read the built-in item templates: %@", error);
        return mapValue(value);
    }();
    return resource;
}

// Marks a template as being updated for a scope, so that its setters report nothing.
class UpdatingScope
{
public:
    // Remembers the earlier flag instead of clearing it at the end, so scopes can nest: an inner
    // scope inside an outer one restores true, and the template stays muted until the outer one
    // ends.
    explicit UpdatingScope(VLTemplate &itemTemplate)
        : m_template(itemTemplate), m_wasBeingUpdated(itemTemplate.isBeingUpdated())
    {
        m_template.setIsBeingUpdated(true);
    }
    ~UpdatingScope() { m_template.setIsBeingUpdated(m_wasBeingUpdated); }
    UpdatingScope(const UpdatingScope &) = delete;
    UpdatingScope &operator=(const UpdatingScope &) = delete;

private:
    // Held by reference, so the template must outlive the scope.
    VLTemplate &m_template;
    bool m_wasBeingUpdated;
};

// A built-in template; its name and description are keys of the string table and their own fallback text.
std::shared_ptr<VLTemplate> builtInTemplate(const QVariantMap &entry)
{
    auto itemTemplate = VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(entry);
    const auto localized = [](const QString &key) {
        return key.isEmpty() ? key : QCoreApplication::translate("ItemTemplates", key.toUtf8().constData());
    };
    // Needed because setDescriptionText() reports a change, and localising a freshly built
    // template is not one that should mark the library for saving.
    const UpdatingScope updating(*itemTemplate);
    itemTemplate->setName(localized(itemTemplate->name()));
    // Reads through descriptionText(), so the entry's own text is seen only when its type is not
    // FeedTemplateType.
    itemTemplate->setDescriptionText(localized(itemTemplate->descriptionText()));
    return itemTemplate;
}

} // namespace

const QString &VLTemplate::keyForDictionary(Dictionary dictionary)
{
    return dictionaryKeys().at(dictionary);
}

// --- Built-in templates ---

std::shared_ptr<VLTemplate> VLTemplate::defaultTemplate()
{
    return builtInTemplate(mapValue(itemTemplatesResource().value(DefaultTemplateEntryKey)));
}

QList<std::shared_ptr<VLTemplate>> VLTemplate::standardTemplates()
{
    QList<std::shared_ptr<VLTemplate>> templates;
    for (const QVariant &entry : itemTemplatesResource().value(StandardTemplatesEntryKey).toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        auto itemTemplate = builtInTemplate(entry.toMap());
        if (itemTemplate->identifier() != VLiTunesUPodcastingTemplate)
            templates.append(std::move(itemTemplate));
    }
    return templates;
}

std::shared_ptr<VLTemplate> VLTemplate::standardTemplateWithIdentifier(const QString &identifier)
{
    // Builds the whole list for each call and hands out one element, so two calls with the same
    // identifier give two separate objects. The identifier that standardTemplates() leaves out
    // finds nothing here.
    for (auto &itemTemplate : standardTemplates()) {
        if (itemTemplate->identifier() == identifier)
            return itemTemplate;
    }
    return nullptr;
}

std::shared_ptr<VLTemplate> VLTemplate::globalCustomTemplate()
{
    auto itemTemplate = VLLibraryObject::create<VLTemplate>();
    itemTemplate->setTemplateType(CustomTemplateType);
    return itemTemplate;
}

void VLTemplate::init()
{
    VLLibraryObject::init();
    const QVariantMap defaultEntry = mapValue(itemTemplatesResource().value(DefaultTemplateEntryKey));
    for (int index = 0; index < DictionaryCount; ++index) {
        const auto dictionary = static_cast<Dictionary>(index);
        // Six dictionaries come from the default entry: number 0 and numbers 15 to 19. The other
        // fourteen are set to empty maps, not left absent, so a new template writes no nulls.
        const bool fromDefault = dictionary == ItemViewSettings || isFeedPaneViewSettings(dictionary);
        m_dictionaries[index] =
            fromDefault ? mapValue(defaultEntry.value(keyForDictionary(dictionary))) : QVariantMap();
    }
    m_version = NewTemplateVersion;
    m_templateType = FeedTemplateType;
    m_introductionVersion = 0;
}

std::shared_ptr<VLTemplate> VLTemplate::copy() const
{
    auto copy = VLLibraryObject::create<VLTemplate>();
    const UpdatingScope updating(*copy);
    copy->m_name = m_name;
    // The stored text, also for a feed's own template, whose reading gives the fixed sentence.
    copy->m_descriptionText = m_descriptionText;
    copy->m_identifier = m_identifier;
    // Copies the absent state too, so isEqualToTemplate() holds between source and copy.
    copy->m_dictionaries = m_dictionaries;
    copy->m_templateType = m_templateType;
    copy->m_version = m_version;
    return copy;
}

// --- Fields ---

QString VLTemplate::descriptionText() const
{
    // The stored text is only hidden, not replaced; it reads again once the type changes.
    if (m_templateType == FeedTemplateType)
        return QCoreApplication::translate("VLTemplate", "This is a custom template unique to this feed.");
    return m_descriptionText;
}

void VLTemplate::setDescriptionText(const QString &descriptionText)
{
    // Compares with the stored text, not with what descriptionText() returns for a feed's own
    // template.
    if (descriptionText == m_descriptionText)
        return;
    m_descriptionText = descriptionText;
    dataDidChange();
}

void VLTemplate::setFeedAttributes(VLFeedAttributes *feedAttributes)
{
    // Goes from the raw pointer to the owning shared pointer to get a weak reference. A record
    // that no shared pointer owns yields null, and feedAttributes() then reads as none.
    m_feedAttributes =
        feedAttributes ? std::static_pointer_cast<VLFeedAttributes>(feedAttributes->weak_from_this().lock())
                       : nullptr;
}

// --- The dictionaries ---

QVariantMap VLTemplate::dictionary(Dictionary dictionary) const
{
    return m_dictionaries.at(dictionary).value_or(QVariantMap());
}

void VLTemplate::setDictionary(Dictionary dictionary, const QVariantMap &value)
{
    // DictionaryCount is no valid argument: at() throws for it.
    std::optional<QVariantMap> &held = m_dictionaries.at(dictionary);
    if (isFeedPaneViewSettings(dictionary)) {
        held = value;
        return;
    }
    // An absent dictionary equals no map, so setting an empty map on it still counts as a change
    // and turns absent into empty.
    if (held == value)
        return;
    held = value;
    dataDidChange();
}

bool VLTemplate::holdsEntries(Dictionary dictionary) const
{
    const std::optional<QVariantMap> &held = m_dictionaries.at(dictionary);
    return held && !held->isEmpty();
}

bool VLTemplate::hasViewSettings() const
{
    return holdsEntries(ItemViewSettings);
}

bool VLTemplate::hasItemDefaults() const
{
    return holdsEntries(ItemDefaultValues);
}

bool VLTemplate::hasEnclosureDefaults() const
{
    return holdsEntries(EnclosureDefaultValues);
}

bool VLTemplate::hasiTunesDefaults() const
{
    return holdsEntries(ITunesDefaultValues);
}

bool VLTemplate::hasSparkleDefaults() const
{
    return holdsEntries(SparkleAttributesDefaultValues) || holdsEntries(SparkleEnclosureDefaultValues);
}

bool VLTemplate::hasDublinCoreDefaults() const
{
    return holdsEntries(DublinCoreDefaultValues);
}

bool VLTemplate::hasMediaDefaults() const
{
    return holdsEntries(MediaDefaultValues);
}

bool VLTemplate::hasWordPressDefaults() const
{
    return holdsEntries(WordPressDefaultValues);
}

bool VLTemplate::extensionSwitch(const QString &key) const
{
    // A value that is no number (a string from a hand-edited file) reads NO, as an absent one does.
    return VLPropertyKeyTable::acceptedValue(VLValueType::Boolean, dictionary(FeedSettings).value(key))
        .toBool();
}

void VLTemplate::setExtensionSwitch(const QString &key, bool use)
{
    // There is no comparison here, unlike in setDictionary(): writing the value a switch already
    // has reports a change too.
    std::optional<QVariantMap> &settings = m_dictionaries[FeedSettings];
    if (!settings)
        settings.emplace();
    settings->insert(key, use);
    dataDidChange();
}

// The order of the tests decides when several switches are on: Sparkle with iTunes gives
// "Sparkle". Dublin Core has no image of its own and alone gives "StandardRSS".
QString VLTemplate::smallIconImage() const
{
    if (useSparkleExtension())
        return QStringLiteral("Sparkle");
    if (useMediaExtension())
        return QStringLiteral("MediaRSS");
    if (useiTunesExtension())
        return QStringLiteral("iTunesPodcast");
    return QStringLiteral("StandardRSS");
}

// --- Comparing and taking over ---

bool VLTemplate::isEqualToTemplate(const VLTemplate &other) const
{
    // In field order, stopping at the first difference; absent equals only absent.
    for (int index = 0; index < DictionaryCount; ++index) {
        if (m_dictionaries[index] != other.m_dictionaries[index])
            return false;
    }
    return true;
}

bool VLTemplate::isGlobalTemplate() const
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library)
        return false;
    const auto &templates = library->templates();
    // Compares addresses, not contents: a copy of a listed template is not global itself.
    return std::any_of(templates.begin(), templates.end(),
                       [this](const std::shared_ptr<VLTemplate> &listed) { return listed.get() == this; });
}

void VLTemplate::setValuesFromTemplate(const VLTemplate &other)
{
    {
        // The inner block ends this scope before the report below; without it dataDidChange()
        // would return at once. If the caller is already updating the template, the flag stays set
        // and nothing is reported.
        const UpdatingScope updating(*this);
        setName(other.name());
        // Takes the text as read, where copy() takes the stored one: from a feed's own template
        // the fixed sentence becomes the stored text here.
        setDescriptionText(other.descriptionText());
        m_dictionaries = other.m_dictionaries;
        setVersion(other.version());
    }
    dataDidChange();
}

void VLTemplate::addViewSettingsForExtension(const QString &prefix)
{
    // An unknown prefix gives an empty map, and the loop then does nothing.
    const QVariantMap extensionSettings =
        mapValue(mapValue(itemTemplatesResource().value(ExtensionViewSettingsEntryKey)).value(prefix));
    for (auto entry = extensionSettings.constBegin(); entry != extensionSettings.constEnd(); ++entry) {
        const std::optional<Dictionary> dictionary = dictionaryForKey(entry.key());
        if (!dictionary)
            continue;
        std::optional<QVariantMap> &held = m_dictionaries[*dictionary];
        if (!held)
            held.emplace();
        // Merges key by key, the resource winning: held {a: 0, b: 1} with extra {a: 1, c: 1}
        // becomes {a: 1, b: 1, c: 1}.
        held->insert(mapValue(entry.value()));
    }
}

// --- Storage ---

bool VLTemplate::shouldSaveInLibrary() const
{
    return VLLibraryObject::shouldSaveInLibrary() && !isGlobalTemplate();
}

void VLTemplate::dataDidChange()
{
    // The report is dropped, not postponed; nothing repeats it when the flag is cleared.
    if (isBeingUpdated())
        return;
    // A template of the library's list is stored in the library data file; the record that took it last
    // stores only its identifier, so saving the record would lose the change.
    const std::shared_ptr<VLFeedAttributes> record = feedAttributes();
    // A record that has gone away counts as none, so the change falls through to the library. With
    // no library open either, nothing is marked.
    if (record && !isGlobalTemplate()) {
        record->dataDidChange();
        return;
    }
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->dataDidChange();
}

QVariantMap VLTemplate::propertyListRepresentation() const
{
    QVariantMap dictionary = VLPropertyListKeeping::propertyListRepresentation();
    for (int index = 0; index < DictionaryCount; ++index) {
        const std::optional<QVariantMap> &held = m_dictionaries[index];
        // The feed settings are never written absent: reading them makes an empty dictionary.
        const bool writeEmpty = index == FeedSettings;
        dictionary.insert(dictionaryKeys()[index], (held || writeEmpty)
                                                       ? QVariant(held.value_or(QVariantMap()))
                                                       : VLPropertyList::null());
    }

    QVariantList feedIdentifiers;
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library()) {
        for (const auto &feed : library->feedsUsingTemplate(this))
            feedIdentifiers.append(feed->libraryObjectIdentifier());
    }
    // Written even without a library or users, then as an empty list.
    dictionary.insert(InverseFeedsKey, feedIdentifiers);
    return dictionary;
}

void VLTemplate::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    QVariantMap values = dictionary;
    // Taken out of a working copy, so the base class does not see this key and the caller's map
    // stays unchanged.
    const QVariant inverseFeeds = values.take(InverseFeedsKey);
    {
        const UpdatingScope updating(*this);
        VLPropertyListKeeping::setValuesFromPropertyListRepresentation(values);
        for (int index = 0; index < DictionaryCount; ++index) {
            // A missing key leaves the current dictionary as it is, and so does a value that is
            // neither null nor a map.
            const auto found = values.constFind(dictionaryKeys()[index]);
            if (found == values.constEnd())
                continue;
            // Mirrors the writing side: null means absent, except for the feed settings, which
            // become empty.
            if (VLPropertyList::isNull(*found))
                m_dictionaries[index] = index == FeedSettings ? std::optional(QVariantMap()) : std::nullopt;
            else if (found->typeId() == QMetaType::QVariantMap)
                m_dictionaries[index] = found->toMap();
        }
    }
    // After the values, so that the feeds take the settings just read.
    if (VLLibraryDataScope::isActive())
        useForInverseFeeds(inverseFeeds);
}

void VLTemplate::useForInverseFeeds(const QVariant &identifiers)
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library || identifiers.typeId() != QMetaType::QVariantList)
        return;
    // The feeds receive a shared pointer, so the template must already be owned by one; otherwise
    // shared_from_this() throws.
    const auto self = std::static_pointer_cast<VLTemplate>(shared_from_this());
    for (const QVariant &identifier : identifiers.toList()) {
        if (identifier.typeId() != QMetaType::QString)
            continue;
        // Identifiers that match no feed of the library are skipped.
        if (const std::shared_ptr<VLFeed> feed = library->feedWithIdentifier(identifier.toString()))
            feed->feedAttributes()->setItemTemplate(self);
    }
}

const VLPropertyKeyTable &VLTemplate::propertyKeys() const
{
    // One table serves all templates and continues the base class's table. The dictionaries are
    // not in it because absent and empty must be told apart; the two property-list methods handle
    // them in their own loops.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty(TemplateNameKey, &VLTemplate::name, &VLTemplate::setName),
            vlProperty(DescriptionTextKey, &VLTemplate::descriptionText, &VLTemplate::setDescriptionText),
            vlProperty("identifier", &VLTemplate::identifier, &VLTemplate::setIdentifier),
            vlProperty("templateType", &VLTemplate::templateType, &VLTemplate::setTemplateType),
            vlProperty("version", &VLTemplate::version, &VLTemplate::setVersion),
            vlProperty("introductionVersion", &VLTemplate::introductionVersion,
                       &VLTemplate::setIntroductionVersion),
        });
    return table;
}
