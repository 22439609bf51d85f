/*
 * Picks the error to show for a feed from its validation state. errorForFeed reads that state and
 * hands it to errorForValidationErrors, which lets channel errors win over item errors and prefers
 * a single concrete error to a summary. A null VLError means that there is nothing to show;
 * between the helpers it means that no single error was found.
 */
#include "VLSidebarItemError.h"

#include "model/VLFeed.h"

namespace {

const QString FeedErrorDomain = QStringLiteral("Feed");

bool holdsError(const QVariant &value)
{
    // Compares the exact type, so a nested map does not count as an error.
    return value.metaType() == QMetaType::fromType<VLError>();
}

// The error of a dictionary that holds exactly one entry, when that entry is an error.
VLError onlyError(const VLValidationErrors &errors)
{
    if (errors.size() == 1 && holdsError(errors.first()))
        return errors.first().value<VLError>();
    return {};
}

} // namespace

VLError VLSidebarItemError::singleError(const VLValidationErrors &errors)
{
    if (errors.size() != 1)
        return {};
    const QVariant &entry = errors.first();
    if (holdsError(entry))
        return entry.value<VLError>();
    // Looks one level down and no further: a map holding one map with one error gives that error,
    // while an inner map with two errors gives null.
    if (entry.typeId() == QMetaType::QVariantMap)
        return onlyError(entry.toMap());
    return {};
}

VLError VLSidebarItemError::errorForFeed(const VLFeed &feed)
{
    return errorForValidationErrors(feed.hasValidationErrors(), feed.channelErrors(), feed.itemErrors());
}

VLError VLSidebarItemError::errorForValidationErrors(bool hasChannelErrors,
                                                     const VLValidationErrors &channelErrors,
                                                     const QMap<qsizetype, VLValidationErrors> &itemErrors)
{
    // The flag decides, not the dictionary: when it is set and the dictionary is empty, the
    // summary is still returned.
    if (hasChannelErrors) {
        const VLError single = singleError(channelErrors);
        if (!single.isNull())
            return single;
        return VLError::withDescription(FeedErrorDomain, 200010,
                                        QStringLiteral("This feed has validation errors."),
                                        QStringLiteral("Check the warning icons shown in the Feed view to "
                                                       "resolve the errors."));
    }
    if (itemErrors.size() == 1) {
        // The entry is the item's dictionary of errors.
        const VLError single = onlyError(itemErrors.first());
        if (!single.isNull())
            return single;
        return VLError::withDescription(
            FeedErrorDomain, 20005, QStringLiteral("One of the items in this feed has validation errors."),
            QStringLiteral("Edit the item shown with a warning icon to view and "
                           "resolve the errors."));
    }
    if (itemErrors.size() > 1)
        return VLError::withDescription(
            FeedErrorDomain, 20005,
            QStringLiteral("There are %1 items with validation errors in this feed.").arg(itemErrors.size()),
            QStringLiteral("Edit the items with warning icons to view and resolve the errors."));
    return {};
}
