// Keeping the feed's item template in step with the feed: taking over a template changed elsewhere, and
// choosing and adjusting one after an import.

#include "VLFeed.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"

#include <algorithm>

namespace {

const QString EnclosureRowKey = QStringLiteral("enclosure");

std::shared_ptr<VLLibrary> currentLibrary()
{
    return VLLibraryManager::sharedManager().library();
}

std::shared_ptr<VLTemplate> libraryDefaultTemplate()
{
    if (const std::shared_ptr<VLLibrary> library = currentLibrary())
        return library->defaultTemplate();
    return VLTemplate::defaultTemplate();
}

bool templateUses(const std::shared_ptr<VLTemplate> &itemTemplate,
                  bool (VLTemplate::*extensionSwitch)() const)
{
    return itemTemplate && ((*itemTemplate).*extensionSwitch)();
}

} // namespace

std::shared_ptr<VLTemplate>
VLFeed::editableItemTemplate(const std::shared_ptr<VLTemplate> &itemTemplate) const
{
    if (itemTemplate && itemTemplate->templateType() == VLTemplate::FeedTemplateType)
        return itemTemplate;
    // The copy holds its dictionaries by value, so changing it never reaches the template others share.
    const std::shared_ptr<VLTemplate> copy = (itemTemplate ? itemTemplate : libraryDefaultTemplate())->copy();
    copy->setTemplateType(VLTemplate::FeedTemplateType);
    return copy;
}

void VLFeed::changeOwnItemTemplate(const std::function<void(VLTemplate &)> &change)
{
    const std::shared_ptr<VLTemplate> &current = m_feedAttributes->itemTemplate();
    const std::shared_ptr<VLTemplate> itemTemplate = editableItemTemplate(current);
    const bool isOwnTemplate = itemTemplate == current;
    // A copy is saved with the record that takes it below, not as a change of the library's data.
    if (!isOwnTemplate)
        itemTemplate->setIsBeingUpdated(true);
    change(*itemTemplate);
    if (!isOwnTemplate) {
        itemTemplate->setIsBeingUpdated(false);
        m_feedAttributes->setItemTemplate(itemTemplate);
    }
    // Named as the editor, so that this feed does not take its own change over again.
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, itemTemplate.get(),
        {{VLEditor, QVariant::fromValue(static_cast<void *>(this))}});
}

void VLFeed::setSparkleItemViewSetting(const QString &identifier, bool show)
{
    const std::shared_ptr<VLTemplate> &current = m_feedAttributes->itemTemplate();
    const std::shared_ptr<VLTemplate> shown = current ? current : libraryDefaultTemplate();
    if (!shown || shown->sparkleViewSettings().value(identifier).toBool() == show)
        return;
    changeOwnItemTemplate([&](VLTemplate &itemTemplate) {
        QVariantMap settings = itemTemplate.sparkleViewSettings();
        settings.insert(identifier, show);
        itemTemplate.setSparkleViewSettings(settings);
    });
}

void VLFeed::itemTemplateDidChange(const VLNotification &notification)
{
    // The feed's own change is in force already.
    if (notification.userInfo.value(VLEditor).value<void *>() == static_cast<void *>(this))
        return;
    if (const std::shared_ptr<VLTemplate> &itemTemplate = m_feedAttributes->itemTemplate()) {
        if (itemTemplate.get() == notification.object)
            takeValuesFromTemplate(*itemTemplate);
        return;
    }
    // A feed without a template of its own follows the library's default one.
    const std::shared_ptr<VLLibrary> library = currentLibrary();
    const std::shared_ptr<VLTemplate> defaultTemplate = library ? library->defaultTemplate() : nullptr;
    if (defaultTemplate && defaultTemplate.get() == notification.object &&
        defaultTemplate->isDefaultTemplate())
        takeValuesFromTemplate(*defaultTemplate);
}

void VLFeed::updateTemplateForExtensions()
{
    std::shared_ptr<VLTemplate> itemTemplate = m_feedAttributes->itemTemplate();

    QString builtIn;
    if (m_useiTunesExtension && !templateUses(itemTemplate, &VLTemplate::useiTunesExtension))
        builtIn = iTunesAttributes()->podcastType() == VLiTunesChannelAttributes::SerialPodcastType
                      ? VLiTunesPodcastSerialTemplate
                      : VLiTunesPodcastingTemplate;
    else if (m_useSparkleExtension && !templateUses(itemTemplate, &VLTemplate::useSparkleExtension))
        builtIn = VLSparkleTemplate;
    // A built-in template is shared with the library, never copied.
    if (const std::shared_ptr<VLLibrary> library = builtIn.isEmpty() ? nullptr : currentLibrary()) {
        if (std::shared_ptr<VLTemplate> found = library->templateWithIdentifier(builtIn))
            itemTemplate = std::move(found);
    }

    bool isNewCopy = false;
    const auto makeEditable = [&] {
        std::shared_ptr<VLTemplate> editable = editableItemTemplate(itemTemplate);
        if (editable == itemTemplate)
            return;
        itemTemplate = std::move(editable);
        // Saved with the record that takes it below, not as a change of the library's data.
        itemTemplate->setIsBeingUpdated(true);
        isNewCopy = true;
    };
    if (m_useDublinCoreExtension && !templateUses(itemTemplate, &VLTemplate::useDublinCoreExtension)) {
        makeEditable();
        itemTemplate->addViewSettingsForExtension(QStringLiteral("dc"));
    }
    if (m_useMediaExtension && !templateUses(itemTemplate, &VLTemplate::useMediaExtension)) {
        makeEditable();
        itemTemplate->addViewSettingsForExtension(QStringLiteral("media"));
    }
    const bool showsEnclosure =
        itemTemplate && itemTemplate->itemViewSettings().value(EnclosureRowKey).toBool();
    const bool hasEnclosures = std::any_of(m_items.cbegin(), m_items.cend(),
                                           [](const auto &item) { return !item->enclosure()->isEmpty(); });
    if (!showsEnclosure && hasEnclosures) {
        makeEditable();
        QVariantMap settings = itemTemplate->itemViewSettings();
        settings.insert(EnclosureRowKey, true);
        itemTemplate->setItemViewSettings(settings);
    }
    if (isNewCopy)
        itemTemplate->setIsBeingUpdated(false);

    m_feedAttributes->setItemTemplate(itemTemplate);
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, itemTemplate.get(),
        {{VLEditor, QVariant::fromValue(static_cast<void *>(this))}});
}
