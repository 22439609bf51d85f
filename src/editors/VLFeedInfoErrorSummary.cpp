/*
 * Reduces a pane's validation errors to the single error its warning button explains, looking at
 * most one dictionary level deep.
 */
#include "VLFeedInfoErrorSummary.h"

#include <QCoreApplication>

namespace VLFeedInfoErrorSummary {

VLError errorToShow(const VLValidationErrors &errors)
{
    if (errors.isEmpty())
        return {};
    QVariant first = errors.constBegin().value();
    // A lone field holding one nested error is unwrapped to that error. One holding two stays a
    // map, fails the type test below and gets the summary, as do two faulty fields.
    if (first.metaType().id() == QMetaType::QVariantMap && errors.size() == 1 && first.toMap().size() == 1)
        first = first.toMap().constBegin().value();
    if (first.metaType() == QMetaType::fromType<VLError>() && errors.size() == 1)
        return first.value<VLError>();
    return VLError::withDescription(
        ErrorDomain, MultipleErrorsCode,
        QCoreApplication::translate("VLFeedInfoErrorSummary",
                                    "There are multiple validation errors for this section."),
        QCoreApplication::translate("VLFeedInfoErrorSummary",
                                    "Click the warning icons to see help on how to resolve these errors."));
}

} // namespace VLFeedInfoErrorSummary
