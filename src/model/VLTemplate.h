#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>

class VLFeedAttributes;

// Identifiers of the built-in templates.
inline const QString VLNewsTemplate = QStringLiteral("VLNewsTemplate");
inline const QString VLiTunesPodcastingTemplate = QStringLiteral("VLiTunesPodcastingTemplate");
inline const QString VLiTunesPodcastSerialTemplate = QStringLiteral("VLiTunesPodcastSerialTemplate");
inline const QString VLSparkleTemplate = QStringLiteral("VLSparkleTemplate");
inline const QString VLVideoPodcastingTemplate = QStringLiteral("VLVideoPodcastingTemplate");
// Never among the standard templates.
inline const QString VLiTunesUPodcastingTemplate = QStringLiteral("VLiTunesUPodcastingTemplate");

// Posted (sender: the template) by whoever changed a template; user info VLEditor (the object that made the
// change) and VLDelegate.
inline const QString VLItemTemplateDidChangeNotification =
    QStringLiteral("VLItemTemplateDidChangeNotification");
// Posted (sender: the template) when a template went away; user info VLFeeds: the feeds that used it, a
// list of their addresses (QVariant of void *).
inline const QString VLItemTemplateDeletedNotification = QStringLiteral("VLItemTemplateDeletedNotification");
inline const QString VLEditor = QStringLiteral("VLEditor");
inline const QString VLDelegate = QStringLiteral("VLDelegate");
inline const QString VLFeeds = QStringLiteral("VLFeeds");

inline const QString VLTemplateErrorDomain = QStringLiteral("VLTemplateErrorDomain");

// An item template: which rows the item editor and the feed panes show, the values a new item starts with
// (per extension), and the feed settings a feed takes over when it chooses the template. The library keeps
// a list of templates inside its data file; a feed may instead carry one of its own (FeedTemplateType)
// inside its per-feed record. Built-in templates come from the "ItemTemplates" resource.
//
// Every dictionary is held by value: a copy never shares one with its source. A dictionary may be absent
// (null in the stored form), which is kept apart from an empty one; the getters read an absent one as empty.
class VLTemplate : public VLPropertyListKeeping<VLLibraryObject>
{
public:
    enum TemplateType : qint32 {
        FeedTemplateType = 0,
        CustomTemplateType = 1,
        StandardTemplateType = 2,
        DefaultTemplateType = 3,
    };

    enum ErrorCode {
        // A template pane was given a value the template cannot hold.
        InvalidTemplateValueError = 10001,
    };

    // The twenty dictionaries in field order: fifteen whose setters report a change, then the five
    // feed-pane view settings, whose setters do not.
    enum Dictionary {
        ItemViewSettings,
        ItemDefaultValues,
        EnclosureDefaultValues,
        FeedSettings,
        ITunesViewSettings,
        ITunesDefaultValues,
        SparkleViewSettings,
        SparkleAttributesDefaultValues,
        SparkleEnclosureDefaultValues,
        DublinCoreViewSettings,
        DublinCoreDefaultValues,
        MediaViewSettings,
        MediaDefaultValues,
        WordPressViewSettings,
        WordPressDefaultValues,
        StandardFeedViewSettings,
        ITunesFeedViewSettings,
        GeneralSettingsViewSettings,
        PublishSettingsViewSettings,
        SparkleSettingsViewSettings,
        DictionaryCount,
    };

    // "vltemplate", the extension of a template written to a file of its own.
    static const QString PathExtension;
    // "inverse.feeds": the feeds whose records use the template, stored with the library's templates.
    static const QString InverseFeedsKey;
    // The four extension switches, keys of feedSettings.
    static const QString UseiTunesExtensionKey;
    static const QString UseSparkleExtensionKey;
    static const QString UseDublinCoreExtensionKey;
    static const QString UseMediaExtensionKey;

    // The property-list key of a dictionary ("itemViewSettings").
    static const QString &keyForDictionary(Dictionary dictionary);

    // --- Built-in templates, made afresh from the resource on every call ---

    // From the resource's "VLDefaultTemplate" entry; name and description localised.
    static std::shared_ptr<VLTemplate> defaultTemplate();
    // From its "VLStandardTemplates" entries, in its order, without VLiTunesUPodcastingTemplate.
    static QList<std::shared_ptr<VLTemplate>> standardTemplates();
    // The standard template with the built-in identifier, or none.
    static std::shared_ptr<VLTemplate> standardTemplateWithIdentifier(const QString &identifier);
    // A new template of the library's own (CustomTemplateType).
    static std::shared_ptr<VLTemplate> globalCustomTemplate();

    // A new template with a new library identifier and the source's values; its introduction version is 0
    // and it belongs to no record. Reports no change.
    std::shared_ptr<VLTemplate> copy() const;

    // --- Fields ---

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // The stored text, except that a feed's own template always reads
    // "This is a custom template unique to this feed.".
    QString descriptionText() const;
    // Reports a change when the text differs.
    void setDescriptionText(const QString &descriptionText);
    // The built-in identity (VLSparkleTemplate); none for the user's own templates.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    qint32 templateType() const { return m_templateType; }
    void setTemplateType(qint32 templateType) { m_templateType = templateType; }
    qint64 version() const { return m_version; }
    void setVersion(qint64 version) { m_version = version; }
    // The library version from which a built-in template exists; 0 for others.
    qint64 introductionVersion() const { return m_introductionVersion; }
    void setIntroductionVersion(qint64 version) { m_introductionVersion = version; }

    // The per-feed record that last took the template; not an owner. While set, and unless the template
    // is one of the library's list, its changes are saved with that record.
    std::shared_ptr<VLFeedAttributes> feedAttributes() const { return m_feedAttributes.lock(); }
    void setFeedAttributes(VLFeedAttributes *feedAttributes);

    // --- The dictionaries ---

    // The held dictionary; empty when absent.
    QVariantMap dictionary(Dictionary dictionary) const;
    // One of the fifteen: when it differs from the held one, hold it and report a change. A feed-pane view
    // setting: hold it, no change report.
    void setDictionary(Dictionary dictionary, const QVariantMap &value);

    QVariantMap itemViewSettings() const { return dictionary(ItemViewSettings); }
    void setItemViewSettings(const QVariantMap &value) { setDictionary(ItemViewSettings, value); }
    QVariantMap itemDefaultValues() const { return dictionary(ItemDefaultValues); }
    void setItemDefaultValues(const QVariantMap &value) { setDictionary(ItemDefaultValues, value); }
    QVariantMap enclosureDefaultValues() const { return dictionary(EnclosureDefaultValues); }
    void setEnclosureDefaultValues(const QVariantMap &value) { setDictionary(EnclosureDefaultValues, value); }
    // Feed key path to value, taken over by a feed that chooses the template
    // (VLFeed::takeValuesFromTemplate).
    QVariantMap feedSettings() const { return dictionary(FeedSettings); }
    void setFeedSettings(const QVariantMap &value) { setDictionary(FeedSettings, value); }
    QVariantMap iTunesViewSettings() const { return dictionary(ITunesViewSettings); }
    void setITunesViewSettings(const QVariantMap &value) { setDictionary(ITunesViewSettings, value); }
    QVariantMap iTunesDefaultValues() const { return dictionary(ITunesDefaultValues); }
    void setITunesDefaultValues(const QVariantMap &value) { setDictionary(ITunesDefaultValues, value); }
    QVariantMap sparkleViewSettings() const { return dictionary(SparkleViewSettings); }
    void setSparkleViewSettings(const QVariantMap &value) { setDictionary(SparkleViewSettings, value); }
    QVariantMap sparkleAttributesDefaultValues() const { return dictionary(SparkleAttributesDefaultValues); }
    void setSparkleAttributesDefaultValues(const QVariantMap &value)
    {
        setDictionary(SparkleAttributesDefaultValues, value);
    }
    QVariantMap sparkleEnclosureDefaultValues() const { return dictionary(SparkleEnclosureDefaultValues); }
    void setSparkleEnclosureDefaultValues(const QVariantMap &value)
    {
        setDictionary(SparkleEnclosureDefaultValues, value);
    }
    QVariantMap dublinCoreViewSettings() const { return dictionary(DublinCoreViewSettings); }
    void setDublinCoreViewSettings(const QVariantMap &value) { setDictionary(DublinCoreViewSettings, value); }
    QVariantMap dublinCoreDefaultValues() const { return dictionary(DublinCoreDefaultValues); }
    void setDublinCoreDefaultValues(const QVariantMap &value)
    {
        setDictionary(DublinCoreDefaultValues, value);
    }
    QVariantMap mediaViewSettings() const { return dictionary(MediaViewSettings); }
    void setMediaViewSettings(const QVariantMap &value) { setDictionary(MediaViewSettings, value); }
    QVariantMap mediaDefaultValues() const { return dictionary(MediaDefaultValues); }
    void setMediaDefaultValues(const QVariantMap &value) { setDictionary(MediaDefaultValues, value); }
    QVariantMap wordPressViewSettings() const { return dictionary(WordPressViewSettings); }
    void setWordPressViewSettings(const QVariantMap &value) { setDictionary(WordPressViewSettings, value); }
    QVariantMap wordPressDefaultValues() const { return dictionary(WordPressDefaultValues); }
    void setWordPressDefaultValues(const QVariantMap &value) { setDictionary(WordPressDefaultValues, value); }

    // Which rows the feed information and settings panes show.
    QVariantMap standardFeedViewSettings() const { return dictionary(StandardFeedViewSettings); }
    void setStandardFeedViewSettings(const QVariantMap &value)
    {
        setDictionary(StandardFeedViewSettings, value);
    }
    QVariantMap iTunesFeedViewSettings() const { return dictionary(ITunesFeedViewSettings); }
    void setITunesFeedViewSettings(const QVariantMap &value) { setDictionary(ITunesFeedViewSettings, value); }
    QVariantMap generalSettingsViewSettings() const { return dictionary(GeneralSettingsViewSettings); }
    void setGeneralSettingsViewSettings(const QVariantMap &value)
    {
        setDictionary(GeneralSettingsViewSettings, value);
    }
    QVariantMap publishSettingsViewSettings() const { return dictionary(PublishSettingsViewSettings); }
    void setPublishSettingsViewSettings(const QVariantMap &value)
    {
        setDictionary(PublishSettingsViewSettings, value);
    }
    QVariantMap sparkleSettingsViewSettings() const { return dictionary(SparkleSettingsViewSettings); }
    void setSparkleSettingsViewSettings(const QVariantMap &value)
    {
        setDictionary(SparkleSettingsViewSettings, value);
    }

    // YES when the dictionaries hold an entry.
    bool hasViewSettings() const;
    bool hasItemDefaults() const;
    bool hasEnclosureDefaults() const;
    bool hasiTunesDefaults() const;
    bool hasSparkleDefaults() const;
    bool hasDublinCoreDefaults() const;
    bool hasMediaDefaults() const;
    bool hasWordPressDefaults() const;

    // The extension switches in feedSettings; absent reads NO. The setters report a change.
    bool useiTunesExtension() const { return extensionSwitch(UseiTunesExtensionKey); }
    void setUseiTunesExtension(bool use) { setExtensionSwitch(UseiTunesExtensionKey, use); }
    bool useSparkleExtension() const { return extensionSwitch(UseSparkleExtensionKey); }
    void setUseSparkleExtension(bool use) { setExtensionSwitch(UseSparkleExtensionKey, use); }
    bool useDublinCoreExtension() const { return extensionSwitch(UseDublinCoreExtensionKey); }
    void setUseDublinCoreExtension(bool use) { setExtensionSwitch(UseDublinCoreExtensionKey, use); }
    bool useMediaExtension() const { return extensionSwitch(UseMediaExtensionKey); }
    void setUseMediaExtension(bool use) { setExtensionSwitch(UseMediaExtensionKey, use); }
    // The same by template key, for callers that take the key from a table.
    bool extensionSwitch(const QString &key) const;
    void setExtensionSwitch(const QString &key, bool use);
    // The name of the application image that shows the template's kind in lists, by its first extension
    // switched on: Sparkle, then Media RSS, then Apple Podcasts, else plain RSS.
    QString smallIconImage() const;

    // --- Comparing and taking over ---

    // Equal when all twenty dictionaries are; name, description, identifier, type and versions do not count.
    bool isEqualToTemplate(const VLTemplate &other) const;
    bool isDefaultTemplate() const { return m_templateType == DefaultTemplateType; }
    // The template is in the open library's template list.
    bool isGlobalTemplate() const;
    // Takes the other's name, description as it reads, dictionaries and version, keeping its own identifier,
    // type and introduction version; reports one change.
    void setValuesFromTemplate(const VLTemplate &other);
    // Merges the resource's extra rows for an extension prefix ("itunes", "sparkle", "dc", "media"); reports
    // no change, the caller saves.
    void addViewSettingsForExtension(const QString &prefix);

    // --- Storage ---

    // Templates live inside the library data file or a per-feed record, never on the save queue themselves.
    bool shouldSaveInLibrary() const override;
    // Saves the holder: the per-feed record that took the template unless the library lists it, else the
    // library data. Nothing while the template is being updated.
    void dataDidChange() override;

    // Adds the twenty dictionaries (an absent one as null) and "inverse.feeds".
    QVariantMap propertyListRepresentation() const override;
    // Takes the known keys with values of the right kind, marked as being updated so that reading reports no
    // change; then, inside a VLLibraryDataScope only, points the feeds "inverse.feeds" names at the template.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLTemplate() = default;

    // Type 0, version 372, the default template's item and feed-pane rows, every other dictionary empty.
    void init() override;
    const VLPropertyKeyTable &propertyKeys() const override;
    // An old library's template, decoded on the bare object (the base keys first, see initWithCoder).
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;

    bool holdsEntries(Dictionary dictionary) const;
    void useForInverseFeeds(const QVariant &identifiers);

    QString m_name;
    QString m_descriptionText;
    QString m_identifier;
    std::array<std::optional<QVariantMap>, DictionaryCount> m_dictionaries;
    qint32 m_templateType = FeedTemplateType;
    qint64 m_version = 0;
    qint64 m_introductionVersion = 0;
    std::weak_ptr<VLFeedAttributes> m_feedAttributes;
};
