// Applying an item template's feed settings to a feed.
#include "VLFeed.h"

#include "model/VLFeedAttributes.h"
#include "model/VLPropertyKeyTable.h"
#include "model/VLTemplate.h"
#include "platform/VLLog.h"

namespace {

// Key paths into the per-feed record.
const QString FeedAttributesPrefix = QStringLiteral("feedAttributes.");

using SwitchSetter = void (VLFeed::*)(bool);

// The extension switches a template may turn; they go through the feed's own setters.
SwitchSetter extensionSwitchSetter(const QString &key)
{
    if (key == VLTemplate::UseiTunesExtensionKey)
        return &VLFeed::setUseiTunesExtension;
    if (key == VLTemplate::UseSparkleExtensionKey)
        return &VLFeed::setUseSparkleExtension;
    if (key == VLTemplate::UseDublinCoreExtensionKey)
        return &VLFeed::setUseDublinCoreExtension;
    if (key == VLTemplate::UseMediaExtensionKey)
        return &VLFeed::setUseMediaExtension;
    return nullptr;
}

} // namespace

void VLFeed::takeValuesFromTemplate(const VLTemplate &itemTemplate)
{
    // Templates arrive from synced library data and imported documents, so their feed settings are an
    // allow-list, never a path to any property (a script to run, a server to upload to).
    const QVariantMap settings = itemTemplate.feedSettings();
    for (auto setting = settings.constBegin(); setting != settings.constEnd(); ++setting) {
        const QString &keyPath = setting.key();
        bool taken = false;
        if (const SwitchSetter setter = extensionSwitchSetter(keyPath)) {
            const QVariant use = VLPropertyKeyTable::acceptedValue(VLValueType::Boolean, setting.value());
            if (use.isValid()) {
                (this->*setter)(use.toBool());
                taken = true;
            }
        } else if (keyPath.startsWith(FeedAttributesPrefix)) {
            taken = m_feedAttributes->takeTemplateFeedSetting(keyPath.mid(FeedAttributesPrefix.size()),
                                                              setting.value());
        }
        if (!taken)
            VLLog::log("Ignoring the feed setting %@ of item template %@: a template sets only the extension "
                       "switches and the feed's flag and number settings, each with a value of its kind.",
                       keyPath, itemTemplate.libraryObjectIdentifier());
    }
}
