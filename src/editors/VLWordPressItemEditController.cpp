/*
 * Adds a tags row to the item editor and acts as the token field's delegate. The binding carries
 * tags between the field and the item's weblog attributes, while the delegate methods offer
 * completions from the feed's weblog and filter the tokens about to be added. Both leave the
 * decision to VLWordPressTagRules.
 */
#include "VLWordPressItemEditController.h"

#include "VLEditorFieldView.h"
#include "VLItemEditController.h"
#include "VLItemObjectController.h"
#include "VLWordPressTagRules.h"

#include "controls/VLTokenField.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogItemAttributes.h"

VLWordPressItemEditController::VLWordPressItemEditController(std::shared_ptr<VLFeedItem> item,
                                                             VLItemEditController &itemEditController)
    : VLItemEditViewController(std::move(item), itemEditController)
{
    m_tagsField = new VLTokenField;
    m_tagsField->setDelegate(this);
    // An item without weblog attributes reads as having no tags, and writing tags to it does
    // nothing.
    attributesController()->bindTokens(
        m_tagsField,
        [](const VLFeedItem &edited) { return edited.weblogAttributes() ? edited.weblogAttributes()->tags() : QStringList(); },
        [](VLFeedItem &edited, const QStringList &tags) {
            if (edited.weblogAttributes())
                edited.weblogAttributes()->setTags(tags);
        });
    addItemView(QStringLiteral("WordPressTags"), VLEditorFieldView::itemRow(tr("Tags:"), m_tagsField, nullptr));
    // Runs once the field is bound and its row is in place.
    attributesController()->refresh();
}

QStringList VLWordPressItemEditController::tokenFieldCompletionsForSubstring(VLTokenField *tokenField,
                                                                             const QString &substring)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // An item with no feed, or a feed with no weblog, has no tags to offer.
    const std::shared_ptr<VLWeblog> weblog = itemFeed ? itemFeed->feedAttributes()->weblog() : nullptr;
    if (!weblog)
        return {};
    // The weblog narrows its tags by prefix; the rules then also get the typed text and the tokens
    // already in the field.
    return VLWordPressTagRules::tagCompletions(weblog->tagsWithPrefix(substring), substring, tokenField->tokenTitles());
}

QVariantList VLWordPressItemEditController::tokenFieldShouldAddObjects(VLTokenField *, const QVariantList &objects, int)
{
    QStringList tokens;
    for (const QVariant &object : objects)
        tokens.append(object.toString());
    const std::shared_ptr<VLFeedItem> edited = item();
    // Compared with the tags stored in the item, not with the field's tokens. A missing item or
    // missing attributes count as no tags, so the rules still run.
    const QStringList itemTags = edited && edited->weblogAttributes() ? edited->weblogAttributes()->tags() : QStringList();
    const QStringList added = VLWordPressTagRules::tagsToAdd(tokens, itemTags);
    return QVariantList(added.cbegin(), added.cend());
}
