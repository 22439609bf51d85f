// The item editor's side of templates: Template mode's commit, the template's default values applied to the
// edited item, and templates changed or removed elsewhere.

#include "VLItemEditController.h"

#include "VLConfigurableView.h"
#include "VLEditTemplateController.h"
#include "VLExpandableView.h"
#include "VLTemplateDefaultValues.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

namespace {

// A target the item may lack (a copy in the making) is skipped.
template <typename T, typename Apply>
void applyTemplateDefaults(const std::shared_ptr<T> &target, const QVariantMap &defaults, Apply apply)
{
    if (target)
        apply(*target, defaults);
}

} // namespace

VLEditTemplateController *VLItemEditController::editTemplateController()
{
    // Made on first request and then kept. A null pointer tells commitTemplateMode that there are
    // no template fields to commit.
    if (!m_editTemplateController) {
        m_editTemplateController = new VLEditTemplateController(this);
        m_editTemplateController->setDelegate(this);
        m_editTemplateController->setEditWindow(window());
    }
    return m_editTemplateController;
}

// Returns false when the template's fields refuse to commit, and the item then receives no
// defaults. Without a template controller the defaults are still applied.
bool VLItemEditController::commitTemplateMode()
{
    if (m_editTemplateController && !m_editTemplateController->commitEditing())
        return false;
    updateTemplate();
    return true;
}

void VLItemEditController::startObservingTemplates()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // No sender is named here, so the handlers do their own filtering. The callbacks hold a bare
    // this, so the observers kept in m_templateObservers must be removed before the editor is
    // destroyed.
    m_templateObservers.append(
        center.addObserver(VLItemTemplateDidChangeNotification, nullptr,
                           [this](const VLNotification &n) { itemTemplateDidChange(n); }));
    m_templateObservers.append(
        center.addObserver(VLItemTemplateDeletedNotification, nullptr,
                           [this](const VLNotification &n) { itemTemplateDeleted(n); }));
}

void VLItemEditController::replaceEnclosureForFeedExtensions()
{
    const std::shared_ptr<VLFeed> edited = feed();
    if (!edited || !m_item)
        return;
    // Changing the enclosure's kind follows a feed setting and is no edit by the user, so it
    // leaves no undo step.
    const VLUndoRegistrationPause pause(m_undoManager.get());
    if (edited->useSparkleExtension())
        m_item->setEnclosure(VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(m_item->enclosure()));
    else
        m_item->setEnclosure(VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(m_item->enclosure()));
}

// The order matters around the enclosure: general defaults go in first, then it is converted to
// the kind the feed needs, and the Sparkle defaults follow so that they land on the converted
// object.
void VLItemEditController::updateTemplate()
{
    const std::shared_ptr<VLFeed> edited = feed();
    // Without a feed there is no template. The default values are then skipped, but the panes and
    // the reload are still handled.
    const std::shared_ptr<VLTemplate> itemTemplate =
        edited ? edited->feedAttributes()->itemTemplate() : nullptr;
    // Compared at the end to find out whether the defaults changed anything: 3 before and 5 after
    // names the undo action, 3 and 3 leaves the name alone.
    const qint64 changeCountBefore = m_changeCount;
    namespace Defaults = VLTemplateDefaultValues;

    if (itemTemplate && itemTemplate->hasItemDefaults())
        Defaults::setItemValues(*m_item, itemTemplate->itemDefaultValues());
    if (itemTemplate && itemTemplate->hasEnclosureDefaults())
        applyTemplateDefaults(m_item->enclosure(), itemTemplate->enclosureDefaultValues(),
                              Defaults::setEnclosureValues);
    // The panes of the extensions the feed uses, the podcast pane's text view below the rows.
    makePanesForFeed();
    updateStretchyView();
    // Whether or not the feed uses the podcast extension.
    if (itemTemplate && itemTemplate->hasiTunesDefaults())
        applyTemplateDefaults(m_item->iTunesAttributes(), itemTemplate->iTunesDefaultValues(),
                              Defaults::setITunesValues);
    replaceEnclosureForFeedExtensions();
    // A template can only have come from a feed, so edited is not null once itemTemplate has been
    // tested.
    if (itemTemplate && itemTemplate->hasSparkleDefaults() && edited->useSparkleExtension()) {
        // The two sets are tested apart, so a template with enclosure values alone does not touch
        // the item's Sparkle attributes.
        if (!itemTemplate->sparkleAttributesDefaultValues().isEmpty())
            applyTemplateDefaults(m_item->sparkleAttributes(), itemTemplate->sparkleAttributesDefaultValues(),
                                  Defaults::setSparkleValues);
        if (!itemTemplate->sparkleEnclosureDefaultValues().isEmpty())
            applyTemplateDefaults(m_item->enclosure(), itemTemplate->sparkleEnclosureDefaultValues(),
                                  Defaults::setEnclosureValues);
    }
    // Like the podcast values, these and the media and WordPress defaults below depend on the
    // template alone, not on the extensions the feed uses.
    if (itemTemplate && itemTemplate->hasDublinCoreDefaults())
        applyTemplateDefaults(m_item->dublinCoreAttributes(), itemTemplate->dublinCoreDefaultValues(),
                              Defaults::setDublinCoreValues);
    if (itemTemplate && itemTemplate->hasMediaDefaults())
        applyTemplateDefaults(m_item->mediaAttributes(), itemTemplate->mediaDefaultValues(),
                              Defaults::setMediaValues);
    if (itemTemplate && itemTemplate->hasWordPressDefaults())
        applyTemplateDefaults(m_item->weblogAttributes(), itemTemplate->wordPressDefaultValues(),
                              Defaults::setWeblogValues);

    if (m_changeCount != changeCountBefore)
        m_undoManager->setActionName(tr("Insert Default Values"));
    // The views are rebuilt at once only while Edit mode shows them; otherwise the flag leaves the
    // reload for later.
    if (m_selectedView == EditMode && m_configurableView)
        m_configurableView->reloadViews();
    else
        m_needsReload = true;
}

void VLItemEditController::itemTemplateDidChange(const VLNotification &notification)
{
    // A change this editor caused itself is ignored. The sender is recognised by address, so the
    // notification has to carry the editor as a void pointer.
    if (notification.userInfo.value(VLDelegate).value<void *>() == static_cast<void *>(this) ||
        m_selectedView != EditMode)
        return;
    // Commits typed text before the panes and views are rebuilt below.
    commitEditing();
    const std::shared_ptr<VLFeed> edited = feed();
    if (!edited)
        return;
    const std::shared_ptr<VLTemplate> &feedTemplate = edited->feedAttributes()->itemTemplate();
    const auto *changed = static_cast<const VLTemplate *>(notification.object);
    // A feed without a template of its own follows the default one. Such a feed reloads when the
    // default template changes, while a feed with its own template reloads only for that one.
    if ((feedTemplate && feedTemplate.get() == changed) ||
        (!feedTemplate && changed && changed->templateType() == VLTemplate::DefaultTemplateType))
        m_needsReload = true;
    // No WordPress pane here, and no default values.
    makePanesForFeed(false);
    updateStretchyView();
    replaceEnclosureForFeedExtensions();
    // The flag may also have been set earlier, by an updateTemplate that ran in another mode, and
    // that reload is made up for here.
    if (m_needsReload && m_configurableView)
        m_configurableView->reloadViews();
}

void VLItemEditController::itemTemplateDeleted(const VLNotification &notification)
{
    const std::shared_ptr<VLFeed> edited = feed();
    if (!edited || m_selectedView != EditMode || !m_configurableView)
        return;
    // The notification lists the feeds concerned as plain pointers. They are compared by address
    // and not followed, and the first match ends the search, so the views reload at most once.
    const QVariantList feeds = notification.userInfo.value(VLFeeds).toList();
    for (const QVariant &used : feeds) {
        if (used.value<void *>() == static_cast<void *>(edited.get())) {
            m_configurableView->reloadViews();
            return;
        }
    }
}
