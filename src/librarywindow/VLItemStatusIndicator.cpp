/*
 * Maps an item's status number and validation errors to the mark drawn beside it, as plain values
 * with no state kept. forItem lets errors win over the status, and forStatusColumn reuses it for
 * the two statuses that look alike in both. errorForItemErrors supplies the error for a mark that
 * has showsErrors set.
 */
#include "VLItemStatusIndicator.h"

#include "VLSidebarItemError.h"

#include "model/VLFeed.h"

#include <QCoreApplication>

namespace {

QString indicatorText(const char *text)
{
    return QCoreApplication::translate("VLItemStatusIndicator", text);
}

} // namespace

VLItemStatusIndicator VLItemStatusIndicator::forItem(quint64 itemStatus, bool hasValidationErrors,
                                                     bool emphasised)
{
    // Tested before the status, so a draft (3) with errors shows the warning; no other result sets
    // showsErrors.
    if (hasValidationErrors)
        return {true, QStringLiteral("WarningTemplate"), true, indicatorText("Error"), true};
    switch (itemStatus) {
    case 0:
        // Published stays hidden but still carries its text, while an unknown status gives an
        // empty indicator.
        return {false, QString(), false, indicatorText("Published"), false};
    case 1:
        // The unpublished mark has its own colours, which a selected row's highlight would swallow.
        return {true, QStringLiteral("ItemUnpublished"), emphasised, indicatorText("Unpublished"), false};
    case 2:
        return {true, QStringLiteral("ItemScheduledTemplate"), true, indicatorText("Publishing Scheduled"),
                false};
    case 3:
        return {true, QStringLiteral("ItemDraftTemplate"), true, indicatorText("Draft"), false};
    default:
        return {};
    }
}

VLItemStatusIndicator VLItemStatusIndicator::forStatusColumn(quint64 itemStatus, bool emphasised)
{
    switch (itemStatus) {
    case 1:
        // An emphasised row takes the template image, drawn in the text colour; other rows keep
        // the coloured one.
        return emphasised ? VLItemStatusIndicator{true, QStringLiteral("ItemUnpublishedTemplate"), true,
                                                  indicatorText("Unpublished"), false}
                          : VLItemStatusIndicator{true, QStringLiteral("ItemUnpublished"), false,
                                                  indicatorText("Unpublished"), false};
    case 2:
    case 3:
        return forItem(itemStatus, false, emphasised);
    default:
        return {};
    }
}

VLError VLItemStatusIndicator::errorForItemErrors(const VLValidationErrors &errors)
{
    if (errors.isEmpty())
        return {};
    const VLError single = VLSidebarItemError::singleError(errors);
    if (!single.isNull()) {
        QVariantMap userInfo = single.userInfo();
        if (userInfo.contains(VLFeedOriginalErrorDescription))
            userInfo.insert(VLError::LocalizedDescriptionKey, userInfo.value(VLFeedOriginalErrorDescription));
        return VLError(single.domain(), single.code(), userInfo);
    }
    const QVariant &first = errors.first();
    // A lone entry that is neither a single error nor a nested dictionary gives no error. Several
    // entries, or one dictionary that yielded no single error, go on to the summary.
    if (errors.size() == 1 && first.typeId() != QMetaType::QVariantMap)
        return {};
    return VLError::withDescription(QStringLiteral("Feed"), 20005,
                                    indicatorText("There are multiple validation errors for this item."),
                                    indicatorText("Edit the item to view and resolve the errors."));
}
